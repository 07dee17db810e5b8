// Reading screen specs out of AI replies, and the system prompt asking for them.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "services/mockup_spec.h"

namespace vx::app {
namespace {

// The object is taken from the first opening brace to the last closing one, which lets prose or
// code fences surround it. That is also why two objects in one reply give nothing: the span covers
// both plus the words between them, and that is not valid JSON.
TEST(ParseMockupSpec, WhereTheObjectIsFound) {
    const struct {
        const char* reply;
        bool found;
    } cases[] = {
        {"```json\n{\"title\":\"  Tablero  "
         "\",\"sections\":[{\"kind\":\"menu\",\"items\":[\"A\",\"B\"]}]}\n```",
         true},
        {"Claro, aquí va: {\"title\":\"Tablero\",\"sections\":[{\"kind\":\"menu\",\"items\":[\"A\",\"B\"]}]} "
         "¡Suerte!",
         true},
        {"```\n{\"title\":\"Tablero\",\"sections\":[{\"kind\":\"menu\",\"items\":[\"A\",\"B\"]}]}```  ",
         true},
        {"} nada {", false},
        {"sin llaves", false},
        {"", false},
        // Without a line feed only the closing fence goes.
        {"```{\"title\":\"Tablero\",\"sections\":[{\"kind\":\"menu\",\"items\":[\"A\",\"B\"]}]}```", true},
        {"{\"title\": \"Tablero\",}", false},
        {"[1, 2]", false},
        {"{\"title\":\"Tablero\"} y luego {\"otro\":1}", false},
    };
    for (const auto& c : cases) {
        const MockupSpec spec = parseMockupSpec(QString::fromUtf8(c.reply));
        // A reply that cannot be read gives an empty spec and does not throw. Callers have to tell
        // the two apart by looking at its title and sections.
        if (!c.found) {
            EXPECT_TRUE(spec.title.isEmpty() && spec.sections.isEmpty()) << c.reply;
            continue;
        }
        // The first case has spaces around the title, so this also checks that titles are trimmed.
        EXPECT_EQ(spec.title, QStringLiteral("Tablero")) << c.reply;
        ASSERT_EQ(spec.sections.size(), 1) << c.reply;
        EXPECT_EQ(spec.sections[0].items, (QStringList{QStringLiteral("A"), QStringLiteral("B")})) << c.reply;
    }
}

TEST(ParseMockupSpec, SectionMembers) {
    // Values of the wrong type are either skipped or turned into text, depending on where they
    // stand. The string among the sections is dropped, which leaves five and moves the indices
    // used below down by one.
    const MockupSpec spec = parseMockupSpec(QString::fromUtf8(R"({
        "title": null,
        "sections": [
          "no es un objeto",
          {"kind": "menu", "title": 7, "items": ["", "  ", null, 3, "Real ", {"a": 1}]},
          {"kind": " menu", "items": null},
          {"kind": "menu", "items": ["segundo"]},
          {"items": [], "rows": [["a", 1, null], "no es fila", [], [true]]},
          {"kind": "table", "rows": {"a": 1}}
        ]})"));
    // A null title counts as absent, whereas a null inside items becomes the word "null".
    EXPECT_EQ(spec.title, QString());
    ASSERT_EQ(spec.sections.size(), 5);
    const MockupSpecSection& menu = spec.sections[0];
    EXPECT_EQ(menu.title, QStringLiteral("7"));
    // Blank entries are dropped, but those kept are not trimmed, hence "Real " with its space.
    // Numbers and objects become their compact JSON text.
    EXPECT_EQ(menu.items, (QStringList{QStringLiteral("null"), QStringLiteral("3"), QStringLiteral("Real "),
                                       QStringLiteral(R"({"a":1})")}));
    EXPECT_EQ(spec.sections[1].kind, QStringLiteral(" menu"));
    // Null items are read as an empty list; ItemsOfAnotherTypeRaise covers the types that throw
    // instead.
    EXPECT_TRUE(spec.sections[1].items.isEmpty());
    // The first of two menus; the spaced kind does not match.
    ASSERT_NE(spec.section(QStringLiteral("menu")), nullptr);
    // Comparing addresses proves that section() returns the stored element itself, so the pointer
    // is good only while the spec lives and its list is unchanged.
    EXPECT_EQ(spec.section(QStringLiteral("menu")), &spec.sections[0]);
    EXPECT_EQ(spec.section(QStringLiteral("kpis")), nullptr);

    // A section without a kind is kept, with an empty one. Of its four rows the string is skipped,
    // but the empty array stays as a row without cells, which is the case the shop pattern has to
    // cope with.
    const MockupSpecSection& rows = spec.sections[3];
    EXPECT_EQ(rows.kind, QString());
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.rows[0], (QStringList{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("null")}));
    EXPECT_TRUE(rows.rows[1].isEmpty());
    EXPECT_EQ(rows.rows[2], QStringList{QStringLiteral("true")});
    // Rows that are not a list are ignored without an error, unlike items.
    EXPECT_TRUE(spec.sections[4].rows.isEmpty());
}

// Strings, numbers, objects and booleans in place of the items list throw TypeError, so a caller
// must be ready for that as well as for an empty spec.
TEST(ParseMockupSpec, ItemsOfAnotherTypeRaise) {
    for (const char* items : {R"("x")", "5", R"({"a":1})", "true"}) {
        const QString reply =
            QStringLiteral(R"({"sections":[{"kind":"menu","items":%1}]})").arg(QString::fromUtf8(items));
        EXPECT_THROW(parseMockupSpec(reply), TypeError) << items;
    }
    // Sections that are not a list are ignored, as are every other member.
    const MockupSpec spec =
        parseMockupSpec(QStringLiteral(R"({"title":"T","sections":{"kind":"menu"},"pattern":1})"));
    EXPECT_EQ(spec.title, QStringLiteral("T"));
    EXPECT_TRUE(spec.sections.isEmpty());
}

TEST(ParseMockupSpec, NestingPastTheLimitIsNoSpec) {
    // The object is the first level; `extra` adds one level per array.
    const auto nested = [](int levels) {
        // The object takes one level, so nested(128) writes 127 arrays inside it.
        const int arrays = levels - 1;
        return QStringLiteral("{\"title\":\"Hondo\",\"extra\":") + QString(arrays, QLatin1Char('[')) +
               QString(arrays, QLatin1Char(']')) + QLatin1Char('}');
    };
    // 128 levels is the deepest accepted reply. At 129 the whole object is refused, so the title
    // is lost too, although it stands before the nested part.
    EXPECT_EQ(parseMockupSpec(nested(128)).title, QStringLiteral("Hondo"));
    EXPECT_EQ(parseMockupSpec(nested(129)).title, QString());
    // At this depth the reader must still return normally and not exhaust the stack.
    EXPECT_EQ(parseMockupSpec(nested(100000)).title, QString());
}

// The label appears in the opening sentence and again in the JSON example, and both have to change
// with the pattern. The fragments are compared character by character, so edits to the prompt's
// wording or line breaks must be repeated here.
TEST(MockupSpecSystemPrompt, LabelAtBothPlaces) {
    const QString prompt = mockupSpecSystemPrompt(QStringLiteral("Panel de control"));
    EXPECT_TRUE(prompt.startsWith(
        QStringLiteral("You are the product designer of Vermilux. Propose ONLY the semantic content of a\n"
                       "\"Panel de control\" screen in Spanish;")));
    EXPECT_TRUE(prompt.contains(
        QStringLiteral("{\"title\":\"...\",\"pattern\":\"Panel de control\",\n \"sections\":[\n")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\n   \"rows\":[[\"v1\",\"v2\",\"v3\",\"v4\"], ...]},\n")));
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("{\"kind\":\"hero\",\"items\":[\"titular\",\"subtítulo\",\"cta\"]}")));
    EXPECT_TRUE(prompt.endsWith(
        QStringLiteral("sections that make sense for the pattern; no markdown, JSON only.\n")));
    // No placeholder may remain, which would mean a place where the label was not filled in.
    EXPECT_FALSE(prompt.contains(QStringLiteral("{pattern}")));
    // The prompt ends with a line feed, so 16 of them mean 16 lines. The label used here has none
    // of its own to add.
    EXPECT_EQ(prompt.count(QLatin1Char('\n')), 16);
}

}  // namespace
}  // namespace vx::app
