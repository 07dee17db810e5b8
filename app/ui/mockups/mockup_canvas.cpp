/*
 * Paints a tree of visual nodes into a widget and turns left-button presses and drags into
 * selections and moves on the shared view state. paintEvent() works out the fit and walks the tree
 * through paintNode(), which gets a node's own picture from pictureOf() or draws it directly when
 * none is kept. The mouse handlers ask for no repaint themselves; that comes back through the
 * state's signals. dragBox_ links the two halves: a press records the node's box, and onMoved()
 * repaints that box with the new one, then stores the new one for the next step.
 */
#include "ui/mockups/mockup_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <exception>

#include "state/mockups_view_state.h"
#include "ui/mockups/mockup_drawing.h"

namespace vx::app {

namespace {

// Half of this pen width, 0.75, falls outside the selected box, well within the 3 that onMoved()
// adds around it.
constexpr double kOutline = 1.5;
// Pictures larger than this are painted directly instead of kept.
constexpr double kMaxPicturePixels = 4096.0 * 4096.0;

// Decides whether a kept picture is still good, so a style field that drawing starts to read must
// be compared here too, or the old look stays on screen.
bool sameStyle(const MockupStyle& a, const MockupStyle& b) {
    return a.fill == b.fill && a.border == b.border && a.borderWidth == b.borderWidth &&
           a.radius == b.radius && a.opacity == b.opacity;
}

// Two absent texts are equal, but an absent and an empty one are not.
bool sameText(const std::optional<MockupText>& a, const std::optional<MockupText>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->value == b->value && a->size == b->size && a->weight == b->weight && a->color == b->color &&
           a->align == b->align && a->maxLines == b->maxLines;
}

// Whether a child's box reaches outside the rounded corners of a box of
// `size`: the child's point nearest each corner lies in the corner's square
// beyond the arc.
bool reachesCorners(const QRectF& child, const QSizeF& size, double r) {
    // For a 100 x 100 box with r = 20, a child starting at (0, 0) is (-20, -20) from the arc's
    // centre, and 800 > 400 means it reaches the corner. One starting at (10, 10) gives 200 and
    // stays within the arc.
    const QPointF corners[] = {{0, 0}, {size.width(), 0}, {0, size.height()}, {size.width(), size.height()}};
    for (const QPointF& corner : corners) {
        const QPointF nearest(std::clamp(corner.x(), child.left(), child.right()),
                              std::clamp(corner.y(), child.top(), child.bottom()));
        const QPointF centre(corner.x() == 0 ? r : size.width() - r, corner.y() == 0 ? r : size.height() - r);
        const bool inSquare =
            std::abs(nearest.x() - corner.x()) < r && std::abs(nearest.y() - corner.y()) < r;
        const QPointF d = nearest - centre;
        if (inSquare && d.x() * d.x() + d.y() * d.y() > r * r) return true;
    }
    return false;
}

}  // namespace

// What a node's picture was made from: everything of the node that its own
// drawing reads.
// Only allocation can throw in its implicit members.
struct MockupCanvas::Picture {  // NOLINT(bugprone-exception-escape)
    VisualKind kind;
    QString name;
    double w, h;
    MockupStyle style;
    std::optional<MockupText> text;
    Json props;
    // Part of the key because it decides where the border goes: into the image without children,
    // into `over` with them.
    bool childless;
    QImage image;
    mockup::DisplayList over;  // drawn over the children

    // The position is left out on purpose of the key: a node that only moves keeps its picture,
    // which is what makes drag steps cheap.
    bool madeFrom(const VisualNode& node) const {
        return kind == node.kind && w == node.layout.w && h == node.layout.h &&
               childless == node.children.empty() && name == node.name && sameStyle(style, node.style) &&
               sameText(text, node.text) && props == node.props;
    }
};

MockupCanvas::MockupCanvas(MockupsViewState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("mockup-scene"));
    // Qt does not clear the background under this attribute, so paintEvent() must fill the whole
    // region before anything can return early.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
    connect(state_, &MockupsViewState::changed, this, [this] { update(); });
    connect(state_, &MockupsViewState::nodeEdited, this, [this] { update(); });
    // Moves have their own handler because only there is the old box known, which allows a repaint
    // smaller than the widget.
    connect(state_, &MockupsViewState::nodeMoved, this, &MockupCanvas::onMoved);
}

// Defined here because deleting the pictures needs the complete Picture type, which the header
// only declares.
MockupCanvas::~MockupCanvas() {
    qDeleteAll(pictures_);
}

mockup::SceneFit MockupCanvas::fit() const {
    const auto& current = state_->current();
    if (!current) return {};
    // A widget of 648 x 448 leaves 600 x 400 for the scene; one smaller than the margins gives a
    // negative area and so an empty fit.
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    return mockup::fitScene(area, current->document.width, current->document.height);
}

// The whole box, not cut to what the ancestors let through; none for a hidden node or one inside a
// hidden parent.
std::optional<QRectF> MockupCanvas::deviceBox(const QString& id) const {
    const auto& current = state_->current();
    const mockup::SceneFit f = fit();
    if (!current || f.empty()) return std::nullopt;
    const auto box = mockup::sceneBox(current->document.root, id);
    if (!box) return std::nullopt;
    return f.toDevice(*box);
}

void MockupCanvas::onMoved(const QString& id) {
    const std::optional<QRectF> after = deviceBox(id);
    if (!dragBox_) {
        // A move from elsewhere than a drag: where it was is not known.
        dragBox_ = after;
        lastDirty_ = QRegion(rect());
        update();
        return;
    }
    // If the node has no box any more, the null rectangle adds nothing to the union and just the
    // old box is repainted. Children need no extra room, since paintNode() clips them to their
    // parent's box.
    const QRectF dirty = after.value_or(QRectF()).united(*dragBox_);
    dragBox_ = after;
    // The selection outline reaches past the box.
    lastDirty_ = QRegion(dirty.adjusted(-3, -3, 3, 3).toAlignedRect()).intersected(rect());
    update(lastDirty_);
}

const QImage* MockupCanvas::pictureOf(const VisualNode& node, const QSizeF& device, double scale) {
    const qreal ratio = devicePixelRatioF();
    // All kept pictures share one scale and pixel ratio, so a resize that changes the fit, or a
    // screen with another ratio, drops them together.
    if (scale != pictureScale_ || ratio != pictureRatio_) {
        qDeleteAll(pictures_);
        pictures_.clear();
        pictureScale_ = scale;
        pictureRatio_ = ratio;
    }
    // Counted in physical pixels: 3000 x 2000 at ratio 2 makes 24,000,000, above the limit of
    // 16,777,216, so the caller has to draw the node itself.
    const double pixels = device.width() * device.height() * ratio * ratio;
    if (pixels > kMaxPicturePixels || device.isEmpty()) return nullptr;
    // A reference into the hash: nothing may insert into or clear pictures_ while it is in use. A
    // new id starts as null.
    Picture*& kept = pictures_[node.id];
    if (kept && kept->madeFrom(node)) return &kept->image;
    if (!kept) kept = new Picture;
    *kept = Picture{node.kind, node.name,  node.layout.w,         node.layout.h, node.style,
                    node.text, node.props, node.children.empty(), QImage(),      {}};
    // Rounded up so that a part pixel at the right or bottom edge is kept: 10.2 wide at ratio 2 is
    // 20.4 and takes 21 pixels.
    const QSize size(int(std::ceil(device.width() * ratio)), int(std::ceil(device.height() * ratio)));
    kept->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    kept->image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels, which would show wherever the node draws nothing.
    kept->image.fill(Qt::transparent);
    QPainter p(&kept->image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    const mockup::NodePicture picture = mockup::nodePicture(node, mockup::NodeLook::canvas);
    mockup::paintDisplayList(p, picture.background);
    mockup::DisplayList clipped;
    clipped.push_back(mockup::detail::clip(QRectF(QPointF(0, 0), picture.size), picture.clipRadius));
    clipped.insert(clipped.end(), picture.content.begin(), picture.content.end());
    clipped.push_back(mockup::detail::unclip());
    // A node without children has nothing between its content and its border.
    if (node.children.empty()) {
        clipped.insert(clipped.end(), picture.over.begin(), picture.over.end());
    } else {
        // With children, the border cannot go into the image, which is drawn beneath them;
        // paintNode() paints it after them.
        kept->over = picture.over;
    }
    mockup::paintDisplayList(p, clipped);
    return &kept->image;
}

void MockupCanvas::paintNode(QPainter& painter, const VisualNode& node, const QPointF& parentOrigin,
                             const QRectF& clip, const QRect& region, const mockup::SceneFit& fit) {
    if (!node.visible) return;
    const QRectF local = mockup::nodeBox(node);
    const QRectF scene(parentOrigin + local.topLeft(), local.size());
    const QRectF device = fit.toDevice(scene);
    const QRectF visible = device.intersected(clip);
    // The children are skipped as well, because they show only inside this box.
    if (visible.isEmpty() || !visible.intersects(QRectF(region))) return;
    const mockup::NodePicture* direct = nullptr;
    std::optional<mockup::NodePicture> made;
    const double opacity = std::isfinite(node.style.opacity) ? std::clamp(node.style.opacity, 0.0, 1.0) : 1;
    painter.save();
    // Multiplied with the inherited opacity: a node at 0.5 inside a parent at 0.5 is drawn at
    // 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setClipRect(clip, Qt::IntersectClip);
    // Rounded to whole widget units so that a picture does not land between them and blur.
    const QPointF at(std::round(device.left()), std::round(device.top()));
    if (const QImage* image = pictureOf(node, device.size(), fit.scale)) {
        painter.drawImage(at, *image);
    } else {
        made = mockup::nodePicture(node, mockup::NodeLook::canvas);
        direct = &*made;
        painter.save();
        painter.translate(at);
        painter.scale(fit.scale, fit.scale);
        mockup::paintDisplayList(painter, direct->background);
        painter.setClipRect(QRectF(QPointF(0, 0), direct->size), Qt::IntersectClip);
        mockup::paintDisplayList(painter, direct->content);
        painter.restore();
    }
    if (!node.children.empty()) {
        const QRectF inner = clip.intersected(device);
        // A rounded box clips its children to its corners only where one reaches into them.
        const double r = std::isfinite(node.style.radius) ? std::max(0.0, node.style.radius) : 0;
        bool corners = false;
        if (r > 0) {
            for (const VisualNode& child : node.children) {
                if (child.visible && reachesCorners(mockup::nodeBox(child), local.size(), r)) corners = true;
            }
        }
        // This inner save confines the corner clip to the children, so that what is drawn over
        // them is not cut by it.
        painter.save();
        if (corners) {
            QPainterPath path;
            path.addRoundedRect(device, r * fit.scale, r * fit.scale);
            painter.setClipPath(path, Qt::IntersectClip);
        }
        for (const VisualNode& child : node.children)
            paintNode(painter, child, scene.topLeft(), inner, region, fit);
        painter.restore();
        // Looked up only now, since painting the children may have inserted into the hash. The
        // Picture itself is on the heap and does not move.
        const Picture* kept = pictures_.value(node.id);
        static const mockup::DisplayList none;
        const mockup::DisplayList& over = direct ? direct->over : kept ? kept->over : none;
        if (!over.empty()) {
            painter.translate(at);
            painter.scale(fit.scale, fit.scale);
            mockup::paintDisplayList(painter, over);
        }
    } else if (direct) {
        // A childless node drawn directly still lacks its border; a kept image already contains
        // it.
        painter.translate(at);
        painter.scale(fit.scale, fit.scale);
        mockup::paintDisplayList(painter, direct->over);
    }
    painter.restore();
}

void MockupCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect region = event->rect();
    painter.fillRect(region, mockup::kSunken);
    const auto& current = state_->current();
    const mockup::SceneFit f = fit();
    if (!current || f.empty()) return;
    try {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintNode(painter, current->document.root, QPointF(0, 0), QRectF(rect()), region, f);
        if (const auto& id = state_->selectedId()) {
            if (const auto box = deviceBox(*id)) {
                painter.setOpacity(1);
                // The ancestors' clips do not apply to the outline, so it also shows where the
                // selected node reaches outside its parent.
                painter.setClipping(false);
                painter.setPen(QPen(mockup::kAccent, kOutline));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(*box);
            }
        }
    } catch (const std::exception&) {
        // Drawing never takes the app down; the frame stays as painted so far.
    }
    // Pictures of nodes that are gone stay until this limit: with 20 visible nodes the cache is
    // emptied above 80, with 10 above 64. It runs after painting, when no picture is in use.
    if (pictures_.size() > 64 &&
        pictures_.size() > 4 * qsizetype(mockup::placeNodes(current->document.root).size())) {
        qDeleteAll(pictures_);
        pictures_.clear();
    }
}

void MockupCanvas::mousePressEvent(QMouseEvent* event) {
    const auto& current = state_->current();
    const mockup::SceneFit f = fit();
    if (!current || f.empty() || event->button() != Qt::LeftButton) return;
    const VisualNode* node = mockup::hitTest(current->document.root, f.toScene(event->position()));
    // A press that hits no node selects the root, and the test below keeps the root from being
    // dragged.
    const QString id = node ? node->id : current->document.root.id;
    state_->_select(id);
    lastPos_ = event->position();
    dragId_.reset();
    if (node && node != &current->document.root) {
        dragId_ = id;
        // Recorded before the first step, so that onMoved() knows which old box to repaint.
        dragBox_ = deviceBox(id);
    }
}

void MockupCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragId_ || !(event->buttons() & Qt::LeftButton)) return;
    // Measured from the previous event, not from the press, so lastPos_ has to advance with each
    // one.
    const QPointF delta = mockup::dragDelta(lastPos_, event->position(), fit().scale);
    lastPos_ = event->position();
    if (delta.isNull()) return;
    state_->moveNode(*dragId_, delta);
}

void MockupCanvas::mouseReleaseEvent(QMouseEvent*) {
    dragId_.reset();
    dragBox_.reset();
}

}  // namespace vx::app
