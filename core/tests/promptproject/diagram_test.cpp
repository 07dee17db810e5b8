// Diagram layout on the grid, the layout op, the diagram and ER drawings and
// the XML they are written in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "domain/promptproject/diagram.h"
#include "domain/promptproject/promptproject_export.h"
#include "json/json.h"
#include "promptproject/export_golden.h"
#include "support/core_client.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

// Goes through the diagram reader, so coordinates and sizes left out of the JSON read as 0.
Diagram diagram_from(const std::string& text) {
    return read_diagram_value(json::parse_text(text));
}

// Boxes come back in the order of the document's nodes, not of the grid, so a place can be matched
// to its node by index.
std::vector<std::pair<double, double>> positions(const Diagram& diagram) {
    std::vector<std::pair<double, double>> out;
    for (const NodeBox& box : assign_diagram_positions(diagram))
        out.emplace_back(box.x, box.y);
    return out;
}

using Places = std::vector<std::pair<double, double>>;

TEST(DiagramLayout, WorkedExamples) {
    // A node stands one column right of the node that leads to it: x is 40 + 210 * column and y is
    // 40 + 120 * row, both counted from 0. In the chain A, B, C the last is in column 2, at 40 +
    // 420 = 460. Nodes of the same column stack, as A and B do at 40 and 160 when both lead to C.
    const struct {
        const char* diagram;
        Places places;
    } cases[] = {
        {R"({"nodes":[{"id":"A"},{"id":"B"},{"id":"C"}],"edges":[{"from":"A","to":"B"},{"from":"B","to":"C"}]})",
         {{40, 40}, {250, 40}, {460, 40}}},
        {R"({"nodes":[{"id":"A"},{"id":"B"},{"id":"C"}],"edges":[{"from":"A","to":"C"},{"from":"B","to":"C"}]})",
         {{40, 40}, {40, 160}, {250, 40}}},
        {R"({"nodes":[{"id":"D","group":"api"},{"id":"E","group":"db"},{"id":"F","group":"api"}],)"
         R"("edges":[{"from":"D","to":"F"}]})",
         {{40, 40}, {40, 160}, {250, 40}}},
        // A cycle loses the edge that closes it: B follows A.
        {R"({"nodes":[{"id":"A"},{"id":"B"}],"edges":[{"from":"A","to":"B"},{"from":"B","to":"A"}]})",
         {{40, 40}, {250, 40}}},
        {R"({"nodes":[{"id":"A"}],"edges":[{"from":"A","to":"A"}]})", {{40, 40}}},
        // "default" and no group are one group; an edge to no node is ignored.
        {R"({"nodes":[{"id":"A","group":"default"},{"id":"B"}],"edges":[{"from":"A","to":"nadie"}]})",
         {{40, 40}, {40, 160}}},
        // A cycle downstream of a source: only its closing edge goes.
        {R"({"nodes":[{"id":"S"},{"id":"A"},{"id":"B"}],)"
         R"("edges":[{"from":"A","to":"B"},{"from":"B","to":"A"},{"from":"S","to":"A"}]})",
         {{40, 40}, {250, 40}, {460, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diagram);
        EXPECT_EQ(positions(diagram_from(c.diagram)), c.places);
    }
}

TEST(DiagramLayout, SizesAndUntouchedMembers) {
    // A holds a place of its own and the layout member says manual, yet A is moved: stored
    // positions do not count here. A size above zero is kept; the h of 0 becomes 64 and the w of
    // -3 becomes 170, the default box.
    const Diagram diagram = diagram_from(
        R"({"id":"g","layout":"manual","nodes":[{"id":"A","x":500,"y":300,"w":100,"h":0,"label":"a","links":["x"]},)"
        R"({"id":"B","w":-3,"h":20}]})");
    const Diagram laid = layout_diagram(diagram);
    EXPECT_EQ(laid.nodes[0].x, 40);
    EXPECT_EQ(laid.nodes[0].w, 100);
    EXPECT_EQ(laid.nodes[0].h, 64);
    EXPECT_EQ(laid.nodes[1].w, 170);
    EXPECT_EQ(laid.nodes[1].h, 20);
    // Only the four box members are copied over from the result, so the comparison of whole
    // diagrams fails if the layout touches anything else, such as the id, label or links.
    Diagram expected = diagram;
    for (std::size_t i = 0; i < 2; ++i) {
        expected.nodes[i].x = laid.nodes[i].x;
        expected.nodes[i].y = laid.nodes[i].y;
        expected.nodes[i].w = laid.nodes[i].w;
        expected.nodes[i].h = laid.nodes[i].h;
    }
    EXPECT_EQ(laid, expected);
}

// A ring has no source, and a walk that followed it without dropping the closing edge would not
// end. The edge from n499 back to n0 is the one that goes, leaving a chain with node i in column
// i, the last at 40 + 210 * 499 = 104830.
TEST(DiagramLayout, LongRingEndsAtOnce) {
    json::Value nodes = json::Value::array();
    json::Value edges = json::Value::array();
    constexpr int kCount = 500;
    for (int i = 0; i < kCount; ++i) {
        nodes.push_back({{"id", "n" + std::to_string(i)}});
        edges.push_back({{"from", "n" + std::to_string(i)}, {"to", "n" + std::to_string((i + 1) % kCount)}});
    }
    const std::vector<NodeBox> boxes =
        assign_diagram_positions(read_diagram_value({{"nodes", nodes}, {"edges", edges}}));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(boxes[i].x, 40 + 210 * i) << i;
        ASSERT_EQ(boxes[i].y, 40);
    }
}

class LayoutOp : public test::OpsTest {
protected:
    json::Value layout(const json::Value& payload) { return call("promptproject.layout_diagram", payload); }
};

TEST_F(LayoutOp, SelectsByIdAndLaysOutAllWithout) {
    // The x of 7 is a place the grid does not produce, so it shows whether a diagram was laid out:
    // 7 if untouched, 40 if moved.
    const std::string two = R"("nodes":[{"id":"A","x":7},{"id":"B"}],"edges":[{"from":"A","to":"B"}])";
    // Two diagrams share the id g-1 to show that selecting by id lays out both, not just the
    // first.
    const json::Value document =
        json::parse_text(R"({"name":"D","unknown":1,"diagrams":[{"id":"g-1",)" + two + R"(},{"id":"g-2",)" +
                         two + R"(},{"id":"g-1",)" + two + "}]}");

    const json::Value selected = layout({{"document", document}, {"diagram_id", "g-1"}});
    ASSERT_EQ(selected["ok"], true) << selected.dump();
    const json::Value& diagrams = selected["data"]["document"]["diagrams"];
    EXPECT_EQ(diagrams[0]["nodes"][1]["x"], 250.0);
    EXPECT_EQ(diagrams[1]["nodes"][0]["x"], 7.0);
    EXPECT_EQ(diagrams[1]["nodes"][1]["x"], 0.0);
    EXPECT_EQ(diagrams[2]["nodes"][1]["x"], 250.0);
    // The reply holds the document as read, so a member the reader does not know is gone.
    EXPECT_FALSE(selected["data"]["document"].contains("unknown"));

    // Null stands for leaving the member out, not for sending null. An empty id and one that is
    // not text count as no selection either, and the whole document is laid out, g-2 included.
    for (const json::Value& diagram_id : {json::Value(), json::Value(""), json::Value(3)}) {
        json::Value payload = {{"document", document}};
        if (!diagram_id.is_null()) payload["diagram_id"] = diagram_id;
        const json::Value reply = layout(payload);
        EXPECT_EQ(reply["data"]["document"]["diagrams"][1]["nodes"][0]["x"], 40.0) << payload.dump();
    }
    // An empty diagram still counts as laid out.
    EXPECT_EQ(layout(json::parse_text(R"({"document":{"diagrams":[{"id":"e"}]}})"))["ok"], true);
}

TEST_F(LayoutOp, Refusals) {
    // One error serves both an absent or empty list and an id that matches no diagram, so an
    // unmatched id does not fall back to laying out the whole document. A missing document and a
    // diagrams member of the wrong type each have an error of their own.
    const json::Value none = {{"code", "not_found"}, {"message", "No hay diagramas que reordenar"}};
    for (const char* payload : {R"({"document":{}})", R"({"document":{"diagrams":[]}})",
                                R"({"document":{"diagrams":[{"id":"a"}]},"diagram_id":"b"})"})
        EXPECT_EQ(layout(json::parse_text(payload))["error"], none) << payload;
    EXPECT_EQ(layout(json::Value::object())["error"]["message"], "Falta el campo 'document'");
    EXPECT_EQ(layout(json::parse_text(R"({"document":{"diagrams":5}})"))["error"]["code"],
              "invalid_argument");
}

// ---- drawings ----

constexpr const char* kFlujoSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"460\" height=\"240\" viewBox=\"0 0 460 240\" "
    "font-family=\"Segoe UI, sans-serif\">\n"
    "<defs><marker id=\"arrow\" markerWidth=\"10\" markerHeight=\"8\" refX=\"9\" refY=\"4\" orient=\"auto\">"
    "<path d=\"M0,0 L10,4 L0,8 z\" fill=\"#6B7280\"/></marker></defs>\n"
    "<text x=\"20\" y=\"24\" font-size=\"14\" font-weight=\"700\" fill=\"#111827\">Flujo</text>\n"
    "<line x1=\"125.0\" y1=\"72.0\" x2=\"335.0\" y2=\"72.0\" stroke=\"#6B7280\" stroke-width=\"1.4\" "
    "marker-end=\"url(#arrow)\"/>\n"
    "<text x=\"230.0\" y=\"68.0\" font-size=\"10\" fill=\"#374151\" text-anchor=\"middle\">usa</text>\n"
    "<rect x=\"40.0\" y=\"40.0\" width=\"170.0\" height=\"64.0\" rx=\"4.0\" fill=\"#FFFFFF\" "
    "stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<text x=\"125.0\" y=\"76.0\" font-size=\"12\" fill=\"#111827\" text-anchor=\"middle\">A</text>\n"
    "<rect x=\"250.0\" y=\"40.0\" width=\"170.0\" height=\"64.0\" rx=\"4.0\" fill=\"#FFFFFF\" "
    "stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<text x=\"335.0\" y=\"76.0\" font-size=\"12\" fill=\"#111827\" text-anchor=\"middle\">B</text>\n"
    "</svg>\n";

// Text after the last newline is not returned; the drawings end with one, so nothing of them is
// lost.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST(DiagramSvg, FlujoExample) {
    // Neither node has a place, so they are laid out first, at x 40 and 250. The canvas reaches 40
    // past the right edge, 250 + 170 + 40 = 460, and its height stays at the least value of 240.
    // The edge runs between box centres, from 40 + 85 = 125 to 335, with its label at the midpoint
    // 230 and 4 above the line.
    const std::string svg = render_diagram_svg(
        diagram_from(R"({"title":"Flujo","nodes":[{"id":"A","label":"A"},{"id":"B","label":"B"}],)"
                     R"("edges":[{"from":"A","to":"B","label":"usa"}]})"));
    EXPECT_EQ(svg, kFlujoSvg);
    EXPECT_EQ(lines_of(svg)[1].size(), 151u);
}

TEST(DiagramSvg, PositionsShapesAndCanvas) {
    // The layout runs only when no node has a place. In the third diagram b has an x of 300, so a
    // stays at the origin with its stored size of 0. The width grows to 300 + 600 + 40 = 940,
    // while an empty diagram has 400 by 240. Shapes are matched with their case: group gets radius
    // 8 and a grey fill, Group the plain box. The h of 10.25 is written as 10.2, a tie rounded to
    // the even digit.
    const struct {
        const char* diagram;
        std::vector<std::string> expected_lines;  // each must appear
    } cases[] = {
        {R"({"title":"","nodes":[]})",
         {R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="240" viewBox="0 0 400 240" font-family="Segoe UI, sans-serif">)",
          R"(<text x="20" y="24" font-size="14" font-weight="700" fill="#111827"></text>)"}},
        // One node at the origin is laid out; beside a placed node it stays put, with its stored size.
        {R"({"nodes":[{"id":"a"}]})",
         {R"(<rect x="40.0" y="40.0" width="170.0" height="64.0" rx="4.0" fill="#FFFFFF" stroke="#374151" stroke-width="1.2"/>)"}},
        {R"({"nodes":[{"id":"a","shape":"group"},{"id":"b","x":300,"w":600,"h":10.25,"shape":"Group"}]})",
         {R"(<svg xmlns="http://www.w3.org/2000/svg" width="940" height="240" viewBox="0 0 940 240" font-family="Segoe UI, sans-serif">)",
          R"(<rect x="0.0" y="0.0" width="0.0" height="0.0" rx="8.0" fill="#F3F4F6" stroke="#374151" stroke-width="1.2"/>)",
          R"(<rect x="300.0" y="0.0" width="600.0" height="10.2" rx="4.0" fill="#FFFFFF" stroke="#374151" stroke-width="1.2"/>)"}},
        {R"({"nodes":[{"id":"a","shape":"note","fill":"#F00"},{"id":"b","shape":"rounded"}],)"
         R"("edges":[{"from":"a","to":"b","dashed":true},{"from":"a","to":"nadie","label":"x"}]})",
         {R"(<rect x="40.0" y="40.0" width="170.0" height="64.0" rx="4.0" fill="#F00" stroke="#374151" stroke-width="1.2"/>)",
          R"(<rect x="250.0" y="40.0" width="170.0" height="64.0" rx="12.0" fill="#FFFFFF" stroke="#374151" stroke-width="1.2"/>)",
          R"svg(<line x1="125.0" y1="72.0" x2="335.0" y2="72.0" stroke="#6B7280" stroke-width="1.4" stroke-dasharray="6 4" marker-end="url(#arrow)"/>)svg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diagram);
        const std::string svg = render_diagram_svg(diagram_from(c.diagram));
        const std::vector<std::string> lines = lines_of(svg);
        for (const std::string& line : c.expected_lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << svg;
    }
    // The edge to no node draws nothing: no label "x".
    EXPECT_EQ(render_diagram_svg(
                  diagram_from(R"({"nodes":[{"id":"a"}],"edges":[{"from":"a","to":"b","label":"x"}]})"))
                  .find(">x<"),
              std::string::npos);
}

TEST(DiagramSvg, EscapingDropsWhatXmlForbids) {
    // An ampersand is escaped even where it already starts an entity, so escaping twice is not the
    // same as escaping once. The apostrophe stays as it is.
    EXPECT_EQ(escape_xml(R"(a<b>&c"d'e &amp;)"), "a&lt;b&gt;&amp;c&quot;d'e &amp;amp;");
    // XML 1.0 allows tab, line feed and carriage return but no other character below U+0020, nor
    // U+FFFE and U+FFFF, the first two byte triples here. Those are dropped without a substitute;
    // DEL, U+FFFD and ñ pass.
    EXPECT_EQ(
        escape_xml(std::string("t\x01\x08\x0B\x0C\x1F\t\n\r\x7F") + "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBDñ"),
        "t\t\n\r\x7F\xEF\xBF\xBDñ");
    // The length of 3 is given because building a string from the literal alone would stop at the
    // zero byte.
    EXPECT_EQ(escape_xml(std::string("a\0b", 3)), "ab");
}

// Boxes are 260 wide with gaps of 40, in columns at x 24 and 324. The height is 46 plus 20 per
// field, counting at least one: 86 for Pedido, 66 for Cliente and Linea. Linea stands in the
// column that is shorter by then, at 20 + 66 + 40 = 126. The arrow leaves the bottom of Pedido at
// y 106 and enters the top of Cliente at 20, with its control points at the middle, 63, and the
// label 4 above that.
constexpr const char* kErSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"608\" height=\"256\" viewBox=\"0 0 608 256\" "
    "font-family=\"Segoe UI, sans-serif\">\n"
    "<defs><marker id=\"er-arrow\" markerWidth=\"8\" markerHeight=\"6\" refX=\"7\" refY=\"3\" "
    "orient=\"auto\">"
    "<path d=\"M0,0 L8,3 L0,6 z\" fill=\"#6B7280\"/></marker></defs>\n"
    "<path d=\"M 154.0 106.0 C 154.0 63.0, 454.0 63.0, 454.0 20.0\" fill=\"none\" stroke=\"#6B7280\" "
    "stroke-width=\"1.3\" marker-end=\"url(#er-arrow)\"/>\n"
    "<text x=\"304.0\" y=\"59.0\" font-size=\"10\" fill=\"#374151\" "
    "text-anchor=\"middle\">cliente_id</text>\n"
    "<rect x=\"24.0\" y=\"20.0\" width=\"260.0\" height=\"86.0\" rx=\"6\" fill=\"#FFFFFF\" "
    "stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<rect x=\"24.0\" y=\"20.0\" width=\"260.0\" height=\"26\" rx=\"6\" fill=\"#E5E7EB\" stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<text x=\"34.0\" y=\"38.0\" font-size=\"12\" font-weight=\"700\" fill=\"#111827\">Pedido</text>\n"
    "<text x=\"34.0\" y=\"62.0\" font-size=\"11\" fill=\"#111827\">PK id</text>\n"
    "<text x=\"274.0\" y=\"62.0\" font-size=\"10\" fill=\"#6B7280\" text-anchor=\"end\">uuid</text>\n"
    "<text x=\"34.0\" y=\"82.0\" font-size=\"11\" fill=\"#111827\">FK cliente_id</text>\n"
    "<text x=\"274.0\" y=\"82.0\" font-size=\"10\" fill=\"#6B7280\" text-anchor=\"end\"></text>\n"
    "<rect x=\"324.0\" y=\"20.0\" width=\"260.0\" height=\"66.0\" rx=\"6\" fill=\"#FFFFFF\" "
    "stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<rect x=\"324.0\" y=\"20.0\" width=\"260.0\" height=\"26\" rx=\"6\" fill=\"#E5E7EB\" stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<text x=\"334.0\" y=\"38.0\" font-size=\"12\" font-weight=\"700\" fill=\"#111827\">Cliente</text>\n"
    "<rect x=\"324.0\" y=\"126.0\" width=\"260.0\" height=\"66.0\" rx=\"6\" fill=\"#FFFFFF\" "
    "stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<rect x=\"324.0\" y=\"126.0\" width=\"260.0\" height=\"26\" rx=\"6\" fill=\"#E5E7EB\" "
    "stroke=\"#374151\" "
    "stroke-width=\"1.2\"/>\n"
    "<text x=\"334.0\" y=\"144.0\" font-size=\"12\" font-weight=\"700\" fill=\"#111827\">Linea</text>\n"
    "<text x=\"334.0\" y=\"168.0\" font-size=\"11\" fill=\"#111827\">UQ n</text>\n"
    "<text x=\"574.0\" y=\"168.0\" font-size=\"10\" fill=\"#6B7280\" text-anchor=\"end\">int</text>\n"
    "</svg>\n";

TEST(ErDiagram, WorkedExample) {
    // The relation starts from Nadie, which is no entity, and so draws nothing; the one arrow
    // comes from the foreign key cliente_id, whose field name becomes its label.
    const PromptProject document = read_prompt_project_value(json::parse_text(
        R"({"data_model":{"entities":[)"
        R"({"name":"Pedido","fields":[{"name":"id","data_type":"uuid","key":"primary"},)"
        R"({"name":"cliente_id","key":"foreign","references":"Cliente.id"}]},)"
        R"({"name":"Cliente"},{"name":"Linea","fields":[{"name":"n","data_type":"int","key":"unique"}]}],)"
        R"("relations":[{"from":"Nadie","to":"Cliente","label":"r"}]}})"));
    const std::string svg = render_er_diagram_svg(document);
    EXPECT_EQ(svg, kErSvg);
    EXPECT_EQ(lines_of(svg)[1].size(), 152u);
}

TEST(ErDiagram, LinksByNameOnly) {
    // Returns the d value of each link path. The 9 skipped characters are the opening of the path
    // tag up to the first quote, and the value runs to the next quote. The arrowhead's path is not
    // picked up, since its line begins with the defs tag.
    const auto arrows = [](const std::string& data_model) {
        const std::string svg = render_er_diagram_svg(
            read_prompt_project_value(json::parse_text(R"({"data_model":)" + data_model + "}")));
        std::vector<std::string> found;
        for (const std::string& line : lines_of(svg))
            if (line.starts_with("<path d=\"M ")) found.push_back(line.substr(9, line.find('"', 9) - 9));
        return found;
    };
    // Cliente alone names Cliente; cliente.id does not (case); FK without reference draws nothing.
    EXPECT_EQ(
        arrows(R"({"entities":[{"name":"A","fields":[{"name":"x","key":"foreign","references":"Cliente"},)"
               R"({"name":"y","key":"foreign","references":"cliente.id"},{"name":"z","key":"foreign"}]},)"
               R"({"name":"Cliente","fields":[{"name":"id"}]}]})"),
        std::vector<std::string>{"M 154.0 126.0 C 154.0 73.0, 454.0 73.0, 454.0 20.0"});
    // A reference to itself runs from the bottom to the top of its own box; a
    // repeated name takes the first entity; relations need both ends.
    EXPECT_EQ(
        arrows(R"({"entities":[{"name":"A","fields":[{"name":"p","key":"foreign","references":"A.id"}]},)"
               R"({"name":"A"}],"relations":[{"from":"A","to":"A"},{"from":"A","to":"B"}]})"),
        (std::vector<std::string>{"M 154.0 86.0 C 154.0 53.0, 154.0 53.0, 154.0 20.0",
                                  "M 154.0 86.0 C 154.0 53.0, 154.0 53.0, 154.0 20.0"}));
}

// ---- well-formed XML whatever the texts hold ----

bool xmllint_reads_file(const std::filesystem::path& file) {
    // The noout option keeps xmllint from printing the document; its complaints go to the test
    // output, and an exit status of 0 is what says well formed.
    const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

bool xmllint_reads(const std::string& svg, const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "drawing.svg";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it. Binary mode keeps the bytes as rendered. A further call with
    // the same directory overwrites the file.
    std::ofstream(file, std::ios::binary) << svg;
    return xmllint_reads_file(file);
}

TEST(DiagramSvg, HostileTextsGiveWellFormedXml) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    test::TempDir dir;
    const std::string hostile = std::string("<&>\"' \x01\x1F tab\t") + "\xEF\xBF\xBE" + "]]> <!--";
    // Through the document reader, as texts reach the writers.
    json::Value node = {{"id", "a"}, {"label", hostile}, {"shape", "note"}, {"fill", hostile}};
    // The text lands in element content as title and labels and, through fill, inside an
    // attribute, where a bare quote or less-than sign would break the tag.
    const Diagram diagram =
        read_diagram_value({{"title", hostile},
                            {"nodes", {node, {{"id", "b"}, {"label", hostile}}}},
                            {"edges", {{{"from", "a"}, {"to", "b"}, {"label", hostile}}}}});
    EXPECT_TRUE(xmllint_reads(render_diagram_svg(diagram), dir.path()));

    json::Value field = {
        {"name", hostile}, {"data_type", hostile}, {"key", "foreign"}, {"references", hostile}};
    // Both ends, like the field's reference, equal the entity's name, so the links are found and
    // drawn and their labels are tested too.
    json::Value relation = {{"from", hostile}, {"to", hostile}, {"label", hostile}};
    json::Value entity = {{"name", hostile}, {"fields", json::Value::array({field})}};
    const PromptProject document = read_prompt_project_value(
        {{"data_model",
          {{"entities", json::Value::array({entity})}, {"relations", json::Value::array({relation})}}}});
    EXPECT_TRUE(xmllint_reads(render_er_diagram_svg(document), dir.path()));
    // The texts survive but for the dropped characters.
    EXPECT_NE(render_diagram_svg(diagram).find(">&lt;&amp;&gt;&quot;' "), std::string::npos);
    // The tab is followed directly by the brackets: the U+FFFE that stood between them is gone.
    EXPECT_NE(render_diagram_svg(diagram).find(" tab\t]]&gt; &lt;!--</text>"), std::string::npos);
}

TEST(DiagramSvg, GoldenDrawingsAreWellFormed) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    int drawings = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(test::export_fixture_path("full"))) {
        if (entry.path().extension() != ".svg") continue;
        ++drawings;
        EXPECT_TRUE(xmllint_reads_file(entry.path())) << entry.path();
    }
    // Keeps the test from passing on no files: if the directory held no drawings, the loop would
    // check nothing. A drawing added to or taken from the fixture changes this number.
    EXPECT_EQ(drawings, 4);
}

}  // namespace
}  // namespace vx
