// What a component kind brings to a new node before anything draws it: the
// starting props and size, and whether its component draws the node's text.
// The mockups screen's state adds nodes with these; the component layer
// (ui/mockups/component_render.h) draws them.
#pragma once

#include <utility>

#include "common/wire_enum.h"
#include "model/mockup.h"

namespace vx::app::mockup {

// True for the twenty kinds whose component draws the node's text itself.
bool rendersOwnText(VisualKind kind);

// The starting props and size of a new node of the kind.
Json defaultComponentProps(VisualKind kind);
std::pair<double, double> defaultComponentSize(VisualKind kind);

}  // namespace vx::app::mockup
