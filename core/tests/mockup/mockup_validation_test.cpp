// Mockup validation: the document checks and the node checks on the laid-out
// copy, with their codes, messages and component ids.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "domain/mockup/mockup_validation.h"
#include "json/json.h"

namespace vx {
namespace {

// "E code @id: message" for each error, then "W ..." for each warning; "@-"
// for an issue without component.
std::vector<std::string> findings(const std::string& doc_json, const std::set<std::string>& known = {}) {
    // Only the zero-viewport case gives a viewport. The others rely on the reader's defaults,
    // which draw no viewport error.
    const MockupDoc doc = mockup_doc_from_value(json::parse_text(doc_json));
    const MockupValidationReport report = validate_mockup(doc, known);
    std::vector<std::string> out;
    // Errors come before warnings, and each list keeps the order in which the validator reported.
    // The table below compares whole vectors, so a change in that order fails rows even when the
    // same issues are found.
    for (const auto* list : {&report.errors, &report.warnings}) {
        for (const MockupIssue& issue : *list) {
            // An absent component id prints as "-" and a blank one as itself: the blank-id case
            // expects "@-" for the id error but "@ " for the name warning of the same node.
            out.push_back(std::string(issue.severity == IssueSeverity::Error ? "E " : "W ") + issue.code +
                          " @" + (issue.component_id ? *issue.component_id : "-") + ": " + issue.message);
        }
    }
    EXPECT_EQ(report.valid(), report.errors.empty());
    return out;
}

// The id, kind and name are pasted without escaping, so a quote or backslash in them would break
// the JSON. The comma that joins extra to the layout is added here, so extra must be complete
// members without a leading or trailing one.
std::string node(const std::string& id, const std::string& kind, const std::string& name, double x, double y,
                 double w, double h, const std::string& extra = "") {
    return R"({"id":")" + id + R"(","kind":")" + kind + R"(","name":")" + name + R"(","layout":{"x":)" +
           json::plain_decimal(x) + R"(,"y":)" + json::plain_decimal(y) + R"(,"w":)" +
           json::plain_decimal(w) + R"(,"h":)" + json::plain_decimal(h) + "}" +
           (extra.empty() ? "" : "," + extra) + "}";
}

// A 960 x 600 screen holding the given children.
std::string screen(const std::vector<std::string>& children, const std::string& doc_extra = "") {
    std::string list;
    for (const std::string& child : children)
        list += (list.empty() ? "" : ",") + child;
    // The root's name S turns up in expected messages as the container of a child that sticks out
    // or overlaps. doc_extra goes before the root and, like extra, comes without an outer comma.
    return "{" + doc_extra + (doc_extra.empty() ? "" : ",") + R"("root":)" +
           node("s", "screen", "S", 0, 0, 960, 600, R"("children":[)" + list + "]") + "}";
}

// The id doubles as the name, so messages quote it between « ». A panel without text, label,
// columns or value draws no warning, which lets a case test one rule at a time.
std::string panelNode(const std::string& id, double x, double y, double w, double h,
                      const std::string& extra = "") {
    return node(id, "panel", id, x, y, w, h, extra);
}

struct ValidationCase {
    std::string name;
    // Complete document text. Sizes are judged after layout: with a viewport width of 0, the root
    // stored as 960 x 600 is reported as 0 x 600.
    std::string doc;
    // In the format and order of findings(); an empty list demands that not even a warning is
    // reported. A container's findings about its children come before the position warnings of
    // those children.
    std::vector<std::string> expected;
    // An empty set switches the functional link check off, so a link to zz passes. With n-1 known,
    // a link to " n-1" is dangling because ids are compared untrimmed, while a link of blanks only
    // is skipped.
    std::set<std::string> known = {};
};

// Beyond geometry, the rows pin what counts as missing. A name of blanks is empty. Of three nodes
// sharing an id the first passes and the two later ones are errors. Columns, value and label go by
// presence: a null columns or value in props, or an empty text object on a form field, draws no
// warning. A fill of "" is tested as a colour and warned about, while an absent one is not.
TEST(MockupValidation, Findings) {
    // Geometry by numbers: on the right, 950.5 + 10 = 960.5 is within the half unit and 960.6 is
    // not, for container and viewport alike. On the left the half unit covers the container only:
    // -0.5 is not outside its parent, yet counts as negative and out of the viewport. Siblings at
    // 0..50 and 49..99 share 1 unit and pass; from 48.5 they share 1.5 and the later one is
    // reported. A child at 10 inside a panel at 900 ends at 950, so it fits.
    const std::vector<ValidationCase> cases = {
        {"a clean screen", screen({panelNode("a", 10, 10, 100, 40)}), {}},
        {"zero viewport",
         screen({}, R"("viewport":{"width":0,"height":600})"),
         {"E invalid_viewport @-: El viewport debe tener ancho y alto positivos",
          "E invalid_visual_size @s: «S» tiene tamaño no positivo (0 x 600)"}},
        {"root stored without width",
         R"({"root":)" + node("s", "screen", "S", 0, 0, 0, 600) + "}",
         {"E invalid_visual_size @s: «S» tiene tamaño no positivo (0 x 600)"}},
        {"root of another kind",
         R"({"root":)" + node("s", "panel", "S", 0, 0, 960, 600) + "}",
         {"E root_not_frame @s: El nodo raíz debe ser una pantalla o un marco"}},
        {"frame root", R"({"root":)" + node("s", "frame", "S", 0, 0, 960, 600) + "}", {}},
        {"blank root name",
         R"({"root":)" + node("s", "screen", "   ", 0, 0, 960, 600) + "}",
         {"E empty_mockup_name @-: El mockup necesita un nombre",
          "W empty_visual_name @s: Componente sin nombre"}},
        {"three nodes with one id",
         screen({panelNode("d", 0, 0, 10, 10), panelNode("d", 20, 0, 10, 10), panelNode("d", 40, 0, 10, 10)}),
         {"E duplicate_visual_id @d: Id de componente duplicado: d",
          "E duplicate_visual_id @d: Id de componente duplicado: d"}},
        {"blank id lends itself to the other findings",
         screen({node(" ", "panel", "", 0, 0, 10, 10)}),
         {"E empty_visual_id @-: Componente sin id", "W empty_visual_name @ : Componente sin nombre"}},
        {"non-positive sizes in plain decimals",
         screen({panelNode("a", 0, 0, 0, 40), panelNode("b", 0, 100, -12.5, 0.0000001)}),
         {"E invalid_visual_size @a: «a» tiene tamaño no positivo (0 x 40)",
          "E invalid_visual_size @b: «b» tiene tamaño no positivo (-12.5 x 0.0000001)"}},
        {"opacity bounds",
         screen({panelNode("a", 0, 0, 10, 10, R"("style":{"opacity":0})"),
                 panelNode("b", 20, 0, 10, 10, R"("style":{"opacity":1})"),
                 panelNode("c", 40, 0, 10, 10, R"("style":{"opacity":1.01})"),
                 panelNode("d", 60, 0, 10, 10, R"("style":{"opacity":-0.1})")}),
         {"E invalid_opacity @c: «c» tiene opacidad fuera de 0..1",
          "E invalid_opacity @d: «d» tiene opacidad fuera de 0..1"}},
        {"colours",
         screen(
             {panelNode(
                  "ok", 0, 0, 10, 10,
                  R"("style":{"fill":"#1a2B3c","border":"1a2b3c"},"text":{"value":"x","color":"#1a2b3c80"})"),
              panelNode("bad", 20, 0, 10, 10,
                        R"("style":{"fill":"#fff","border":"red"},"text":{"color":"#12345g"})"),
              panelNode("empty", 40, 0, 10, 10, R"("style":{"fill":""})")}),
         {"W invalid_color @bad: Color no reconocido en «bad»: #fff",
          "W invalid_color @bad: Color no reconocido en «bad»: red",
          "W invalid_color @bad: Color no reconocido en «bad»: #12345g",
          "W invalid_color @empty: Color no reconocido en «empty»: "}},
        {"text kinds",
         screen({node("b", "button", "B", 0, 0, 10, 10, R"("text":{"value":" "})"),
                 node("t", "text", "T", 20, 0, 10, 10),
                 node("l", "link", "L", 40, 0, 10, 10, R"("text":{"value":"x"})"),
                 node("i", "input", "I", 60, 0, 10, 10)}),
         {"W empty_text_value @b: «B» no tiene texto", "W empty_text_value @t: «T» no tiene texto"}},
        {"half a unit of tolerance",
         screen({panelNode("in", -0.5, 0, 10, 10), panelNode("out", -0.6, 100, 10, 10),
                 panelNode("edge", 950.5, 200, 10, 10), panelNode("over", 950.6, 300, 10, 10)}),
         {"W child_outside_parent @out: «out» sobresale de su contenedor «S»",
          "W child_outside_parent @over: «over» sobresale de su contenedor «S»",
          "W negative_position @in: «in» está en posición negativa",
          "W out_of_viewport @in: «in» sobresale del área de la pantalla",
          "W negative_position @out: «out» está en posición negativa",
          "W out_of_viewport @out: «out» sobresale del área de la pantalla",
          "W out_of_viewport @over: «over» sobresale del área de la pantalla"}},
        {"a node that is not precise reports nothing of its place",
         screen({panelNode("loose", -100, 0, 2000, 10,
                           R"("detail":"style","children":[)" + panelNode("c", -50, 0, 10, 10) + "]")}),
         {"W child_outside_parent @loose: «loose» sobresale de su contenedor «S»",
          "W negative_position @c: «c» está en posición negativa",
          "W out_of_viewport @c: «c» sobresale del área de la pantalla"}},
        {"positions stay relative to the parent",
         screen({panelNode("p", 900, 0, 60, 60, R"("children":[)" + panelNode("c", 10, 10, 40, 40) + "]")}),
         {}},
        {"overlap of exactly one is none",
         screen({panelNode("a", 0, 0, 50, 20), panelNode("b", 49, 0, 50, 20)}),
         {}},
        {"overlap of one and a half",
         screen({panelNode("a", 0, 0, 50, 20), panelNode("b", 48.5, 0, 50, 20)}),
         {"W sibling_overlap @b: «a» y «b» se solapan en «S»"}},
        {"overlaps on the laid-out copy",
         screen({panelNode("g", 0, 0, 100, 100,
                           R"("layout":{"x":0,"y":0,"w":100,"h":100,"mode":"grid","columns":2},)"
                           R"("children":[)" +
                               panelNode("a", 0, 0, 1, 1) + "," + panelNode("b", 0, 0, 1, 1) + "]")}),
         {}},
        {"kind rules",
         screen({node("t", "table", "T", 0, 0, 10, 10),
                 node("t2", "table", "T2", 20, 0, 10, 10, R"("props":{"columns":null})"),
                 node("f", "form_field", "F", 40, 0, 10, 10),
                 node("f2", "form_field", "F2", 60, 0, 10, 10, R"("text":{})"),
                 node("f3", "form_field", "F3", 80, 0, 10, 10, R"("props":{"label":"x"})"),
                 node("p", "progress", "P", 100, 0, 10, 10),
                 node("p2", "progress", "P2", 120, 0, 10, 10, R"("props":{"value":null})")}),
         {"W table_without_columns @t: «T» no define columnas",
          "W formfield_without_label @f: «F» no tiene etiqueta",
          "W progress_without_value @p: «P» no tiene valor"}},
        {"functional links without known ids",
         screen({panelNode("a", 0, 0, 10, 10, R"("functional":{"node_id":"zz"})")}),
         {}},
        {"functional links against known ids",
         screen({panelNode("a", 0, 0, 10, 10, R"("functional":{"node_id":" n-1"})"),
                 panelNode("b", 20, 0, 10, 10, R"("functional":{"node_id":"   "})"),
                 panelNode("c", 40, 0, 10, 10, R"("functional":{"node_id":"n-1"})")}),
         {"W dangling_functional_ref @a: «a» enlaza a un elemento funcional inexistente:  n-1"},
         {"n-1"}},
        {"hidden nodes are checked too",
         screen({panelNode("h", 0, 0, 0, 10, R"("visible":false)")}),
         {"E invalid_visual_size @h: «h» tiene tamaño no positivo (0 x 10)"}},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findings(c.doc, c.known), c.expected);
    }
}

// The children all lie on the same 10 x 10 spot, so every pair overlaps and 64 of them give 64 *
// 63 / 2 = 2016 warnings. With 65 the pairwise test is skipped altogether, not cut short after 64,
// so the count drops to 0.
TEST(MockupValidation, OverlapTestOnlyUpToSixtyFourChildren) {
    for (const auto& [count, expected] : {std::pair{64, 64 * 63 / 2}, std::pair{65, 0}}) {
        std::vector<std::string> children;
        children.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            children.push_back(panelNode("c" + std::to_string(i), 0, 0, 10, 10));
        int overlaps = 0;
        for (const std::string& finding : findings(screen(children)))
            overlaps += finding.starts_with("W sibling_overlap ");
        EXPECT_EQ(overlaps, expected) << count;
    }
}

// One document fills both lists: the root's kind and the child's blank id are errors, the child's
// empty name and missing text are warnings. The id error carries a null component_id, the warnings
// the blank id itself.
TEST(MockupValidation, ReportValue) {
    const MockupDoc doc = mockup_doc_from_value(json::parse_text(
        R"({"root":)" +
        node("s", "panel", "S", 0, 0, 960, 600, R"("children":[)" + node(" ", "text", "", 0, 0, 1, 1) + "]") +
        "}"));
    // Comparing the text fixes key names, nulls and the order of issues in one go. Keys are
    // sorted, so valid stands between errors and warnings.
    EXPECT_EQ(
        json::write_compact_sorted(mockup_validation_to_value(validate_mockup(doc, {}))),
        R"({"errors":[{"code":"root_not_frame","component_id":"s","message":"El nodo raíz debe ser una )"
        R"(pantalla o un marco","severity":"error"},{"code":"empty_visual_id","component_id":null,)"
        R"("message":"Componente sin id","severity":"error"}],"valid":false,"warnings":[{"code":)"
        R"("empty_visual_name","component_id":" ","message":"Componente sin nombre","severity":"warning"},)"
        R"({"code":"empty_text_value","component_id":" ","message":"«» no tiene texto","severity":"warning"}]})");
}

}  // namespace
}  // namespace vx
