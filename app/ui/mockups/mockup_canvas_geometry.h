// The pure geometry of the mockups canvas: the scene's fit in the space
// given, every visible node's box in scene units, the node a point hits and
// the scene distance of a pointer movement.
#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

#include "model/mockup.h"

namespace vx::app::mockup {

// The scene of `width` x `height` scene units scaled uniformly by the largest
// factor that fits `area` and centred in it; empty when no such factor
// exists (a viewport of zero, infinite or unreadable size).
struct SceneFit {
    double scale = 0;
    QPointF origin;  // where the scene's top-left corner lands
    bool empty() const { return !(scale > 0); }
    QPointF toScene(const QPointF& point) const { return (point - origin) / scale; }
    QRectF toDevice(const QRectF& scene) const {
        return QRectF(origin + scene.topLeft() * scale, scene.size() * scale);
    }
};
SceneFit fitScene(const QRectF& area, double width, double height);

// A visible node with its box in scene units and the box its ancestors clip
// it to, in drawing order (parents before children, later siblings on top).
struct PlacedNode {
    const VisualNode* node = nullptr;
    QRectF box;
    QRectF clip;
    int depth = 0;
};
std::vector<PlacedNode> placeNodes(const VisualNode& root);

// The topmost visible node drawn at the point (scene units): children only
// take points inside their parent's box, later siblings before earlier ones,
// hidden nodes and their subtrees never. Null outside the root's box.
const VisualNode* hitTest(const VisualNode& root, const QPointF& point);

// The box of the node with the id in scene units, or none when it is hidden
// or absent.
std::optional<QRectF> sceneBox(const VisualNode& root, const QString& id);

// A pointer movement in scene units at the scale.
QPointF dragDelta(const QPointF& from, const QPointF& to, double scale);

}  // namespace vx::app::mockup
