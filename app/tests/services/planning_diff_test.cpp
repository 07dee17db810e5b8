// Readable differences between two design documents.
#include <gtest/gtest.h>

#include "services/planning_diff.h"

namespace vx::app {
namespace {

Json parseDiff(const char* text) {
    return Json::parse(text);
}

// Renders one line per change, so an empty expected string means no changes at all and the order
// of the changes is compared too. A multi-line value keeps its own newlines inside the record.
std::string show(const QList<PlanningChange>& changes) {
    std::string out;
    for (const PlanningChange& c : changes)
        out += (c.section + " | " + c.label + " | " + c.before + " | " + c.after + "\n").toStdString();
    return out;
}

TEST(PlanningDiff, Changes) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        const char* language;
        const char* expected;
    };
    // Records with unique ids pair by id, so swapping "1" and "2" yields nothing. Without usable
    // ids they pair by position: two records sharing "x" differ in the second one, whose label
    // becomes its one-based place, "2 / v". Removing the second of two titled records reports "b"
    // with its whole content on the before side and the empty-value text on the after side.
    const Case cases[] = {
        {"equal up to key order", R"({"a":{"x":1,"y":2}})", R"({"a":{"y":2,"x":1}})", "en", ""},
        {"moved records with ids", R"({"r":[{"id":"1","t":"a"},{"id":"2","t":"b"}]})",
         R"({"r":[{"id":"2","t":"b"},{"id":"1","t":"a"}]})", "en", ""},
        {"revision", R"({"revision":3})", R"({"revision":4})", "en", "revision |  | 3 | 4\n"},
        {"integer and real", R"({"revision":3})", R"({"revision":3.0})", "en", ""},
        {"name in Spanish", R"({"identity":{"name":"A"}})", R"({"identity":{"name":"B"}})", "es",
         "identity | Nombre | A | B\n"},
        {"a list of texts is shown whole", R"({"identity":{"goals":["x"]}})",
         R"({"identity":{"goals":["x","y"]}})", "en", "identity | Goals | • x | • x\n• y\n"},
        {"a keyed record added", R"({"requirements":[{"id":"r1","code":"FR-001"}]})",
         R"({"requirements":[{"id":"r1","code":"FR-001"},{"id":"r2","code":"FR-002","title":"T"}]})", "en",
         "requirements | FR-002 | No content | Identifier: r2\nCode: FR-002\nTitle: T\n"},
        {"a keyed record removed", R"({"notes":[{"id":"n1","text":"a"},{"id":"n2","text":"b"}]})",
         R"({"notes":[{"id":"n1","text":"a"}]})", "en",
         "notes | n2 | Identifier: n2\nText: b | No content\n"},
        {"a record named like a label", R"({"r":[{"title":"status","v":1}]})",
         R"({"r":[{"title":"status","v":2}]})", "en", "r | Status / v | 1 | 2\n"},
        {"positional: old elements past the end are removed", R"({"r":[{"title":"a"},{"title":"b"}]})",
         R"({"r":[{"title":"a"}]})", "en", "r | b | Title: b | No content\n"},
        {"shared ids pair by position", R"({"r":[{"id":"x","v":1},{"id":"x","v":2}]})",
         R"({"r":[{"id":"x","v":1},{"id":"x","v":3}]})", "en", "r | 2 / v | 2 | 3\n"},
        {"true where missing", R"({})", R"({"flag":true})", "en", "flag |  | No content | Yes\n"},
        {"false in Spanish", R"({"flag":true})", R"({"flag":false})", "es", "flag |  | Sí | No\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not a fatal assertion, so one failing row still lets the later rows run; the trace above
        // tells which row it was.
        EXPECT_EQ(show(diffPromptProjects(parseDiff(c.before), parseDiff(c.after), c.language)), c.expected);
    }
}

TEST(PlanningDiff, HumanRendering) {
    // The first bullet follows the label on the same line and later bullets start a new line with
    // the same two-space indent.
    EXPECT_EQ(_human(parseDiff(R"({"name":"A","goals":["x","y"]})"), "en"), "Name: A\nGoals:   • x\n  • y");
    EXPECT_EQ(_human(parseDiff("[]"), "es"), "Sin contenido");
    // The real form stays visible here, although a diff between 3 and 3.0 reports no change.
    EXPECT_EQ(_human(parseDiff("3.0"), "en"), "3.0");
    EXPECT_EQ(_human(parseDiff("0.1"), "en"), "0.1");
    // Edge ends read as node labels; a node without one keeps its id.
    EXPECT_EQ(
        _human(
            parseDiff(R"({"nodes":[{"id":"a","label":"Web"},{"id":"b"}],"edges":[{"from":"a","to":"b"}]})"),
            "en"),
        "Nodes:   •     Identifier: a\n    Label: Web\n  •     Identifier: b\nConnections:   •     From: "
        "Web\n    To: b");
}

// Covers a key with its own label in each language, a key without one, whose underscore turns into
// a space even in Spanish, and a capitalised text that passes through unchanged.
TEST(PlanningDiff, Labels) {
    EXPECT_EQ(planningLabel("deploy_strategy", "en"), "Deployment strategy");
    EXPECT_EQ(planningLabel("mockup_screen", "es"), "mockup screen");
    EXPECT_EQ(planningLabel("Scope", "en"), "Scope");
    EXPECT_EQ(planningLabel("statements", "es"), "Instrucciones");
}

}  // namespace
}  // namespace vx::app
