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
constexpr double kBarHeight = 36;

}  // namespace

DiagramCanvas::DiagramCanvas(const Json& diagram, MoveCallback onMove, QWidget* parent)
    : QWidget(parent),
      diagram_(diagram),
      onMove_(std::move(onMove)),
      zoomBar_(new QWidget(this)),
      zoomText_(new QLabel(zoomBar_)) {
    setCursor(Qt::SizeAllCursor);
    setMouseTracking(false);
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
    connect(out, &QToolButton::clicked, this, [this] { _zoom(0.8); });
    connect(in, &QToolButton::clicked, this, [this] { _zoom(1.25); });
    connect(fit, &QToolButton::clicked, this, [this] {
        _fit();
        update();
    });
    updateZoomLabel();
}

void DiagramCanvas::setDiagram(const Json& diagram) {
    diagram_ = diagram;
    update();
}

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
    scale_ = std::clamp(std::min(w / bounds.width(), h / bounds.height()), 0.05, 1.0);
    pan_ = QPointF(w / 2, h / 2 + kBarHeight) - bounds.center() * scale_;
    fitted_ = true;
    updateZoomLabel();
}

void DiagramCanvas::_zoom(double factor) {
    const QPointF centre(fittedSize_.width() / 2.0, fittedSize_.height() / 2.0);
    const QPointF point = (centre - pan_) / scale_;
    scale_ = std::clamp(scale_ * factor, 0.05, 3.0);
    pan_ = centre - point * scale_;
    updateZoomLabel();
    update();
}

std::optional<QString> DiagramCanvas::_hit(const QPointF& position) const {
    const QPointF q = (position - pan_) / scale_;
    const QList<Json> nodes = _items("nodes");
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
    zoomBar_->adjustSize();
    zoomBar_->move(width() - zoomBar_->width() - 6, 4);
}

void DiagramCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateZoomLabel();
}

void DiagramCanvas::paintEvent(QPaintEvent*) {
    fitIfNeeded();
    QPainter painter(this);
    const QList<Json> nodes = _items("nodes");
    EdgePainter::paint(painter, size(), nodes, _items("edges"), scale_, pan_);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = uiFont(14);
    font.setPixelSize(std::max(1, int(std::lround(14 * scale_))));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const Json& node : nodes) {
        // Whole pixels, so a 1-wide border stays one crisp pixel.
        const QRectF box = boxOf(node).toAlignedRect();
        const bool selected = selected_ && *selected_ == textOf(node, "id");
        const double border = selected ? 2 : 1;
        painter.setPen(QPen(selected ? theme::kAccent : kNodeBorder, border));
        painter.setBrush(kNodeFill);
        painter.drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 6, 6);
        // At most two lines, the second cut with an ellipsis.
        const QRectF inner = box.adjusted(6, 4, -6, -4);
        const QString label = textOf(node, "label");
        QString first = label;
        QString second;
        if (metrics.horizontalAdvance(label) > inner.width()) {
            int cut = label.size();
            while (cut > 0 && metrics.horizontalAdvance(label.left(cut)) > inner.width())
                --cut;
            const int space = label.left(cut).lastIndexOf(QLatin1Char(' '));
            if (space > 0) cut = space;
            first = label.left(std::max(cut, 1));
            second =
                metrics.elidedText(label.mid(first.size()).trimmed(), Qt::ElideRight, int(inner.width()));
        }
        painter.setPen(theme::kText);
        painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap,
                         second.isEmpty() ? first : first + QLatin1Char('\n') + second);
    }
}

void DiagramCanvas::mousePressEvent(QMouseEvent* event) {
    dragPosition_ = event->globalPosition();
    dragged_ = _hit(event->position());
    selected_ = dragged_;
    update();
}

void DiagramCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF now = event->globalPosition();
    const QPointF delta = dragPosition_ ? now - *dragPosition_ : QPointF();
    dragPosition_ = now;
    if (!dragged_) {
        pan_ += delta;
        update();
        return;
    }
    if (onMove_) onMove_(*dragged_, delta.x() / scale_, delta.y() / scale_);
}

void DiagramCanvas::mouseReleaseEvent(QMouseEvent*) {
    dragPosition_.reset();
    dragged_.reset();
}

}  // namespace vx::app::pp
