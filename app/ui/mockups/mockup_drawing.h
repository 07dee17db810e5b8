// One node of a mockup tree as drawn by the canvas or by the preview (they
// differ in borders, opacity and the simple kinds' own drawings), and the one
// painter of display lists and whole trees that both use.
#pragma once

#include <QColor>
#include <QRectF>
#include <optional>

#include "model/mockup.h"
#include "ui/mockups/component_render.h"

class QPainter;

namespace vx::app::mockup {

enum class NodeLook { canvas, preview };

// A node's own drawing in its box's units, without its children: the
// background, then (clipped to the box, rounded when `clipRadius` > 0) the
// content under the children, then what lies over the children.
struct NodePicture {
    QSizeF size;
    double opacity = 1;
    double clipRadius = 0;
    DisplayList background;
    DisplayList content;
    DisplayList over;
};

NodePicture nodePicture(const VisualNode& node, NodeLook look);

// The preview's colour reading: at least seven characters, the first "#"
// removed, the next six digits read as RRGGBB, always opaque.
QColor previewColour(const std::optional<QString>& text, const QColor& fallback);
// A stored text weight as drawn: hundreds, floored, 100 to 900.
int drawnWeight(double weight);
// A layout number made safe to draw: finite and within ±10^7.
double drawable(double value);
// The node's box inside its parent's, in drawable numbers.
QRectF nodeBox(const VisualNode& node);

// Paints the list in the painter's current coordinates.
void paintDisplayList(QPainter& painter, const DisplayList& list);
// Paints the node's picture and, inside its clip, the children; the node's
// box is placed at its x and y in the painter's coordinates.
void paintTree(QPainter& painter, const VisualNode& node, NodeLook look);

}  // namespace vx::app::mockup
