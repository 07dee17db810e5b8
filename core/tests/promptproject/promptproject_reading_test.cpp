// Reading the prompt-project document and its records from a payload value
// and from stored text: the messages, their order and their positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/common/error.h"
#include "domain/promptproject/promptproject.h"
#include "fixtures/record_cases.h"
#include "json/json.h"

namespace {

using vx::testing::expect_cases;
using vx::testing::From;
using vx::testing::ReadCase;

// Marks a case read from an already parsed payload value. Its messages carry no position, and
// members are visited in sorted key order.
constexpr From V = From::Value;
// Marks a case read straight from text. Its messages end in a line and column, and members are
// visited as they are written.
constexpr From T = From::Text;

TEST(PromptProjectRecords, ListsOfTextRecords) {
    // The last column is either the error or the record written back. After a scalar the column is
    // its last character, so the null in the first case ends at 11; for a list or map it is the
    // one before the opening bracket, hence 7. ContextDoc has five members: a payload reports a
    // sixth value by length, while text stops where the closing bracket should be, at column 23. A
    // shorter array fills members in declared order and leaves the rest at their defaults.
    expect_cases<std::vector<vx::ContextDoc>>({
        {T, R"([{"id":null}])", "invalid type: null, expected a string at line 1 column 11"},
        {V, R"([{"id":null}])", "invalid type: null, expected a string"},
        {T, R"([1])", "invalid type: integer `1`, expected struct ContextDoc at line 1 column 2"},
        {T, R"([{"id":[]}])", "invalid type: sequence, expected a string at line 1 column 7"},
        {V, R"([["a","b","c","d","e","f"]])", "invalid length 6, expected fewer elements in array"},
        {T, R"([["a","b","c","d","e","f"]])", "trailing characters at line 1 column 23"},
        {T, R"([["a","b","c","d","e",]])", "trailing comma at line 1 column 23"},
        {V, R"([["d1","legal"]])",
         R"([{"id":"d1","kind":"legal","source_note":"","summary":"","title":""}])"},
        {V, R"({})", "invalid type: map, expected a sequence"},
        {T, R"(null)", "invalid type: null, expected a sequence at line 1 column 4"},
        {T, R"(["x"])", R"(invalid type: string "x", expected struct ContextDoc at line 1 column 4)"},
        // The first faulty member in each path's order decides.
        {V, R"([{"title":1,"id":2}])", "invalid type: integer `2`, expected a string"},
        {T, R"([{"title":1,"id":2}])", "invalid type: integer `1`, expected a string at line 1 column 11"},
        // A repeated key: an error in stored text, the later value in a payload.
        {T, R"([{"summary":"a","summary":"b"}])", "duplicate field `summary` at line 1 column 25"},
        {V, R"([{"summary":"a","summary":"b"}])",
         R"([{"id":"","kind":"","source_note":"","summary":"b","title":""}])"},
        // An escaped key that spells a member is that member.
        {T, R"([{"id":"a","\u0069d":"b"}])", "duplicate field `id` at line 1 column 20"},
        // Unknown keys, other letter case included, are skipped with their value.
        {V, R"([{"Title":"x","owner":{"deep":[1,2]}}])",
         R"([{"id":"","kind":"","source_note":"","summary":"","title":""}])"},
        {T, R"([{"owner":tru,"title":"T"}])", "expected ident at line 1 column 14"},
    });
    // Errors inside a nested list are worded as at the top, without naming the member. In the
    // array form the first place belongs to a text member, so a number there is refused.
    expect_cases<std::vector<vx::Requirement>>({
        {V, R"([{"acceptance":["a",3]}])", "invalid type: integer `3`, expected a string"},
        {V, R"([{"acceptance":1}])", "invalid type: integer `1`, expected a sequence"},
        {V, R"([[1]])", "invalid type: integer `1`, expected a string"},
    });
}

TEST(PromptProjectRecords, IntegersBooleansAndReals) {
    // Only integer literals within the signed 64-bit range are accepted. 9223372036854775808 is
    // 2^63: it still parses as an integer, so it is an invalid value. 18446744073709551616 is
    // 2^64: it fits no 64-bit integer, becomes a floating point number and is an invalid type. The
    // same goes for -0, 1.0 and 1e3, though each is a whole number. In the last two cases
    // created_at sorts before text, so the payload and the text report different members.
    expect_cases<std::vector<vx::Note>>({
        {V, R"([{"created_at":-0}])", "invalid type: floating point `-0.0`, expected i64"},
        {T, R"([{"created_at":-0}])",
         "invalid type: floating point `-0.0`, expected i64 at line 1 column 17"},
        {V, R"([{"created_at":9223372036854775807},{"created_at":-9223372036854775808}])",
         R"([{"created_at":9223372036854775807,"id":"","kind":"","resolution":"","status":"","text":""},)"
         R"({"created_at":-9223372036854775808,"id":"","kind":"","resolution":"","status":"","text":""}])"},
        {T, R"([{"created_at":9223372036854775808}])",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 34"},
        {V, R"([{"created_at":18446744073709551616}])",
         "invalid type: floating point `1.8446744073709552e19`, expected i64"},
        {V, R"([{"created_at":1.0}])", "invalid type: floating point `1.0`, expected i64"},
        {T, R"([{"created_at":1e3}])",
         "invalid type: floating point `1000.0`, expected i64 at line 1 column 18"},
        {V, R"([{"created_at":null}])", "invalid type: null, expected i64"},
        {V, R"([["n-1","","","","","5"]])", R"(invalid type: string "5", expected i64)"},
        {T, R"([{"created_at":01}])", "invalid number at line 1 column 17"},
        {V, R"([{"text":1,"created_at":"x"}])", R"(invalid type: string "x", expected i64)"},
        {T, R"([{"text":1,"created_at":"x"}])",
         "invalid type: integer `1`, expected a string at line 1 column 10"},
    });
    // Reals accept integer literals and are written back with a fraction, so 10 returns as 10.0,
    // but text holding digits is refused. 1e400 is beyond a double and fails while the number is
    // being parsed. The record has ten members, so an eleventh array value is one too many.
    expect_cases<std::vector<vx::DiagramNode>>({
        // fill sorts first in a payload; y stands first in the text.
        {V, R"([{"y": null, "fill": 5}])", "invalid type: integer `5`, expected a string"},
        {T, R"([{"y": null, "fill": 5}])", "invalid type: null, expected f64 at line 1 column 11"},
        {T, R"([{"id":"api","x":10,"y":-5,"w":1.5e2,"h":64}])",
         R"([{"fill":"","group":"","h":64.0,"id":"api","label":"","links":[],"shape":"","w":150.0,"x":10.0,"y":-5.0}])"},
        {V, R"([{"x":"10"}])", R"(invalid type: string "10", expected f64)"},
        {V, R"([{"w":true}])", "invalid type: boolean `true`, expected f64"},
        {T, R"([{"x":1,"x":2}])", "duplicate field `x` at line 1 column 11"},
        {T, R"([{"x":1e400}])", "number out of range at line 1 column 11"},
        {V, R"([["a","b","c","d",1,2,3,4,"f",[],"extra"]])",
         "invalid length 11, expected fewer elements in array"},
        {T, R"([["a","b","c","d",1,2,3,4,"f",[],"extra"]])", "trailing characters at line 1 column 34"},
    });
    // Booleans are strict: neither 1 nor the text "true" is converted.
    expect_cases<std::vector<vx::DiagramEdge>>({
        {V, R"([{"dashed":1}])", "invalid type: integer `1`, expected a boolean"},
        {V, R"([{"dashed":"true"}])", R"(invalid type: string "true", expected a boolean)"},
        {T, R"([{"dashed":nul}])", "expected ident at line 1 column 15"},
    });
    // The third array place is the boolean one, so a 0 there fails. The member called key is a
    // text, and a boolean in it is refused.
    expect_cases<std::vector<vx::Field>>({
        {V, R"([["id","entero",0]])", "invalid type: integer `0`, expected a boolean"},
        {V, R"([{"key":true}])", "invalid type: boolean `true`, expected a string"},
        {V, R"([["a","b",true,"c","d","e",[],"x"]])", "invalid length 8, expected fewer elements in array"},
    });
}

TEST(PromptProjectRecords, NestedListsAndPrograms) {
    // Both lists are faulty at once. The payload reports the edge because edges sorts before
    // nodes, and the text reports the node because it is written first. A null list is an error,
    // not an empty list.
    expect_cases<vx::Diagram>({
        {V, R"({"nodes":[5],"edges":[5]})", "invalid type: integer `5`, expected struct DiagramEdge"},
        {T, R"({"nodes":[5],"edges":[5]})",
         "invalid type: integer `5`, expected struct DiagramNode at line 1 column 11"},
        {V, R"({"nodes":null})", "invalid type: null, expected a sequence"},
        {V, R"("d1")", R"(invalid type: string "d1", expected struct Diagram)"},
        {V, R"(["a","b","c","d","e",[],[],"x"])", "invalid length 8, expected fewer elements in array"},
        {T, R"({"nodes":[],"nodes":[]})", "duplicate field `nodes` at line 1 column 19"},
    });
    // The same rule across levels: a payload enters apis, and fails inside it, before it looks at
    // tech, while text meets tech first. An ApiSpec with one member given is filled up with
    // defaults.
    expect_cases<std::vector<vx::Component>>({
        {V, R"([{"tech":1,"apis":[null]}])", "invalid type: null, expected struct ApiSpec"},
        {T, R"([{"tech":1,"apis":[null]}])",
         "invalid type: integer `1`, expected a string at line 1 column 10"},
        {V, R"([{"apis":[{"path":"/x"}]}])",
         R"([{"apis":[{"id":"","links":[],"method":"","path":"/x","request":"","response":"","summary":""}],)"
         R"("id":"","kind":"","layer":"","links":[],"name":"","tech":""}])"},
    });
    // A program has to be an object or an array; pseudocode given as plain text is refused.
    // Program has a single member, so an array of two is too long. In the array form of a process
    // the program is the seventh value, after four texts and two lists.
    expect_cases<std::vector<vx::Process>>({
        {V, R"([{"pseudocode":null}])", "invalid type: null, expected struct Program"},
        {V, R"([{"pseudocode":"PROCESO alta"}])",
         R"(invalid type: string "PROCESO alta", expected struct Program)"},
        {V, R"([{"pseudocode":[[],[]]}])", "invalid length 2, expected fewer elements in array"},
        {T, R"([{"pseudocode":[[],[]]}])", "trailing characters at line 1 column 20"},
        {T, R"([{"pseudocode":{"statements":[],"statements":[]}}])",
         "duplicate field `statements` at line 1 column 44"},
        {V, R"([["p-1","","","",[],[],"x"]])", R"(invalid type: string "x", expected struct Program)"},
        {V, R"([{"trigger":1,"errors":2}])", "invalid type: integer `2`, expected a sequence"},
        {T, R"([{"trigger":1,"errors":2}])",
         "invalid type: integer `1`, expected a string at line 1 column 13"},
    });
    // The calls for Testing and Identity pass true as a second argument, and their expected texts
    // name just the top-level members that hold something. The nested level is still written out
    // with its empty kind and notes.
    expect_cases<vx::Testing>(
        {
            {V, R"({"levels":[{"scope":"unit","tools":[]}]})",
             R"({"levels":[{"kind":"","notes":"","scope":"unit","tools":[]}]})"},
            {V, R"({"levels":[{"tools":"x"}]})", R"(invalid type: string "x", expected a sequence)"},
            {V, R"({"cases":[null]})", "invalid type: null, expected struct TestCase"},
            {V, R"({"cases":[{"requirement":["FR-1"]}]})", "invalid type: sequence, expected a string"},
        },
        true);
    // A repeated name is an error in text, while in a payload the later value stays. Name and NAME
    // are unknown keys, so the number in one of them does no harm and the result is empty.
    // Identity has twelve members, which makes the thirteenth array value the faulty one.
    expect_cases<vx::Identity>(
        {
            {T, R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 18"},
            {V, R"({"name":"a","name":"b"})", R"({"name":"b"})"},
            {V, R"({"vision":1,"goals":null})", "invalid type: null, expected a sequence"},
            {V, R"({"scope":"x"})", R"(invalid type: string "x", expected a sequence)"},
            {V, R"({"Name":"x","NAME":1})", R"({})"},
            {V, R"(["a","b","c","d",[],[],[],[],[],[],[],[],[]])",
             "invalid length 13, expected fewer elements in array"},
            {T, R"(["a","b","c","d",[],[],[],[],[],[],[],[],[]])", "trailing characters at line 1 column 42"},
        },
        true);
    // PaletteColor has three members, so a fourth value in the array form is refused.
    expect_cases<vx::VisualDesign>({
        {V, R"({"palette":["x"]})", R"(invalid type: string "x", expected struct PaletteColor)"},
        {V, R"({"palette":[["a","b","c","d"]]})", "invalid length 4, expected fewer elements in array"},
    });
}

// Turns both outcomes into one string, so a table can hold them side by side. Error messages here
// start with the document prefix, so they cannot be mistaken for the word used for success.
std::string stored_error(const std::string& text) {
    try {
        vx::parse_prompt_project_json(text);
        return "read";
    } catch (const vx::CoreError& error) {
        // Checked for each failing text, so bad JSON, wrong types, bad UTF-8 and too deep nesting
        // all have to arrive as the same kind of error.
        EXPECT_EQ(error.kind(), vx::ErrorKind::InvalidArgument);
        return error.what();
    }
}

TEST(PromptProjectStored, WholeTextMessages) {
    const std::string prefix = "invalid promptproject document: ";
    // Columns count bytes, not characters: in the row with ñ and an emoji the cut-off sequence
    // after the closing brace is at column 18, where counting characters would give 14. That row
    // also shows that the encoding is checked over the whole text first, as it is not reported as
    // trailing characters. The other ill-formed rows cover a stray byte, an overlong form, a
    // surrogate and a code point above U+10FFFF. A byte order mark is valid UTF-8 but no JSON
    // value, so it fails at column 1.
    const struct {
        std::string text;
        std::string message;  // after the prefix; "read" when it reads
    } cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"null", "invalid type: null, expected struct PromptProject at line 1 column 4"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"{} \t\r\n", "read"},
        {"[]", "read"},
        {R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"},
        {R"({"revision":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 15"},
        {R"({"revision":-3})", "read"},
        {R"({"revision":"5"})", R"(invalid type: string "5", expected i64 at line 1 column 15)"},
        {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
        {R"({"identity":null})", "invalid type: null, expected struct Identity at line 1 column 16"},
        {R"({"tasks":[null]})", "invalid type: null, expected struct BuildTask at line 1 column 14"},
        {R"({"tasks":[{"id":"a","id":"b"}]})", "duplicate field `id` at line 1 column 24"},
        {R"({"tasks":{}})", "invalid type: map, expected a sequence at line 1 column 9"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {R"({"Name":5,"x":[{"y":[1,{"z":null}]}]})", "read"},
        {R"(["a","b","c",0,0,0,0,{},[],[],{},[],{},[],[],{},[],[],{},[],{},[],[],[],"x"])",
         "trailing characters at line 1 column 73"},
        {"{\n  \"name\": 5\n}", "invalid type: integer `5`, expected a string at line 2 column 11"},
        // Bytes that are not UTF-8 are refused before anything is read, on the
        // first byte of the first ill-formed sequence.
        {"{\"name\":\"\xFF\"}", "invalid UTF-8 at line 1 column 10"},
        {"{\n\"name\":\"a\xC3\"}", "invalid UTF-8 at line 2 column 10"},
        {"{\"name\":\"\xC0\x80\"}", "invalid UTF-8 at line 1 column 10"},
        {"{\"name\":\"\xED\xA0\x80\"}", "invalid UTF-8 at line 1 column 10"},
        {"{\"name\":\"\xF4\x90\x80\x80\"}", "invalid UTF-8 at line 1 column 10"},
        {"{\"name\":\"\xC3\xB1\xF0\x9F\x98\x80\"}\xE2\x82", "invalid UTF-8 at line 1 column 18"},
        {"{\"name\":\"\xC3\xB1\xF0\x9F\x98\x80\"}", "read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Rows leave out the common prefix, which is added back for errors and not for the success
        // word.
        EXPECT_EQ(stored_error(c.text), c.message == "read" ? c.message : prefix + c.message);
    }
}

TEST(PromptProjectStored, ArrayFormFillsMembersInOrder) {
    // Three values fill the first three members in declared order, and the others, schema_version
    // among them, keep their defaults. The payload path has to give an equal document.
    const vx::PromptProject document = vx::parse_prompt_project_json(R"(["pp","p1","Plan"])");
    EXPECT_EQ(document.id, "pp");
    EXPECT_EQ(document.project_id, "p1");
    EXPECT_EQ(document.name, "Plan");
    EXPECT_EQ(document.schema_version, 0);
    EXPECT_EQ(vx::read_prompt_project_value(vx::json::parse_text(R"(["pp","p1","Plan"])")), document);
}

// A statement `depth` bodies deep inside the one process's program.
std::string nested_program(int depth) {
    // Begins with the innermost statement and wraps one loop around it per step, so a depth of 0
    // gives a bare finalizar and a depth of 2 gives a loop within a loop.
    std::string statement = R"({"op":"finalizar"})";
    for (int i = 0; i < depth; ++i) {
        statement.insert(0, R"({"op":"mientras","condition":"c","body":[)");
        statement += "]}";
    }
    return R"({"processes":[{"pseudocode":{"statements":[)" + statement + "]}}]}";
}

TEST(PromptProjectStored, NestingBudget) {
    // Skipped values cost nothing, however deep.
    const std::string deep_unknown = R"({"x":)" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_EQ(stored_error(deep_unknown), "read");
    // A hundred thousand open brackets would be likely to exhaust the stack if skipping called
    // itself once per level, so this also holds the skipper to working without such recursion.
    const std::string deeper = R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(stored_error(deeper), "read");

    // Each loop costs two levels, its object and its body list. The innermost statement of a bare
    // program is the 6th level, counting the document, the processes list, the process, the
    // program and the statements list. Sixty loops put it at level 126, which is read, and one
    // more puts it at 128, which is refused.
    const vx::PromptProject sixty = vx::parse_prompt_project_json(nested_program(60));
    // Points into the parsed document, which has to stay alive while the pointer walks inwards.
    // The cast gives null for any other kind of statement, and that ends the loop at the innermost
    // one.
    const vx::Statement* statement = &sixty.processes.at(0).pseudocode.statements.at(0);
    int depth = 0;
    while (const auto* loop = statement->as<vx::Mientras>()) {
        statement = &loop->body.at(0);
        ++depth;
    }
    EXPECT_EQ(depth, 60);
    EXPECT_EQ(statement->op(), vx::StatementOp::Finalizar);

    const std::string sixty_one = nested_program(61);
    // The search gives an offset from zero and columns start at one, hence the added 1. The error
    // is placed on the opening brace of the statement that goes over the limit.
    const std::size_t innermost = sixty_one.find(R"({"op":"finalizar"})");
    EXPECT_EQ(stored_error(sixty_one),
              "invalid promptproject document: recursion limit exceeded at line 1 column " +
                  std::to_string(innermost + 1));
}

TEST(PromptProjectValue, DocumentReadingRules) {
    const auto read = [](const char* text) {
        return vx::read_prompt_project_value(vx::json::parse_text(text));
    };
    EXPECT_EQ(read("{}"), vx::PromptProject{});
    EXPECT_EQ(read("[]"), vx::PromptProject{});
    // Numbers are not checked for meaning: a negative revision and an unknown schema version are
    // both accepted, and Name with a capital is skipped as an unknown key.
    EXPECT_EQ(read(R"({"revision":-5,"schema_version":999,"Name":"x"})").revision, -5);
    // The array form works for a nested record too, with its single value going to the first
    // member.
    EXPECT_EQ(read(R"({"identity":["only"]})").identity.name, "only");

    // Catches the decoder's own error type, where the stored-text reader throws CoreError. That is
    // why the messages below have neither the document prefix nor a position.
    const auto message = [&](const char* text) {
        try {
            read(text);
            return std::string("read");
        } catch (const vx::json::DecodeError& error) {
            return std::string(error.what());
        }
    };
    // Both members are wrong; architecture sorts before name, so it is the one reported.
    EXPECT_EQ(message(R"({"name":1,"architecture":2})"),
              "invalid type: integer `2`, expected struct Architecture");
    EXPECT_EQ(message(R"({"revision":5.0})"), "invalid type: floating point `5.0`, expected i64");
    EXPECT_EQ(message(R"({"revision":9223372036854775808})"),
              "invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(message(R"({"requirements":{}})"), "invalid type: map, expected a sequence");
    EXPECT_EQ(message(R"("x")"), R"(invalid type: string "x", expected struct PromptProject)");
    // The document has 24 members, so the 25th value is refused, and the message gives the length
    // of the whole array.
    EXPECT_EQ(message(R"(["a","b","c",0,0,0,0,{},[],[],{},[],{},[],[],{},[],[],{},[],{},[],[],[],"x"])"),
              "invalid length 25, expected fewer elements in array");
    // Nulls under an unknown key are skipped with it, and two notes with the same id are read
    // without complaint, since reading does not check that ids are unique.
    EXPECT_EQ(message(R"({"x":{"deep":[1,2,{"bad":null}]},"notes":[{"id":"a"},{"id":"a"}]})"), "read");
}

}  // namespace
