// Reading the graph records (node, position, connection, blueprint, document)
// from request values and stored text: what they accept and the exact refusals.
#include <gtest/gtest.h>

#include "domain/blueprint/blueprint.h"
#include "fixtures/record_cases.h"

namespace vx {
namespace {

using testing::expect_cases;
using testing::From;

// Refusals are compared as whole strings, so this tail must hold each word with its backticks, in
// the order the reader prints them. The order is the same as that of the kind array in KindReaders
// below; a new kind has to be added in both places.
constexpr const char* node_kinds =
    "one of `application`, `system`, `subsystem`, `module`, `component`, `screen`, `process`, `operation`, "
    "`decision`, `input`, `output`, `data`";

// The name goes between the backticks unchanged. A word with a leading space therefore keeps it in
// the message, which shows that the reader compares kinds without trimming or changing case.
std::string unknown_node_kind(const std::string& name) {
    return "unknown variant `" + name + "`, expected " + node_kinds;
}

// Each row holds a source, an input and the expected outcome, which is either the record written
// back as JSON or the full error text. The same mistake can read differently by source: refusals
// from text end with a line and column, those from a value do not.
TEST(NodeRecord, Cases) {
    // The written form has all eight members in key order, including those the input left out:
    // description becomes an empty string, parent_id and spec become null, properties an empty
    // map. The coordinates are floating point, so an input of 10 comes back as 10.0.
    const std::string minimal = R"({"description":"","id":"n","kind":"process","name":"N","parent_id":null,)"
                                R"("position":{"x":10.0,"y":20.0},"properties":{},"spec":null})";
    // The extra text goes in before the closing brace, so an extra that names `kind` repeats a
    // key. A value keeps the last one, which lets these rows override a member. Text refuses the
    // repeat as a duplicate field, so text rows that need another kind spell out their own object.
    auto with = [](const std::string& extra) {
        return R"({"id":"n","kind":"process","name":"N","position":{"x":10,"y":20})" + extra + "}";
    };
    // An array fills the members by position: id, kind, name, description, properties, position,
    // then two that may be left out. A short array reports the index of the first required member
    // it lacks: with three elements, description and properties take their defaults and position
    // at index 5 is missing, hence "invalid length 5". With one element, kind at index 1 is
    // missing, hence 1. A repeated key in text is refused as soon as the key is read: in the `id`
    // row the second key ends at column 28, before its value.
    expect_cases<Node>({
        {From::Value, with(""), minimal},
        {From::Text, with(""), minimal},
        {From::Value, R"({"id":"n","kind":"process","name":"N"})", "missing field `position`"},
        {From::Value, R"({"kind":"process","position":[0,0]})", "missing field `id`"},
        {From::Value, with(R"(,"kind":"Process")"), unknown_node_kind("Process")},
        {From::Value, with(R"(,"kind":" process")"), unknown_node_kind(" process")},
        {From::Value, with(R"(,"kind":{"decision":null})"),
         R"({"description":"","id":"n","kind":"decision","name":"N","parent_id":null,)"
         R"("position":{"x":10.0,"y":20.0},"properties":{},"spec":null})"},
        {From::Value, with(R"(,"kind":{"process":1})"), "invalid type: integer `1`, expected unit"},
        {From::Value, with(R"(,"kind":{})"), "invalid value: map, expected map with a single key"},
        {From::Value, with(R"(,"kind":{"process":null,"data":null})"),
         "invalid value: map, expected map with a single key"},
        {From::Value, with(R"(,"kind":3)"), "invalid type: integer `3`, expected string or map"},
        {From::Text, R"({"id":"n","kind":3})", "expected value at line 1 column 18"},
        {From::Text, R"({"id":"n","kind":{"process":null,"data":null}})",
         "expected value at line 1 column 32"},
        {From::Value, with(R"(,"parent_id":null)"), minimal},
        {From::Value, with(R"(,"parent_id":"")"),
         R"({"description":"","id":"n","kind":"process","name":"N","parent_id":"",)"
         R"("position":{"x":10.0,"y":20.0},"properties":{},"spec":null})"},
        {From::Value, with(R"(,"description":null)"), "invalid type: null, expected a string"},
        {From::Value, with(R"(,"name":null)"), "invalid type: null, expected a string"},
        {From::Value, with(R"(,"name":5)"), "invalid type: integer `5`, expected a string"},
        {From::Value, with(R"(,"properties":null)"), "invalid type: null, expected a map"},
        {From::Value, with(R"(,"properties":[])"), "invalid type: sequence, expected a map"},
        {From::Text, with(R"(,"properties":[])"),
         "invalid type: sequence, expected a map at line 1 column 78"},
        {From::Text, with(R"(,"properties":{"b":1,"a":{"y":[],"x":null},"b":2})"),
         R"({"description":"","id":"n","kind":"process","name":"N","parent_id":null,)"
         R"("position":{"x":10.0,"y":20.0},"properties":{"a":{"x":null,"y":[]},"b":2},"spec":null})"},
        {From::Value, with(R"(,"parentId":"p","color":"red","x":1)"), minimal},
        {From::Value, with(R"(,"spec":[])"), "invalid type: sequence, expected struct ComponentSpec"},
        {From::Value, R"(["n","data","N","",{},{"x":1.5,"y":-2}])",
         R"({"description":"","id":"n","kind":"data","name":"N","parent_id":null,)"
         R"("position":{"x":1.5,"y":-2.0},"properties":{},"spec":null})"},
        {From::Value, R"(["n","data","N"])", "invalid length 5, expected struct Node with 8 elements"},
        {From::Value, R"(["n"])", "invalid length 1, expected struct Node with 8 elements"},
        {From::Value, R"(["n","data","N","",{},[0,0],null,null,1])",
         "invalid length 9, expected fewer elements in array"},
        {From::Text, R"(["n","data","N","",{},[0,0],null,null,1])",
         "trailing characters at line 1 column 39"},
        {From::Text, R"({"id":"n","kind":"data","id":"m"})", "duplicate field `id` at line 1 column 28"},
        {From::Value, R"({"id":"n","kind":"data","id":"m","name":"N","position":[0,0]})",
         R"({"description":"","id":"m","kind":"data","name":"N","parent_id":null,)"
         R"("position":{"x":0.0,"y":0.0},"properties":{},"spec":null})"},
        {From::Value, R"("n")", R"(invalid type: string "n", expected struct Node)"},
    });
}

// Neither coordinate has a default, so an object must name both and an array must have exactly two
// elements. Integers are widened to floating point, but a number inside a string is refused.
// Unknown keys such as `z` are skipped, while a third array element is an error.
TEST(PositionRecord, Cases) {
    // An empty object reports `x` because the missing members are checked in declared order. For a
    // surplus element the two sources differ: a value knows its full length and reports 3, whereas
    // text stops at the first element it did not expect, the `3` at column 6.
    expect_cases<Position>({
        {From::Value, R"({"x":10,"y":20.5,"z":1})", R"({"x":10.0,"y":20.5})"},
        {From::Value, R"([5,7])", R"({"x":5.0,"y":7.0})"},
        {From::Value, R"({"x":"10","y":1})", R"(invalid type: string "10", expected f64)"},
        {From::Value, R"({"x":1})", "missing field `y`"},
        {From::Value, R"({})", "missing field `x`"},
        {From::Value, R"([10])", "invalid length 1, expected struct Position with 2 elements"},
        {From::Value, R"([])", "invalid length 0, expected struct Position with 2 elements"},
        {From::Value, R"([1,2,3])", "invalid length 3, expected fewer elements in array"},
        {From::Value, "5", "invalid type: integer `5`, expected struct Position"},
        {From::Text, R"({"x":1,"x":2})", "duplicate field `x` at line 1 column 10"},
        {From::Text, R"([1,2,3])", "trailing characters at line 1 column 6"},
    });
}

TEST(NodeList, StoredTextCases) {
    // Success and refusal both become a string, so one EXPECT_EQ can check either. Only a
    // DecodeError is turned into text; an exception of another type escapes and fails the test.
    auto read = [](std::string_view text) -> std::string {
        try {
            json::TextReader reader(text);
            auto nodes = read_node_text(reader);
            return std::to_string(nodes.size()) + " nodes";
        } catch (const json::DecodeError& error) {
            return error.what();
        }
    };
    EXPECT_EQ(read("[]"), "0 nodes");
    // Objects and positional arrays may be mixed in one list, and white space before the list is
    // allowed. The second element stops after its position, the last required member. The first
    // has an empty name, which reading accepts; blank names are reported by validate_blueprint
    // instead.
    EXPECT_EQ(read(R"( [{"id":"a","kind":"data","name":"","position":[0,0]},["b","input","B","",{},[1,2]]])"),
              "2 nodes");
    // The column counts the characters already read. A map is refused on sight of its opening
    // brace, before that is consumed, so the column is 0.
    EXPECT_EQ(read(R"({})"), "invalid type: map, expected a sequence at line 1 column 0");
    EXPECT_EQ(read(""), "EOF while parsing a value at line 1 column 0");
}

// Used like node_kinds: the rows compare the whole message, so both the words and their order
// matter.
constexpr const char* connection_kinds = "one of `flow`, `data_flow`, `dependency`";

TEST(ConnectionRecord, Cases) {
    // Only label and description may be left out, and their defaults differ: a missing label is
    // null, a missing description is an empty string. An empty label stays distinct from null when
    // written back.
    const std::string flow =
        R"({"description":"","id":"c1","kind":"flow","label":null,"source":"a","target":"b"})";
    // As in the node cases, an extra member may repeat `kind`, which works for values only. The
    // description row does run from text because it adds a new key; its column 69 is the last
    // letter of `null`, since that word is read before it is refused as a string.
    auto with = [](const std::string& extra) {
        return R"({"id":"c1","source":"a","target":"b","kind":"flow")" + extra + "}";
    };
    // The positional order is id, source, target, kind, label, description, and the first four are
    // required. Missing members are looked for only after those present have been read, so a
    // numeric target is reported even though `kind` is missing too. Keys match by exact case: `Id`
    // counts as an unknown member, is skipped with its value, and the record then lacks `id`. A
    // kind may also be a map with one key and a null value; any other number of keys is refused,
    // with a different message for text than for a value.
    expect_cases<Connection>({
        {From::Value, with(""), flow},
        {From::Text, with(""), flow},
        {From::Value, with(R"(,"label":null)"), flow},
        {From::Value, with(R"(,"label":"")"),
         R"({"description":"","id":"c1","kind":"flow","label":"","source":"a","target":"b"})"},
        {From::Value, with(R"(,"description":null)"), "invalid type: null, expected a string"},
        {From::Text, with(R"(,"description":null)"),
         "invalid type: null, expected a string at line 1 column 69"},
        {From::Value, with(R"(,"kind":"data_flow")"),
         R"({"description":"","id":"c1","kind":"data_flow","label":null,"source":"a","target":"b"})"},
        {From::Value, with(R"(,"kind":{"data_flow":null})"),
         R"({"description":"","id":"c1","kind":"data_flow","label":null,"source":"a","target":"b"})"},
        {From::Text, R"({"id":"c1","source":"a","target":"b","kind":{"dependency":null}})",
         R"({"description":"","id":"c1","kind":"dependency","label":null,"source":"a","target":"b"})"},
        {From::Value, with(R"(,"kind":{"data_flow":1})"), "invalid type: integer `1`, expected unit"},
        {From::Value, with(R"(,"kind":"Flow")"),
         std::string("unknown variant `Flow`, expected ") + connection_kinds},
        {From::Value, with(R"(,"kind":" flow")"),
         std::string("unknown variant ` flow`, expected ") + connection_kinds},
        {From::Value, with(R"(,"kind":3)"), "invalid type: integer `3`, expected string or map"},
        {From::Value, with(R"(,"kind":{})"), "invalid value: map, expected map with a single key"},
        {From::Text, R"({"kind":{}})", "expected value at line 1 column 10"},
        {From::Text, R"({"kind":{"flow":null,"x":null}})", "expected value at line 1 column 20"},
        {From::Text, R"({"kind":"flow","kind":"flow"})", "duplicate field `kind` at line 1 column 21"},
        {From::Value, R"({"id":"c1","kind":"flow"})", "missing field `source`"},
        {From::Value, R"({"id":"c1","source":"a","target":5})",
         "invalid type: integer `5`, expected a string"},
        // Members are met in key order from a value, in written order from text.
        {From::Value, R"({"source":1,"description":2})", "invalid type: integer `2`, expected a string"},
        {From::Text, R"({"source":1,"description":2})",
         "invalid type: integer `1`, expected a string at line 1 column 11"},
        {From::Value, R"({"Id":"x","weight":[1,{}],"source":"a","target":"b","kind":"flow"})",
         "missing field `id`"},
        {From::Text, R"({"id":"c1","id":"c2"})", "duplicate field `id` at line 1 column 15"},
        {From::Value, R"(["c1","a","b","flow"])", flow},
        {From::Value, R"(["c1","a","b","flow",null,"d"])",
         R"({"description":"d","id":"c1","kind":"flow","label":null,"source":"a","target":"b"})"},
        {From::Value, R"(["c1","a","b","flow","x",null])", "invalid type: null, expected a string"},
        {From::Value, R"(["c1","a","b"])", "invalid length 3, expected struct Connection with 6 elements"},
        {From::Value, R"(["c1","a","b","flow",null,"",7])",
         "invalid length 7, expected fewer elements in array"},
        {From::Text, R"(["c1","a","b","flow",null,"",7])", "trailing characters at line 1 column 30"},
        {From::Value, "true", "invalid type: boolean `true`, expected struct Connection"},
    });
}

TEST(ConnectionList, StoredTextCases) {
    // This has the same shape as the reader in NodeList: a count on success, the error text on a
    // DecodeError.
    auto read = [](std::string_view text) -> std::string {
        try {
            json::TextReader reader(text);
            return std::to_string(read_connection_text(reader).size()) + " connections";
        } catch (const json::DecodeError& error) {
            return error.what();
        }
    };
    EXPECT_EQ(read("[]"), "0 connections");
    // A missing member is known only once its object ends. Column 60 is the closing brace of the
    // second element, not the place where `kind` might have stood.
    EXPECT_EQ(read(R"([["c1","a","b","flow"],{"id":"c2","source":"a","target":"b"}])"),
              "missing field `kind` at line 1 column 60");
    // The first inner array ends at column 22 and a space follows, so column 24 is the bracket
    // found where a comma or the end was due. In the next check the comma is at 23 and the outer
    // bracket at 24, which gives the separate trailing comma message.
    EXPECT_EQ(read(R"([["c1","a","b","flow"] ["c2"]])"), "expected `,` or `]` at line 1 column 24");
    EXPECT_EQ(read(R"([["c1","a","b","flow"],])"), "trailing comma at line 1 column 24");
    // A string is read whole before its type is refused, so the column is 4, the length of `"c1"`
    // with its quotes. Compare the map in NodeList, which is refused at column 0.
    EXPECT_EQ(read(R"("c1")"), R"(invalid type: string "c1", expected a sequence at line 1 column 4)");
}

TEST(KindReaders, DatabaseColumnWordsAndNames) {
    // The store wraps a kind column's text as a JSON string.
    EXPECT_EQ(read_node_kind(json::Value("module")), NodeKind::Module);
    EXPECT_EQ(read_connection_kind(json::Value("data_flow")), ConnectionKind::DataFlow);
    try {
        // The words match by exact case, so a capital letter is enough to be refused.
        read_node_kind(json::Value("Module"));
        // Reached only if the call above did not throw. Without it, a reader that accepted the
        // wrong word would let this test pass.
        ADD_FAILURE();
    } catch (const json::DecodeError& error) {
        EXPECT_EQ(std::string(error.what()), unknown_node_kind("Module"));
    }
    // The loop below checks only the kinds listed here, so a new NodeKind goes untested until it
    // is added to this array and to the expected words.
    const NodeKind all[] = {NodeKind::Application, NodeKind::System, NodeKind::Subsystem, NodeKind::Module,
                            NodeKind::Component,   NodeKind::Screen, NodeKind::Process,   NodeKind::Operation,
                            NodeKind::Decision,    NodeKind::Input,  NodeKind::Output,    NodeKind::Data};
    // Joining the words into one string checks both spelling and order in a single comparison.
    // Each word is followed by a space, so the expected text ends with one too.
    std::string names;
    for (NodeKind kind : all)
        names += node_kind_to_value(kind).get<std::string>() + " ";
    EXPECT_EQ(names,
              "application system subsystem module component screen process operation decision input "
              "output data ");
    EXPECT_EQ(connection_kind_to_value(ConnectionKind::Dependency), json::Value("dependency"));
}

// The closing brace is left off so that rows can append members. These six members are enough for
// a read; the other five of the record's eleven take defaults.
constexpr const char* blueprint_head =
    R"({"id":"b1","name":"B","schema_version":1,"revision":2,"created_at":10,"updated_at":20)";

TEST(BlueprintRecord, Cases) {
    // The defaults are empty rather than null: an empty project_id and description, an empty
    // metadata map and empty node and connection lists. An explicit null for nodes or metadata is
    // refused, so leaving a member out and setting it to null are not the same.
    const std::string read =
        R"({"connections":[],"created_at":10,"description":"","id":"b1","metadata":{},"name":"B","nodes":[],)"
        R"("project_id":"","revision":2,"schema_version":1,"updated_at":20})";
    auto with = [](const std::string& extra) { return blueprint_head + extra + "}"; };
    // Revision must be an integer that fits i64: 2.0 is refused although it is whole, and
    // 9223372036854775808 is one above the largest value. A negative revision is accepted, so
    // reading makes no check on its sign. The one-element array reports 2 because project_id at
    // index 1 has a default and name at index 2 does not. After the closing brace at column 86
    // text may hold white space, but the `x` at 88 is refused.
    expect_cases<Blueprint>({
        {From::Value, with(""), read},
        {From::Text, with(""), read},
        {From::Value, R"({"id":"b1","name":"B","schema_version":1,"revision":2,"created_at":10})",
         "missing field `updated_at`"},
        {From::Value, with(R"(,"revision":2.0)"), "invalid type: floating point `2.0`, expected i64"},
        {From::Value, with(R"(,"revision":9223372036854775808)"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {From::Value, with(R"(,"revision":-1)"),
         R"({"connections":[],"created_at":10,"description":"","id":"b1","metadata":{},"name":"B","nodes":[],)"
         R"("project_id":"","revision":-1,"schema_version":1,"updated_at":20})"},
        {From::Value, with(R"(,"name":null)"), "invalid type: null, expected a string"},
        {From::Value, with(R"(,"metadata":null)"), "invalid type: null, expected a map"},
        {From::Value, with(R"(,"nodes":null)"), "invalid type: null, expected a sequence"},
        {From::Value, with(R"(,"nodes":{})"), "invalid type: map, expected a sequence"},
        {From::Value, with(R"(,"extra":{"deep":[1,2]})"), read},
        {From::Text, with(R"(,"name":"C")"), "duplicate field `name` at line 1 column 92"},
        {From::Value, R"(["b1"])", "invalid length 2, expected struct Blueprint with 11 elements"},
        {From::Value, R"(["b1","p","B","",1,2,10,20,[],[],{},0])",
         "invalid length 12, expected fewer elements in array"},
        {From::Text, R"(["b1","p","B","",1,2,10,20,[],[],{"m":1}])",
         R"({"connections":[],"created_at":10,"description":"","id":"b1","metadata":{"m":1},"name":"B","nodes":[],)"
         R"("project_id":"p","revision":2,"schema_version":1,"updated_at":20})"},
        {From::Text, with("") + " x", "trailing characters at line 1 column 88"},
        {From::Value, "null", "invalid type: null, expected struct Blueprint"},
    });
}

TEST(DocumentRecord, Cases) {
    // No member is required, so an empty object and an empty array both give this result. Name,
    // description and metadata may be null and are written as null when absent, unlike in a
    // Blueprint; the two lists become empty.
    const std::string empty =
        R"({"connections":[],"description":null,"metadata":null,"name":null,"nodes":[]})";
    // An empty name or metadata map is kept as given and not folded into null. A fault deep inside
    // a node comes out with the inner message alone, with nothing to say which node or member it
    // was in.
    expect_cases<Document>({
        {From::Value, "{}", empty},
        {From::Value, R"({"name":null,"metadata":null,"description":null})", empty},
        {From::Value, R"({"name":"","metadata":{}})",
         R"({"connections":[],"description":null,"metadata":{},"name":"","nodes":[]})"},
        {From::Value, R"({"nodes":null})", "invalid type: null, expected a sequence"},
        {From::Value, R"({"metadata":[]})", "invalid type: sequence, expected a map"},
        // A request keeps the last of a repeated key.
        {From::Value, R"({"name":"first","name":"last"})",
         R"({"connections":[],"description":null,"metadata":null,"name":"last","nodes":[]})"},
        {From::Value, R"({"nodes":[{"id":"a","kind":"data","name":"A","position":{"x":"1","y":0}}]})",
         R"(invalid type: string "1", expected f64)"},
        {From::Value, "[]", empty},
        {From::Value, "5", "invalid type: integer `5`, expected struct Document"},
    });
}

}  // namespace
}  // namespace vx
