/*
 * Places the nodes of a mockup tree in scene units and converts between those and widget units.
 * Node boxes are relative to their parent, so the three tree walks carry the parent's origin down
 * and add it at each level; all of them pass over hidden nodes with their subtrees. They must
 * agree with the painting code on boxes and order, or presses and the outline would miss what is
 * drawn.
 */
#include "ui/mockups/mockup_canvas_geometry.h"

#include <algorithm>
#include <cmath>

#include "ui/mockups/mockup_drawing.h"

namespace vx::app::mockup {

SceneFit fitScene(const QRectF& area, double width, double height) {
    SceneFit fit;
    // A 400 x 800 scene in a 600 x 400 area gives min(1.5, 0.5) = 0.5; it is then 200 wide and
    // starts (600 - 200) / 2 = 200 from the left.
    const double s = std::min(area.width() / width, area.height() / height);
    if (!std::isfinite(s) || !(s > 0)) return fit;
    fit.scale = s;
    fit.origin =
        QPointF(area.left() + (area.width() - width * s) / 2, area.top() + (area.height() - height * s) / 2);
    return fit;
}

namespace {

void place(const VisualNode& node, const QPointF& parentOrigin, const QRectF& clip, int depth,
           std::vector<PlacedNode>& out) {
    if (!node.visible) return;
    const QRectF local = nodeBox(node);
    const QRectF box(parentOrigin + local.topLeft(), local.size());
    // Records the ancestors' clip without this node's own box; the children get the two
    // intersected. The pointers refer into the tree and last only as long as it is unchanged.
    out.push_back(PlacedNode{&node, box, clip, depth});
    const QRectF inner = clip.intersected(box);
    for (const VisualNode& child : node.children)
        place(child, box.topLeft(), inner, depth + 1, out);
}

const VisualNode* hit(const VisualNode& node, const QPointF& parentOrigin, const QPointF& point) {
    if (!node.visible) return nullptr;
    const QRectF local = nodeBox(node);
    const QRectF box(parentOrigin + local.topLeft(), local.size());
    if (!box.contains(point)) return nullptr;
    // Backwards, because later siblings are painted on top.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
        if (const VisualNode* found = hit(*it, box.topLeft(), point)) return found;
    }
    return &node;
}

// Parents are tested before children and the first match wins; `out` is left alone when nothing is
// found.
bool findNodeBox(const VisualNode& node, const QPointF& parentOrigin, const QString& id, QRectF& out) {
    if (!node.visible) return false;
    const QRectF local = nodeBox(node);
    const QRectF box(parentOrigin + local.topLeft(), local.size());
    if (node.id == id) {
        out = box;
        return true;
    }
    for (const VisualNode& child : node.children) {
        if (findNodeBox(child, box.topLeft(), id, out)) return true;
    }
    return false;
}

}  // namespace

std::vector<PlacedNode> placeNodes(const VisualNode& root) {
    std::vector<PlacedNode> out;
    // Stands for no clip at the root: it reaches ten times as far as the 1e7 that drawable()
    // allows a position.
    place(root, QPointF(0, 0), QRectF(-1e8, -1e8, 2e8, 2e8), 0, out);
    return out;
}

const VisualNode* hitTest(const VisualNode& root, const QPointF& point) {
    return hit(root, QPointF(0, 0), point);
}

std::optional<QRectF> sceneBox(const VisualNode& root, const QString& id) {
    QRectF box;
    if (findNodeBox(root, QPointF(0, 0), id, box)) return box;
    return std::nullopt;
}

QPointF dragDelta(const QPointF& from, const QPointF& to, double scale) {
    // An empty fit has scale 0, and dividing by it would send the node to infinity.
    if (!(scale > 0) || !std::isfinite(scale)) return QPointF(0, 0);
    return (to - from) / scale;
}

}  // namespace vx::app::mockup
