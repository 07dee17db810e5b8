// The mockups canvas's scene: the open document's visual tree drawn to fit
// the widget on the sunken background, with the selection outline; taps
// select the topmost node under the pointer and drags move it (never the
// root). Each node's own picture is kept for the scale and remade when the
// node's look changes; a drag step repaints only the moved subtree's old and
// new boxes.
#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QWidget>
#include <optional>

#include "model/mockup.h"
#include "ui/mockups/mockup_canvas_geometry.h"

namespace vx::app {

class MockupsViewState;

class MockupCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMargin = 24;

    explicit MockupCanvas(MockupsViewState* state, QWidget* parent = nullptr);
    ~MockupCanvas() override;

    // The scene's fit in the widget's present size.
    mockup::SceneFit fit() const;
    // What the last drag step asked to repaint.
    QRegion lastDirtyRegion() const { return lastDirty_; }
    // How many node pictures are kept.
    int keptPictures() const { return int(pictures_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Picture;
    void onMoved(const QString& id);
    std::optional<QRectF> deviceBox(const QString& id) const;
    void paintNode(QPainter& painter, const VisualNode& node, const QPointF& parentOrigin, const QRectF& clip,
                   const QRect& region, const mockup::SceneFit& fit);
    const QImage* pictureOf(const VisualNode& node, const QSizeF& device, double scale);

    MockupsViewState* state_;
    QHash<QString, Picture*> pictures_;
    double pictureScale_ = 0;
    qreal pictureRatio_ = 0;
    QRegion lastDirty_;
    // The gesture under way.
    std::optional<QString> dragId_;
    QPointF lastPos_;
    std::optional<QRectF> dragBox_;  // device pixels, before the step
};

}  // namespace vx::app
