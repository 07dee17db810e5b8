// Repair of a visual tree before validation: every node gets a size, every
// text-bearing node a text, and every child is moved or shrunk into its
// parent.
#pragma once

#include "model/mockup.h"

namespace vx::app {

// Repairs the tree under `root` in place (the root itself is never moved)
// and returns the number of repairs made; only layout boxes and texts change.
int clampMockupTree(VisualNode& root);

}  // namespace vx::app
