// The resolve layout engine: the boxes it writes into the children of row,
// column and grid nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mockup/mockup_layout.h"
#include "mockup/mockup_builders.h"

namespace vx {
namespace {

// Checks the layout engine against a table of parents, child sizes and expected boxes. parent_of
// builds a one-level tree from a case, resolve_layout rewrites the children in place, and the loop
// compares each child with its expected box and the parent with its original. Two further tests
// build small trees by hand, for nesting with a hidden child and for a document root sized by its
// viewport.
struct Box {
    double x, y, w, h;
};

// sizes and expected run in child order and need equal lengths. A size of 0 marks a flexible side,
// which a row or column fills from the space left.
struct LayoutCase {
    std::string name;
    MockupLayout parent;
    // The children's own sizes.
    std::vector<std::pair<double, double>> sizes;
    std::vector<Box> expected;
};

using test::box;

MockupLayout row(double w, double h) {
    return box(0, 0, w, h, LayoutMode::Row);
}
MockupLayout column(double w, double h) {
    return box(0, 0, w, h, LayoutMode::Column);
}
MockupLayout grid(double w, double h, std::uint32_t columns) {
    MockupLayout layout = box(0, 0, w, h, LayoutMode::Grid);
    layout.columns = columns;
    return layout;
}
// Takes the layout by value, so the change works on a copy and a whole case stays one expression.
template <class F>
MockupLayout with(MockupLayout layout, F change) {
    change(layout);
    return layout;
}

VisualNode parent_of(const MockupLayout& layout, const std::vector<std::pair<double, double>>& sizes) {
    VisualNode parent;
    parent.layout = layout;
    for (const auto& [w, h] : sizes) {
        VisualNode child;
        // Stored positions that a laid-out parent must overwrite.
        child.layout = box(999, 999, w, h);
        parent.children.push_back(child);
    }
    return parent;
}

// In the first case 400 less padding of 10 a side is 380; two gaps of 20 and the fixed 100 leave
// 240, so each flexible child gets 120. Across the row 80 is left: a height of 30 is centred at 10
// + 25 = 35, and a height of 0 takes all 80.
TEST(MockupLayout, BoxesOfRowsColumnsAndGrids) {
    // Cell width of the 320 wide grid: 320 - 20 padding - 20 gaps = 280, over three columns. The
    // next cell starts a width and a gap further, 280/3 + 10 = 310/3.
    const double third = 280.0 / 3.0;
    // A wrapped line is aligned in the height left below its top: items 20 high in 100 land at 40,
    // then at 20 + (80 - 20) / 2 = 50. In the narrow grid the raw cell is (10 - 30) / 2 = -10; its
    // size is written as 0, yet the step to the next cell is still -10 + 30 = 20.
    const std::vector<LayoutCase> cases = {
        {"row with padding, gap, centre and flexible children",
         with(row(400, 100), [](auto& l) { l.padding = 10, l.gap = 20, l.align = LayoutAlign::Center; }),
         {{100, 30}, {0, 0}, {0, 50}},
         {{10, 35, 100, 30}, {130, 10, 120, 80}, {270, 25, 120, 50}}},
        {"space between",
         with(row(300, 100), [](auto& l) { l.justify = LayoutJustify::SpaceBetween; }),
         {{50, 10}, {50, 10}, {50, 10}},
         {{0, 0, 50, 10}, {125, 0, 50, 10}, {250, 0, 50, 10}}},
        {"space around",
         with(row(300, 100), [](auto& l) { l.justify = LayoutJustify::SpaceAround; }),
         {{50, 10}, {50, 10}, {50, 10}},
         {{25, 0, 50, 10}, {125, 0, 50, 10}, {225, 0, 50, 10}}},
        {"centre with gap",
         with(row(300, 100), [](auto& l) { l.gap = 10, l.justify = LayoutJustify::Center; }),
         {{50, 10}, {50, 10}},
         {{95, 0, 50, 10}, {155, 0, 50, 10}}},
        {"end with gap",
         with(row(300, 100), [](auto& l) { l.gap = 10, l.justify = LayoutJustify::End; }),
         {{50, 10}, {50, 10}},
         {{190, 0, 50, 10}, {250, 0, 50, 10}}},
        {"single child space between",
         with(row(300, 100), [](auto& l) { l.padding = 7, l.justify = LayoutJustify::SpaceBetween; }),
         {{50, 10}},
         {{7, 7, 50, 10}}},
        {"column stretched",
         with(column(200, 300), [](auto& l) { l.padding = 16, l.gap = 8, l.align = LayoutAlign::Stretch; }),
         {{50, 40}, {0, 0}, {80, 60}},
         {{16, 16, 168, 40}, {16, 64, 168, 152}, {16, 224, 168, 60}}},
        {"column end",
         with(column(200, 300), [](auto& l) { l.align = LayoutAlign::End; }),
         {{50, 40}, {250, 10}},
         {{150, 0, 50, 40}, {0, 40, 250, 10}}},
        {"wrapping row",
         with(row(200, 200), [](auto& l) { l.padding = 10, l.gap = 10, l.wrap = true; }),
         {{100, 30}, {100, 40}, {100, 20}, {50, 10}},
         {{10, 10, 100, 30}, {10, 50, 100, 40}, {10, 100, 100, 20}, {120, 100, 50, 10}}},
        {"wrapping row centred below the line's top",
         with(row(100, 100), [](auto& l) { l.wrap = true, l.align = LayoutAlign::Center; }),
         {{60, 20}, {60, 20}},
         {{0, 40, 60, 20}, {0, 50, 60, 20}}},
        {"a child that starts a line stays on it",
         with(row(100, 100), [](auto& l) { l.wrap = true; }),
         {{150, 10}, {150, 10}, {20, 10}},
         {{0, 0, 150, 10}, {0, 10, 150, 10}, {0, 20, 20, 10}}},
        {"half a unit of tolerance before a wrap",
         with(row(100, 100), [](auto& l) { l.wrap = true; }),
         {{50, 10}, {50.5, 10}, {50, 10}},
         {{0, 0, 50, 10}, {50, 0, 50.5, 10}, {0, 10, 50, 10}}},
        {"overflow without wrap",
         with(row(100, 100), [](auto& l) { l.justify = LayoutJustify::Center; }),
         {{80, 10}, {80, 10}},
         {{0, 0, 80, 10}, {80, 0, 80, 10}}},
        {"no room left for the flexible child",
         with(row(100, 100), [](auto& l) { l.gap = 10; }),
         {{60, 10}, {60, 10}, {0, 10}},
         {{0, 0, 60, 10}, {70, 0, 60, 10}, {140, 0, 0, 10}}},
        {"negative gap and padding count as 0",
         with(row(100, 50), [](auto& l) { l.gap = -5, l.padding = -3; }),
         {{0, 0}, {0, 0}},
         {{0, 0, 50, 50}, {50, 0, 50, 50}}},
        {"padding larger than the box",
         with(row(10, 10), [](auto& l) { l.padding = 20; }),
         {{0, 0}},
         {{20, 20, 0, 0}}},
        {"grid of three columns",
         with(grid(320, 220, 3), [](auto& l) { l.gap = 10, l.padding = 10; }),
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
         {{10, 10, third, 95},
          {10 + 310.0 / 3.0, 10, third, 95},
          {10 + 620.0 / 3.0, 10, third, 95},
          {10, 115, third, 95},
          {10 + 310.0 / 3.0, 115, third, 95}}},
        {"grid without columns is one column",
         with(grid(100, 100, 0), [](auto& l) { l.gap = 5; }),
         {{1, 1}, {1, 1}, {1, 1}},
         {{0, 0, 100, 30}, {0, 35, 100, 30}, {0, 70, 100, 30}}},
        {"grid sized for its columns",
         grid(300, 100, 4),
         {{1, 1}, {500, 500}},
         {{0, 0, 75, 100}, {75, 0, 75, 100}}},
        {"grid cells never negative",
         with(grid(10, 10, 2), [](auto& l) { l.gap = 30; }),
         {{1, 1}, {1, 1}, {1, 1}},
         {{0, 0, 0, 0}, {20, 0, 0, 0}, {0, 20, 0, 0}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        VisualNode parent = parent_of(c.parent, c.sizes);
        resolve_layout(parent);
        // The loop below indexes both lists, so a length mismatch has to end the test here.
        ASSERT_EQ(parent.children.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            const MockupLayout& got = parent.children[i].layout;
            // Compared within a few units in the last place, since thirds such as 310.0 / 3.0 may
            // round differently in the engine.
            EXPECT_DOUBLE_EQ(got.x, c.expected[i].x);
            EXPECT_DOUBLE_EQ(got.y, c.expected[i].y);
            EXPECT_DOUBLE_EQ(got.w, c.expected[i].w);
            EXPECT_DOUBLE_EQ(got.h, c.expected[i].h);
        }
        EXPECT_EQ(parent.layout, c.parent) << "the node's own box is the caller's";
    }
}

TEST(MockupLayout, AbsoluteNodesAndHiddenChildren) {
    // absolute root > row child > two grandchildren, one of them hidden.
    VisualNode root = parent_of(box(0, 0, 500, 500), {{200, 50}});
    VisualNode& bar = root.children[0];
    bar.layout.mode = LayoutMode::Row;
    bar.layout.x = 40;
    bar.layout.y = 30;
    bar.children = parent_of({}, {{0, 0}, {0, 0}}).children;
    // A hidden child still takes its share: the 200 is split 100 and 100, not given whole to the
    // visible one.
    bar.children[0].visible = false;
    resolve_layout(root);
    // An absolute parent leaves the stored 40, 30 alone. The grandchildren start at 0, 0 because
    // positions count from their own parent.
    EXPECT_EQ(bar.layout, box(40, 30, 200, 50, LayoutMode::Row));
    EXPECT_EQ(bar.children[0].layout, box(0, 0, 100, 50));
    EXPECT_EQ(bar.children[1].layout, box(100, 0, 100, 50));
}

TEST(MockupLayout, DocumentRootTakesTheViewport) {
    MockupDoc doc;
    doc.viewport = {390, 844};
    doc.root.layout = box(40, 40, 10, 10, LayoutMode::Column);
    doc.root.children = parent_of({}, {{0, 0}}).children;
    resolve_document_layout(doc);
    // The stored position and size give way to the viewport at 0, 0 while the mode stays, so the
    // flexible child fills 390 by 844.
    EXPECT_EQ(doc.root.layout, box(0, 0, 390, 844, LayoutMode::Column));
    EXPECT_EQ(doc.root.children[0].layout, box(0, 0, 390, 844));
}

}  // namespace
}  // namespace vx
