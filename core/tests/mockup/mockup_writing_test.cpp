// The three written forms of a mockup document (compact stored text, reply
// value, pretty export text) and their round trips through both readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "domain/common/error.h"
#include "domain/mockup/mockup.h"
#include "json/json.h"
#include "json/record.h"
#include "mockup/mockup_builders.h"

namespace vx {
namespace {

// Small documents from a fixed seed: every member sometimes absent or empty,
// numbers of many forms, texts with escapes and non-ASCII, nested props.
class Generator {
public:
    // The same seed gives the same sequence of draws, so a failing document comes back on the next
    // run.
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // Each draw advances the shared random_, so adding, removing or moving one changes the
    // documents that follow.
    MockupDoc doc() {
        MockupDoc d;
        d.name = maybe_text();
        d.screen_node_id = maybe_text();
        d.viewport = {real(), real()};
        MockupThemeTokens& t = d.tokens;
        for (auto* text : {&t.background, &t.surface, &t.primary, &t.text, &t.muted, &t.border,
                           &t.font_family, &t.success, &t.warning, &t.danger, &t.info})
            *text = maybe_text();
        for (auto* number : {&t.radius, &t.spacing, &t.elevation})
            if (coin()) *number = real();
        for (auto* list : {&t.type_scale, &t.breakpoints}) {
            if (!coin()) continue;
            // Emplacing before the loop keeps a present but empty list apart from an absent one:
            // pick(4) can return 0, and the list then has to survive the round trip as empty, not
            // as null.
            list->emplace();
            for (int i = pick(4); i > 0; --i)
                (*list)->push_back(real());
        }
        // Depth 3 with at most two children per node bounds a tree to 1 + 2 + 4 + 8 = 15 nodes.
        d.root = node(3);
        return d;
    }

private:
    // Gives 0 to n - 1. n must be positive, since a remainder by 0 is undefined.
    int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
    bool coin() { return pick(2) == 0; }

    double real() {
        // Finite values only, because the stored form refuses NaN and infinity. Among them are the
        // largest double, a negative zero, 1/3, which needs its full digits to read back equal,
        // and 2^32, one past the unsigned 32-bit range.
        static constexpr double kForms[] = {0.0,       -0.0,        960.0, 600.0,    0.5,
                                            1e-7,      -12.5,       1e16,  2.5e-300, 1.7976931348623157e308,
                                            1.0 / 3.0, 4294967296.0};
        return kForms[pick(static_cast<int>(std::size(kForms)))];
    }
    std::string text() {
        // Quotes, backslashes, line breaks and control characters have to be escaped in JSON, the
        // multi-byte texts must come through unchanged, and the blank and empty ones must not be
        // taken for absent.
        static const char* kTexts[] = {
            "", "a", "Inicio de sesión", "q\"uote\\", "tab\tline\nend", "\x01\x1f", "€ ñ 😀", "  "};
        return kTexts[pick(static_cast<int>(std::size(kTexts)))];
    }
    // Absent half the time, else a text that may itself be empty, so null and "" both occur and
    // must stay distinct.
    std::optional<std::string> maybe_text() {
        if (coin()) return std::nullopt;
        return text();
    }
    json::Value free_value(int depth) {
        // The range of the draw ends the recursion: at depth 0 only 0 to 4 can come up, which are
        // scalars, while above it 5 makes an array and 6, through default, an object.
        switch (pick(depth > 0 ? 7 : 5)) {
        case 0:
            return nullptr;
        case 1:
            return coin();
        case 2:
            return static_cast<std::int64_t>(pick(2000)) - 1000;
        case 3:
            return real();
        case 4:
            return text();
        case 5: {
            json::Value list = json::Value::array();
            for (int i = pick(3); i > 0; --i)
                list.push_back(free_value(depth - 1));
            return list;
        }
        default: {
            json::Value object = json::Value::object();
            for (int i = pick(3); i > 0; --i)
                object[text() + std::to_string(pick(9))] = free_value(depth - 1);
            return object;
        }
        }
    }

    VisualNode node(int depth) {
        VisualNode n;
        n.id = text();
        // The bounds of these casts, here and below, have to follow the enums: a kind numbered 32
        // or higher would not be generated.
        n.kind = static_cast<VisualKind>(pick(32));
        n.name = text();
        n.visible = coin();
        MockupLayout& l = n.layout;
        // Filled by position, in the member order of MockupLayout. Neighbouring doubles can trade
        // places without a compile error, so this list must be checked when the struct is
        // reordered. Columns takes 0 or 4294967295, the two ends of an unsigned 32-bit number.
        l = {real(),
             real(),
             real(),
             real(),
             {coin(), coin(), coin(), coin()},
             static_cast<LayoutMode>(pick(4)),
             real(),
             real(),
             static_cast<LayoutAlign>(pick(4)),
             static_cast<LayoutJustify>(pick(5)),
             coin(),
             coin() ? 0u : 4294967295u};
        n.style = {maybe_text(), maybe_text(), real(), real(), real()};
        if (coin()) {
            // 65535 is the upper limit of the 16-bit weight. The largest 64-bit integer for
            // max_lines would come back rounded if a reader passed it through a double.
            n.text = MockupText{text(),
                                real(),
                                static_cast<std::uint16_t>(coin() ? 400 : 65535),
                                maybe_text(),
                                static_cast<TextAlign>(pick(3)),
                                coin() ? -1 : std::numeric_limits<std::int64_t>::max()};
        }
        // A key drawn twice overwrites its first value, so a node can end up with fewer props than
        // draws.
        for (int i = pick(3); i > 0; --i)
            n.props[text()] = free_value(2);
        if (coin()) n.functional = VisualFunctional{text(), maybe_text(), maybe_text()};
        n.detail = static_cast<VisualDetail>(pick(3));
        if (depth > 0) {
            for (int i = pick(3); i > 0; --i)
                n.children.push_back(node(depth - 1));
        }
        return n;
    }

    std::mt19937 random_;
};

TEST(MockupWriting, RoundTripsOfGeneratedDocuments) {
    Generator generator(20240611);
    for (int i = 0; i < 300; ++i) {
        const MockupDoc doc = generator.doc();
        const std::string compact = mockup_doc_to_json(doc);
        // Prints the document with any failure below, so it can be replayed without the generator.
        SCOPED_TRACE(compact);
        const MockupDoc stored = mockup_doc_from_json(compact);
        ASSERT_EQ(stored, doc);
        EXPECT_EQ(mockup_doc_to_json(stored), compact);
        // The same text as a payload reads the same record.
        EXPECT_EQ(mockup_doc_from_value(json::parse_text(compact)), stored);
        // The reply text written from the records is that of the reply value.
        std::string reply;
        write_resolved_mockup(reply, doc);
        EXPECT_EQ(reply, json::write_compact_sorted(resolved_mockup_to_value(doc)));
        // The reply has its keys sorted, so this also shows that the payload reader does not
        // depend on member order.
        EXPECT_EQ(mockup_doc_from_value(json::parse_text(reply)), doc);
        // The indented export goes through the reader for stored text, so whitespace must make no
        // difference there.
        EXPECT_EQ(mockup_doc_from_json(json::to_pretty(doc)), doc);
    }
}

MockupDoc small_doc() {
    MockupDoc doc;
    doc.root.id = "r";
    doc.root.name = "R";
    doc.root.layout.w = 960;
    // Small enough to be written with an exponent, as 1e-7 in the expected text.
    doc.root.layout.h = 1e-7;
    VisualNode child;
    child.id = "c";
    child.kind = VisualKind::ChartPlaceholder;
    child.name = "C";
    child.text = test::text_record("t");
    child.text->max_lines = -1;
    // Given with b before a, and an integer next to 2.0: the expected texts list a before b and
    // keep 1 and 2.0 in their own number forms.
    child.props = json::parse_text(R"({"b":1,"a":{"z":2.0,"c":[]}})");
    child.layout.justify = LayoutJustify::SpaceBetween;
    doc.root.children.push_back(child);
    return doc;
}

// Record members come in a fixed order that is not alphabetical, whereas keys within props are
// sorted. Absent members are written as null, not left out.
TEST(MockupWriting, CompactStoredText) {
    EXPECT_EQ(
        mockup_doc_to_json(small_doc()),
        R"({"name":null,"screen_node_id":null,"viewport":{"width":960.0,"height":600.0},"tokens":{"background":null,)"
        R"("surface":null,"primary":null,"text":null,"muted":null,"border":null,"radius":null,"font_family":null,)"
        R"("spacing":null,"type_scale":null,"success":null,"warning":null,"danger":null,"info":null,"elevation":null,)"
        R"("breakpoints":null},"root":{"id":"r","kind":"screen","name":"R","visible":true,"layout":{"x":0.0,"y":0.0,)"
        R"("w":960.0,"h":1e-7,"anchors":{"left":false,"right":false,"top":false,"bottom":false},"mode":"absolute",)"
        R"("gap":0.0,"padding":0.0,"align":"start","justify":"start","wrap":false,"columns":0},"style":{"fill":null,)"
        R"("border":null,"border_width":0.0,"radius":0.0,"opacity":1.0},"text":null,"props":{},"functional":null,)"
        R"("detail":"precise","children":[{"id":"c","kind":"chart_placeholder","name":"C","visible":true,)"
        R"("layout":{"x":0.0,"y":0.0,"w":0.0,"h":0.0,"anchors":{"left":false,"right":false,"top":false,)"
        R"("bottom":false},"mode":"absolute","gap":0.0,"padding":0.0,"align":"start","justify":"space_between",)"
        R"("wrap":false,"columns":0},"style":{"fill":null,"border":null,"border_width":0.0,"radius":0.0,)"
        R"("opacity":1.0},"text":{"value":"t","size":14.0,"weight":400,"color":null,"align":"left","max_lines":-1},)"
        R"("props":{"a":{"c":[],"z":2.0},"b":1},"functional":null,"detail":"precise","children":[]}]}})");
}

TEST(MockupWriting, ReplyValueListsKeysSorted) {
    const json::Value value = resolved_mockup_to_value(small_doc());
    const std::string text = json::write_compact_sorted(value);
    // Only the two ends of the text are compared. Sorting puts children first within the root, so
    // the start covers the whole child node, and the end begins with visible, the root's last
    // member.
    EXPECT_TRUE(
        text.starts_with(R"({"name":null,"root":{"children":[{"children":[],"detail":"precise",)"
                         R"("functional":null,"id":"c","kind":"chart_placeholder","layout":{"align":"start",)"
                         R"("anchors":{"bottom":false,"left":false,"right":false,"top":false},"columns":0,)"
                         R"("gap":0.0,"h":0.0,"justify":"space_between","mode":"absolute","padding":0.0,)"
                         R"("w":0.0,"wrap":false,"x":0.0,"y":0.0},"name":"C","props":{"a":{"c":[],"z":2.0},)"
                         R"("b":1},"style":{"border":null,"border_width":0.0,"fill":null,"opacity":1.0,)"
                         R"("radius":0.0},"text":{"align":"left","color":null,"max_lines":-1,"size":14.0,)"
                         R"("value":"t","weight":400},"visible":true}],)"))
        << text;
    EXPECT_TRUE(
        text.ends_with(R"("visible":true},"screen_node_id":null,"tokens":{"background":null,)"
                       R"("border":null,"breakpoints":null,"danger":null,"elevation":null,)"
                       R"("font_family":null,"info":null,"muted":null,"primary":null,"radius":null,)"
                       R"("spacing":null,"success":null,"surface":null,"text":null,"type_scale":null,)"
                       R"("warning":null},"viewport":{"height":600.0,"width":960.0}})"))
        << text;
}

TEST(MockupWriting, PrettyNodeAtTheHoldersDepth) {
    VisualNode node;
    node.id = "n";
    node.name = "N";
    std::string out = "{\n  \"root\": ";
    // Depth 1 is that of the holder's members: the node's opening brace stays on the key's line,
    // its members are indented by 4 and its closing brace by 2. The key before the node and the
    // outer brace after it are the caller's to write.
    json::TextWriter writer(out, json::TextWriter::Layout::Pretty, 1);
    write_visual_node_json(node, writer);
    out += "\n}";
    EXPECT_EQ(out,
              "{\n"
              "  \"root\": {\n"
              "    \"id\": \"n\",\n"
              "    \"kind\": \"screen\",\n"
              "    \"name\": \"N\",\n"
              "    \"visible\": true,\n"
              "    \"layout\": {\n"
              "      \"x\": 0.0,\n"
              "      \"y\": 0.0,\n"
              "      \"w\": 0.0,\n"
              "      \"h\": 0.0,\n"
              "      \"anchors\": {\n"
              "        \"left\": false,\n"
              "        \"right\": false,\n"
              "        \"top\": false,\n"
              "        \"bottom\": false\n"
              "      },\n"
              "      \"mode\": \"absolute\",\n"
              "      \"gap\": 0.0,\n"
              "      \"padding\": 0.0,\n"
              "      \"align\": \"start\",\n"
              "      \"justify\": \"start\",\n"
              "      \"wrap\": false,\n"
              "      \"columns\": 0\n"
              "    },\n"
              "    \"style\": {\n"
              "      \"fill\": null,\n"
              "      \"border\": null,\n"
              "      \"border_width\": 0.0,\n"
              "      \"radius\": 0.0,\n"
              "      \"opacity\": 1.0\n"
              "    },\n"
              "    \"text\": null,\n"
              "    \"props\": {},\n"
              "    \"functional\": null,\n"
              "    \"detail\": \"precise\",\n"
              "    \"children\": []\n"
              "  }\n"
              "}");
}

TEST(MockupWriting, NonFiniteNumbersAreNeverStored) {
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        MockupDoc doc = small_doc();
        doc.root.children[0].layout.x = bad;
        // Caught by hand because kind and text are checked as well; reaching ADD_FAILURE means the
        // bad number was accepted.
        try {
            mockup_doc_to_json(doc);
            ADD_FAILURE() << "stored a non-finite number";
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::InvalidArgument);
            EXPECT_EQ(error.text(), "invalid mockup document: non-finite number");
        }
        // Replies write it as null.
        EXPECT_TRUE(visual_node_to_value(doc.root)["children"][0]["layout"]["x"].is_null());
        // Starts again from a finite document, so the breakpoint is the only bad number. The minus
        // sign turns infinity into negative infinity; NaN stays NaN.
        doc = small_doc();
        doc.tokens.breakpoints = std::vector<double>{1, -bad};
        EXPECT_THROW(mockup_doc_to_json(doc), CoreError);
    }
}

}  // namespace
}  // namespace vx
