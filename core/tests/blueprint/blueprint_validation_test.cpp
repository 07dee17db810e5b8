// Structural validation: issue codes, their ids and messages, and the order in
// which the passes report them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/blueprint/blueprint.h"
#include "domain/common/text.h"
#include "support/blueprint_builders.h"

namespace vx {
namespace {

using test::link;
using test::node;

// Builds a node whose pseudocode holds the given program, which is where validation looks for
// calls. The default spec is assigned first because an absent spec has no content to write into.
Node calling(std::string id, std::string name, Program program) {
    Node n = node(std::move(id), std::move(name));
    n.spec = ComponentSpec{};
    n.spec->content.pseudocode = std::move(program);
    return n;
}

// "code node:<id>" or "code conn:<id>", then the message: compact enough to
// compare whole reports in one line each.
std::string line(const ValidationIssue& issue) {
    std::string out = issue.code;
    // Either id may be absent, and an absent one adds nothing to the line. This lets a test tell
    // an issue about a node from one about a connection even when the ids are equal.
    if (issue.node_id) out += " node:" + *issue.node_id;
    if (issue.connection_id) out += " conn:" + *issue.connection_id;
    return out + " | " + issue.message;
}

// Keeps the order of the report, so comparing two of these vectors checks the order of the issues
// as well as their content.
std::vector<std::string> lines(const std::vector<ValidationIssue>& issues) {
    std::vector<std::string> out;
    out.reserve(issues.size());
    for (const auto& issue : issues)
        out.push_back(line(issue));
    return out;
}

// Errors and warnings are listed apart because the report keeps them apart. An empty list is a
// real expectation: the graph must give no issue of that sort.
struct Case {
    const char* name;
    std::vector<Node> nodes;
    std::vector<Connection> connections;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Each row is a small graph with its full expected report. An unexpected extra issue fails a row
// just as a missing one does, so even rows about errors must list side effects such as an
// isolated_node warning.
TEST(ValidateBlueprint, CasesReportTheirIssues) {
    // In the parent loop a and b point at each other, and c hangs below a. Going up from c gives
    // a, b, a again and never reaches a root, so c is reported too. Only c is isolated, as a and b
    // each have a child. Three nodes with one id give two issues, one for each repeat after the
    // first. In the call row `Target` matches a name and `b` an id; `target` differs in case.
    // Calls nested in a procedure are checked as well, a procedure's own name is no target, and
    // repeats are reported each time.
    const std::vector<Case> cases = {
        {"empty graph", {}, {}, {}, {}},
        {"lone node",
         {node("a", "A")},
         {},
         {},
         {"isolated_node node:a | The node has no connections or children"}},
        {"blank name of spaces",
         {node("a", "  ")},
         {},
         {"empty_node_name node:a | The node has no name"},
         {"isolated_node node:a | The node has no connections or children"}},
        {"blank name of Unicode white space (NBSP, ideographic space, NEL)",
         {node("a", "\u00a0\u3000\u0085\t"), node("b", "\u200b")},
         {link("c", "a", "b", ConnectionKind::Dependency)},
         {"empty_node_name node:a | The node has no name"},
         {}},
        {"three nodes with one id",
         {node("a", "A"), node("a", "B"), node("a", "C")},
         {link("c", "a", "a", ConnectionKind::Dependency)},
         {"duplicate_node_id node:a | Duplicate node id: a",
          "duplicate_node_id node:a | Duplicate node id: a",
          "self_connection conn:c | A connection cannot point to the same node"},
         {}},
        {"self connection on no node",
         {},
         {link("c", "x", "x")},
         {"self_connection conn:c | A connection cannot point to the same node",
          "dangling_connection conn:c | The connection references a missing node"},
         {}},
        {"one dangling issue when both ends are missing",
         {node("a", "A")},
         {link("c", "x", "y")},
         {"dangling_connection conn:c | The connection references a missing node"},
         {"isolated_node node:a | The node has no connections or children"}},
        {"repeated connection id and triple",
         {node("a", "A"), node("b", "B")},
         {link("c", "a", "b", ConnectionKind::Flow, "yes"), link("c", "a", "b", ConnectionKind::Flow, "no"),
          link("d", "a", "b", ConnectionKind::Dependency)},
         {"duplicate_connection_id conn:c | Duplicate connection id: c"},
         {"duplicate_connection conn:c | A connection with the same source, target and kind already exists"}},
        {"decision with one unlabeled branch; data flow is no branch",
         {node("d", "D", NodeKind::Decision), node("b", "B")},
         {link("f", "d", "b"), link("g", "d", "b", ConnectionKind::DataFlow)},
         {},
         {"decision_missing_branches node:d | A decision should have at least two outgoing flow branches",
          "decision_branch_unlabeled conn:f | A decision branch should be labeled (for example Yes/No)"}},
        {"decision with a blank second label",
         {node("d", "D", NodeKind::Decision), node("b", "B"), node("c", "C")},
         {link("f", "d", "b", ConnectionKind::Flow, "Yes"), link("g", "d", "c", ConnectionKind::Flow, "   ")},
         {},
         {"decision_branch_unlabeled conn:g | A decision branch should be labeled (for example Yes/No)"}},
        {"decision without any branch",
         {node("d", "D", NodeKind::Decision)},
         {},
         {},
         {"decision_missing_branches node:d | A decision should have at least two outgoing flow branches",
          "isolated_node node:d | The node has no connections or children"}},
        {"two-node parent loop and a node below it",
         {node("a", "A", NodeKind::Module, "b"), node("b", "B", NodeKind::Module, "a"),
          node("c", "C", NodeKind::Module, "a")},
         {},
         {"parent_cycle node:a | Cycle in the containment hierarchy",
          "parent_cycle node:b | Cycle in the containment hierarchy",
          "parent_cycle node:c | Cycle in the containment hierarchy"},
         {"isolated_node node:c | The node has no connections or children"}},
        {"own parent gives both parent issues",
         {node("a", "A", NodeKind::Module, "a")},
         {},
         {"invalid_parent node:a | A node cannot be its own parent",
          "parent_cycle node:a | Cycle in the containment hierarchy"},
         {}},
        {"missing parent, no cycle",
         {node("a", "A", NodeKind::Module, "ghost")},
         {},
         {"invalid_parent node:a | Parent 'ghost' does not exist"},
         {"isolated_node node:a | The node has no connections or children"}},
        {"an empty parent id is judged like any other",
         {node("a", "A", NodeKind::Module, "")},
         {},
         {"invalid_parent node:a | Parent '' does not exist"},
         {"isolated_node node:a | The node has no connections or children"}},
        {"a parent and a data-flow target are not isolated",
         {node("p", "P"), node("k", "K", NodeKind::Module, "p"), node("t", "T")},
         {link("c", "k", "t", ConnectionKind::DataFlow)},
         {},
         {}},
        {"calls resolve by exact node id or name only",
         {calling("a", "Caller",
                  Program{{Llamar{"Target", {}, {}}, Llamar{"b", {}, {}}, Llamar{"target", {}, {}},
                           Proceso{"local", {}, {Llamar{"local", {}, {}}, Llamar{" Target", {}, {}}}},
                           Llamar{"target", {}, {}}}}),
          node("b", "Target")},
         {link("c", "a", "b")},
         {},
         {"call_unknown_target node:a | CALL to 'target' does not match any node",
          "call_unknown_target node:a | CALL to 'local' does not match any node",
          "call_unknown_target node:a | CALL to ' Target' does not match any node",
          "call_unknown_target node:a | CALL to 'target' does not match any node"}},
    };
    for (const auto& c : cases) {
        // Adds the row's name to any failure below, which would otherwise give only the line of
        // the shared check.
        SCOPED_TRACE(c.name);
        const ValidationReport report = validate_blueprint(c.nodes, c.connections);
        EXPECT_EQ(lines(report.errors), c.errors);
        EXPECT_EQ(lines(report.warnings), c.warnings);
        // The severity is not part of the compact line, so it is checked on its own: an issue
        // placed in the right list could still carry the wrong one.
        for (const auto& issue : report.errors)
            EXPECT_EQ(issue.severity, IssueSeverity::Error);
        for (const auto& issue : report.warnings)
            EXPECT_EQ(issue.severity, IssueSeverity::Warning);
    }
}

// One graph holding all twelve faults: each list comes out in pass order.
TEST(ValidateBlueprint, FaultFixtureAnswersEveryCodeInPassOrder) {
    // Some nodes give more than one issue. `own` is both an invalid parent and a cycle, yet it is
    // not isolated because it counts as its own child. `orphan` is isolated as well, since a
    // parent that does not exist is no link. `alone` has no other fault, so its warning stands by
    // itself.
    const std::vector<Node> nodes = {
        node("n1", "One"),
        node("n1", "Copy"),                                                // duplicate_node_id
        node("blank", " "),                                                // empty_node_name
        node("own", "Own", NodeKind::Module, "own"),                       // invalid_parent, parent_cycle
        node("orphan", "Orphan", NodeKind::Module, "missing"),             // invalid_parent
        node("d", "Decide", NodeKind::Decision),                           // decision warnings
        node("alone", "Alone"),                                            // isolated_node
        calling("caller", "Caller", Program{{Llamar{"Nobody", {}, {}}}}),  // call_unknown_target
    };
    // These links also decide who is left out of the isolated warnings. The self connection is
    // enough for `caller`, and the dangling one is enough for `d` although its target is missing.
    // The kind matters too: `lost` is a flow and so counts as a decision branch, while the
    // dependencies do not.
    const std::vector<Connection> connections = {
        link("c1", "n1", "blank", ConnectionKind::Dependency),
        link("c1", "n1", "blank", ConnectionKind::Dependency),         // duplicate id and duplicate triple
        link("loop", "caller", "caller", ConnectionKind::Dependency),  // self_connection
        link("lost", "d", "nowhere"),                                  // dangling; the decision's only branch
    };
    const ValidationReport report = validate_blueprint(nodes, connections);
    // The order shows how the passes run: node ids, names, connections, parents, then cycles.
    // `orphan` comes before the cycle of `own` although `own` is earlier in the node list, so
    // cycles are searched only after all parents have been checked.
    EXPECT_EQ(lines(report.errors),
              (std::vector<std::string>{
                  "duplicate_node_id node:n1 | Duplicate node id: n1",
                  "empty_node_name node:blank | The node has no name",
                  "duplicate_connection_id conn:c1 | Duplicate connection id: c1",
                  "self_connection conn:loop | A connection cannot point to the same node",
                  "dangling_connection conn:lost | The connection references a missing node",
                  "invalid_parent node:own | A node cannot be its own parent",
                  "invalid_parent node:orphan | Parent 'missing' does not exist",
                  "parent_cycle node:own | Cycle in the containment hierarchy",
              }));
    // After the connection warnings, the isolated and decision warnings follow the node list:
    // `orphan`, `d`, `alone`. They therefore come from one walk over the nodes and are not grouped
    // by code. Unknown calls come last.
    EXPECT_EQ(
        lines(report.warnings),
        (std::vector<std::string>{
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message over two lines
            "duplicate_connection conn:c1 | A connection with the same source, target and kind already "
            "exists",
            "isolated_node node:orphan | The node has no connections or children",
            "decision_missing_branches node:d | A decision should have at least two outgoing flow branches",
            "decision_branch_unlabeled conn:lost | A decision branch should be labeled (for example Yes/No)",
            "isolated_node node:alone | The node has no connections or children",
            "call_unknown_target node:caller | CALL to 'Nobody' does not match any node",
        }));
}

// Blank here means that every character is Unicode white space, so the empty string is blank and a
// single other character is enough to make a text not blank.
TEST(BlankText, UnicodeWhiteSpaceOnly) {
    struct BlankCase {
        const char* text;
        bool blank;
    };
    // The third row joins ten code points in one string; failing to recognise just one of them
    // would make the whole text count as not blank. The control characters test the edges of the
    // ASCII ranges: \b is 0x08, just below TAB at 0x09, \x0e is just above CR at 0x0d, and \x1f is
    // just below the space at 0x20.
    const BlankCase cases[] = {
        {"", true},
        {" \t\n\v\f\r", true},
        {"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000", true},
        {"\u200b", false},  // zero width space has no White_Space property
        {"\ufeff", false},
        {" a ", false},
        // Control characters just outside TAB..CR, and the separators below the
        // space, have no White_Space property.
        {"\b", false},
        {"\x0e", false},
        {"\x1c", false},
        {"\x1f", false},
        {"\x7f", false},
        {"\xff", false},  // malformed UTF-8 is not white space
    };
    for (const auto& c : cases) {
        // The text is printed on failure, but many of these characters are invisible, so the
        // failing row may have to be found by its expected value.
        EXPECT_EQ(is_blank_text(c.text), c.blank) << c.text;
    }
}

}  // namespace
}  // namespace vx
