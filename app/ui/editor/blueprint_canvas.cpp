/*
 * Draws a graph of cards and labelled connections and turns mouse, wheel, key and pinch input into
 * calls on the controller. When the controller changes, a new frame of plain drawing data is built
 * and compared with the one before, and just the differing areas are repainted. Painting repairs a
 * retained scene picture from cached sprites and copies it to the widget, with the connection
 * being dragged drawn on top. Hit testing reads the same frame as painting, so a click lands on
 * what is shown. A press starts a gesture, moves feed it and the release finishes it; gestures
 * hold ids instead of indices because the frame may be rebuilt meanwhile.
 */
#include "ui/editor/blueprint_canvas.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/canvas_frame.h"
#include "ui/editor/canvas_raster.h"
#include "ui/editor/card_painter.h"
#include "ui/editor/kind_styles.h"

namespace vx::app {

using namespace canvas;

namespace {

constexpr Text kHint{"Drop on an input port to connect · Esc cancels",
                     "Suelta sobre un puerto de entrada para conectar · Esc cancela"};
constexpr Text kZoomOut{"Zoom out", "Alejar"};
constexpr Text kZoomIn{"Zoom in", "Acercar"};
constexpr Text kFitAll{"Fit all", "Encajar todo"};
constexpr Text kInputTip{"Input", "Entrada"};
constexpr Text kOutputTip{"Output — drag to connect", "Salida — arrastra para conectar"};
// Starts with a space because the tooltip puts the count directly before it, as in "3
// connection(s) with other levels".
constexpr Text kExternalTip{" connection(s) with other levels", " conexión(es) con otros niveles"};

// Room around a card's picture for its shadow and the ports that stick out.
constexpr double kCardMargin = 12;
constexpr double kPillHeight = 18;
constexpr double kPillPadding = 8;
constexpr int kOverlayInset = 16;
// Pictures made for another scale are drawn stretched until this quiet time
// has passed, so a zoom does not redraw every card on each step.
constexpr int kSpriteRefreshMs = 150;
// How long a frame may spend remaking pictures for a new scale.
constexpr int kRemakeBudgetMs = 6;

// Both the measuring of a pill's width and the drawing of its text use this font; with two
// different ones the text would not fit its box. It is built on the first call, since fonts need
// the application object to exist.
const QFont& pillFont() {
    static const QFont font = uiFont(10, QFont::Medium);
    return font;
}

}  // namespace

// A card's or pill's picture, in device pixels, premultiplied.
struct BlueprintCanvas::Sprite {
    QImage image;
    // Derived from the image and passed to the scene with it, so the two have to be replaced
    // together.
    PictureRows rows;
    // The view scale the picture was made for, without the device pixel ratio. It is compared
    // exactly with the current scale to choose between a plain copy and a stretched one.
    double scale = 0;
    qreal ratio = 1;
    // Cleared before a repair of the whole scene and set when the picture is placed; what is still
    // unset afterwards is dropped.
    bool used = false;
};

struct BlueprintCanvas::Caches {
    SceneLayer scene;

    struct CardSprite : Sprite {
        // The card as it was when its picture was made. A card that no longer has the same look
        // needs a new picture, while a mere move does not change which picture serves.
        Card look;
    };
    QHash<QString, CardSprite> cards;
    // By text, then by kind and selection (kind * 2 + selected).
    QHash<QString, std::array<Sprite, 6>> pills;
    // Widths in scene units, which do not depend on the zoom, so they stay valid when the scale
    // changes.
    QHash<QString, double> pillWidths;
    // Where texts are too small to read: one picture per look, shared by
    // every card or pill that has it.
    QHash<quint64, Sprite> simple;
    // Restarted at each scene repair; the time budget for making pictures is measured on it.
    QElapsedTimer frameClock;
};

namespace {

// Scene to device pixels for a view without rotation (uniform scale and a
// translation), cheaper than the general mapping for thousands of boxes.
QRectF toDevice(const QTransform& view, const QRectF& scene, qreal ratio) {
    // With a view scale of 0.5, a shift of 10 and a ratio of 2, a box at x 100 that is 200 wide
    // lands at (100 * 0.5 + 10) * 2 = 120 and stays 200 * 0.5 * 2 = 200 wide.
    const double s = view.m11() * ratio;
    return QRectF((scene.left() * view.m11() + view.dx()) * ratio,
                  (scene.top() * view.m22() + view.dy()) * ratio, scene.width() * s,
                  scene.height() * view.m22() * ratio);
}

// Paints a picture of `outer` (scene units) at this scale, its origin at
// `origin` inside it, into the sprite.
void makeSprite(BlueprintCanvas::Sprite& sprite, const QSizeF& outer, const QPointF& origin, double scale,
                qreal ratio, const std::function<void(QPainter&)>& paint) {
    // The image carries no pixel ratio of its own, so the ratio goes into the factor. A box of 84
    // by 22 at scale 1 and ratio 1.5 needs 126 by 33 pixels and gets 127 by 34, the extra row and
    // column leaving room at the far edges.
    const double factor = scale * ratio;
    QImage image(
        QSize(int(std::ceil(outer.width() * factor)) + 1, int(std::ceil(outer.height() * factor)) + 1),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter q(&image);
    q.scale(factor, factor);
    // Applied after the scaling, so the origin is in scene units and the paint function can draw
    // as if its item started at zero.
    q.translate(origin);
    paint(q);
    // Painting has to be finished before the pixels are read for the rows and the image is shared
    // with the sprite.
    q.end();
    sprite.rows = pictureRows(image);
    sprite.image = image;
    sprite.scale = scale;
    sprite.ratio = ratio;
}

}  // namespace

// ---- Canvas -----------------------------------------------------------------

BlueprintCanvas::BlueprintCanvas(EditorController* controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      frame_(std::make_unique<Frame>()),
      caches_(std::make_unique<Caches>()) {
    setObjectName(QStringLiteral("blueprintCanvas"));
    // Without tracking, moves arrive only while a button is held, and the cursor could not follow
    // what lies under the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not clear the background for such a widget, so paintEvent has to cover the whole of
    // the region it is given, with or without a controller.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 200);

    // One running clock serves all canvases. Being monotonic, it keeps the double-click interval
    // right when the system time is changed.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid()) monotonic.start();
    clock_ = [] { return monotonic.elapsed(); };

    minimap_ = new Minimap(this);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("zoomControls"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#zoomControls { background: %1; border: 1px solid %2; border-radius: 10px; }"
                       "QToolButton { border: none; border-radius: 6px; padding: 4px; }"
                       "QToolButton:hover { background: %3; }")
            .arg(theme::css(theme::kPanel), theme::css(theme::kDivider), theme::css(theme::kRaised)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    // A positive factor makes a zoom button; zero makes the button that fits the content.
    auto button = [&](const char* name, const char* iconName, double factor) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(icon(QString::fromLatin1(iconName), theme::kSecondaryText, 18));
        b->setIconSize(QSize(18, 18));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
        if (factor > 0) {
            connect(b, &QToolButton::clicked, this, [this, factor] { zoomBy(factor); });
        } else {
            connect(b, &QToolButton::clicked, this, [this] {
                if (controller_) controller_->fitToContent();
            });
        }
        return b;
    };
    zoomOutButton_ = button("zoomOutButton", "zoom_out", kZoomOutFactor);
    zoomInButton_ = button("zoomInButton", "zoom_in", kZoomInFactor);
    fitButton_ = button("fitAllButton", "fit_screen", 0);
    zoomControls_ = bar;

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("connectHint"));
    hint_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 8px; padding: 6px 10px; font-family: Roboto; "
                       "font-size: 12px; }")
            .arg(theme::css(theme::kRaised), theme::css(theme::kText), theme::css(theme::kAccent)));
    hint_->setTextFormat(Qt::PlainText);
    hint_->hide();

    spriteTimer_ = new QTimer(this);
    spriteTimer_->setSingleShot(true);
    spriteTimer_->setInterval(kSpriteRefreshMs);
    connect(spriteTimer_, &QTimer::timeout, this, &BlueprintCanvas::refreshSprites);

    // Has to come after the buttons, the hint and the minimap exist, since it writes their texts
    // and places them.
    retranslate();
    if (controller) {
        connect(controller, &EditorController::changed, this, &BlueprintCanvas::onControllerChanged);
        connect(&controller->transform, &ViewTransform::changed, this, &BlueprintCanvas::onTransformChanged);
        // Called directly instead of through onControllerChanged: there is no earlier frame worth
        // comparing with yet.
        rebuildFrame();
        hint_->setVisible(controller->pendingSourceId.has_value());
    }
    placeOverlays();
}

// Defined here, where Frame and Caches are complete types, as destroying the unique pointers to
// them requires.
BlueprintCanvas::~BlueprintCanvas() = default;

// Invalidating the whole scene makes the next paint place the visible items again. With remaking_
// set, those whose picture has another scale may then get a new one within the frame's budget, and
// paintEvent keeps asking for frames until nothing is stretched.
void BlueprintCanvas::refreshSprites() {
    if (!controller_) return;
    remaking_ = true;
    caches_->scene.invalidateAll();
    update();
}

bool BlueprintCanvas::mayMake() {
    // The first picture of a frame is granted whatever the clock says, so each such frame makes
    // progress even if one picture takes longer than the budget. After that, a request at 6 ms or
    // later is refused.
    if (remadeThisFrame_ > 0 && caches_->frameClock.elapsed() >= kRemakeBudgetMs) return false;
    ++remadeThisFrame_;
    return true;
}

bool BlueprintCanvas::mayRemake() {
    // The order matters: mayMake counts a picture as made when it agrees, so it must not be asked
    // outside a refresh.
    return remaking_ && mayMake();
}

// Affects just the double-click test in clickCard; the sprite timer and the frame budget keep
// their own time.
void BlueprintCanvas::setClockForTests(std::function<qint64()> clock) {
    clock_ = std::move(clock);
}

void BlueprintCanvas::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    hint_->setText(l10n.text(kHint));
    hint_->adjustSize();
    zoomOutButton_->setToolTip(l10n.text(kZoomOut));
    zoomInButton_->setToolTip(l10n.text(kZoomIn));
    fitButton_->setToolTip(l10n.text(kFitAll));
    // Card pictures contain translated text and are not keyed by language, so they have to go.
    // Pills can stay, because they are stored under the text they show.
    caches_->cards.clear();
    caches_->scene.invalidateAll();
    placeOverlays();
    update();
}

// Sizes are read afresh, so this has to run after a resize or a change of text. In a canvas 600
// high, a zoom bar 34 high goes to y = 600 - 16 - 34 = 550.
void BlueprintCanvas::placeOverlays() {
    zoomControls_->adjustSize();
    zoomControls_->move(kOverlayInset, height() - kOverlayInset - zoomControls_->height());
    minimap_->move(width() - kOverlayInset - minimap_->width(),
                   height() - kOverlayInset - minimap_->height());
    hint_->move(kOverlayInset, kOverlayInset);
}

void BlueprintCanvas::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void BlueprintCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
    if (!controller_) return;
    // The controller keeps the size for work it does outside the canvas's events; zoomBy takes its
    // centre from it too.
    controller_->viewportSize = QSizeF(size());
    // The content is fitted once, at the first resize. The flag is set before the call is queued,
    // so further resizes in the meantime do not queue another.
    if (!fitted_) {
        fitted_ = true;
        QPointer<EditorController> controller = controller_;
        // Waiting for the event loop lets the current layout pass settle first. The guarded
        // pointer covers a controller destroyed before then, and the context object drops the call
        // if the canvas itself is gone.
        QTimer::singleShot(0, this, [controller] {
            if (controller) controller->fitToContent();
        });
    }
}

// Cards and curves are kept in scene units, so a new view needs no new frame; paintEvent hands the
// transform to the scene.
void BlueprintCanvas::onTransformChanged() {
    update();
}

void BlueprintCanvas::onControllerChanged() {
    if (!controller_) return;
    if (controller_->focusRequestId) {
        // Copied before the reset, which destroys the stored id. Clearing the request here means
        // that one request is served once, however many changes follow.
        const QString id = *controller_->focusRequestId;
        controller_->focusRequestId.reset();
        QPointer<EditorController> controller = controller_;
        QTimer::singleShot(0, this, [this, controller, id] {
            if (controller && isVisible()) controller->focusNodeInViewport(id, controller->viewportSize);
        });
    }
    // The old frame is kept for the comparison. frame_ is null from here until rebuildFrame sets
    // it, which it does with or without a controller.
    std::unique_ptr<Frame> before = std::move(frame_);
    rebuildFrame();
    // Besides returning the area to update, this marks the same areas as out of date in the scene;
    // an update alone would copy the old picture again.
    lastDirty_ = dirtyRegion(*before, *frame_);
    if (!lastDirty_.isEmpty()) update(lastDirty_);

    // A card shown again after a level change starts without a remembered click.
    if (before->container != frame_->container || before->flat != frame_->flat) {
        lastClick_.clear();
    } else {
        // Clicks on cards that are no longer shown are forgotten, so the table cannot outgrow the
        // frame. erase returns the next entry, which keeps the loop's iterator valid.
        for (auto it = lastClick_.begin(); it != lastClick_.end();)
            it = frame_->cardIndex.contains(it.key()) ? std::next(it) : lastClick_.erase(it);
    }
    hint_->setVisible(controller_->pendingSourceId.has_value());
}

// The frame is built aside and put in place at the end. Links refer to cards by index, so an index
// is meaningful only together with the frame it came from.
void BlueprintCanvas::rebuildFrame() {
    auto next = std::make_unique<Frame>();
    if (!controller_) {
        frame_ = std::move(next);
        return;
    }
    const EditorController& c = *controller_;
    next->container = c.currentContainerId;
    next->flat = c.flatView;

    QSet<QString> assist;
    if (c.assistSet) assist = QSet<QString>(c.assistSet->nodeIds.begin(), c.assistSet->nodeIds.end());
    // Counted over the whole blueprint, not just the visible nodes, because a container's children
    // are usually on another level than its card.
    QHash<QString, int> children;
    for (const BlueprintNode& node : c.blueprint.nodes)
        if (node.parentId) ++children[*node.parentId];

    const QList<const BlueprintNode*> nodes = c.visibleNodes();
    next->cards.reserve(nodes.size());
    next->cardIndex.reserve(nodes.size());
    for (const BlueprintNode* node : nodes) {
        Card card;
        card.id = node->id;
        card.kind = node->kind;
        card.name = node->name;
        card.description = node->description;
        card.collapsed = c.collapsedIds.contains(node->id);
        card.rect = cardRect(QPointF(node->position.x, node->position.y), card.collapsed);
        card.container = isContainer(node->kind);
        card.selected = c.selectedNodeId && *c.selectedNodeId == node->id;
        card.assist = assist.contains(node->id);
        card.pendingProposal = node->spec && node->spec->proposal.has_value();
        card.hasCode = node->spec && !node->spec->content.pseudocode.statements.empty();
        card.children = card.container ? children.value(node->id) : 0;
        // If an id occurs twice, the first card keeps the index and connections attach to that
        // one.
        if (!next->cardIndex.contains(node->id)) next->cardIndex.insert(node->id, int(next->cards.size()));
        next->cards.append(std::move(card));
    }
    // One pass over the connections: those with both ends shown are drawn
    // (the controller's visible connections, in blueprint order); those with
    // one end shown count as links with other levels.
    next->links.reserve(c.blueprint.connections.size());
    next->strokes.reserve(c.blueprint.connections.size());
    for (const BlueprintConnection& connection : c.blueprint.connections) {
        const int s = next->cardIndex.value(connection.source, -1);
        const int t = next->cardIndex.value(connection.target, -1);
        // True when exactly one end is shown. With the source at index 2 and the target absent, s
        // is 2 and t is -1, so card 2 gains one external link; with both absent nothing is
        // counted.
        if ((s >= 0) != (t >= 0)) ++next->cards[s >= 0 ? s : t].external;
        if (s < 0 || t < 0) continue;
        Link link;
        link.id = connection.id;
        link.source = s;
        link.target = t;
        link.kind = connection.kind;
        link.selected = c.selectedConnectionId && *c.selectedConnectionId == connection.id;
        // A missing label and an empty one both fall back to the name of the kind, so a pill is
        // not left without text for lack of a label.
        link.text = connection.label && !connection.label->isEmpty() ? *connection.label
                                                                     : connectionKindText(connection.kind);
        const QPointF from = outputPortPoint(next->cards[s].rect);
        const QPointF to = inputPortPoint(next->cards[t].rect);
        link.curve = connectionCurve(from, to);
        const QPointF mid = curveMidpoint(from, to);
        // A text 64 wide gives a pill of 64 + 2 * 8 = 80; around a midpoint at x 300 it runs from
        // 260 to 340.
        const double width = pillTextWidth(link.text) + 2 * kPillPadding;
        link.pill = QRectF(mid.x() - width / 2, mid.y() - kPillHeight / 2, width, kPillHeight);
        // Strokes and links are appended in step: strokes[i] belongs to links[i], and dirtyRegion
        // relies on it.
        next->strokes.append({link.curve, link.kind, link.selected});
        next->links.append(std::move(link));
    }

    // The dragged connection needs both a source card shown on this level and a pointer position;
    // otherwise the frame has none.
    if (c.pendingSourceId && c.pendingPointer) {
        const int s = next->cardIndex.value(*c.pendingSourceId, -1);
        if (s >= 0) next->pending = connectionCurve(outputPortPoint(next->cards[s].rect), *c.pendingPointer);
    }
    frame_ = std::move(next);
}

// Despite the name, the result is in the widget's logical pixels; dirtyRegion multiplies it by the
// pixel ratio. The card's margin scales with the view and the last 2 pixels do not: a card 200
// wide at scale 0.5 gives (200 + 24) * 0.5 + 4 = 116.
QRectF BlueprintCanvas::cardDeviceRect(const Card& card) const {
    const QTransform& view = controller_->transform.value();
    return view.mapRect(card.rect.adjusted(-kCardMargin, -kCardMargin, kCardMargin, kCardMargin))
        .adjusted(-2, -2, 2, 2);
}

QRectF BlueprintCanvas::pillDeviceRect(const Link& link) const {
    const QTransform& view = controller_->transform.value();
    return view.mapRect(link.pill.adjusted(-2, -2, 2, 2)).adjusted(-2, -2, 2, 2);
}

// Works in two units: the scene is told of changes in device pixels, while the returned region is
// in logical pixels for update(). Cards and links are compared position by position, so a
// different count or order makes the whole canvas dirty.
QRegion BlueprintCanvas::dirtyRegion(const Frame& before, const Frame& after) {
    QRegion all(rect());
    if (!controller_) return all;
    SceneLayer& scene = caches_->scene;
    const qreal ratio = devicePixelRatioF();
    // The scene has to know the current size, ratio and view before it is given areas measured
    // with them.
    scene.prepare(size(), ratio, controller_->transform.value());
    auto everything = [&] {
        scene.invalidateAll();
        scene.takeInvalidated();
        return all;
    };
    auto device = [ratio](const QRectF& logical) {
        return QRectF(logical.topLeft() * ratio, logical.size() * ratio);
    };
    if (before.container != after.container || before.flat != after.flat ||
        before.cards.size() != after.cards.size() || before.links.size() != after.links.size()) {
        return everything();
    }
    for (qsizetype i = 0; i < after.cards.size(); ++i) {
        const Card& a = before.cards[i];
        const Card& b = after.cards[i];
        if (a.id != b.id) return everything();
        if (a.rect == b.rect && a.sameLook(b)) continue;
        // Both places are marked, the old one to wipe the card from where it was and the new one
        // to draw it. Without the first, a moved card would leave a copy behind.
        scene.invalidate(device(cardDeviceRect(a)));
        scene.invalidate(device(cardDeviceRect(b)));
    }
    for (qsizetype i = 0; i < after.links.size(); ++i) {
        const Link& a = before.links[i];
        const Link& b = after.links[i];
        if (a.id != b.id) return everything();
        if (a.sameAs(b)) continue;
        // The stroke itself is passed rather than a box around it, since a long diagonal curve has
        // a large box that it hardly fills.
        scene.invalidate(before.strokes[i]);
        scene.invalidate(after.strokes[i]);
        scene.invalidate(device(pillDeviceRect(a)));
        scene.invalidate(device(pillDeviceRect(b)));
    }
    // Collected before the dragged connection is looked at, because that one adds to the widget's
    // region but must not make the scene repair anything.
    QRegion region = scene.takeInvalidated();
    // The connection being drawn is painted over the scene, not into it.
    if (before.pending.has_value() != after.pending.has_value() ||
        (before.pending &&
         (before.pending->p0 != after.pending->p0 || before.pending->p3 != after.pending->p3))) {
        const QTransform& view = controller_->transform.value();
        // The old curve has to be uncovered and the new one drawn. A cubic stays within the bounds
        // of its control points, and the 4 scene units around them take in the width of the pen.
        // Comparing the end points above is enough, since connectionCurve derives the curve from
        // those two.
        for (const Frame* f : {&before, &after}) {
            if (f->pending)
                region += view.mapRect(f->pending->controlBounds().adjusted(-4, -4, 4, 4)).toAlignedRect();
        }
    }
    // Past some hundreds of pieces one box around them costs less to clip.
    if (region.rectCount() > 256) region = region.boundingRect();
    return region.intersected(all);
}

double BlueprintCanvas::pillTextWidth(const QString& text) {
    auto it = caches_->pillWidths.constFind(text);
    if (it != caches_->pillWidths.constEnd()) return *it;
    // Labels edited over a long session would otherwise pile up. Emptying the whole table costs no
    // more than measuring the visible texts again.
    if (caches_->pillWidths.size() > 20000) caches_->pillWidths.clear();
    const double width = QFontMetricsF(pillFont()).horizontalAdvance(text);
    caches_->pillWidths.insert(text, width);
    return width;
}

// ---- Painting ---------------------------------------------------------------

void BlueprintCanvas::paintEvent(QPaintEvent* event) {
    // Runs in two stages: the retained scene is repaired where needed, then the exposed rectangles
    // are copied from it. When the scene is up to date, as while a connection is dragged over it,
    // the first stage is skipped.
    QPainter p(this);
    const QRegion& region = event->region();
    if (!controller_) {
        p.fillRect(rect(), theme::kBackground);
        return;
    }
    const qreal ratio = p.device()->devicePixelRatioF();
    const QTransform view = controller_->transform.value();
    const double scale = transformScale(view);

    // The scene picture is repaired where it is out of date, then shown.
    SceneLayer& scene = caches_->scene;
    scene.prepare(size(), ratio, view);
    if (scene.beginRepair(region)) {
        caches_->frameClock.start();
        remadeThisFrame_ = 0;
        stretchedThisFrame_.clear();
        // Only a repair of everything places all visible items, so only then does an unset mark
        // mean that a picture is out of use. After a partial repair it may just lie outside the
        // region.
        const bool whole = scene.repairsAll();
        if (whole) {
            for (Sprite& s : caches_->cards)
                s.used = false;
            for (auto& kinds : caches_->pills)
                for (Sprite& s : kinds)
                    s.used = false;
            for (Sprite& s : caches_->simple)
                s.used = false;
        }
        // The order sets what covers what: strokes, then pills, then cards. hitTest searches cards
        // before pills to match.
        scene.paintBackground(frame_->strokes);
        for (const Link& link : frame_->links)
            placePill(link, scale, ratio);
        const AppLocalizations& l10n = AppLocalizations::of(this);
        for (const Card& card : frame_->cards)
            placeCard(card, scale, ratio, l10n);
        scene.endRepair();
        // Remaking goes on over several frames and ends with the first repair that had to stretch
        // or simplify nothing.
        if (remaking_) {
            if (stretchedThisFrame_.isEmpty()) {
                remaking_ = false;
            } else {
                // What was only stretched is remade by the next frames.
                QRegion next;
                // The scene takes device pixels and update() logical ones, hence the division by
                // the ratio; rounding outwards keeps partly covered pixels in.
                for (const QRectF& device : stretchedThisFrame_) {
                    scene.invalidate(device);
                    next += QRectF(device.topLeft() / ratio, device.size() / ratio).toAlignedRect();
                }
                // Queued instead of called during painting, so that input is handled between these
                // frames.
                QTimer::singleShot(0, this, [this, next] { update(next); });
            }
        }
        // Pictures no longer drawn anywhere are dropped after a whole frame.
        if (whole) {
            for (auto it = caches_->cards.begin(); it != caches_->cards.end();)
                it = it->used ? std::next(it) : caches_->cards.erase(it);
            for (auto it = caches_->pills.begin(); it != caches_->pills.end();) {
                bool any = false;
                // One entry holds the six looks of a text. Unused looks give up their image, and
                // the entry goes when none of the six is in use.
                for (Sprite& sprite : *it) {
                    if (!sprite.used) sprite = Sprite();
                    any = any || sprite.used;
                }
                it = any ? std::next(it) : caches_->pills.erase(it);
            }
            for (auto it = caches_->simple.begin(); it != caches_->simple.end();)
                it = it->used ? std::next(it) : caches_->simple.erase(it);
        }
    }
    // Source rectangles are in the picture's device pixels: at ratio 2, the logical rectangle at
    // (10, 20) of 30 by 40 is read from (20, 40) at 60 by 80.
    for (const QRect& r : region) {
        p.drawImage(QRectF(r), scene.image(),
                    QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
    // Painted anew at each paint event and not kept in the scene, so following the pointer needs
    // no scene repair.
    paintPending(p);
}

void BlueprintCanvas::paintPending(QPainter& p) {
    if (!frame_->pending) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(controller_->transform.value());
    QPen pen(theme::kAccent, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The dashes are cut from the curve itself and gathered in one path, so a single call strokes
    // them all. The painter carries the view's transform, which makes the line thicken with the
    // zoom.
    for (const Cubic& piece : dashPieces(*frame_->pending, 7, 5)) {
        path.moveTo(piece.p0);
        path.cubicTo(piece.p1, piece.p2, piece.p3);
    }
    p.drawPath(path);
    p.restore();
}

void BlueprintCanvas::scheduleSpriteRefresh() {
    // A running timer is left alone, so the refresh comes 150 ms after the first stretched
    // picture, even if more are stretched in the meantime.
    if (!spriteTimer_->isActive()) spriteTimer_->start();
}

void BlueprintCanvas::placeSprite(const Sprite& sprite, const QPointF& device, double scale) {
    SceneLayer& scene = caches_->scene;
    // At equal scale the pixels are copied one to one, which needs a whole-pixel position. Adding
    // 0.5 and taking the floor rounds halves the same way on both sides of zero: -2.5 becomes -2
    // and 2.5 becomes 3, so items keep their distances while panning across the edge.
    if (sprite.scale == scale) {
        scene.blend(sprite.image, sprite.rows,
                    QPoint(int(std::floor(device.x() + 0.5)), int(std::floor(device.y() + 0.5))));
    } else {
        // A picture 127 pixels wide made at scale 1 is shown 190.5 wide at scale 1.5.
        const QRectF target(device, QSizeF(sprite.image.size()) * (scale / sprite.scale));
        scene.drawScaled(sprite.image, target);
        // During a refresh the area is noted so that paintEvent asks for it again; otherwise the
        // timer is started to begin a refresh.
        if (remaking_) {
            stretchedThisFrame_.append(target);
        } else {
            scheduleSpriteRefresh();
        }
    }
}

void BlueprintCanvas::placePill(const Link& link, double scale, qreal ratio) {
    // The 2 units around the pill leave room for its antialiased edge, and they have to equal the
    // origin given to makeSprite below.
    const QRectF outer = link.pill.adjusted(-2, -2, 2, 2);
    const QRectF device = toDevice(controller_->transform.value(), outer, ratio);
    if (!caches_->scene.touchesRepair(device.adjusted(-1, -1, 1, 1))) return;

    // What counts is device pixels per scene unit, so a dense screen keeps texts at a smaller zoom
    // than a plain one.
    const bool simple = scale * ratio < kReadableScale;
    // Kind 1 selected gives 3. The result indexes an array of six, so a fourth kind would need a
    // larger one.
    const int look = int(link.kind) * 2 + (link.selected ? 1 : 0);
    // Without its text a pill's picture is shared by every pill of its look and width.
    const quint64 simpleKey =
        (quint64(1) << 40) | (quint64(std::lround(device.width())) << 8) | quint64(look);
    // Looking up a missing key inserts an empty sprite, whose null image makes the test below fill
    // it. In the shared table, bit 40 keeps pill keys apart from card keys: width 45 and look 3
    // give that bit plus 45 * 256 + 3 = 11523.
    Sprite& sprite = simple ? caches_->simple[simpleKey] : caches_->pills[link.text][look];
    // A missing picture or one for another ratio is made at once. For another scale, a pill
    // without text is also made at once, while one with text waits for the budget; mayRemake
    // stands last because asking it uses the budget up.
    if (sprite.image.isNull() || sprite.ratio != ratio ||
        (sprite.scale != scale && (simple || mayRemake()))) {
        makeSprite(sprite, outer.size(), QPointF(2, 2), scale, ratio, [&](QPainter& q) {
            q.setRenderHint(QPainter::Antialiasing);
            q.setRenderHint(QPainter::TextAntialiasing);
            const QRectF pill(0, 0, link.pill.width(), kPillHeight);
            const QColor colour = connectionKindColor(link.kind);
            const double borderWidth = link.selected ? 1.6 : 1.0;
            q.setPen(QPen(link.selected ? colour : theme::kStrongBorder, borderWidth));
            q.setBrush(theme::kPanel);
            // A pen is centred on its path, so moving in by half its width keeps the border inside
            // the pill. A selected pill has a width of 1.6, an inset of 0.8 and a corner radius of
            // 9 - 0.8 = 8.2.
            const double inset = borderWidth / 2;
            q.drawRoundedRect(pill.adjusted(inset, inset, -inset, -inset), kPillHeight / 2 - inset,
                              kPillHeight / 2 - inset);
            if (!simple) {
                q.setFont(pillFont());
                q.setPen(link.selected ? colour : theme::kSecondaryText);
                q.drawText(pill, Qt::AlignCenter, link.text);
            }
        });
    }
    sprite.used = true;
    placeSprite(sprite, device.topLeft(), scale);
}

void BlueprintCanvas::placeCard(const Card& card, double scale, qreal ratio, const AppLocalizations& l10n) {
    const QRectF outer = card.rect.adjusted(-kCardMargin, -kCardMargin, kCardMargin, kCardMargin);
    const QRectF device = toDevice(controller_->transform.value(), outer, ratio);
    if (!caches_->scene.touchesRepair(device.adjusted(-1, -1, 1, 1))) return;

    if (scale * ratio < kReadableScale) {
        // Made at once for a new scale: a handful of looks cost less than stretching.
        const Sprite& shared = simpleCard(card, scale, ratio);
        caches_->scene.blend(shared.image, shared.rows,
                             QPoint(int(std::floor(device.x() + 0.5)), int(std::floor(device.y() + 0.5))));
        return;
    }
    // The reference stays valid through this method because simpleCard adds to another table.
    // Nothing may be inserted into the card table while it is held.
    Caches::CardSprite& sprite = caches_->cards[card.id];
    // A changed look counts as missing, so an outdated picture is not shown stretched; a different
    // scale alone does not count.
    const bool missing = sprite.image.isNull() || sprite.ratio != ratio || !sprite.look.sameLook(card);
    if (missing && !mayMake()) {
        // Past this frame's budget: the card without its texts for now, and
        // the next frames make its picture.
        const Sprite& shared = simpleCard(card, scale, ratio);
        caches_->scene.blend(shared.image, shared.rows,
                             QPoint(int(std::floor(device.x() + 0.5)), int(std::floor(device.y() + 0.5))));
        // Noting the area and setting remaking_ makes paintEvent ask for this card again, even
        // when no zoom refresh was under way.
        stretchedThisFrame_.append(device);
        remaking_ = true;
        // Marks the entry although its picture was not drawn, so the clean-up after a whole repair
        // leaves it for the next frame.
        sprite.used = true;
        return;
    }
    // A picture of the same look made for another scale still serves, stretched.
    if (missing || (sprite.scale != scale && mayRemake())) {
        makeSprite(sprite, outer.size(), QPointF(kCardMargin, kCardMargin), scale, ratio,
                   [&](QPainter& q) { paintCard(q, card, l10n); });
        // Stored along with the picture; otherwise the next paint would take it for outdated and
        // make it again.
        sprite.look = card;
    }
    sprite.used = true;
    placeSprite(sprite, device.topLeft(), scale);
}

const BlueprintCanvas::Sprite& BlueprintCanvas::simpleCard(const Card& card, double scale, qreal ratio) {
    // The kind takes the low four bits and the flags bits 4 to 6, so kinds must stay below 16.
    // Kind 2, selected and collapsed, gives 2 + 16 + 64 = 82.
    const quint64 key = quint64(card.kind) | (card.selected ? 1u << 4 : 0) | (card.assist ? 1u << 5 : 0) |
                        (card.collapsed ? 1u << 6 : 0);
    Sprite& sprite = caches_->simple[key];
    // The scale is not part of the key, so each look keeps one picture that is replaced when the
    // zoom changes. Cards can share it because the size of a card's rectangle depends only on
    // whether it is collapsed.
    if (sprite.image.isNull() || sprite.scale != scale || sprite.ratio != ratio) {
        const QRectF outer = card.rect.adjusted(-kCardMargin, -kCardMargin, kCardMargin, kCardMargin);
        makeSprite(sprite, outer.size(), QPointF(kCardMargin, kCardMargin), scale, ratio,
                   [&](QPainter& q) { paintSimpleCard(q, card); });
    }
    sprite.used = true;
    return sprite;
}

// ---- Input ------------------------------------------------------------------

QPointF BlueprintCanvas::toScene(const QPointF& local) const {
    return controller_ ? controller_->transform.toScene(local) : local;
}

BlueprintCanvas::Hit BlueprintCanvas::hitTest(const QPointF& scene) const {
    const QList<Card>& cards = frame_->cards;
    // Goes backwards because later cards are painted over earlier ones, so the topmost card under
    // the pointer wins.
    for (qsizetype i = cards.size() - 1; i >= 0; --i) {
        const Card& card = cards[i];
        // Ports are tested before the body since they stick out of the card's rectangle, where the
        // containment test further down would miss them.
        if (portRect(outputPortPoint(card.rect)).contains(scene)) return {HitKind::outputPort, int(i)};
        if (portRect(inputPortPoint(card.rect)).contains(scene)) return {HitKind::inputPort, int(i)};
        if (!card.rect.contains(scene)) continue;
        if (card.container && collapseToggleRect(card.rect).contains(scene)) return {HitKind::toggle, int(i)};
        if (!card.collapsed && card.external > 0 && externalLinksIconRect(card.rect).contains(scene))
            return {HitKind::externalLinks, int(i)};
        return {HitKind::card, int(i)};
    }
    const QList<Link>& links = frame_->links;
    // Reached when no card is hit, as cards are drawn over pills. The index in the result then
    // refers to links instead of cards.
    for (qsizetype i = links.size() - 1; i >= 0; --i)
        if (links[i].pill.contains(scene)) return {HitKind::pill, int(i)};
    return {};
}

void BlueprintCanvas::mousePressEvent(QMouseEvent* event) {
    press(event);
}

void BlueprintCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // The double-click rule is our own: the second press is a press like any other.
    press(event);
}

void BlueprintCanvas::press(QMouseEvent* event) {
    // A press during a running gesture is refused, so the gesture keeps its id and starting point
    // until it is released or cancelled.
    if (!controller_ || event->button() != Qt::LeftButton || gesture_.kind != GestureKind::none) {
        event->ignore();
        return;
    }
    event->accept();
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    const QPointF scene = toScene(pos);
    const Hit hit = hitTest(scene);
    Gesture g;
    g.pressPos = pos;
    g.lastPos = pos;
    g.startTransform = controller_->transform.value();
    // Exceptions must not travel through Qt's event loop, so they stop here; the gesture is then
    // stored as none and the following moves do nothing.
    try {
        switch (hit.kind) {
        case HitKind::outputPort:
            g.kind = GestureKind::connection;
            g.id = frame_->cards[hit.index].id;
            // Stored before the controller is called, since this case returns without reaching the
            // assignment at the end. If a call throws, that assignment overwrites it with none.
            gesture_ = g;
            controller_->startConnection(g.id);
            controller_->updatePendingPointer(scene);
            return;
        case HitKind::toggle:
            g.kind = GestureKind::toggle;
            g.id = frame_->cards[hit.index].id;
            break;
        case HitKind::inputPort:
        case HitKind::externalLinks:
        case HitKind::card:
            g.kind = GestureKind::card;
            g.id = frame_->cards[hit.index].id;
            break;
        case HitKind::pill:
            g.kind = GestureKind::pill;
            g.id = frame_->links[hit.index].id;
            break;
        case HitKind::none:
            g.kind = GestureKind::empty;
            break;
        }
    } catch (const std::exception&) {
        g.kind = GestureKind::none;
    }
    gesture_ = g;
}

void BlueprintCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (!controller_ || gesture_.kind == GestureKind::none) {
        updateCursor(pos);
        return;
    }
    event->accept();
    Gesture& g = gesture_;
    // Once set, the flag stays set: dragging away and coming back to the starting point is not a
    // click.
    if (!g.moved && QLineF(pos, g.pressPos).length() > kMoveThreshold) g.moved = true;
    try {
        switch (g.kind) {
        case GestureKind::connection:
            controller_->updatePendingPointer(toScene(pos));
            break;
        case GestureKind::card: {
            // The card follows the pointer from the first event, threshold or not.
            const QPointF delta = pos - g.lastPos;
            g.lastPos = pos;
            const double scale = controller_->transform.scale();
            // The step since the last event is turned into scene units: 30 pixels at scale 0.5
            // move the card by 60. The test of the scale guards the division.
            if (!delta.isNull() && scale > 0) controller_->moveNode(g.id, delta / scale);
            break;
        }
        case GestureKind::pill:
        case GestureKind::empty:
            if (g.moved && !controller_->pendingSourceId) {
                // The shift is measured from the press and applied to the view as it was then.
                // Adding steps to an already clamped view would lose the distance dragged past the
                // limit, and the content would no longer match the pointer.
                const QPointF shift = pos - g.pressPos;
                controller_->transform.set(
                    clampedPan(g.startTransform * QTransform::fromTranslate(shift.x(), shift.y()), size()));
            }
            break;
        case GestureKind::toggle:
        case GestureKind::none:
            break;
        }
    } catch (const std::exception&) {
    }
}

void BlueprintCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || gesture_.kind == GestureKind::none) {
        event->ignore();
        return;
    }
    event->accept();
    try {
        finishGesture(event->position(), event->modifiers());
    } catch (const std::exception&) {
    }
    gesture_ = Gesture();
    updateCursor(event->position());
}

void BlueprintCanvas::finishGesture(const QPointF& pos, Qt::KeyboardModifiers modifiers) {
    const Gesture g = gesture_;
    // Cleared before the controller is called, so that whatever the call sets off, such as hiding
    // the canvas, finds no gesture to cancel.
    gesture_ = Gesture();
    if (!controller_) return;
    const QPointF scene = toScene(pos);
    switch (g.kind) {
    case GestureKind::connection: {
        QList<PortCandidate> ports;
        ports.reserve(frame_->cards.size());
        for (const Card& card : frame_->cards)
            ports.append({card.id, inputPortPoint(card.rect)});
        // The candidates are listed in card order, and a negative result means that no port was
        // close enough, which drops the connection.
        const int target = nearestInputPort(ports, scene, g.id);
        if (target >= 0) {
            controller_->completeConnection(ports[target].nodeId);
        } else {
            controller_->cancelPending();
        }
        break;
    }
    case GestureKind::card:
        if (!g.moved) clickCard(g.id, modifiers);
        break;
    case GestureKind::toggle: {
        // Looked up again by id because the frame may have changed since the press. The release
        // has to be on the toggle too, but a small movement within it does not matter.
        const int index = frame_->cardIndex.value(g.id, -1);
        if (index >= 0 && collapseToggleRect(frame_->cards[index].rect).contains(scene))
            controller_->toggleCollapse(g.id);
        break;
    }
    case GestureKind::pill:
        if (!g.moved) controller_->selectConnection(g.id);
        break;
    case GestureKind::empty:
        if (!g.moved) tapEmpty(scene);
        break;
    case GestureKind::none:
        break;
    }
}

void BlueprintCanvas::clickCard(const QString& id, Qt::KeyboardModifiers modifiers) {
    const qint64 now = clock_();
    const auto previous = lastClick_.constFind(id);
    // The second click within the interval enters a container and ends there; on another kind of
    // card it goes on to select as usual. The remembered time is removed, so a third quick click
    // counts as a first one.
    if (previous != lastClick_.constEnd() && now - *previous < kDoubleClickMs) {
        lastClick_.remove(id);
        const BlueprintNode* node = controller_->blueprint.nodeById(id);
        if (node && isContainer(node->kind)) {
            controller_->enterContainer(id);
            return;
        }
    } else {
        lastClick_.insert(id, now);
    }
    // In selection mode, or with Ctrl or Shift held, a click adds or removes the card instead of
    // replacing the selection.
    if (!controller_->selectionMode && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) {
        controller_->selectNode(id);
    } else {
        controller_->toggleNodeSelection(id);
    }
}

void BlueprintCanvas::tapEmpty(const QPointF& scene) {
    QList<Cubic> curves;
    curves.reserve(frame_->links.size());
    for (const Link& link : frame_->links)
        curves.append(link.curve);
    // Connections are picked here rather than in hitTest, so a press on a bare line still pans and
    // selects only if the pointer did not move. Curves are in the order of the links, which lets
    // the index serve for both.
    const int picked = pickConnection(curves, scene);
    if (picked >= 0) {
        controller_->selectConnection(frame_->links[picked].id);
    } else {
        controller_->clearSelection();
    }
}

void BlueprintCanvas::cancelGesture() {
    const Gesture g = gesture_;
    gesture_ = Gesture();
    if (g.kind == GestureKind::connection && controller_) controller_->cancelPending();
}

void BlueprintCanvas::keyPressEvent(QKeyEvent* event) {
    // The gesture is dropped as well, so releasing the button afterwards is ignored and completes
    // nothing.
    if (event->key() == Qt::Key_Escape && controller_ && controller_->pendingSourceId) {
        gesture_ = Gesture();
        controller_->cancelPending();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BlueprintCanvas::hideEvent(QHideEvent* event) {
    // A hidden widget may not get the release, and a gesture left over would make press refuse
    // every later click.
    cancelGesture();
    QWidget::hideEvent(event);
}

void BlueprintCanvas::wheelEvent(QWheelEvent* event) {
    // Accepted even when nothing is zoomed, so the wheel does not scroll a surrounding widget.
    event->accept();
    if (!controller_ || controller_->pendingSourceId) return;
    // One notch of an ordinary wheel is 120, and finer devices send fractions. As an exponent, 2
    // squares the zoom factor, 0.5 takes its root and -1 undoes one step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const QTransform zoomed =
        zoomedTransform(controller_->transform.value(), std::pow(kZoomInFactor, steps), event->position());
    controller_->transform.set(clampedPan(zoomed, size()));
}

void BlueprintCanvas::zoomBy(double factor) {
    if (!controller_) return;
    // Buttons have no pointer position to zoom around, so the middle of the viewport size set by
    // resizeEvent is used.
    const QSizeF viewport = controller_->viewportSize;
    controller_->transform.set(zoomedTransform(controller_->transform.value(), factor,
                                               QPointF(viewport.width() / 2, viewport.height() / 2)));
}

void BlueprintCanvas::updateCursor(const QPointF& pos) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (hitTest(toScene(pos)).kind) {
    case HitKind::outputPort:
        shape = Qt::CrossCursor;
        break;
    case HitKind::toggle:
        shape = Qt::PointingHandCursor;
        break;
    case HitKind::inputPort:
    case HitKind::externalLinks:
    case HitKind::card:
        shape = Qt::SizeAllCursor;
        break;
    case HitKind::pill:
    case HitKind::none:
        break;
    }
    // This runs at each move, so the cursor is set only when its shape changes.
    if (cursor().shape() != shape) setCursor(shape);
}

bool BlueprintCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && controller_) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The hit test needs the position within the widget, while the tooltip is placed by the
        // global one.
        const Hit hit = hitTest(toScene(help->pos()));
        const AppLocalizations& l10n = AppLocalizations::of(this);
        QString tip;
        if (hit.kind == HitKind::outputPort) tip = l10n.text(kOutputTip);
        if (hit.kind == HitKind::inputPort) tip = l10n.text(kInputTip);
        if (hit.kind == HitKind::externalLinks)
            tip = QString::number(frame_->cards[hit.index].external) + l10n.text(kExternalTip);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    if (event->type() == QEvent::NativeGesture && controller_) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && !controller_->pendingSourceId) {
            // The gesture reports the change since its last event, so a value of 0.05 becomes a
            // factor of 1.05. While a connection is pending, the event goes to the inherited
            // handler instead.
            const QTransform zoomed =
                zoomedTransform(controller_->transform.value(), 1 + gesture->value(), gesture->position());
            controller_->transform.set(clampedPan(zoomed, size()));
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace vx::app
