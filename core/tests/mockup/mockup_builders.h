// Short builders of mockup records for the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/mockup/mockup.h"

namespace vx::test {

// Fills default-constructed layout, text and link records from a few arguments, so a test writes
// only the values it cares about and the other fields keep the record's own defaults.
inline MockupLayout box(double x, double y, double w, double h, LayoutMode mode = LayoutMode::Absolute) {
    MockupLayout layout;
    layout.x = x;
    layout.y = y;
    layout.w = w;
    layout.h = h;
    layout.mode = mode;
    return layout;
}

// With no colour given, the optional in the record stays empty.
inline MockupText text_record(std::string value, double size = 14, std::uint16_t weight = 400,
                              std::optional<std::string> color = std::nullopt) {
    MockupText text;
    text.value = std::move(value);
    text.size = size;
    text.weight = weight;
    text.color = std::move(color);
    return text;
}

inline VisualFunctional link_to(std::string node_id) {
    VisualFunctional link;
    link.node_id = std::move(node_id);
    return link;
}

}  // namespace vx::test
