// Repairing composed trees before validation: sizes, texts, children held
// inside their parents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/mockup_repair.h"

namespace vx::app {
namespace {

// Style and text keep their defaults. The id is derived from the name, so nodes given the same
// name share an id; these tests find nodes by position instead.
VisualNode node(VisualKind kind, double x, double y, double w, double h, const char* name = "n") {
    VisualNode n;
    n.id = QStringLiteral("v-%1").arg(QString::fromUtf8(name));
    n.kind = kind;
    n.name = QString::fromUtf8(name);
    n.layout.x = x;
    n.layout.y = y;
    n.layout.w = w;
    n.layout.h = h;
    return n;
}

// The child ends up as children[0] of a 960 by 600 screen, the limits behind the expected numbers
// below.
VisualNode screenWith(VisualNode child) {
    VisualNode root = node(VisualKind::screen, 0, 0, 960, 600, "screen");
    root.children.push_back(std::move(child));
    return root;
}

// On overflow the box is moved back first and shrunk only if it still does not fit. "moved left"
// ends at 950 + 100 = 1050, 90 too far, so x becomes 860. "too wide" is 50 over with just 10 to
// give, so x becomes 0 and the width 960, counted as one repair.
TEST(ClampMockupTree, ChildBoxes) {
    const struct {
        const char* what;
        double x, y, w, h;
        // The expected box and repair count. Fixing a negative position and then an overflow on
        // the same axis counts twice: y -5 becomes 0, then height 700 is cut to 600.
        double ex, ey, ew, eh;
        int repairs;
    } cases[] = {
        {"fits", 10, 10, 100, 50, 10, 10, 100, 50, 0},
        {"moved left", 950, 10, 100, 50, 860, 10, 100, 50, 1},
        {"too wide", 10, 10, 1000, 50, 0, 10, 960, 50, 1},
        {"negative x, then fits", -20, 10, 100, 50, 0, 10, 100, 50, 1},
        {"negative y, then too low", 10, -5, 100, 700, 10, 0, 100, 600, 2},
        {"no size", 10, 10, 0, -5, 10, 10, 40, 24, 2},
        {"moved up", 10, 590, 100, 50, 10, 550, 100, 50, 1},
        {"both ways", 950, 590, 100, 50, 860, 550, 100, 50, 2},
        {"overflow equals x", 30, 10, 960, 50, 0, 10, 960, 50, 1},
        {"right edge exactly", 860, 550, 100, 50, 860, 550, 100, 50, 0},
    };
    for (const auto& c : cases) {
        VisualNode root = screenWith(node(VisualKind::panel, c.x, c.y, c.w, c.h));
        EXPECT_EQ(clampMockupTree(root), c.repairs) << c.what;
        const MockupLayout& l = root.children[0].layout;
        EXPECT_EQ(l.x, c.ex) << c.what;
        EXPECT_EQ(l.y, c.ey) << c.what;
        EXPECT_EQ(l.w, c.ew) << c.what;
        EXPECT_EQ(l.h, c.eh) << c.what;
        // A repaired tree must need nothing more, otherwise clamping the same document twice would
        // give two different screens.
        EXPECT_EQ(clampMockupTree(root), 0) << c.what << ": second run";
    }
}

TEST(ClampMockupTree, TextsOfTextBearingNodes) {
    // Fields in the order the rows read; padding in a test table costs nothing.
    const struct {  // NOLINT(clang-analyzer-optin.performance.Padding)
        const char* what;
        VisualKind kind;
        // No value means the node has no text object at all, which is a different case from a text
        // object whose value is empty or blank.
        std::optional<QString> value;
        int repairs;
    } cases[] = {
        {"text without text", VisualKind::text, std::nullopt, 1},
        {"text with an empty value", VisualKind::text, QString(), 1},
        {"button of spaces", VisualKind::button, QStringLiteral("   "), 1},
        {"link without text", VisualKind::link, std::nullopt, 1},
        {"text with a value", VisualKind::text, QStringLiteral("Hola"), 0},
        {"panel without text", VisualKind::panel, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        VisualNode child = node(c.kind, 0, 0, 100, 20, "Etiqueta");
        // Size 20 and white differ from the repaired text's size 13 and unset colour. The checks
        // below thus show that a blank text is replaced as a whole, not just given a new value.
        if (c.value) {
            child.text = MockupText{};
            child.text->value = *c.value;
            child.text->size = 20;
            child.text->color = QStringLiteral("#FFFFFF");
        }
        VisualNode root = screenWith(child);
        EXPECT_EQ(clampMockupTree(root), c.repairs) << c.what;
        const std::optional<MockupText>& text = root.children[0].text;
        // Where no repair is expected, a panel must not gain a text and a filled text must not
        // lose its own.
        if (c.repairs == 0) {
            EXPECT_EQ(text.has_value(), c.value.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(text) << c.what;
        // The node's name serves as the replacement text, in the plain style checked below.
        EXPECT_EQ(text->value, QStringLiteral("Etiqueta"));
        EXPECT_EQ(text->size, 13);
        EXPECT_EQ(text->weight, 500);
        EXPECT_EQ(text->align, QStringLiteral("left"));
        EXPECT_EQ(text->maxLines, 0);
        EXPECT_FALSE(text->color) << c.what;
        EXPECT_EQ(clampMockupTree(root), 0) << c.what;
    }
    // Without a name the repair has nothing to give, so it comes back.
    VisualNode root = screenWith(node(VisualKind::text, 0, 0, 100, 20, ""));
    EXPECT_EQ(clampMockupTree(root), 1);
    // The count stays at 1 on each run, so callers must not repeat the clamp until it returns 0.
    EXPECT_EQ(clampMockupTree(root), 1);
}

TEST(ClampMockupTree, ParentSizedBeforeItsChildren) {
    // The order matters because a child is fitted to its parent's box: against the original width
    // of 0 there would be no room for it at all.
    VisualNode parent = node(VisualKind::panel, 0, 0, 0, 100, "parent");
    parent.children.push_back(node(VisualKind::panel, 30, 0, 20, 10, "child"));
    VisualNode root = screenWith(parent);
    // Parent width 0 → 40, then the child (30 + 20) moves to x 20.
    EXPECT_EQ(clampMockupTree(root), 2);
    EXPECT_EQ(root.children[0].layout.w, 40);
    EXPECT_EQ(root.children[0].children[0].layout.x, 20);
    EXPECT_EQ(clampMockupTree(root), 0);
}

// The root has no parent to be held in, so its position is left alone even when negative or far
// off. Its sizes still get the minimums, -1 becoming 40 and 0 becoming 24, which makes two
// repairs.
TEST(ClampMockupTree, TheRootIsSizedNeverMoved) {
    VisualNode root = node(VisualKind::screen, -10, 2000, -1, 0, "screen");
    EXPECT_EQ(clampMockupTree(root), 2);
    EXPECT_EQ(root.layout.x, -10);
    EXPECT_EQ(root.layout.y, 2000);
    EXPECT_EQ(root.layout.w, 40);
    EXPECT_EQ(root.layout.h, 24);
}

TEST(ClampMockupTree, SizesThatAreNotNumbersStay) {
    // Comparisons with NaN are false, so a NaN size counts neither as too small nor as
    // overflowing. The node passes through unchanged, with no repair counted.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VisualNode root = screenWith(node(VisualKind::panel, 10, 10, nan, nan));
    EXPECT_EQ(clampMockupTree(root), 0);
    // NaN is not equal to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(root.children[0].layout.w));
    EXPECT_EQ(root.children[0].layout.x, 10);
}

}  // namespace
}  // namespace vx::app
