// The resolve layout engine: boxes of the children of row, column and grid
// nodes, computed from their parent's box and layout.
#pragma once

#include "domain/mockup/mockup.h"

namespace vx {

// Lays out the subtree below `node` in place; the node's own box is the
// caller's. Writes only the boxes of children of row, column and grid nodes.
void resolve_layout(VisualNode& node);

// Places the root at the viewport's origin with the viewport's size, then lays
// the tree out: what mockup.resolve answers and validation checks.
void resolve_document_layout(MockupDoc& doc);

}  // namespace vx
