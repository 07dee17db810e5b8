/*
 * Checks small list and text helpers on hand-made data: filtering by a set of ids, counting
 * entities, collecting names and splitting version text. The element types below are declared here
 * after the header is included, so the helpers have to be templates that look at member names and
 * not at domain types. The tests share no state and can run in any order.
 */
#include "domain/common/list_routines.h"

#include <gtest/gtest.h>

namespace {

struct Node {
    std::string id;
};
struct Connection {
    std::string id, source, target;
};
struct Field {
    std::string key;
};
struct Entity {
    std::string name;
    std::vector<Field> fields;
};
struct Process {
    std::vector<std::string> inputs, outputs;
};
struct Deliverable {
    std::string title;
};

// The wanted ids come as c, a but the result is a, c: the order of the node list decides, not that
// of the selection.
TEST(ListRoutines, SetNodeIdsFollowBlueprintOrder) {
    const std::vector<Node> nodes{{"a"}, {"b"}, {"c"}};
    EXPECT_EQ(vx::filter_set_node_ids(nodes, {"c", "a"}), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(vx::filter_set_node_ids(nodes, {}).empty());
}

// c2 is dropped because its target x is outside the set; having one end inside is not enough.
TEST(ListRoutines, InternalConnectionsNeedBothEnds) {
    const std::vector<Connection> connections{{"c1", "a", "b"}, {"c2", "a", "x"}, {"c3", "b", "a"}};
    const auto inner = vx::filter_strings_next(connections, {"a", "b"});
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0].id, "c1");
    EXPECT_EQ(inner[1].id, "c3");
}

// A has two primary fields yet adds one, so entities are counted and not fields. B's capital P
// does not match.
TEST(ListRoutines, PrimaryKeyIsCaseSensitive) {
    const std::vector<Entity> entities{{"A", {{"primary"}, {"primary"}}}, {"B", {{"Primary"}}}, {"C", {}}};
    EXPECT_EQ(vx::count_primary_entries(entities), 1u);
}

// x and the lower-case user are not known names and drop out. The result holds string views that
// own nothing, so the strings behind them must outlive the comparison.
TEST(ListRoutines, ListedIdsInputsBeforeOutputs) {
    const std::unordered_set<std::string_view> entity_names{"User", "Order"};
    const Process process{{"x", "Order"}, {"User", "user"}};
    EXPECT_EQ(vx::find_listed_id_next(process, entity_names),
              (std::vector<std::string_view>{"Order", "User"}));
}

// Empty and repeated titles stay, so positions in the result match those in the input.
TEST(ListRoutines, ItemRefsAreTitles) {
    const std::vector<Deliverable> deliverables{{"one"}, {""}, {"one"}};
    EXPECT_EQ(vx::collect_item_refs(deliverables), (std::vector<std::string>{"one", "", "one"}));
}

// A part that does not read as an unsigned number becomes 0 and keeps its place.
// 18446744073709551616 is one above the 64-bit maximum and gives 0, not a clamped value; "-1"
// gives 0 while "+4" gives 4. Empty text still yields one part.
TEST(ListRoutines, VersionParts) {
    struct Case {
        std::string text;
        std::vector<std::uint64_t> parts;
    };
    const Case cases[] = {
        {"1.x.3", {1, 0, 3}}, {"2..5", {2, 0, 5}}, {"+4", {4}}, {"", {0}}, {"1.18446744073709551616", {1, 0}},
        {"-1.2", {0, 2}},     {"1.2.", {1, 2, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx::split_text_next(c.text), c.parts) << c.text;
}

}  // namespace
