// Template customisation: the ops on a document and the answers that pick them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/core_exception.h"
#include "services/template_customize.h"

namespace vx::app {
namespace {

Json customizeJson(const char* text) {
    return Json::parse(text);
}

// Each part serves some of the cases: requirements are identified by code or by id, one of them
// with a number for its id; layers gives a nested path; notes is an array of plain numbers, for
// the ops that need an object.
const char* kCustomizedDocument = R"({
  "identity": {"name": "Tienda", "tags": ["a"]},
  "requirements": [{"code": "R1", "statement": "x"}, {"id": "R1"}, {"code": "R2"}, {"id": 5}],
  "architecture": {"layers": {"list": []}},
  "notes": [1, 2]
})";

// The last two members choose the check. With expected set, the result is compared. With expected
// null and error set, std::invalid_argument with exactly that message is required. With both null,
// a TypeError is required.
struct OpCase {
    const char* name;
    const char* ops;
    // Reaches the document only through a set op whose value_from is "text"; other cases pass it
    // to show that it is ignored.
    const char* answerText;
    const char* expected;  // the changed top-level members, or null for a failure
    const char* error;     // the failure's message when the test cares about it
};

TEST(TemplateOpsTest, Cases) {
    // In the remove cases, target "R1" drops both the row with that code and the row with that id,
    // leaving {"code": "R2"} and {"id": 5}. Target "5" then changes nothing, because text does not
    // match the number 5, and finding no match is not an error. An add op with value_from "text"
    // and no value appends null, not the answer.
    const OpCase cases[] = {
        {"set from the answer text", R"([{"op": "set", "module": "identity", "field": "name",
           "value_from": "text", "value": "ignored"}])",
         "Beta", R"({"identity": {"name": "Beta", "tags": ["a"]}})", nullptr},
        {"set with another value_from stores value",
         R"([{"op": "set", "module": "identity", "field": "name", "value_from": "other", "value": 3}])",
         "Beta", R"({"identity": {"name": 3, "tags": ["a"]}})", nullptr},
        {"set without value stores null", R"([{"op": "set", "module": "identity", "field": "extra"}])", "",
         R"({"identity": {"name": "Tienda", "tags": ["a"], "extra": null}})", nullptr},
        {"set through a nested path",
         R"([{"op": "set", "module": "architecture.layers", "field": "top", "value": "ui"}])", "",
         R"({"architecture": {"layers": {"list": [], "top": "ui"}}})", nullptr},
        {"add appends a duplicate", R"([{"op": "add", "module": "identity.tags", "value": "a"}])", "",
         R"({"identity": {"name": "Tienda", "tags": ["a", "a"]}})", nullptr},
        {"add ignores value_from", R"([{"op": "add", "module": "identity.tags", "value_from": "text"}])",
         "Beta", R"({"identity": {"name": "Tienda", "tags": ["a", null]}})", nullptr},
        {"remove by code and by id", R"([{"op": "remove", "module": "requirements", "target": "R1"}])", "",
         R"({"requirements": [{"code": "R2"}, {"id": 5}]})", nullptr},
        {"remove of nothing", R"([{"op": "remove", "module": "requirements", "target": "5"}])", "", R"({})",
         nullptr},
        {"later ops see earlier ones",
         R"([{"op": "add", "module": "identity.tags", "value": "b"},
             {"op": "set", "module": "identity", "field": "tags", "value": []}])",
         "", R"({"identity": {"name": "Tienda", "tags": []}})", nullptr},
        {"unknown op", R"([{"op": "replace", "module": "identity"}])", "", nullptr,
         "Op de plantilla desconocida: replace"},
        {"a path through an array", R"([{"op": "set", "module": "notes.x", "field": "y"}])", "", nullptr,
         nullptr},
        {"a missing path part", R"([{"op": "set", "module": "nothing.x", "field": "y"}])", "", nullptr,
         nullptr},
        {"set on an array", R"([{"op": "set", "module": "notes", "field": "y"}])", "", nullptr, nullptr},
        {"add on an object", R"([{"op": "add", "module": "identity", "value": 1}])", "", nullptr, nullptr},
        {"add on a missing member", R"([{"op": "add", "module": "identity.none", "value": 1}])", "", nullptr,
         nullptr},
        {"remove over non-objects", R"([{"op": "remove", "module": "notes", "target": "1"}])", "", nullptr,
         nullptr},
        {"a field that is not text", R"([{"op": "set", "module": "identity", "field": 1}])", "", nullptr,
         nullptr},
        {"a target that is not text", R"([{"op": "remove", "module": "requirements", "target": 5}])", "",
         nullptr, nullptr},
        {"no op name", R"([{"module": "identity"}])", "", nullptr, nullptr},
        {"no module", R"([{"op": "set", "field": "x"}])", "", nullptr, nullptr},
        {"a failure after a success applies nothing",
         R"([{"op": "add", "module": "identity.tags", "value": "b"}, {"op": "add", "module": "notes.x"}])",
         "", nullptr, nullptr},
    };
    // One document serves all the cases, so a call that altered it would also spoil the cases
    // after it.
    const Json document = customizeJson(kCustomizedDocument);
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Json> ops;
        for (const Json& op : customizeJson(c.ops))
            ops.append(op);
        const QString text = QString::fromUtf8(c.answerText);
        if (!c.expected) {
            if (c.error) {
                try {
                    applyTemplateOps(document, ops, text);
                    // Reached when the call returns normally. An exception of another type is not
                    // caught here and fails the test by itself.
                    ADD_FAILURE() << "no error";
                } catch (const std::invalid_argument& error) {
                    EXPECT_STREQ(error.what(), c.error);
                }
            } else {
                EXPECT_THROW(applyTemplateOps(document, ops, text), TypeError);
            }
        } else {
            // Members named in expected replace the document's top-level members whole, without
            // merging. That is why a case that changes only the name still has to spell out the
            // tags, and why {} means that nothing changed.
            Json expected = document;
            const Json changed = customizeJson(c.expected);
            for (const auto& [key, value] : changed.items())
                expected[key] = value;
            EXPECT_EQ(applyTemplateOps(document, ops, text), expected);
        }
        // Runs after the failing cases too. For the case whose first op succeeds and whose second
        // fails, this is what shows that the first one left no trace in the input.
        EXPECT_EQ(document, customizeJson(kCustomizedDocument));  // the input never changes
    }
}

// Builds a template with two questions: q1 has two options and a text field, q2 just a text field.
// Both q1's option x and q2 set the name from the text, so a case can tell which text was used.
ProjectTemplate customizable() {
    ProjectTemplate t;
    t.id = QStringLiteral("t");
    t.document = customizeJson(R"({"identity": {"name": "Base", "tags": []}})");
    // The text op of q1 asks for the text but is an add, and add ignores value_from. It therefore
    // appends the fixed tag "t1", which shows that the op ran whatever was typed.
    t.customization = {
        TemplateQuestion::fromJson(customizeJson(R"({"id": "q1", "question_es": "a", "question_en": "a",
          "options": [{"id": "x", "label_es": "x", "label_en": "x",
                       "ops": [{"op": "set", "module": "identity", "field": "name", "value_from": "text"}]},
                      {"id": "y", "label_es": "y", "label_en": "y",
                       "ops": [{"op": "add", "module": "identity.tags", "value": "y"}]}],
          "text_field": {"label_es": "n", "label_en": "n",
                         "op": {"op": "add", "module": "identity.tags", "value_from": "text", "value": "t1"}}})")),
        TemplateQuestion::fromJson(customizeJson(R"({"id": "q2", "question_es": "b", "question_en": "b",
          "text_field": {"label_es": "n", "label_en": "n",
                         "op": {"op": "set", "module": "identity", "field": "name", "value_from": "text"}}})")),
    };
    return t;
}

// Traces the path from answers to ops. With q1 = x, "Alpha" and q2 = "  Beta ", a single text,
// "Beta", is used throughout: option x sets the name to it, q1's text op adds "t1", and q2 sets
// the name to "Beta" again. "Alpha" appears nowhere.
TEST(TemplateOpsTest, AnswersPickTheOps) {
    struct Case {
        const char* name;
        // Each answer holds an optional option id and a text. A blank text keeps the question's
        // own text op from running, so "  " for q1 adds no "t1". An option's op still runs without
        // a text, and then option x stores an empty name.
        TemplateAnswers answers;
        const char* expected;
    } cases[] = {
        {"no answers", {}, R"({"identity": {"name": "Base", "tags": []}})"},
        {"blank answers without options",
         {{"q1", {std::nullopt, "  "}}, {"q2", {std::nullopt, ""}}},
         R"({"identity": {"name": "Base", "tags": []}})"},
        {"an option's text op with no text stores empty",
         {{"q1", {QStringLiteral("x"), ""}}},
         R"({"identity": {"name": "", "tags": []}})"},
        {"the last text, trimmed, reaches every op",
         {{"q1", {QStringLiteral("x"), "Alpha"}}, {"q2", {std::nullopt, "  Beta "}}},
         R"({"identity": {"name": "Beta", "tags": ["t1"]}})"},
        {"an unknown option adds nothing but the text field still applies",
         {{"q1", {QStringLiteral("nope"), "Gamma"}}},
         R"({"identity": {"name": "Base", "tags": ["t1"]}})"},
        {"option ops come before the text op",
         {{"q1", {QStringLiteral("y"), "Z"}}},
         R"({"identity": {"name": "Base", "tags": ["y", "t1"]}})"},
    };
    const ProjectTemplate t = customizable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(customizedDocument(t, c.answers), customizeJson(c.expected));
    }
    // The template can be customised again from the same starting point, since its own document is
    // left as it was.
    EXPECT_EQ(t.document, customizeJson(R"({"identity": {"name": "Base", "tags": []}})"));
}

}  // namespace
}  // namespace vx::app
