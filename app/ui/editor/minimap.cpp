/*
 * Draws a small map of the canvas's level in layers: an empty rounded box, the level's links and
 * cards, then the rectangle of the scene in view. The first two are kept as images. A controller
 * change only marks the content stale, and the next use takes it anew from the canvas's frame; a
 * change of the view transform alone reuses the kept picture and moves the rectangle. A press is
 * turned into a scene point through the same bounds and recentres the controller's transform.
 */
#include "ui/editor/minimap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/canvas_frame.h"
#include "ui/editor/kind_styles.h"

namespace vx::app {

using namespace canvas;

namespace {

constexpr Text kMapCaption{"MAP", "MAPA"};

const QColor kMinimapLine(0x6B, 0x72, 0x80);

// Cuts a line to a box (Liang-Barsky); false when nothing is left.
bool clipLine(QLineF& line, const QRect& box) {
    const double x0 = line.x1(), y0 = line.y1();
    const double dx = line.dx(), dy = line.dy();
    double t0 = 0, t1 = 1;
    // Left, right, top and bottom edge in turn: a point at t is inside an edge when p * t <= q. A
    // negative p means the line comes in over that edge as t grows, a positive one that it goes
    // out.
    const double p[4] = {-dx, dx, -dy, dy};
    // QRect::right() and bottom() name the last pixel inside, so 1 is added to reach the true
    // edge.
    const double q[4] = {x0 - box.left(), box.right() + 1 - x0, y0 - box.top(), box.bottom() + 1 - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: either wholly outside it, or the edge cuts nothing. This also
        // avoids a division by zero.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    // For a flat line from x = -10 to 10 and a box starting at 0, the left edge gives t0 = -10 /
    // -20 = 0.5, so the line now starts at x = 0.
    line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
    return true;
}

}  // namespace

// One snapshot of the level and the picture painted from it. It is replaced as a whole, so a new
// snapshot starts with a null picture, which is what makes paintEvent() paint again.
struct Minimap::Content {
    struct Box {
        QRectF rect;  // scene units
        NodeKind kind;
        bool selected;
    };
    QRectF bounds;
    MinimapMapping mapping;
    QList<Box> boxes;
    QList<QLineF> lines;  // scene units
    // The boxes and lines, painted once per controller change.
    QImage picture;
    // The device pixel ratio the picture was painted for.
    qreal pictureRatio = 0;
};

Minimap::Minimap(BlueprintCanvas* canvas)
    : QWidget(canvas), canvas_(canvas), controller_(canvas ? canvas->controller() : nullptr) {
    setObjectName(QStringLiteral("minimap"));
    setFixedSize(int(kMinimapWidth), int(kMinimapHeight));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (controller_) {
        // Several changes before the next paint cost one rebuild.
        connect(controller_, &EditorController::changed, this, [this] {
            stale_ = true;
            update();
        });
        connect(&controller_->transform, &ViewTransform::changed, this, qOverload<>(&QWidget::update));
    }
}

// Gives the current snapshot, rebuilding it first when stale. There is an object to refer to even
// without a canvas: an empty one. A rebuild replaces content_, so a reference from an earlier call
// must not be kept across it.
const Minimap::Content& Minimap::content() {
    if (!content_) content_ = std::make_shared<Content>();
    if (!stale_ || !canvas_) return *content_;
    stale_ = false;
    // The canvas's frame already holds the level's cards and connections.
    const BlueprintCanvas::Frame& frame = *canvas_->frame_;
    auto next = std::make_shared<Content>();
    QList<QRectF> rects;
    rects.reserve(frame.cards.size());
    next->boxes.reserve(frame.cards.size());
    for (const BlueprintCanvas::Card& card : frame.cards) {
        rects.append(card.rect);
        next->boxes.append({card.rect, card.kind, card.selected});
    }
    next->lines.reserve(frame.links.size());
    // A link is drawn as the straight line between its curve's end points.
    for (const BlueprintCanvas::Link& link : frame.links)
        next->lines.append(QLineF(link.curve.p0, link.curve.p3));
    next->bounds = minimapBounds(rects);
    next->mapping = minimapMapping(next->bounds);
    content_ = next;
    return *content_;
}

void Minimap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal ratio = p.device()->devicePixelRatioF();
    // size() is in logical pixels and the image in device pixels: at ratio 2 the image is twice as
    // wide and high as the widget.
    if (frame_.isNull() || frame_.devicePixelRatio() != ratio || frame_.size() != size() * ratio) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
        frame_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        frame_.fill(Qt::transparent);
        QPainter q(&frame_);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(ratio, ratio);
        q.setPen(QPen(theme::kDivider, 1));
        q.setBrush(theme::kPanel);
        q.drawPath(shape);
        q.end();
        // Set only after painting: the painter above scales by itself, and an image that already
        // had the ratio would be scaled twice.
        frame_.setDevicePixelRatio(ratio);
        inside_ = QRegion(shape.toFillPolygon().toPolygon());
        // The picture starts as a copy of the box, so a new box needs a new picture.
        content_.reset();
        stale_ = true;
    }
    const Content& c = content();
    // The same object as c; content() has just made sure that there is one.
    Content& writable = *content_;
    if (writable.picture.isNull() || writable.pictureRatio != ratio) {
        // The level's lines and boxes over the empty box, once per change, by
        // our own code: a painter call per item costs more than the drawing.
        // They stay 3 pixels in from the edges, clear of the rounded corners.
        QImage picture = frame_.copy();
        const QRectF clip = QRectF(QPointF(3, 3), QSizeF(size()) - QSizeF(6, 6));
        // From here on the drawing is in device pixels.
        const QRect deviceClip = QRectF(clip.topLeft() * ratio, clip.size() * ratio).toAlignedRect();
        if (controller_) {
            const MinimapMapping& m = c.mapping;
            for (const QLineF& l : c.lines) {
                QLineF line(m.map(l.p1()) * ratio, m.map(l.p2()) * ratio);
                if (clipLine(line, deviceClip))
                    drawThinLine(picture, line.p1(), line.p2(), kMinimapLine, 0.5);
            }
            // Boxes sit on whole pixels, so that the two sizes (expanded and
            // collapsed) each need their coverage worked out once.
            std::optional<BoxStamp> stamps[2];
            // One stamp per size, expanded at index 0 and collapsed at 1, made from the first box
            // met of each. The cards of one sort must therefore share a height.
            for (const Content::Box& b : c.boxes) {
                const bool collapsed = b.rect.height() < kCardHeight;
                // At least 3 by 2 logical pixels, so that a card stays visible in a large level:
                // one that would map to 1.4 wide is drawn 3 wide.
                const QSizeF boxSize(std::max(kCardWidth * m.scale, 3.0) * ratio,
                                     std::max(b.rect.height() * m.scale, 2.0) * ratio);
                std::optional<BoxStamp>& stamp = stamps[collapsed];
                if (!stamp) stamp.emplace(boxSize, 1.5 * ratio);
                const QPointF at = m.map(b.rect.topLeft()) * ratio;
                stamp->fill(picture, QPoint(int(std::lround(at.x())), int(std::lround(at.y()))),
                            kindColor(b.kind), b.selected ? 1.0 : 0.7, deviceClip);
            }
        }
        writable.picture = picture;
        writable.pictureRatio = ratio;
    }
    p.drawImage(0, 0, c.picture);
    if (!controller_) return;

    // The part of the scene in view.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRegion(inside_);
    // Undoing the view transform turns the viewport's corners into scene points, which the map's
    // own mapping then places in the box.
    const QTransform inverse = controller_->transform.value().inverted();
    const QPointF a = c.mapping.map(inverse.map(QPointF(0, 0)));
    const QPointF b = c.mapping.map(
        inverse.map(QPointF(controller_->viewportSize.width(), controller_->viewportSize.height())));
    const QRectF view = QRectF(a, b).normalized();
    p.setPen(Qt::NoPen);
    p.setBrush(theme::withAlpha(theme::kAccent, 0.12));
    p.drawRect(view);
    p.setPen(QPen(theme::kAccent, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(view);
    p.restore();

    p.setFont(uiFont(9, QFont::Bold, 1.2));
    p.setPen(theme::kFaintText);
    p.drawText(QRectF(10, 5, width() - 20, 14), Qt::AlignLeft | Qt::AlignVCenter,
               AppLocalizations::of(this).text(kMapCaption));
}

void Minimap::mousePressEvent(QMouseEvent* event) {
    if (!controller_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Going through content() rebuilds a stale snapshot first, so the press is not read against
    // old bounds.
    const QPointF scene = minimapPressToScene(event->position(), content().bounds);
    const QSizeF viewport = controller_->viewportSize;
    // The zoom stays as it is; only the pan changes, to bring the pressed point to the middle of
    // the viewport.
    controller_->transform.set(centredTransform(controller_->transform.scale(), scene,
                                                QPointF(viewport.width() / 2, viewport.height() / 2)));
}

void Minimap::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) update();  // the caption
    QWidget::changeEvent(event);
}

}  // namespace vx::app
