// Reading mockup documents from a payload value and from stored text: the
// defaults, the positional forms, the value sets and the exact messages.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "domain/common/error.h"
#include "domain/mockup/mockup.h"
#include "json/json.h"
#include "mockup/mockup_builders.h"

namespace vx {
namespace {

// "ok", or the reader's message: without prefix for a payload; for stored text
// without the "corrupt mockup document: " prefix and the position, which
// must be there.
std::string payload_outcome(const std::string& input) {
    // Parsing and reading share one try block. json::DecodeError is the one type turned into text
    // here, so another exception leaves the helper and fails the running test.
    try {
        mockup_doc_from_value(json::parse_text(input));
        // The document that was read is dropped, so "ok" says that the input is accepted and
        // nothing about the values in it. DefaultsAndShortForms compares those.
        return "ok";
    } catch (const json::DecodeError& error) {
        return error.what();
    }
}

// The stored reader signals a fault with CoreError where the payload reader uses
// json::DecodeError. This helper cuts its text down to the bare message, so that both outcomes can
// be compared with the same expected string.
std::string stored_outcome(const std::string& input) {
    try {
        mockup_doc_from_json(input);
        return "ok";
    } catch (const CoreError& error) {
        static const std::regex form("corrupt mockup document: (.*) at line [0-9]+ column [0-9]+");
        std::smatch match;
        // The match holds iterators into this string, so it needs a name that lives until match[1]
        // has been copied into the result. std::regex_match does not accept a temporary string
        // together with a match object.
        const std::string& text = error.text();
        // regex_match must cover the whole text. A message that lacks the prefix or the position
        // comes back marked and in full, so the comparison fails and shows what was really thrown.
        if (!std::regex_match(text, match, form)) return "unpositioned: " + text;
        return match[1];
    }
}

// Keeps the prefix and the position that stored_outcome cuts away, for the test that checks exact
// lines and columns.
std::string stored_message(const std::string& input) {
    try {
        mockup_doc_from_json(input);
        return "ok";
    } catch (const CoreError& error) {
        return error.text();
    }
}

// A document whose root carries the given members after its three required ones.
std::string with_root(const std::string& members) {
    // The comma is added when there is something to follow it, since an empty argument would
    // otherwise leave a trailing comma. With "visible":null the result is
    // {"root":{"id":"r","kind":"screen","name":"R","visible":null}}.
    return R"({"root":{"id":"r","kind":"screen","name":"R")" + (members.empty() ? "" : "," + members) + "}}";
}
// Supplies x, y, w and h, which a layout must have, so that the fault found is the one in the
// added members. The table uses it for the edges of columns, a u32: 4294967295 is read, 4294967296
// and -1 are out of range, and 2.5 and 1e2 are refused by type because they are written as reals.
std::string with_layout(const std::string& layout_members) {
    // The fixed part ends with a comma, so layout_members has to hold at least one member.
    return with_root(R"("layout":{"x":0,"y":0,"w":10,"h":10,)" + layout_members + "}");
}
// Takes the whole value of the member, so a case can pass a record or a positional list. The table
// uses it for the integer edges: weight is a u16, where 65535 is read and 65536 refused, and
// max_lines is an i64, where -1 is read and 9223372036854775808, one past the largest, is refused.
std::string with_text(const std::string& text) {
    return with_root(R"("text":)" + text);
}
// The tokens are written before the root, and the root is a valid short form, so a fault in the
// tokens is what either reader reports.
std::string with_tokens(const std::string& tokens) {
    return R"({"tokens":)" + tokens + R"(,"root":["r","screen","R"]})";
}

// The list as the message prints it, in its order and with its backticks. The cases compare
// complete strings, so a kind that is added, renamed or moved in the reader's list has to change
// here in the same place.
const std::string kKinds =
    "`screen`, `frame`, `panel`, `text`, `button`, `input`, `image`, `icon`, `divider`, `checkbox`, `link`, "
    "`navbar`, `sidebar`, `table`, `form_field`, `card`, `list`, `tabs`, `chart_placeholder`, `avatar`, "
    "`badge`, "
    "`progress`, `modal`, `toolbar`, `pagination`, `breadcrumb`, `stat`, `health_bar`, `score`, `minimap`, "
    "`inventory_slot`, `joystick`";

// One element more than the sixteen that the tokens record can take.
std::string seventeen_nulls() {
    std::string list = "[null";
    // The opening text already holds one null, so the loop runs for i = 1 to 16 and the list ends
    // with 17 elements.
    for (int i = 1; i < 17; ++i)
        list += ",null";
    return list + "]";
}

// One input with the outcome expected from each of the two readers. Most rows leave the third
// member out, which is why it has an empty default.
struct ReadingCase {
    std::string input;
    // Either "ok" or the exact message, as payload_outcome returns it.
    std::string payload;
    // Empty: the same message as the payload's.
    std::string stored = {};
};

// Runs one table through both readers. The outcomes part where the payload reader has a complete
// value and the stored reader is still going through text: a list that is too long is "invalid
// length 12" for the first and "trailing characters" for the second, and a kind of the wrong shape
// is "expected value" in stored text. Rows with two strings expect the same message from both.
TEST(MockupReading, MessagesOnBothPaths) {
    // A node list of twelve elements where the record has eleven. The first eleven are valid in
    // their places, so the surplus 1 at the end is the one fault left to report.
    const std::string twelve =
        R"(["r","screen","R",true,{"x":0,"y":0,"w":1,"h":1},{},null,{},null,"precise",[],1])";
    // In a short list the length in the message is the index of the first required element that is
    // absent, not the size of the input. "[]" as a document gives 4, because the four elements
    // before the root may be left out and the root at index 4 may not. ["r","screen"] as a node
    // gives 2, the place of the name, and a layout of three numbers gives 3, the place of h.
    const std::vector<ReadingCase> cases = {
        // Document shapes.
        {"{}", "missing field `root`"},
        {"null", "invalid type: null, expected struct MockupDoc"},
        {"5", "invalid type: integer `5`, expected struct MockupDoc"},
        {"[]", "invalid length 4, expected struct MockupDoc with 5 elements"},
        {R"(["n","s",[1,2],{}])", "invalid length 4, expected struct MockupDoc with 5 elements"},
        {R"(["n",null,[1,2],[],["r","screen","R"]])", "ok"},
        {R"({"root":["r","screen","R"],"x":[{"deep":[1,2,{"a":null}]}]})", "ok"},
        // Node shapes and required members.
        {R"({"root":["r","screen"]})", "invalid length 2, expected struct VisualNode with 11 elements"},
        {R"({"root":[]})", "invalid length 0, expected struct VisualNode with 11 elements"},
        {R"({"root":)" + twelve + "}", "invalid length 12, expected fewer elements in array",
         "trailing characters"},
        {R"({"root":{"id":"r","kind":"screen","Name":"R"}})", "missing field `name`"},
        {R"({"root":{"kind":"Screen","name":"R"}})", "unknown variant `Screen`, expected one of " + kKinds},
        // Value sets.
        {R"({"root":{"id":"r","kind":"Button","name":"R"}})",
         "unknown variant `Button`, expected one of " + kKinds},
        {R"({"root":{"id":"r","kind":{"button":null},"name":"R"}})", "ok"},
        {R"({"root":{"id":"r","kind":{},"name":"R"}})", "invalid value: map, expected map with a single key",
         "expected value"},
        {R"({"root":{"id":"r","kind":{"button":null,"text":null},"name":"R"}})",
         "invalid value: map, expected map with a single key", "expected value"},
        {R"({"root":{"id":"r","kind":5,"name":"R"}})", "invalid type: integer `5`, expected string or map",
         "expected value"},
        {R"({"root":{"id":"r","kind":null,"name":"R"}})", "invalid type: null, expected string or map",
         "expected value"},
        {R"({"root":{"id":"r","kind":{"button":1},"name":"R"}})", "invalid type: integer `1`, expected unit"},
        {R"({"root":{"id":"r","kind":{"nope":null},"name":"R"}})",
         "unknown variant `nope`, expected one of " + kKinds},
        {with_root(R"("detail":"full")"),
         "unknown variant `full`, expected one of `style`, `component`, `precise`"},
        // Node members by type.
        {with_root(R"("visible":null)"), "invalid type: null, expected a boolean"},
        {with_root(R"("props":[])"), "invalid type: sequence, expected a map"},
        {with_root(R"("props":null)"), "invalid type: null, expected a map"},
        {with_root(R"("children":{})"), "invalid type: map, expected a sequence"},
        {with_root(R"("text":5)"), "invalid type: integer `5`, expected struct MockupText"},
        {with_root(R"("text":null,"functional":null)"), "ok"},
        {with_root(R"("style":null)"), "invalid type: null, expected struct MockupStyle"},
        {with_root(R"("name2":{"anything":[true]})"), "ok"},
        // Of two faulty members a payload reports the first key in order,
        // stored text the first one written.
        {with_root(R"("visible":null,"children":{})"), "invalid type: map, expected a sequence",
         "invalid type: null, expected a boolean"},
        // A fault deep in the tree reads as it would in the root.
        {with_root(
             R"("children":[{"id":"c","kind":"panel","name":"C","children":[{"id":"g","kind":"text","name":"G","visible":0}]}])"),
         "invalid type: integer `0`, expected a boolean"},
        // Layout.
        {with_root(R"("layout":{})"), "missing field `x`"},
        {with_root(R"("layout":null)"), "invalid type: null, expected struct MockupLayout"},
        {with_root(R"("layout":{"x":0,"y":0})"), "missing field `w`"},
        {with_root(R"("layout":{"x":"10","y":0,"w":1,"h":1})"), R"(invalid type: string "10", expected f64)"},
        {with_root(R"("layout":[10,20,300])"),
         "invalid length 3, expected struct MockupLayout with 12 elements"},
        {with_root(R"("layout":[10,20,300,40])"), "ok"},
        {with_layout(R"("gap":null)"), "invalid type: null, expected f64"},
        {with_layout(R"("wrap":"true")"), R"(invalid type: string "true", expected a boolean)"},
        {with_layout(R"("columns":4294967295)"), "ok"},
        {with_layout(R"("columns":4294967296)"), "invalid value: integer `4294967296`, expected u32"},
        {with_layout(R"("columns":-1)"), "invalid value: integer `-1`, expected u32"},
        {with_layout(R"("columns":2.5)"), "invalid type: floating point `2.5`, expected u32"},
        {with_layout(R"("columns":1e2)"), "invalid type: floating point `100.0`, expected u32"},
        {with_layout(R"("mode":"Row")"),
         "unknown variant `Row`, expected one of `absolute`, `row`, `column`, `grid`"},
        {with_layout(R"("mode":{"grid":null})"), "ok"},
        {with_layout(R"("align":"middle")"),
         "unknown variant `middle`, expected one of `start`, `center`, `end`, `stretch`"},
        {with_layout(R"("justify":"space-between")"),
         "unknown variant `space-between`, expected one of `start`, `center`, `end`, `space_between`, "
         "`space_around`"},
        {with_layout(R"("anchors":{"left":true,"middle":3})"), "ok"},
        {with_layout(R"("anchors":[])"), "ok"},
        {with_layout(R"("anchors":{"left":1})"), "invalid type: integer `1`, expected a boolean"},
        {with_layout(R"("anchors":null)"), "invalid type: null, expected struct Anchors"},
        {with_layout(R"("anchors":[true,true,true,true,true])"),
         "invalid length 5, expected fewer elements in array", "trailing characters"},
        // Viewport.
        {R"({"viewport":{"width":390},"root":["r","screen","R"]})", "missing field `height`"},
        {R"({"viewport":{},"root":["r","screen","R"]})", "missing field `width`"},
        {R"({"viewport":[1280],"root":["r","screen","R"]})",
         "invalid length 1, expected struct MockupViewport with 2 elements"},
        {R"({"viewport":null,"root":["r","screen","R"]})",
         "invalid type: null, expected struct MockupViewport"},
        // Style, text and functional link.
        {with_root(R"("style":{"opacity":null})"), "invalid type: null, expected f64"},
        {with_root(R"("style":{"fill":null,"border":null,"glow":{}})"), "ok"},
        {with_root(R"("style":[null,null,0,0,1,0])"), "invalid length 6, expected fewer elements in array",
         "trailing characters"},
        {with_text(R"({"value":null})"), "invalid type: null, expected a string"},
        {with_text(R"({"weight":65535})"), "ok"},
        {with_text(R"({"weight":65536})"), "invalid value: integer `65536`, expected u16"},
        {with_text(R"({"weight":-1})"), "invalid value: integer `-1`, expected u16"},
        {with_text(R"({"weight":400.0})"), "invalid type: floating point `400.0`, expected u16"},
        {with_text(R"({"max_lines":-1})"), "ok"},
        {with_text(R"({"max_lines":9223372036854775808})"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {with_text(R"({"align":"Center"})"),
         "unknown variant `Center`, expected one of `left`, `center`, `right`"},
        {with_text(R"({"align":{"right":null}})"), "ok"},
        {with_text(R"({"color":null,"size":null})"), "invalid type: null, expected f64"},
        {with_text(R"(["a",1,400,null,"left",0,0])"), "invalid length 7, expected fewer elements in array",
         "trailing characters"},
        {with_root(R"("functional":{"event":"click"})"), "missing field `node_id`"},
        {with_root(R"("functional":[])"),
         "invalid length 0, expected struct VisualFunctional with 3 elements"},
        {with_root(R"("functional":["n",null,null,null])"),
         "invalid length 4, expected fewer elements in array", "trailing characters"},
        {with_root(R"("functional":"n")"), R"(invalid type: string "n", expected struct VisualFunctional)"},
        // Tokens.
        {with_tokens("null"), "invalid type: null, expected struct MockupTokens"},
        {with_tokens(R"("dark")"), R"(invalid type: string "dark", expected struct MockupTokens)"},
        {with_tokens("true"), "invalid type: boolean `true`, expected struct MockupTokens"},
        {with_tokens("{}"), "ok"},
        {with_tokens("[]"), "ok"},
        {with_tokens(R"({"palette":[1],"style":{"x":null}})"), "ok"},
        {with_tokens(R"({"radius":"8"})"), R"(invalid type: string "8", expected f64)"},
        {with_tokens(R"({"background":0})"), "invalid type: integer `0`, expected a string"},
        {with_tokens(R"({"breakpoints":640})"), "invalid type: integer `640`, expected a sequence"},
        {with_tokens(R"({"breakpoints":[1024,null]})"), "invalid type: null, expected f64"},
        {with_tokens(R"({"type_scale":[12,"14"]})"), R"(invalid type: string "14", expected f64)"},
        {with_tokens(R"(["a","b","c",null,null,null,"8"])"), R"(invalid type: string "8", expected f64)"},
        {with_tokens(seventeen_nulls()), "invalid length 17, expected fewer elements in array",
         "trailing characters"},
        {with_tokens(R"({"radius":"8","background":0})"), "invalid type: integer `0`, expected a string",
         R"(invalid type: string "8", expected f64)"},
        // Repeated keys: the last wins in a payload, stored text refuses a
        // record's member but not a key inside props.
        {R"({"root":{"id":"a","id":"r","kind":"screen","name":"R"}})", "ok", "duplicate field `id`"},
        {with_tokens(R"({"muted":"a","muted":"b"})"), "ok", "duplicate field `muted`"},
        {with_root(R"("props":{"k":1,"k":2})"), "ok"},
    };
    // The checks in the loop are EXPECTs, so one wrong row does not hide the rows after it.
    for (const ReadingCase& c : cases) {
        // A failure is reported at the same source line for each row, so the trace with the input
        // is what tells the rows apart.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(payload_outcome(c.input), c.payload);
        // An empty third member falls back to the payload's message. The fallback hides nothing,
        // since neither helper returns an empty string for success.
        EXPECT_EQ(stored_outcome(c.input), c.stored.empty() ? c.payload : c.stored);
    }
}

TEST(MockupReading, StoredTextSyntaxAndPositions) {
    // In the second-document case the first object fills columns 1 to 27 and a space is 28, so the
    // stray brace is at 29. The repeated key is reported at column 4 of its line, the closing
    // quote of "id", before its value is read. A trailing comma is reported at the bracket after
    // it, and a bad escape at the character after the backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"", "corrupt mockup document: EOF while parsing a value at line 1 column 0"},
        {"   \n", "corrupt mockup document: EOF while parsing a value at line 2 column 0"},
        {R"({"root":["r","screen","R"]} {})",
         "corrupt mockup document: trailing characters at line 1 column 29"},
        {R"({"root":["r","screen","R"])",
         "corrupt mockup document: EOF while parsing an object at line 1 column 26"},
        {"{\n\"root\":{\"id\":\"r\",\n\"id\":\"s\",\"kind\":\"screen\",\"name\":\"R\"}}",
         "corrupt mockup document: duplicate field `id` at line 3 column 4"},
        {R"({"root":["r","screen","R",true,[0,0,1,1],{},null,{},null,"style",[],]})",
         "corrupt mockup document: trailing comma at line 1 column 69"},
        {R"({"root":{"id":"r","kind":"screen","name":"R","children":[["c","text","C"],]}})",
         "corrupt mockup document: trailing comma at line 1 column 75"},
        {R"({"root":{"id":"r\x","kind":"screen","name":"R"}})",
         "corrupt mockup document: invalid escape at line 1 column 18"},
    };
    // The input is streamed into the failure text because the expected message alone does not show
    // which case broke.
    for (const auto& [input, message] : cases)
        EXPECT_EQ(stored_message(input), message) << input;
}

// The node d levels below the root is the object at nesting level 2d + 2; its
// layout adds one level and the anchors inside another, against a limit of 127.
std::string chain(int depth, const std::string& innermost) {
    // Builds a document with the given number of wrapper nodes, one inside the other, and puts
    // innermost in the last children list. With depth 0 innermost is the root itself.
    std::string text = R"({"root":)";
    for (int i = 0; i < depth; ++i)
        text += R"({"id":"n","kind":"panel","name":"N","children":[)";
    text += innermost;
    // Closes the children list and the node of one wrapper per turn. The brace of the document
    // itself is added after the loop.
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return text + "}";
}

// Finds the limit from both sides, with the deepest chain that is read and the next one that is
// refused. A change to the levels a node uses, or to the limit, moves both numbers.
TEST(MockupReading, NestingLimitOfStoredText) {
    // The leaf carries anchors inside a layout, so it reaches two levels below its own object.
    const std::string anchored =
        R"({"id":"leaf","kind":"text","name":"L","layout":{"x":0,"y":0,"w":1,"h":1,"anchors":{"left":true}}})";
    // The leaf is 61 levels below the root, so its object is at level 2 * 61 + 2 = 124, its layout
    // at 125 and its anchors at 126, within the limit.
    EXPECT_EQ(stored_outcome(chain(61, anchored)), "ok");
    // One wrapper more puts the leaf at 126, its layout at 127 and its anchors at 128, one past
    // the limit.
    EXPECT_EQ(stored_outcome(chain(62, anchored)), "recursion limit exceeded");
    // Only what is read counts: a member passed over spends nothing.
    const std::string skipped = R"({"id":"leaf","kind":"text","name":"L","extra":[[[[[[[[]]]]]]]]})";
    // The leaf is at level 126 and the eight brackets of the unknown member would reach 134, yet
    // the text is accepted.
    EXPECT_EQ(stored_outcome(chain(62, skipped)), "ok");
    // The payload reader has no limit of its own (the request parse has it).
    json::Value node = json::parse_text(anchored);
    // Wraps the leaf 70 times from the inside out. In stored text the leaf would be at level 142,
    // far past the limit checked above.
    for (int i = 0; i < 70; ++i)
        node = json::Value{
            {"id", "n"}, {"kind", "panel"}, {"name", "N"}, {"children", json::Value::array({node})}};
    // The value is put together in memory, not parsed from one long text, so the reading of the
    // value is what gets tested and not the parser in front of it.
    EXPECT_NO_THROW(mockup_doc_from_value(json::Value{{"root", node}}));
}

// Three spellings of one document must give the same result on both paths: a record with just its
// required members, a positional root, and a full list of five elements. The list writes the
// defaults out, with null for the two optional texts, 960 by 600 for the viewport and the kind as
// a map with a single key.
TEST(MockupReading, DefaultsAndShortForms) {
    // Apart from the three required members of the root, everything is left as the types
    // initialise it. The comparison therefore fails if a reader fills in a default that differs
    // from the one in the struct.
    MockupDoc expected;
    expected.root.id = "r";
    expected.root.kind = VisualKind::Screen;
    expected.root.name = "R";
    for (const std::string& input :
         {std::string(R"({"root":{"id":"r","kind":"screen","name":"R"}})"),
          std::string(R"({"root":["r","screen","R"]})"),
          std::string(R"([null,null,{"width":960,"height":600},{},["r",{"screen":null},"R"]])")}) {
        SCOPED_TRACE(input);
        const MockupDoc from_payload = mockup_doc_from_value(json::parse_text(input));
        EXPECT_EQ(from_payload, expected);
        EXPECT_EQ(mockup_doc_from_json(input), expected);
    }
    // The equality above holds for whatever defaults the types have, since both sides would change
    // together. The checks from here on fix the actual values.
    const MockupDoc& d = expected;
    EXPECT_FALSE(d.name || d.screen_node_id);
    EXPECT_EQ(d.viewport, (MockupViewport{960, 600}));
    EXPECT_EQ(d.tokens, MockupThemeTokens{});
    EXPECT_TRUE(d.root.visible);
    EXPECT_EQ(d.root.detail, VisualDetail::Precise);
    EXPECT_EQ(d.root.layout, MockupLayout{});
    EXPECT_EQ(d.root.layout.mode, LayoutMode::Absolute);
    EXPECT_EQ(d.root.style.opacity, 1.0);
    EXPECT_FALSE(d.root.text || d.root.functional);
    // The default is an empty object and not null, in line with the reader, which refuses
    // "props":null.
    EXPECT_TRUE(d.root.props.is_object() && d.root.props.empty());

    // Short records fill the members after their last element.
    const MockupDoc shorts = mockup_doc_from_value(json::parse_text(
        R"({"viewport":[1280,800],"tokens":["#000","#111","#222"],"root":{"id":"r","kind":"screen","name":"R",)"
        R"("layout":[10,20,300,40],"text":["Hola",12],"functional":["n-1"]}})"));
    // Two elements fill width and height in that order.
    EXPECT_EQ(shorts.viewport, (MockupViewport{1280, 800}));
    // The third element is primary. The text colour has no element in this list of three and stays
    // absent.
    EXPECT_EQ(shorts.tokens.primary, "#222");
    EXPECT_FALSE(shorts.tokens.text);
    EXPECT_EQ(shorts.root.layout, test::box(10, 20, 300, 40));
    // The pointer-like access on the next line needs a value, so a missing text stops the test
    // here.
    ASSERT_TRUE(shorts.root.text);
    // The elements are the value and then the size. The other members must equal what the builder
    // leaves at its defaults.
    EXPECT_EQ(*shorts.root.text, test::text_record("Hola", 12));
    ASSERT_TRUE(shorts.root.functional);
    EXPECT_EQ(*shorts.root.functional, test::link_to("n-1"));

    // Integers read as reals; empty texts and lists are present.
    const MockupDoc values = mockup_doc_from_json(
        R"({"tokens":{"radius":8,"background":"","type_scale":[],"breakpoints":[1024,640,640]},)"
        R"("root":{"id":"r","kind":"screen","name":"R","text":{"value":"a"}}})");
    // The text has the integer 8 and the member is a real. The reverse is refused, as the table
    // shows with 400.0 for a weight.
    EXPECT_EQ(values.tokens.radius, 8.0);
    // An empty string counts as given, so it must not turn into an absent colour.
    EXPECT_EQ(values.tokens.background, "");
    EXPECT_EQ(values.tokens.type_scale, std::vector<double>{});
    // The list is kept as written: neither sorted, although 1024 comes first, nor freed of the
    // second 640.
    EXPECT_EQ(values.tokens.breakpoints, (std::vector<double>{1024, 640, 640}));
    EXPECT_EQ(*values.root.text, test::text_record("a"));
    // The input gives just the value, so weight and size show the defaults of a text record that
    // is present.
    EXPECT_EQ(values.root.text->weight, 400);
    EXPECT_EQ(values.root.text->size, 14.0);
}

}  // namespace
}  // namespace vx
