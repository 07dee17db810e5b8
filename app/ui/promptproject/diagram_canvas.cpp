/*
 * Shows a JSON diagram that can be panned, zoomed and edited by dragging. The Viewport child
 * paints background and edges and takes the mouse, NodeBox children on top of it draw the nodes,
 * and both follow the shared scale_ and pan_: a diagram point p appears at p * scale_ + pan_.
 * Dragging empty ground changes pan_, while dragging a node only reports the step through onMove_.
 * The canvas does not move the node in its own copy, so the new position appears once the owner
 * passes the changed diagram to setDiagram().
 */
#include "ui/promptproject/diagram_canvas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "common/json_reader.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/promptproject/edge_painter.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

using read::textOf;

constexpr Text kZoomOut{"Zoom out", "Alejar"};
constexpr Text kZoomIn{"Zoom in", "Acercar"};
constexpr Text kFit{"Fit diagram", "Ajustar diagrama"};
// Height kept free at the top when fitting, so that the zoom bar does not cover the diagram.
constexpr double kBarHeight = 36;
// A box reaching this far past the viewport is cut there, off screen, so its
// widget geometry stays within int whatever the document's sizes.
constexpr double kBoxReach = 1 << 16;

// A box's widget geometry: cut to the reach, in whole pixels so that a
// 1-wide border stays one crisp pixel; empty when nothing of it is within.
QRect boxGeometry(const QRectF& box, const QRectF& reach) {
    // NaN is caught first because std::clamp would hand it back unchanged, and it has no
    // meaningful conversion to int.
    const auto within = [](double value, double low, double high) {
        return std::isnan(value) ? low : std::clamp(value, low, high);
    };
    const double left = within(box.left(), reach.left(), reach.right());
    const double right = within(box.right(), reach.left(), reach.right());
    const double top = within(box.top(), reach.top(), reach.bottom());
    const double bottom = within(box.bottom(), reach.top(), reach.bottom());
    // A box wholly outside collapses here: with a reach ending at 66336, a box from 70000 to 80000
    // has both sides clamped to 66336, so left is no longer less than right.
    if (!(left < right && top < bottom)) return {};
    // Rounds outwards to whole pixels, so no part of the box is lost: 10.3 to 20.6 becomes 10 to
    // 21.
    return QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect();
}

// The label in at most two lines, the second cut with an ellipsis. Only a
// bounded prefix of it is measured, so that a long label costs no more.
QString boxLabel(const QString& whole, const QFont& font, double width) {
    const QFontMetrics metrics(font);
    QString label = shownPrefix(whole, font, width, 2);
    if (metrics.horizontalAdvance(label) <= width) return label;
    // No start longer than one line's worth of characters fits.
    int cut = int(std::min(label.size(), shownPrefix(label, font, width, 1).size()));
    while (cut > 0 && metrics.horizontalAdvance(label.left(cut)) > width)
        --cut;
    // Breaks at the last space that fits, if there is one past the first character. With room for
    // 15 characters, "Order service gateway" is cut to "Order service g" and then back to "Order
    // service", leaving "gateway" for the second line.
    const int space = int(label.left(cut).lastIndexOf(QLatin1Char(' ')));
    if (space > 0) cut = space;
    // At least one character goes on the first line, even when the box is too narrow for any.
    const QString first = label.left(std::max(cut, 1));
    const QString second = metrics.elidedText(label.mid(first.size()).trimmed(), Qt::ElideRight, int(width));
    return second.isEmpty() ? first : first + QLatin1Char('\n') + second;
}

}  // namespace

// The gesture layer: every press, move and release of the canvas, and the
// painter of the background and the edges under the boxes.
class DiagramCanvas::Viewport : public QWidget {
public:
    explicit Viewport(DiagramCanvas* canvas) : QWidget(canvas), canvas_(canvas) {
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        EdgePainter::paint(painter, size(), canvas_->_items("nodes"), canvas_->_items("edges"),
                           canvas_->scale_, canvas_->pan_);
    }
    void mousePressEvent(QMouseEvent* event) override { canvas_->press(*event); }
    void mouseMoveEvent(QMouseEvent* event) override { canvas_->move(*event); }
    void mouseReleaseEvent(QMouseEvent*) override { canvas_->release(); }

private:
    DiagramCanvas* canvas_;
};

// One node's box; the pointer passes through it to the gesture layer.
class DiagramCanvas::NodeBox : public QWidget {
public:
    explicit NodeBox(QWidget* viewport) : QWidget(viewport) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::SizeAllCursor);
    }

    // Called for every box on each pan step, so it repaints only when label, selection or scale
    // differ; a mere shift costs a setGeometry().
    void present(const Json& node, bool selected, double scale, const QRect& geometry) {
        // A pan places every box on each move: the names change only with the node.
        const QString id = textOf(node, "id");
        if (id != id_) {
            id_ = id;
            setObjectName(QStringLiteral("diagram-node-") + id);
        }
        const QString label = textOf(node, "label");
        if (label != label_) {
            label_ = label;
            setAccessibleName(label);
            update();
        }
        if (selected != selected_ || scale != scale_) update();
        selected_ = selected;
        scale_ = scale;
        setGeometry(geometry);
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        if (isHidden()) show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        const double border = selected_ ? 2 : 1;
        painter.setPen(QPen(selected_ ? theme::kAccent : kNodeBorder, border));
        painter.setBrush(kNodeFill);
        // Inset by half the pen width, because the stroke is centred on the path and its outer
        // half would otherwise be clipped by the widget.
        painter.drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 6, 6);
        QFont font = uiFont(14);
        // The text scales with the zoom, 14 pixels at 100% and 7 at 50%. Qt requires a pixel size
        // above zero, hence the lower bound.
        font.setPixelSize(std::max(1, int(std::lround(14 * scale_))));
        painter.setFont(font);
        const QRectF inner = box.adjusted(6, 4, -6, -4);
        painter.setPen(theme::kText);
        painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, boxLabel(label_, font, inner.width()));
    }

private:
    // Unset until the first present(), so that even a node with an empty id gets its object name.
    std::optional<QString> id_;
    QString label_;
    bool selected_ = false;
    double scale_ = 1;
};

DiagramCanvas::DiagramCanvas(const Json& diagram, MoveCallback onMove, QWidget* parent)
    : QWidget(parent),
      diagram_(diagram),
      onMove_(std::move(onMove)),
      viewport_(new Viewport(this)),
      zoomBar_(new QWidget(this)),
      zoomText_(new QLabel(zoomBar_)) {
    viewport_->setObjectName(QStringLiteral("diagram-viewport-") + textOf(diagram_, "id"));
    zoomBar_->setObjectName(QStringLiteral("diagram-zoom-bar"));
    zoomBar_->setAttribute(Qt::WA_StyledBackground);
    zoomBar_->setStyleSheet(QStringLiteral("QWidget#diagram-zoom-bar { background: %1; border-radius: 8px; }")
                                .arg(theme::css(kNodeFill)));
    auto* row = new QHBoxLayout(zoomBar_);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    QToolButton* out = iconButton(QStringLiteral("remove"), tx(kZoomOut), theme::kText, zoomBar_);
    out->setObjectName(QStringLiteral("diagram-zoom-out"));
    zoomText_->setFont(uiFont(12));
    zoomText_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kText)));
    QToolButton* in = iconButton(QStringLiteral("add"), tx(kZoomIn), theme::kText, zoomBar_);
    in->setObjectName(QStringLiteral("diagram-zoom-in"));
    QToolButton* fit = iconButton(QStringLiteral("fit_screen"), tx(kFit), theme::kText, zoomBar_);
    fit->setObjectName(QStringLiteral("diagram-fit"));
    row->addWidget(out);
    row->addWidget(zoomText_);
    row->addWidget(in);
    row->addWidget(fit);
    // The two factors are reciprocal, 0.8 * 1.25 = 1, so one step in and one out restore the scale
    // unless a limit was reached.
    connect(out, &QToolButton::clicked, this, [this] { _zoom(0.8); });
    connect(in, &QToolButton::clicked, this, [this] { _zoom(1.25); });
    // Calls _fit() directly, because fitIfNeeded() would do nothing while size and node count are
    // unchanged. refresh() then repaints the edges, which _fit() leaves alone.
    connect(fit, &QToolButton::clicked, this, [this] {
        _fit();
        refresh();
    });
    updateZoomLabel();
    placeBoxes();
}

// Zoom and pan survive the new diagram as long as it has the same number of nodes, so moving a
// node does not shift the view.
void DiagramCanvas::setDiagram(const Json& diagram) {
    diagram_ = diagram;
    viewport_->setObjectName(QStringLiteral("diagram-viewport-") + textOf(diagram_, "id"));
    refresh();
}

// A missing key, a value that is not an array and entries that are not objects all drop out here,
// so callers can rely on a list of objects.
QList<Json> DiagramCanvas::_items(const char* key) const {
    QList<Json> items;
    if (!diagram_.is_object()) return items;
    auto it = diagram_.find(key);
    if (it == diagram_.end() || !it->is_array()) return items;
    for (const Json& item : *it) {
        if (item.is_object()) items.append(item);
    }
    return items;
}

// Centres the nodes with a margin of 40 units below the zoom bar. Node bounds of 720 by 420 grow
// to 800 by 500; in a canvas of 400 by 536 the width allows 0.5 and the height 1, so the scale is
// 0.5.
void DiagramCanvas::_fit() {
    const QList<Json> nodes = _items("nodes");
    QRectF bounds;
    if (nodes.isEmpty()) {
        bounds = QRectF(0, 0, 360, 200);
    } else {
        bounds = EdgePainter::_rect(nodes.first());
        for (const Json& node : nodes)
            bounds = bounds.united(EdgePainter::_rect(node));
    }
    bounds.adjust(-40, -40, 40, 40);
    const double w = width();
    const double h = height() - kBarHeight;
    // The upper limit of 1 keeps a small diagram from being enlarged. The lower one also covers a
    // canvas shorter than the bar, where the available height is negative.
    scale_ = std::clamp(std::min(w / bounds.width(), h / bounds.height()), 0.05, 1.0);
    pan_ = QPointF(w / 2, h / 2 + kBarHeight) - bounds.center() * scale_;
    fitted_ = true;
    updateZoomLabel();
    placeBoxes();
}

// Keeps the diagram point at the centre in place. With centre (400, 300), scale 1 and no pan, a
// factor of 1.25 gives a pan of (-100, -75). The pan uses the clamped scale, so at a limit the
// view stays still.
void DiagramCanvas::_zoom(double factor) {
    const QPointF centre(fittedSize_.width() / 2.0, fittedSize_.height() / 2.0);
    const QPointF point = (centre - pan_) / scale_;
    scale_ = std::clamp(scale_ * factor, 0.05, 3.0);
    pan_ = centre - point * scale_;
    updateZoomLabel();
    refresh();
}

std::optional<QString> DiagramCanvas::_hit(const QPointF& position) const {
    const QPointF q = (position - pan_) / scale_;
    const QList<Json> nodes = _items("nodes");
    // Searched from the last node backwards, since later boxes lie on top of earlier ones. Right
    // and bottom edges are excluded, so of two boxes that touch only one is hit.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const QRectF r = EdgePainter::_rect(*it);
        if (r.left() <= q.x() && q.x() < r.right() && r.top() <= q.y() && q.y() < r.bottom())
            return textOf(*it, "id");
    }
    return std::nullopt;
}

QRectF DiagramCanvas::boxOf(const Json& node) const {
    const QRectF r = EdgePainter::_rect(node);
    return QRectF(r.x() * scale_ + pan_.x(), r.y() * scale_ + pan_.y(), r.width() * scale_,
                  r.height() * scale_);
}

// Fits again after a change of size or node count, which replaces the user's own zoom and pan.
// During a drag it waits, because a new scale would make the diagram jump under the pointer.
void DiagramCanvas::fitIfNeeded() {
    if (dragPosition_) return;
    const int count = int(_items("nodes").size());
    if (fitted_ && fittedSize_ == size() && fittedCount_ == count) return;
    fittedSize_ = size();
    fittedCount_ = count;
    _fit();
}

void DiagramCanvas::updateZoomLabel() {
    zoomText_->setText(QString::number(std::lround(scale_ * 100)) + QLatin1Char('%'));
    // The bar is resized to the new text before it is moved, as its position is counted from the
    // right edge by its width.
    zoomBar_->adjustSize();
    zoomBar_->move(width() - zoomBar_->width() - 6, 4);
}

void DiagramCanvas::refresh() {
    fitIfNeeded();
    placeBoxes();
    viewport_->update();
}

void DiagramCanvas::placeBoxes() {
    const QList<Json> nodes = _items("nodes");
    // Boxes are matched to nodes by index and reused. New ones are appended and so stacked above
    // the older ones, which keeps the document order that _hit() relies on.
    while (boxes_.size() > nodes.size())
        delete boxes_.takeLast();
    while (boxes_.size() < nodes.size())
        boxes_.append(new NodeBox(viewport_));
    const QRectF reach = QRectF(viewport_->rect()).adjusted(-kBoxReach, -kBoxReach, kBoxReach, kBoxReach);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const bool selected = selected_ && *selected_ == textOf(nodes[i], "id");
        const QRect geometry = boxGeometry(boxOf(nodes[i]), reach);
        boxes_[i]->present(nodes[i], selected, scale_, geometry);
    }
}

void DiagramCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Comes before refresh(), because placeBoxes() takes the reach from the viewport's rectangle.
    viewport_->setGeometry(rect());
    updateZoomLabel();
    refresh();
}

// A press on empty ground finds no node, which clears the selection and makes the following moves
// pan.
void DiagramCanvas::press(const QMouseEvent& event) {
    dragPosition_ = event.globalPosition();
    dragged_ = _hit(event.position());
    selected_ = dragged_;
    placeBoxes();
}

void DiagramCanvas::move(const QMouseEvent& event) {
    const QPointF now = event.globalPosition();
    const QPointF delta = dragPosition_ ? now - *dragPosition_ : QPointF();
    dragPosition_ = now;
    if (!dragged_) {
        pan_ += delta;
        placeBoxes();
        viewport_->update();
        return;
    }
    // Each call carries the step since the last move, not the whole way, converted to diagram
    // units: 10 pixels at a scale of 0.5 are 20 units.
    if (onMove_) onMove_(*dragged_, delta.x() / scale_, delta.y() / scale_);
}

void DiagramCanvas::release() {
    // Must be cleared before refresh(), since fitIfNeeded() returns early while a drag position is
    // set.
    dragPosition_.reset();
    dragged_.reset();
    // A fit put off by the drag happens now.
    refresh();
}

}  // namespace vx::app::pp
