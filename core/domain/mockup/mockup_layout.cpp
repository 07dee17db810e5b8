/*
 * Turns the layout settings of a mockup tree into concrete boxes, working from the root down. A
 * parent's box has to be final before its children are placed, since their space is derived from
 * it; the placing functions therefore set each child's box and then recurse through
 * resolve_layout. Boxes are overwritten in place, so a size given as zero is replaced by the
 * computed one.
 */
#include "domain/mockup/mockup_layout.h"

#include <cstddef>
#include <cstdint>

namespace vx {

namespace {

double non_negative(double value) {
    return value < 0.0 ? 0.0 : value;
}

struct Inner {
    double gap;
    double padding;
    double width;
    double height;
};

// Padding is taken from both sides and the result stops at zero: w 100 with padding 60 gives width
// 0, not -20.
Inner inner_of(const MockupLayout& layout) {
    const double gap = non_negative(layout.gap);
    const double padding = non_negative(layout.padding);
    return {gap, padding, non_negative(layout.w - 2.0 * padding), non_negative(layout.h - 2.0 * padding)};
}

void place_grid(VisualNode& node, const Inner& inner) {
    const std::uint64_t n = node.children.size();
    const std::uint64_t c = node.layout.columns == 0 ? 1 : node.layout.columns;
    // Rounds up so a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const std::uint64_t r = (n + c - 1) / c;
    // Inner width 320 with gap 10 and 3 columns gives (320 - 20) / 3 = 100 per cell.
    const double cell_w = node.layout.columns > 1 ? (inner.width - static_cast<double>(c - 1) * inner.gap) /
                                                        static_cast<double>(c)
                                                  : inner.width;
    const double cell_h =
        r >= 2 ? (inner.height - static_cast<double>(r - 1) * inner.gap) / static_cast<double>(r)
               : inner.height;
    for (std::uint64_t i = 0; i < n; ++i) {
        MockupLayout& box = node.children[i].layout;
        // The steps between cells use the cell sizes before they are clamped.
        const std::uint64_t column = i % c;
        const std::uint64_t row = i / c;
        box.x = static_cast<double>(column) * (inner.gap + cell_w) + inner.padding;
        box.y = static_cast<double>(row) * (inner.gap + cell_h) + inner.padding;
        box.w = non_negative(cell_w);
        box.h = non_negative(cell_h);
        resolve_layout(node.children[i]);
    }
}

// Lays children along one axis, with main and cross standing for width and height in a row, and
// swapped in a column. Children without a positive main size split what the others leave: inner
// width 400, gap 10 and widths 100, 0, 0 give each flexible child (400 - 100 - 20) / 2 = 140.
void place_line(VisualNode& node, const Inner& inner) {
    const MockupLayout& layout = node.layout;
    const bool row = layout.mode == LayoutMode::Row;
    const auto main_of = [row](const MockupLayout& box) { return row ? box.w : box.h; };
    const auto cross_of = [row](const MockupLayout& box) { return row ? box.h : box.w; };
    const double main_inner = row ? inner.width : inner.height;
    const double cross_inner = row ? inner.height : inner.width;
    const std::size_t n = node.children.size();

    double fixed = 0.0;
    std::size_t flexible = 0;
    for (const VisualNode& child : node.children) {
        const double own = main_of(child.layout);
        if (own > 0.0) {
            fixed += own;
        } else {
            ++flexible;
        }
    }
    // Needs at least one child, as n is unsigned and n - 1 would wrap; resolve_layout returns
    // early for none.
    const double total_gap = static_cast<double>(n - 1) * inner.gap;
    const double share =
        flexible > 0 ? non_negative(main_inner - fixed - total_gap) / static_cast<double>(flexible) : 0.0;
    // Flexible children use up the spare space, so apart from rounding, justify moves things only
    // when every child has its own main size.
    const double free =
        non_negative(main_inner - (total_gap + fixed + static_cast<double>(flexible) * share));

    double first = inner.padding;
    double step = inner.gap;
    switch (layout.justify) {
    case LayoutJustify::Start:
        break;
    case LayoutJustify::Center:
        first += free / 2.0;
        break;
    case LayoutJustify::End:
        first += free;
        break;
    case LayoutJustify::SpaceBetween:
        if (n > 1) step += free / static_cast<double>(n - 1);
        break;
    case LayoutJustify::SpaceAround:
        // With 3 children and 60 free, 10 goes before the first and 20 is added to each step,
        // leaving 10 at the end.
        first += free / (2.0 * static_cast<double>(n));
        step += free / static_cast<double>(n);
        break;
    }

    const bool wraps = row && layout.wrap;
    double cursor = first;
    double line_offset = 0.0;
    double line_height = 0.0;
    for (VisualNode& child : node.children) {
        MockupLayout& box = child.layout;
        const double own_main = main_of(box);
        const double own_cross = cross_of(box);
        const double main = own_main > 0.0 ? own_main : share;
        const double cross =
            own_cross <= 0.0 || layout.align == LayoutAlign::Stretch ? cross_inner : own_cross;
        // A child that starts a line stays on it, however wide it is.
        if (wraps && cursor > inner.padding && cursor + main > inner.padding + inner.width + 0.5) {
            line_offset += line_height + inner.gap;
            line_height = 0.0;
            cursor = inner.padding;
        }
        const double available = row ? inner.height - line_offset : inner.width;
        double offset = 0.0;
        // An oversized child gets offset 0, so it starts at the line's edge instead of before it.
        if (layout.align == LayoutAlign::Center) offset = non_negative((available - cross) / 2.0);
        if (layout.align == LayoutAlign::End) offset = non_negative(available - cross);
        if (row) {
            box.x = cursor;
            box.y = inner.padding + line_offset + offset;
            box.w = non_negative(main);
            box.h = non_negative(cross);
        } else {
            box.y = cursor;
            box.x = inner.padding + offset;
            box.h = non_negative(main);
            box.w = non_negative(cross);
        }
        if (cross > line_height) line_height = cross;
        cursor += main + step;
        resolve_layout(child);
    }
}

}  // namespace

// The node's own box must already be set. Absolute children keep their given boxes but are still
// visited, since one may itself be a row, column or grid.
void resolve_layout(VisualNode& node) {
    if (node.layout.mode == LayoutMode::Absolute) {
        for (VisualNode& child : node.children)
            resolve_layout(child);
        return;
    }
    if (node.children.empty()) return;
    const Inner inner = inner_of(node.layout);
    if (node.layout.mode == LayoutMode::Grid) {
        place_grid(node, inner);
    } else {
        place_line(node, inner);
    }
}

void resolve_document_layout(MockupDoc& doc) {
    MockupLayout& box = doc.root.layout;
    // The root's given box is discarded for the viewport, before the descent that reads it.
    box.x = 0.0;
    box.y = 0.0;
    box.w = doc.viewport.width;
    box.h = doc.viewport.height;
    resolve_layout(doc.root);
}

}  // namespace vx
