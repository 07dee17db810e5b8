#include "services/mockup_repair.h"

#include <algorithm>

namespace vx::app {

namespace {

bool bearsText(VisualKind kind) {
    return kind == VisualKind::text || kind == VisualKind::button || kind == VisualKind::link;
}

// Moves the child's span [at, at + size) into [0, limit): left when it fits
// there, else to 0 and cut to the limit. Comparisons with NaN fail, so a span
// that is not a number stays as it is.
int fitSpan(double& at, double& size, double limit) {
    const double overflow = at + size - limit;
    if (!(overflow > 0)) return 0;
    if (at > overflow) {
        at = limit - size;
    } else {
        at = 0;
        size = std::min(size, limit);
    }
    return 1;
}

}  // namespace

int clampMockupTree(VisualNode& node) {
    int repairs = 0;
    MockupLayout& box = node.layout;
    if (box.w <= 0) {
        box.w = 40;
        ++repairs;
    }
    if (box.h <= 0) {
        box.h = 24;
        ++repairs;
    }
    if (bearsText(node.kind) && (!node.text || node.text->value.trimmed().isEmpty())) {
        MockupText text;
        text.value = node.name;
        text.size = 13;
        text.weight = 500;
        text.align = QStringLiteral("left");
        text.maxLines = 0;
        node.text = std::move(text);
        ++repairs;
    }
    for (VisualNode& child : node.children) {
        repairs += clampMockupTree(child);
        MockupLayout& c = child.layout;
        if (c.x < 0) {
            c.x = 0;
            ++repairs;
        }
        if (c.y < 0) {
            c.y = 0;
            ++repairs;
        }
        repairs += fitSpan(c.x, c.w, box.w);
        repairs += fitSpan(c.y, c.h, box.h);
    }
    return repairs;
}

}  // namespace vx::app
