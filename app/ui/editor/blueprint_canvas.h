// The blueprint canvas: one widget that paints the dot grid, the connections
// with their label pills and the node cards of the controller's visible level
// through the controller's view transform, and turns pointer gestures into
// controller operations (select, multi-select, move, enter containers, draw
// and pick connections, pan and zoom). Over it sit the minimap, the zoom
// controls and, while a connection is drawn, a hint.
#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "model/kinds.h"
#include "ui/editor/canvas_geometry.h"
#include "ui/editor/minimap.h"

class QLabel;
class QTimer;
class QToolButton;

namespace vx::app {

class AppLocalizations;
class EditorController;

class BlueprintCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BlueprintCanvas(EditorController* controller, QWidget* parent = nullptr);
    ~BlueprintCanvas() override;

    EditorController* controller() const { return controller_; }
    Minimap* minimap() const { return minimap_; }

    // The clock of the double-click rule, in milliseconds.
    void setClockForTests(std::function<qint64()> clock);
    // What the last controller change asked to repaint (the whole widget or
    // only the parts that changed).
    QRegion lastDirtyRegion() const { return lastDirty_; }
    // Remakes the pictures made for another scale (what the canvas does once
    // a zoom has been quiet for a moment), and asks for a whole frame. A
    // frame remakes what fits in a few milliseconds and stretches the rest,
    // which the frames that follow remake.
    void refreshSprites();
    // Pictures of another scale are still on screen, waiting to be remade.
    bool remakingSprites() const { return remaking_; }
    // Below this many device pixels per scene unit card texts could not be
    // read: cards and pills are drawn without them.
    static constexpr double kReadableScale = 0.45;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

public:
    // What one notification of the controller leaves to draw (the minimap
    // shows it too), and the pictures kept between frames.
    struct Card;
    struct Link;
    struct Frame;
    struct Sprite;

private:
    friend class Minimap;
    enum class HitKind { none, outputPort, inputPort, toggle, externalLinks, card, pill };
    struct Hit {
        HitKind kind = HitKind::none;
        int index = -1;  // into the frame's cards or links
    };
    enum class GestureKind { none, card, connection, toggle, pill, empty };
    struct Gesture {
        GestureKind kind = GestureKind::none;
        QString id;
        QPointF pressPos;
        QPointF lastPos;
        bool moved = false;
        QTransform startTransform;
    };
    void onControllerChanged();
    void onTransformChanged();
    void rebuildFrame();
    // What changed between two frames: marks the background tiles to repaint
    // and gives the region to update.
    QRegion dirtyRegion(const Frame& before, const Frame& after);
    void placeOverlays();
    void retranslate();

    QPointF toScene(const QPointF& local) const;
    Hit hitTest(const QPointF& scene) const;
    void press(QMouseEvent* event);
    void finishGesture(const QPointF& pos, Qt::KeyboardModifiers modifiers);
    void clickCard(const QString& id, Qt::KeyboardModifiers modifiers);
    void tapEmpty(const QPointF& scene);
    void cancelGesture();
    void zoomBy(double factor);
    void updateCursor(const QPointF& pos);

    void paintPending(QPainter& painter);
    void placePill(const Link& link, double scale, qreal ratio);
    void placeCard(const Card& card, double scale, qreal ratio, const AppLocalizations& l10n);
    // The shared picture of a card's look without texts, at this scale.
    const Sprite& simpleCard(const Card& card, double scale, qreal ratio);
    void placeSprite(const Sprite& sprite, const QPointF& device, double scale);
    void scheduleSpriteRefresh();
    // Whether a picture may be made, or one of another scale remade, within
    // this frame's budget.
    bool mayMake();
    bool mayRemake();
    double pillTextWidth(const QString& text);
    QRectF cardDeviceRect(const Card& card) const;
    QRectF pillDeviceRect(const Link& link) const;

    QPointer<EditorController> controller_;
    std::unique_ptr<Frame> frame_;
    Minimap* minimap_ = nullptr;
    QWidget* zoomControls_ = nullptr;
    QToolButton* zoomOutButton_ = nullptr;
    QToolButton* zoomInButton_ = nullptr;
    QToolButton* fitButton_ = nullptr;
    QLabel* hint_ = nullptr;
    QTimer* spriteTimer_ = nullptr;

    bool fitted_ = false;
    Gesture gesture_;
    QHash<QString, qint64> lastClick_;
    std::function<qint64()> clock_;
    QRegion lastDirty_;
    bool remaking_ = false;
    int remadeThisFrame_ = 0;
    QList<QRectF> stretchedThisFrame_;  // device pixels

    // The grid picture, card and pill pictures and text widths kept between frames.
    struct Caches;
    std::unique_ptr<Caches> caches_;
};

}  // namespace vx::app
