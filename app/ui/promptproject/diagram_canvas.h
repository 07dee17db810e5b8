// One diagram of the design document as boxes and arrows: zoom, pan, fit,
// node selection and dragging. The canvas never changes the document: a drag
// reports the deltas in diagram units through the move callback, and the
// owner hands the moved diagram back with setDiagram.
//
// The gesture layer ("diagram-viewport-" + diagram id) fills the canvas and
// paints the edges; each node box is a child widget of it ("diagram-node-" +
// node id, named by its label for assistive tools) that takes no pointer
// input, so tests and screen readers find every box by its key.
#pragma once

#include <QPointF>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

#include "common/wire_enum.h"

class QLabel;
class QToolButton;

namespace vx::app::pp {

class DiagramCanvas : public QWidget {
    Q_OBJECT
public:
    using MoveCallback = std::function<void(const QString& nodeId, double dx, double dy)>;

    DiagramCanvas(const Json& diagram, MoveCallback onMove, QWidget* parent = nullptr);

    void setDiagram(const Json& diagram);

    double scale() const { return scale_; }
    QPointF pan() const { return pan_; }
    const std::optional<QString>& selectedNode() const { return selected_; }

    // The maps under "nodes" or "edges".
    QList<Json> _items(const char* key) const;
    void _fit();
    void _zoom(double factor);
    std::optional<QString> _hit(const QPointF& position) const;
    // Where a node's box stands in the viewport.
    QRectF boxOf(const Json& node) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Viewport;
    class NodeBox;

    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release();
    void fitIfNeeded();
    // Fits when due, then sets every box to the view and repaints.
    void refresh();
    void placeBoxes();
    void updateZoomLabel();

    Json diagram_;
    MoveCallback onMove_;
    double scale_ = 1;
    QPointF pan_;
    QSize fittedSize_;
    bool fitted_ = false;
    int fittedCount_ = -1;
    std::optional<QPointF> dragPosition_;
    std::optional<QString> dragged_;
    std::optional<QString> selected_;
    Viewport* viewport_;
    QList<NodeBox*> boxes_;  // one per node, in node order
    QWidget* zoomBar_;
    QLabel* zoomText_;
};

}  // namespace vx::app::pp
