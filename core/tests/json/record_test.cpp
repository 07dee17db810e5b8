// Records declared once and read on both paths (value and text), written in
// the three forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

namespace vx::json {
namespace {

// Pins the messages, positions, defaults and written texts of records that are described by a
// table of members. The Enum and Record specialisations tie JSON names to the sample structs; they
// stand in vx::json itself, the namespace of the templates, and come before the first test that
// instantiates them. Error cases go through value_error, which parses a Value and then reads it,
// or text_error, which reads the record straight from the text, and the message caught is
// compared. Later tests read and write whole records and compare the results across both paths.
// The tests share no mutable state, so they can run in any order.
enum class EdgeKind { Flow, DataFlow, Dependency };

// Both members are required by its record: an object has to name x and y, and an array has to hold
// two elements, so `{"x":1}` and `[10]` are both refused.
struct Position {
    double x = 0;
    double y = 0;
};

// Only allocation can throw in its implicit members.
struct Item {  // NOLINT(bugprone-exception-escape)
    std::string id;
    // In an object an absent key and an explicit null both leave this empty, and an empty one is
    // written as null.
    std::optional<std::string> label;
    Position position;
    std::vector<std::string> tags;
    // This initialiser differs on purpose of no reader: it is Flow, while the record's default is
    // Dependency, so a read that merely left the member alone would show up in
    // DefaultsAndAbsentMembers.
    EdgeKind kind = EdgeKind::Flow;
    std::int64_t count = 0;
    // Zero here but 120 in the record's table, so the default applied by a read can be told from
    // the value of a plain Item.
    std::uint32_t width = 0;
    // Holds free JSON of any shape; when the key is absent it stays null.
    Value props;
};

// Five members of one type, so a mix-up between them would still compile; the tests tell them
// apart by key and by position in the array form.
struct ContextDoc {
    std::string id, title, source, summary, body;
};

// A vector of the still incomplete Tree is allowed as a member since C++17, which lets one record
// nest to any depth for the comma and nesting tests.
struct Tree {
    std::vector<Tree> children;
};

}  // namespace

template <>
struct Enum<EdgeKind> {
    // The order of this table is the order in which the "unknown variant" message lists the names,
    // so moving an entry changes the text the cases expect. Matching is exact: `Flow` is refused
    // although `flow` is known.
    static constexpr std::array<EnumName<EdgeKind>, 3> names{
        {{"flow", EdgeKind::Flow}, {"data_flow", EdgeKind::DataFlow}, {"dependency", EdgeKind::Dependency}}};
};

template <>
struct Record<Position> {
    // This name reaches users of the messages, as in "expected struct Position with 2 elements";
    // renaming it changes the expected texts.
    static constexpr std::string_view name = "Position";
    static constexpr auto fields = std::tuple{required("x", &Position::x), required("y", &Position::y)};
};

template <>
struct Record<Item> {
    static constexpr std::string_view name = "Item";
    // The order here decides two things: the order in which to_compact and to_pretty write the
    // members, and which element of the array form fills which member. The number of entries also
    // shows in "expected struct Item with 8 elements", so adding a member changes that message.
    static constexpr auto fields = std::tuple{required("id", &Item::id),
                                              optional("label", &Item::label),
                                              defaulted("position", &Item::position),
                                              defaulted("tags", &Item::tags),
                                              defaulted("kind", &Item::kind, EdgeKind::Dependency),
                                              defaulted("count", &Item::count),
                                              defaulted("width", &Item::width, 120u),
                                              defaulted("props", &Item::props)};
};

template <>
struct Record<ContextDoc> {
    static constexpr std::string_view name = "ContextDoc";
    // Every member is defaulted, so both `{}` and `[]` read as a document of five empty strings,
    // and a shorter array fills the members from the front.
    static constexpr auto fields =
        std::tuple{defaulted("id", &ContextDoc::id), defaulted("title", &ContextDoc::title),
                   defaulted("source", &ContextDoc::source), defaulted("summary", &ContextDoc::summary),
                   defaulted("body", &ContextDoc::body)};
};

template <>
struct Record<Tree> {
    static constexpr std::string_view name = "Tree";
    // Since the one member is defaulted, `[]` is a whole Tree in array form, and so brackets alone
    // can spell a nested tree.
    static constexpr auto fields = std::tuple{defaulted("children", &Tree::children)};
};

namespace {

// Parsing comes first, so malformed text is reported by parse_text with its line and column, while
// a well-formed text of the wrong shape is reported by from_value without them. Exceptions other
// than DecodeError are not caught here and fail the test; "no error" marks a text that was
// accepted.
template <class T>
std::string value_error(const std::string& text) {
    try {
        from_value<T>(parse_text(text));
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "no error";
}

// The counterpart of value_error without a Value in between: the shape is checked while the text
// is scanned, so these messages carry a position too.
template <class T>
std::string text_error(const std::string& text) {
    try {
        from_text<T>(text);
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "no error";
}

// The two messages are kept apart because they can differ by more than the position: the paths may
// meet the members in another order, and they word some enum and length errors differently.
struct PathCase {
    const char* text;
    const char* value_message;  // the value path: no position
    const char* text_message;   // the text path
};

// For cases checked on the text path alone, where the position is part of the one message.
struct ErrorCase {
    const char* text;
    const char* message;
};

// T appears in no parameter, so callers have to name it. Both checks are EXPECT, so a mismatch on
// one path still lets the other path and the remaining cases run.
template <class T>
void check_both(const PathCase& c) {
    EXPECT_EQ(value_error<T>(c.text), c.value_message) << "value path: " << c.text;
    EXPECT_EQ(text_error<T>(c.text), c.text_message) << "text path: " << c.text;
}

// Columns show how far the reader had got. A scalar of the wrong type is reported at its last
// byte: the string "x" alone gives column 3. A map or sequence in the wrong place is reported just
// before its bracket: in `{"id":"a","tags":{}}` the brace is byte 18 and the column 17. A missing
// field is known only at the closing brace, here byte 13 of `{"label":"x"}`.
TEST(JsonRecord, ItemMessagesOnBothPaths) {
    // Integer cases sit one past the range: 9223372036854775808 is 2^63 for the signed count,
    // 4294967296 is 2^32 for the width. `-0` is a real, so an integer member refuses it. An enum
    // may also be a map with one key and null as its value; for a map with no key or two keys the
    // value path names the map, while the text path says "expected value".
    const PathCase cases[] = {
        {"5", "invalid type: integer `5`, expected struct Item",
         "invalid type: integer `5`, expected struct Item at line 1 column 1"},
        {R"("x")", "invalid type: string \"x\", expected struct Item",
         "invalid type: string \"x\", expected struct Item at line 1 column 3"},
        {R"({"label":"x"})", "missing field `id`", "missing field `id` at line 1 column 13"},
        {"[]", "invalid length 0, expected struct Item with 8 elements",
         "invalid length 0, expected struct Item with 8 elements at line 1 column 2"},
        // an optional member without default is required by the array form
        {R"(["a"])", "invalid length 1, expected struct Item with 8 elements",
         "invalid length 1, expected struct Item with 8 elements at line 1 column 5"},
        {R"({"id":"a","position":[10]})", "invalid length 1, expected struct Position with 2 elements",
         "invalid length 1, expected struct Position with 2 elements at line 1 column 25"},
        {R"({"id":"a","position":{"x":1}})", "missing field `y`", "missing field `y` at line 1 column 28"},
        {R"({"id":"a","position":{"x":"1","y":1}})", "invalid type: string \"1\", expected f64",
         "invalid type: string \"1\", expected f64 at line 1 column 29"},
        // keys met in sorted order from a value, in written order from text
        {R"({"tags":5,"id":7})", "invalid type: integer `7`, expected a string",
         "invalid type: integer `5`, expected a sequence at line 1 column 9"},
        {R"({"id":"a","tags":["x",null]})", "invalid type: null, expected a string",
         "invalid type: null, expected a string at line 1 column 26"},
        {R"({"id":"a","tags":{}})", "invalid type: map, expected a sequence",
         "invalid type: map, expected a sequence at line 1 column 17"},
        {R"({"id":"a","count":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 37"},
        {R"({"id":"a","count":1.0})", "invalid type: floating point `1.0`, expected i64",
         "invalid type: floating point `1.0`, expected i64 at line 1 column 21"},
        {R"({"id":"a","count":-0})", "invalid type: floating point `-0.0`, expected i64",
         "invalid type: floating point `-0.0`, expected i64 at line 1 column 20"},
        {R"({"id":"a","count":"5"})", "invalid type: string \"5\", expected i64",
         "invalid type: string \"5\", expected i64 at line 1 column 21"},
        {R"({"id":"a","count":true})", "invalid type: boolean `true`, expected i64",
         "invalid type: boolean `true`, expected i64 at line 1 column 22"},
        {R"({"id":"a","width":-1})", "invalid value: integer `-1`, expected u32",
         "invalid value: integer `-1`, expected u32 at line 1 column 20"},
        {R"({"id":"a","width":4294967296})", "invalid value: integer `4294967296`, expected u32",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
        {R"({"id":"a","kind":"Flow"})",
         "unknown variant `Flow`, expected one of `flow`, `data_flow`, `dependency`",
         "unknown variant `Flow`, expected one of `flow`, `data_flow`, `dependency` at line 1 column 23"},
        {R"({"id":"a","kind":{"flow":1}})", "invalid type: integer `1`, expected unit",
         "invalid type: integer `1`, expected unit at line 1 column 26"},
        {R"({"id":"a","kind":{}})", "invalid value: map, expected map with a single key",
         "expected value at line 1 column 19"},
        {R"({"id":"a","kind":{"flow":null,"dependency":null}})",
         "invalid value: map, expected map with a single key", "expected value at line 1 column 29"},
        {R"({"id":"a","kind":5})", "invalid type: integer `5`, expected string or map",
         "expected value at line 1 column 18"},
        {R"({"id":"a","label":5})", "invalid type: integer `5`, expected a string",
         "invalid type: integer `5`, expected a string at line 1 column 19"},
        {R"({"id":"a",})", "trailing comma at line 1 column 11", "trailing comma at line 1 column 11"},
        {R"({"id":"a" "count":1})", "expected `,` or `}` at line 1 column 11",
         "expected `,` or `}` at line 1 column 11"},
        {R"({"id":"a")", "EOF while parsing an object at line 1 column 9",
         "EOF while parsing an object at line 1 column 9"},
        {R"({"id":"a"} x)", "trailing characters at line 1 column 12",
         "trailing characters at line 1 column 12"},
    };
    for (const auto& c : cases)
        check_both<Item>(c);
}

// Compact separators are taken by a quicker way than spaced ones: the same
// record is read either way, and every misplaced comma is refused alike.
TEST(JsonRecord, SeparatorsWithAndWithoutBlanks) {
    // The second text has blanks around its separators; the third mixes them, with a newline and a
    // tab after a comma and a carriage return before one.
    for (const char* text : {R"({"id":"a","tags":["x","y"],"count":2})",
                             " { \"id\" : \"a\" , \"tags\" : [ \"x\" , \"y\" ] , \"count\" : 2 } ",
                             "{\"id\":\"a\",\n\"tags\":[\"x\",\t\"y\"]\r,\"count\":2}"}) {
        const Item item = from_text<Item>(text);
        EXPECT_EQ(item.id, "a") << text;
        EXPECT_EQ(item.tags, (std::vector<std::string>{"x", "y"})) << text;
        EXPECT_EQ(item.count, 2) << text;
    }
    // A trailing comma is reported at the closing bracket, not at the comma, so a blank in between
    // moves the column: `["x",]` gives 23 and `["x", ]` gives 24. Input that ends after a comma
    // lacks a value, while input that ends right after `[` lacks the rest of a list.
    const ErrorCase cases[] = {
        {R"({"id":"a","tags":["x",]})", "trailing comma at line 1 column 23"},
        {R"({"id":"a","tags":["x", ]})", "trailing comma at line 1 column 24"},
        {R"({"id":"a","tags":["x" ,]})", "trailing comma at line 1 column 24"},
        {R"({"id":"a","tags":[,"x"]})", "expected value at line 1 column 19"},
        {R"({"id":"a","tags":["x",,"y"]})", "expected value at line 1 column 23"},
        {R"({"id":"a","tags":["x" "y"]})", "expected `,` or `]` at line 1 column 23"},
        {R"({"id":"a","tags":["x",)", "EOF while parsing a value at line 1 column 22"},
        {R"({"id":"a","tags":[)", "EOF while parsing a list at line 1 column 18"},
        {R"({"id":"a",,"count":2})", "key must be a string at line 1 column 11"},
        {R"({"id":"a", })", "trailing comma at line 1 column 12"},
        {R"({"id":"a",5:1})", "key must be a string at line 1 column 11"},
        {R"({,"id":"a"})", "key must be a string at line 1 column 2"},
        {R"({"id":"a",)", "EOF while parsing a value at line 1 column 10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_error<Item>(c.text), c.message) << c.text;
}

// The id is present and valid in each text, so the skipped member alone can cause the error. The
// nested cases need the skipper to remember which kind of container it returns to: in
// `[{"k":[1]},]` two inner containers have closed by the time the comma at column 26 is followed
// by the outer `]` at 27.
TEST(JsonRecord, SkippedValuesAreChecked) {
    // Unknown members are skipped unbuilt on the text path, but must be well formed.
    const ErrorCase cases[] = {
        {R"({"id":"a","zz":abc})", "expected value at line 1 column 16"},
        {R"({"id":"a","zz":[1,]})", "trailing comma at line 1 column 19"},
        {R"({"id":"a","zz":{"k":1,}})", "trailing comma at line 1 column 23"},
        {R"({"id":"a","zz":[1, ]})", "trailing comma at line 1 column 20"},
        {"{\"id\":\"a\",\"zz\":{\"k\":1,\n}}", "trailing comma at line 2 column 1"},
        {R"({"id":"a","zz":[[1,],2]})", "trailing comma at line 1 column 20"},
        {R"({"id":"a","zz":[{"k":[1]},]})", "trailing comma at line 1 column 27"},
        {R"({"id":"a","zz":{"k":{"j":[],},"l":1}})", "trailing comma at line 1 column 29"},
        {R"({"id":"a","zz":{"k":[{},]}})", "trailing comma at line 1 column 25"},
        // A comma before the other kind of close is no trailing comma.
        {R"({"id":"a","zz":[1,}})", "expected value at line 1 column 19"},
        {R"({"id":"a","zz":{"k":1,]})", "key must be a string at line 1 column 23"},
        {R"({"id":"a","zz":[1,)", "EOF while parsing a value at line 1 column 18"},
        {R"({"id":"a","zz":{"k":1,)", "EOF while parsing a value at line 1 column 22"},
        {R"({"id":"a","zz":[1 2]})", "expected `,` or `]` at line 1 column 19"},
        {R"({"id":"a","zz":"\q"})", "invalid escape at line 1 column 18"},
        {R"({"id":"a","zz":01})", "invalid number at line 1 column 17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_error<Item>(c.text), c.message) << c.text;
}

TEST(JsonRecord, DuplicateKeys) {
    // A request keeps the later value; stored text refuses the repeated key at
    // its closing quote (and the blanks after it).
    Item item = from_value<Item>(parse_text(R"({"id":"a","id":"b"})"));
    // By the time from_value runs, the Value holds one `id`, the later one, so the record has
    // nothing left to refuse.
    EXPECT_EQ(item.id, "b");
    EXPECT_EQ(text_error<Item>(R"({"id":"a","id":"b"})"), "duplicate field `id` at line 1 column 14");
    EXPECT_EQ(text_error<Item>(R"({"id":"a", "\u0069d" : 5})"), "duplicate field `id` at line 1 column 21");
    // The repeated key is reported ahead of the missing colon; column 5 is the brace that stands
    // in its place.
    EXPECT_EQ(text_error<Item>("{\"id\":\"a\",\n\"id\"}"), "duplicate field `id` at line 2 column 5");
    // Unknown keys may repeat; free values keep their last member.
    item = from_text<Item>(R"({"zz":1,"id":"a","zz":2,"props":{"k":1,"k":2}})");
    EXPECT_EQ(item.props, parse_text(R"({"k":2})"));
}

// A list of records puts every position one or more levels inside the outer array. A bare `{}`
// shows the rule for brackets at its edge: the map is reported before its first byte, hence column
// 0.
TEST(JsonRecord, ContextDocListPositions) {
    using List = std::vector<ContextDoc>;
    // With six elements for five members the value path knows the whole length and says 6, while
    // the text path stops after the fifth comma and reports column 23, where "f" begins. A bracket
    // at that same column makes it a trailing comma instead.
    const PathCase cases[] = {
        {R"([{"id":null}])", "invalid type: null, expected a string",
         "invalid type: null, expected a string at line 1 column 11"},
        {"[1]", "invalid type: integer `1`, expected struct ContextDoc",
         "invalid type: integer `1`, expected struct ContextDoc at line 1 column 2"},
        {R"([["a","b","c","d","e","f"]])", "invalid length 6, expected fewer elements in array",
         "trailing characters at line 1 column 23"},
        {R"([["a","b","c","d","e",]])", "trailing comma at line 1 column 23",
         "trailing comma at line 1 column 23"},
        {R"([{"id":[]}])", "invalid type: sequence, expected a string",
         "invalid type: sequence, expected a string at line 1 column 7"},
        {R"([{"id": {}}])", "invalid type: map, expected a string",
         "invalid type: map, expected a string at line 1 column 8"},
        {"null", "invalid type: null, expected a sequence",
         "invalid type: null, expected a sequence at line 1 column 4"},
        {"{}", "invalid type: map, expected a sequence",
         "invalid type: map, expected a sequence at line 1 column 0"},
        {"[{},[],[\"a\",\"b\"],", "EOF while parsing a value at line 1 column 17",
         "EOF while parsing a value at line 1 column 17"},
        {"[", "EOF while parsing a list at line 1 column 1", "EOF while parsing a list at line 1 column 1"},
    };
    for (const auto& c : cases)
        check_both<List>(c);

    List docs = from_text<List>(R"([{}, [], ["a","b"], {"body":"x","Title":"ignored"}])");
    // ASSERT rather than EXPECT, because the lines below index up to docs[3] and must not run on a
    // shorter list.
    ASSERT_EQ(docs.size(), 4u);
    // The array form fills by position: "a" goes to id, "b" to title, and the other three keep
    // their defaults.
    EXPECT_EQ(docs[2].title, "b");
    EXPECT_EQ(docs[3].body, "x");
    // Keys match by exact case, so `Title` is an unknown member and is skipped.
    EXPECT_EQ(docs[3].title, "");
}

TEST(JsonRecord, DefaultsAndAbsentMembers) {
    // The array form has to spell out the null for label, since that member has no default there;
    // the six members after it can be left off.
    for (const char* text : {R"({"id":"a"})", R"(["a",null])", R"({"id":"a","label":null})"}) {
        Item item = from_text<Item>(text);
        EXPECT_EQ(item.id, "a");
        EXPECT_FALSE(item.label.has_value());
        EXPECT_EQ(item.kind, EdgeKind::Dependency);
        EXPECT_EQ(item.width, 120u);
        EXPECT_TRUE(item.props.is_null());
        // Item has no equality operator, so the results of the two paths are compared as Values.
        EXPECT_EQ(to_value(item), to_value(from_value<Item>(parse_text(text))));
    }
    // Other accepted spellings in one text: a nested record as an array, an integer for a real
    // member, and an enum as a map with a null value.
    Item item =
        from_value<Item>(parse_text(R"({"id":"a","position":[1,2.5],"kind":{"data_flow":null},"count":-5})"));
    EXPECT_EQ(item.position.x, 1.0);
    EXPECT_EQ(item.position.y, 2.5);
    EXPECT_EQ(item.kind, EdgeKind::DataFlow);
    EXPECT_EQ(item.count, -5);
}

// With this rule the source words a surplus as "expected 2 elements in sequence" and gives the
// full length, 3; from_value above says "expected fewer elements in array" for the same kind of
// input.
TEST(JsonRecord, SetAsideLengthRule) {
    Value v = parse_text("[1,2,3]");
    ValueSource source(v, SurplusRule::ElementsInSequence);
    Position p;
    try {
        Codec<Position>::read(source, p);
        FAIL();
    } catch (const DecodeError& e) {
        EXPECT_STREQ(e.what(), "invalid length 3, expected 2 elements in sequence");
    }
}

// The writers keep, for every open container, whether it is still empty, the
// first 64 levels in a word and deeper ones beside it: at any depth a comma
// stands before each later member and nowhere else.
TEST(JsonRecord, DeepTreesWriteEveryComma) {
    // Each level: its list holds the next level and then a leaf.
    Tree tree;
    std::string compact = R"({"children":[]})";
    // A level adds one object and one list, so 60 levels and the innermost tree make 122 open
    // containers: well past the 64 held in the word, yet within the 127 that the read back below
    // may open. More than 62 levels would break that read.
    for (int level = 0; level < 60; ++level) {
        Tree next;
        next.children.push_back(std::move(tree));
        next.children.emplace_back();
        tree = std::move(next);
        // The expected text grows from the inside out like the tree: the opening goes in front,
        // and the closing brings the leaf with the comma before it.
        compact.insert(0, R"({"children":[)");
        compact.append(R"(,{"children":[]}]})");
    }
    EXPECT_EQ(to_compact(tree), compact);
    // The pretty text has to read back too, so its commas are checked by the reader.
    EXPECT_EQ(to_compact(from_text<Tree>(to_pretty(tree))), compact);
}

TEST(JsonRecord, NestingBudget) {
    // Each Tree in array form opens its record and its list: one level per bracket.
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    // 127 open levels are the most that pass; the 128th bracket is refused where it stands, at
    // column 128.
    EXPECT_NO_THROW(from_text<Tree>(nested(127)));
    EXPECT_EQ(text_error<Tree>(nested(128)), "recursion limit exceeded at line 1 column 128");
    // Skipped values spend nothing, however deep.
    std::string deep = R"({"id":"a","zz":)" + nested(500) + "}";
    // 500 levels go far beyond the budget, and the record around them still reads.
    EXPECT_EQ(from_text<Item>(deep).id, "a");
    // A free value spends the budget like the record around it.
    std::string props = R"({"id":"a","props":)" + nested(126) + "}";
    // The record's own brace takes one level, which leaves 126 for props.
    EXPECT_NO_THROW(from_text<Item>(props));
    props = R"({"id":"a","props":)" + nested(127) + "}";
    // The text before the brackets is 18 bytes long, so the 127th bracket, the 128th level, stands
    // at column 145.
    EXPECT_EQ(text_error<Item>(props), "recursion limit exceeded at line 1 column 145");
}

// The item is chosen so that the forms differ: a quote to escape, an empty optional, an empty
// string, an empty array, and a whole-number real, which is written as 40.0 so that it stays a
// real.
TEST(JsonRecord, WrittenForms) {
    Item item;
    item.id = "n\"1";
    item.position = {40, 12.5};
    item.tags = {"a", ""};
    item.kind = EdgeKind::DataFlow;
    item.count = -3;
    item.width = 7;
    // Given with z before a, but written with a first in all forms: a Value orders its keys, while
    // a record keeps the order of its table.
    item.props = parse_text(R"({"z":1,"a":[]})");

    const std::string compact = to_compact(item);
    EXPECT_EQ(compact, R"({"id":"n\"1","label":null,"position":{"x":40.0,"y":12.5},"tags":["a",""],)"
                       R"("kind":"data_flow","count":-3,"width":7,"props":{"a":[],"z":1}})");
    // Turning the record into a Value loses the declared order, so here the members come out by
    // name, from count to width.
    EXPECT_EQ(write_compact_sorted(to_value(item)),
              R"({"count":-3,"id":"n\"1","kind":"data_flow","label":null,"position":{"x":40.0,"y":12.5},)"
              R"("props":{"a":[],"z":1},"tags":["a",""],"width":7})");
    // Two blanks per level, and an empty array stays on one line as `[]`.
    EXPECT_EQ(to_pretty(item),
              "{\n"
              "  \"id\": \"n\\\"1\",\n"
              "  \"label\": null,\n"
              "  \"position\": {\n"
              "    \"x\": 40.0,\n"
              "    \"y\": 12.5\n"
              "  },\n"
              "  \"tags\": [\n"
              "    \"a\",\n"
              "    \"\"\n"
              "  ],\n"
              "  \"kind\": \"data_flow\",\n"
              "  \"count\": -3,\n"
              "  \"width\": 7,\n"
              "  \"props\": {\n"
              "    \"a\": [],\n"
              "    \"z\": 1\n"
              "  }\n"
              "}");
    EXPECT_EQ(to_pretty(std::vector<std::string>{}), "[]");

    // Every form reads back to the same record; stored text is a fixed point.
    EXPECT_EQ(to_compact(from_text<Item>(compact)), compact);
    EXPECT_EQ(to_compact(from_text<Item>(to_pretty(item))), compact);
    EXPECT_EQ(to_compact(from_value<Item>(to_value(item))), compact);
    // Sorted text still reads to the same record, and writing that record restores the declared
    // order.
    EXPECT_EQ(to_compact(from_value<Item>(parse_text(write_compact_sorted(to_value(item))))), compact);
}

TEST(JsonRecord, NonFiniteRealsWrittenOrRefused) {
    Position position{std::numeric_limits<double>::infinity(), 1};
    // JSON has no spelling for infinity, so unless told otherwise the writer puts null; going
    // through a Value gives the same text.
    EXPECT_EQ(to_compact(position), R"({"x":null,"y":1.0})");
    EXPECT_EQ(write_compact_sorted(to_value(position)), R"({"x":null,"y":1.0})");
    std::string out;
    // With Refuse the same record throws instead, for infinity as for NaN.
    EXPECT_THROW(write_compact(out, position, NonFinite::Refuse), EncodeError);
    position.x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(write_compact(out, position, NonFinite::Refuse), EncodeError);
    // A refused write may have left its beginning in the text, so it is emptied before the exact
    // comparison below.
    out.clear();
    position.x = -0.5;
    write_compact(out, position, NonFinite::Refuse);
    EXPECT_EQ(out, R"({"x":-0.5,"y":1.0})");
}

}  // namespace
}  // namespace vx::json
