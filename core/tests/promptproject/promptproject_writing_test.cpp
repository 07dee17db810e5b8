// The three written forms of the prompt-project document (reply value, stored
// compact text, exported pretty text) and their round trips through both
// reading paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "domain/common/error.h"
#include "domain/promptproject/promptproject.h"
#include "json/json.h"

namespace {

using vx::PromptProject;
namespace json = vx::json;

// Every member of every record filled, as the plan file writes it: escapes,
// ñ, a character beyond U+FFFF, i64 limits, -0.0, 1e16 and a program whose
// statement holds two bodies.
std::string full_plan_file() {
    // CTest names the source folder; __FILE__ is relative when the compiler
    // cache rewrites paths.
    const char* source = std::getenv("VX_SOURCE_DIR");
    // The variable points at the source root, so the path goes down from there; the fallback
    // starts at this test's own folder and goes one level up to reach fixtures.
    const auto path =
        source != nullptr
            ? std::filesystem::path(source) / "core" / "tests" / "fixtures" / "promptproject_full.json"
            : std::filesystem::path(__FILE__).parent_path() / ".." / "fixtures" / "promptproject_full.json";
    // Binary mode keeps the line ends as they are on disk, which the byte for byte comparison
    // needs. A file that can't be opened gives an empty string, not an exception.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pretty text without its line breaks, indentation and the space after
// each colon: what is outside strings, squeezed.
std::string squeeze(const std::string& pretty) {
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < pretty.size(); ++i) {
        const char c = pretty[i];
        if (in_string) {
            out.push_back(c);
            if (c == '\\') {
                // The character after a backslash is copied without being looked at, so an escaped
                // quote does not end the string: in "a\" b" the space is still inside and is kept.
                out.push_back(pretty[++i]);
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
            // Outside strings just spaces and line feeds are dropped. A tab or carriage return
            // would stay and make the comparison with the compact text fail.
            out.push_back(c);
        } else if (c != ' ' && c != '\n') {
            out.push_back(c);
        }
    }
    return out;
}

std::string pretty(const PromptProject& document) {
    std::string out;
    vx::write_prompt_project_pretty(document, out);
    return out;
}

TEST(PromptProjectForms, FullDocumentRoundTrips) {
    const std::string plan_file = full_plan_file();
    // Stops the test when the fixture was not found, before back() is called on an empty string.
    ASSERT_FALSE(plan_file.empty());
    // The file ends in a line feed that the pretty writer does not produce, which is why one is
    // added in the comparison below.
    ASSERT_EQ(plan_file.back(), '\n');

    const PromptProject document = vx::parse_prompt_project_json(plan_file);
    // The second reading path builds a generic value first and reads the records from that; both
    // paths have to agree.
    EXPECT_EQ(vx::read_prompt_project_value(json::parse_text(plan_file)), document);
    // The largest 64-bit integer shows that integers do not pass through a double, which would
    // round 9223372036854775807 up to 2^63.
    EXPECT_EQ(document.schema_version, std::numeric_limits<std::int64_t>::max());
    // -0.0 == 0.0 is true, so a lost sign has to be looked for with signbit.
    EXPECT_TRUE(std::signbit(document.diagrams.at(0).nodes.at(0).x));
    EXPECT_EQ(document.identity.success_metrics.at(0), "sm \xF0\x9F\x98\x80");

    // The pretty text is the plan file byte for byte, and squeezed it is the
    // compact text.
    EXPECT_EQ(pretty(document) + "\n", plan_file);
    const std::string compact = vx::write_prompt_project_compact(document);
    // Equality here means that both texts share member order, number spelling and escapes, and
    // differ in white space alone.
    EXPECT_EQ(squeeze(plan_file), compact);

    // Both texts read back equal on both paths; compact and value round trips
    // are the identity.
    for (const std::string& text : {compact, plan_file}) {
        EXPECT_EQ(vx::parse_prompt_project_json(text), document);
        EXPECT_EQ(vx::read_prompt_project_value(json::parse_text(text)), document);
    }
    // Comparing text with text also catches what comparing numbers with == can't, such as a zero
    // that lost its sign.
    EXPECT_EQ(vx::write_prompt_project_compact(vx::parse_prompt_project_json(compact)), compact);
    const json::Value value = vx::prompt_project_to_value(document);
    EXPECT_EQ(vx::prompt_project_to_value(vx::read_prompt_project_value(value)), value);
    EXPECT_EQ(vx::read_prompt_project_value(value), document);

    // Escapes in the input decode to the same document.
    std::string escaped = plan_file;
    // The four UTF-8 bytes are U+1F600, written as a surrogate pair: 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. The fixture must contain this character and the one below, because replace
    // throws std::out_of_range when find returns npos.
    escaped.replace(escaped.find("\xF0\x9F\x98\x80"), 4, "\\ud83d\\ude00");
    escaped.replace(escaped.find("\xC3\x91"), 2, "\\u00d1");
    EXPECT_EQ(vx::parse_prompt_project_json(escaped), document);
}

TEST(PromptProjectForms, EmptyDocumentWritesEveryMember) {
    // A default document leaves nothing out: blank strings, zeros and empty lists are all written.
    // A member added to the records, or moved within them, changes this literal too.
    const PromptProject empty;
    EXPECT_EQ(
        vx::write_prompt_project_compact(empty),
        R"({"id":"","project_id":"","name":"","schema_version":0,"revision":0,"created_at":0,"updated_at":0,)"
        R"("identity":{"name":"","description":"","problem":"","vision":"","goals":[],"specific_goals":[],)"
        R"("users":[],"use_cases":[],"scope":[],"out_of_scope":[],"constraints":[],"success_metrics":[]},)"
        R"("requirements":[],"contexts":[],"architecture":{"platform":"","language":"","framework":"",)"
        R"("style":"","database":"","data_access":"","api_style":"","auth":"","infrastructure":"","hosting":"",)"
        R"("external_services":[],"dependencies":[],"environments":[],"deploy_strategy":""},"decisions":[],)"
        R"("data_model":{"entities":[],"relations":[],"seed_data":[],"migrations":[]},"processes":[],)"
        R"("diagrams":[],"visual":{"identity":"","style":"","palette":[],"typography":[],"components":[],)"
        R"("navigation":"","responsive_notes":"","asset_sources":[],"references":[]},"mockups":[],"skills":[],)"
        R"("testing":{"strategy":"","levels":[],"cases":[],"coverage_expected":"","definition_of_done":[]},)"
        R"("deliverables":[],"instructions":{"autonomy":"","must_read_order":[],"forbidden":[],"workflow":[],)"
        R"("verification":[],"notes":""},"notes":[],"tasks":[],"components":[]})");
    // Samples the start, one nested object and the end. An empty list stays on its line as [], and
    // the text ends at the closing brace with no line feed.
    const std::string text = pretty(empty);
    EXPECT_TRUE(text.starts_with("{\n  \"id\": \"\",\n  \"project_id\": \"\",\n")) << text;
    EXPECT_NE(text.find("\n  \"testing\": {\n    \"strategy\": \"\",\n    \"levels\": [],\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with(",\n  \"components\": []\n}")) << text;
}

TEST(PromptProjectForms, PrettyLayoutOfDiagramsAndPrograms) {
    PromptProject document;
    vx::Diagram diagram;
    diagram.kind = "architecture";
    diagram.layout = "layered";
    vx::DiagramNode node;
    // Whole numbers on purpose: the coordinates are doubles and have to come out as 40.0, not 40.
    node.x = 40;
    node.y = 160;
    node.w = 170;
    node.h = 64;
    diagram.nodes.push_back(node);
    document.diagrams.push_back(diagram);
    // One blank process and one blank component put the records into the text that the later
    // searches for "pseudocode" and "apis" look for.
    document.processes.emplace_back();
    document.components.emplace_back();

    const std::string text = pretty(document);
    // Each level adds two spaces: the diagram's brace stands at 4, its members at 6, the node's
    // brace at 8 and the node's members at 10.
    EXPECT_NE(text.find("  ],\n"
                        "  \"diagrams\": [\n"
                        "    {\n"
                        "      \"id\": \"\",\n"
                        "      \"kind\": \"architecture\",\n"
                        "      \"title\": \"\",\n"
                        "      \"description\": \"\",\n"
                        "      \"layout\": \"layered\",\n"
                        "      \"nodes\": [\n"
                        "        {\n"
                        "          \"id\": \"\",\n"
                        "          \"label\": \"\",\n"
                        "          \"shape\": \"\",\n"
                        "          \"group\": \"\",\n"
                        "          \"x\": 40.0,\n"
                        "          \"y\": 160.0,\n"
                        "          \"w\": 170.0,\n"
                        "          \"h\": 64.0,\n"
                        "          \"fill\": \"\",\n"
                        "          \"links\": []\n"
                        "        }\n"
                        "      ],\n"
                        "      \"edges\": []\n"
                        "    }\n"
                        "  ],\n"
                        "  \"visual\": {\n"),
              std::string::npos)
        << text;
    // An object is spread over several lines even when its one list is empty, while the empty list
    // itself stays inline.
    EXPECT_NE(text.find("      \"outputs\": [],\n"
                        "      \"pseudocode\": {\n"
                        "        \"statements\": []\n"
                        "      },\n"
                        "      \"errors\": [],\n"),
              std::string::npos);
    EXPECT_NE(text.find("      \"tech\": \"\",\n      \"apis\": [],\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Catches a space left at the end of a line, for example after a colon or comma.
    EXPECT_EQ(text.find(" \n"), std::string::npos);
}

// A node whose x is `x`, as each of the three forms writes it.
struct Written {
    std::string compact, pretty, reply;
};
Written written_x(double x) {
    PromptProject document;
    // emplace_back returns a reference to the new element, so the chain makes one diagram with one
    // node. With a single node, the first "x" found is the right one.
    document.diagrams.emplace_back().nodes.emplace_back().x = x;
    // Cuts out what stands between the key and the next comma, brace or line feed. In "x":40.0,
    // the comma is 8 characters after the start of the key and the key takes 4, which leaves the 4
    // characters of 40.0. It suits numbers; a string value could hold one of the end characters.
    const auto member = [](const std::string& text, const std::string& key) {
        const std::size_t at = text.find(key);
        return text.substr(at + key.size(), text.find_first_of(",}\n", at) - at - key.size());
    };
    // The pretty key includes the space after the colon, so that the number comes out without it
    // and can be compared with the other two.
    return {member(vx::write_prompt_project_compact(document), "\"x\":"), member(pretty(document), "\"x\": "),
            member(json::write_compact_sorted(vx::prompt_project_to_value(document)), "\"x\":")};
}

TEST(PromptProjectForms, RealsInEveryForm) {
    // The cases sit on both sides of each change of notation. Whole values keep a .0 so that they
    // still read as reals. Plain digits are used up to 9999999999999998.0, the last double below
    // 1e16, and an exponent from 1e16 on; for small values 0.00001 is still plain and 0.000001
    // becomes 1e-6. Positive exponents carry a plus sign, and negative ones are not padded with
    // zeros.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {40, "40.0"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {-12.5, "-12.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e15, "1000000000000000.0"},
        {9.999999999999998e15, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1e300, "1e+300"},
        {0.00001, "0.00001"},
        {0.001234, "0.001234"},
        {0.000001, "1e-6"},
        {2.5e-7, "2.5e-7"},
    };
    for (const auto& c : cases) {
        // Names the failing number, since the same three checks run for each case.
        SCOPED_TRACE(c.text);
        const Written w = written_x(c.x);
        EXPECT_EQ(w.compact, c.text);
        EXPECT_EQ(w.pretty, c.text);
        EXPECT_EQ(w.reply, c.text);
    }
}

TEST(PromptProjectForms, TextEscapesInEveryForm) {
    PromptProject document;
    document.name = "\t\n\"\\\x01/\xC3\xB1\x7F\x1B\b\f\r";
    // Raw literals hold the backslashes as written; the bytes of ñ and 0x7F need an ordinary
    // literal between them, because \x is not an escape in a raw one.
    const std::string expected = R"("name":"\t\n\"\\\u0001/)"
                                 "\xC3\xB1\x7F"
                                 R"(\u001b\b\f\r")";
    const std::string pretty_expected = R"("name": "\t\n\"\\\u0001/)"
                                        "\xC3\xB1\x7F"
                                        R"(\u001b\b\f\r")";
    EXPECT_NE(vx::write_prompt_project_compact(document).find(expected), std::string::npos);
    EXPECT_NE(pretty(document).find(pretty_expected), std::string::npos);
    EXPECT_NE(json::write_compact_sorted(vx::prompt_project_to_value(document)).find(expected),
              std::string::npos);
}

TEST(PromptProjectForms, NonFiniteCoordinateIsRefusedByBothTexts) {
    for (const double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        PromptProject document;
        document.name = "kept";
        // The reference stays valid because nothing is added to either list afterwards. The finite
        // y is there to show that the neighbour of a bad coordinate is still written normally.
        vx::DiagramNode& node = document.diagrams.emplace_back().nodes.emplace_back();
        node.x = bad;
        node.y = 3;

        try {
            // The two writers report the same fault differently: the compact one throws a
            // CoreError with a prefixed message, the pretty one a json::EncodeError with the bare
            // message. Code that calls them has to expect the matching type.
            vx::write_prompt_project_compact(document);
            ADD_FAILURE() << "compact text written";
        } catch (const vx::CoreError& error) {
            EXPECT_EQ(error.kind(), vx::ErrorKind::InvalidArgument);
            EXPECT_STREQ(error.what(),
                         "invalid promptproject document: diagram coordinate is not a finite number");
        }

        // Text already in the output string shows whether a failed write touches it: it must come
        // back unchanged, with no half-written document added.
        std::string out = "before";
        try {
            vx::write_prompt_project_pretty(document, out);
            ADD_FAILURE() << "pretty text written";
        } catch (const json::EncodeError& error) {
            EXPECT_STREQ(error.what(), "diagram coordinate is not a finite number");
        }
        EXPECT_EQ(out, "before");

        // The reply value keeps null for it and numbers for the others.
        const json::Value value = vx::prompt_project_to_value(document);
        const json::Value& written = value["diagrams"][0]["nodes"][0];
        EXPECT_TRUE(written["x"].is_null());
        EXPECT_EQ(written["y"], json::Value(3.0));
        // Checks the type as well as the amount, so that a whole coordinate such as 3 stays a real
        // in the reply.
        EXPECT_TRUE(written["y"].is_number_float());
    }
}

TEST(PromptProjectForms, UnknownKeysAreGoneAfterARoundTrip) {
    // The two inner "id" keys are unknown as well: a mockup's identifier is called mockup_id, so
    // "m" is dropped and mockup_id comes out blank. Known members absent from the input, such as
    // data_type and screen, are written with empty values.
    const PromptProject document = vx::parse_prompt_project_json(
        R"({"extra":1,"data_model":{"entities":[{"fields":[{"id":"f-1","name":"n"}]}]},"mockups":[{"id":"m","name":"a"}]})");
    const std::string compact = vx::write_prompt_project_compact(document);
    EXPECT_EQ(compact.find("extra"), std::string::npos);
    EXPECT_NE(compact.find(R"("fields":[{"name":"n","data_type":"",)"), std::string::npos);
    EXPECT_NE(compact.find(R"("mockups":[{"mockup_id":"","name":"a","screen":"","notes":""}])"),
              std::string::npos);
}

TEST(PromptProjectForms, ReplyValueSortsEveryObject) {
    PromptProject document;
    // Edges and mockups need at least one element each, or their lists would be [] and show no key
    // order.
    document.diagrams.emplace_back().edges.emplace_back().dashed = true;
    document.mockups.emplace_back();
    const std::string reply = json::write_compact_sorted(vx::prompt_project_to_value(document));
    // The 31 characters are exactly the length of the expected start. It shows sorting at two
    // levels, since the compact text begins with "id" and its architecture with "platform".
    EXPECT_EQ(reply.substr(0, 31), R"({"architecture":{"api_style":"")");
    EXPECT_NE(reply.find(R"("edges":[{"dashed":true,"from":"","id":"","kind":"","label":"","to":""}])"),
              std::string::npos);
    // In the compact text screen comes before notes; sorted, they change places.
    EXPECT_NE(reply.find(R"("mockups":[{"mockup_id":"","name":"","notes":"","screen":""}])"),
              std::string::npos);
    EXPECT_NE(
        reply.find(R"("testing":{"cases":[],"coverage_expected":"","definition_of_done":[],"levels":[],)"
                   R"("strategy":""})"),
        std::string::npos);
    std::string keys;
    const json::Value value = vx::prompt_project_to_value(document);
    // Joining the keys checks names, order and the absence of extra members in one comparison. A
    // key that is the start of another comes first, as id does before identity.
    for (const auto& [key, member] : value.items())
        keys += key + " ";
    EXPECT_EQ(
        keys,
        "architecture components contexts created_at data_model decisions deliverables diagrams id identity "
        "instructions mockups name notes processes project_id requirements revision schema_version skills "
        "tasks testing updated_at visual ");
    // The reply text written straight from the records is the value's text.
    std::string direct;
    // This writer takes the document and not a value, so its order must match the sorted value at
    // every level; a member added to the records has to appear in both.
    json::write_sorted(direct, document);
    EXPECT_EQ(direct, reply);
}

}  // namespace
