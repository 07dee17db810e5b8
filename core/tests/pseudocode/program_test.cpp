// Programs and the thirteen statement kinds in their JSON forms: the tag, the
// members of each kind, the positional form, and the compact and indented text.
#include <gtest/gtest.h>

#include "domain/pseudocode/program.h"
#include "fixtures/record_cases.h"

namespace vx {
namespace {

using testing::expect_cases;
using testing::From;

// Adjacent literals join into one string. It lists the kinds in the order of their numbers and
// ends each message about an unknown tag.
constexpr const char* op_names =
    "one of `proceso`, `recibir`, `definir`, `asignar`, `consultar`, `guardar`, `si`, `para_cada`, "
    "`mientras`, "
    "`llamar`, `devolver`, `generar_error`, `finalizar`";

// Each case gives the input form, the input, and either the record written back with sorted
// members or the exact error. Errors from text carry a position: in {"op":"Definir"} the tag's
// closing quote is column 15. Errors from a parsed value have none.
TEST(StatementRecord, Cases) {
    // Members are required in declared order, so asignar with neither member complains about
    // variable first, although expression sorts before it. Optional members come back as null,
    // lists as [], and unknown members are dropped. A kind number is refused at the top level but
    // accepted within a body, where 2 stands for definir; numbers run from 0 to 12, so 13 is out
    // of range. In the positional form the tag is not counted: ["asignar","x"] has length 1.
    expect_cases<Statement>({
        {From::Value, R"({"op":"asignar","variable":"x"})", "missing field `expression`"},
        {From::Value, R"({"op":"asignar"})", "missing field `variable`"},
        {From::Value, R"({"op":"asignar","variable":"","expression":""})",
         R"({"expression":"","op":"asignar","variable":""})"},
        {From::Value, R"({"op":"definir","variable":"n","value":5})",
         "invalid type: integer `5`, expected a string"},
        {From::Value, R"({"op":"definir","variable":"n","value":null,"data":1})",
         R"({"data_type":null,"op":"definir","value":null,"variable":"n"})"},
        {From::Value, R"({"op":"si","condition":"a > 1"})",
         R"({"condition":"a > 1","else_body":[],"op":"si","then_body":[]})"},
        {From::Value, R"({"op":"proceso","name":"p","body":null})",
         "invalid type: null, expected a sequence"},
        {From::Value, R"({"op":"proceso","name":"p","params":["a",1]})",
         "invalid type: integer `1`, expected a string"},
        {From::Value, R"({"op":"proceso","name":"p"})",
         R"({"body":[],"name":"p","op":"proceso","params":[]})"},
        {From::Value, R"({"op":"llamar","process":"p","note":"x"})",
         R"({"args":[],"into":null,"op":"llamar","process":"p"})"},
        {From::Value, R"({"op":"finalizar","value":[1,{"a":2}]})", R"({"op":"finalizar"})"},
        {From::Value, R"({"variable":"x","expression":"1","op":"asignar"})",
         R"({"expression":"1","op":"asignar","variable":"x"})"},
        {From::Value, R"({"variable":"x"})", "missing field `op`"},
        {From::Value, R"({"op":"Definir"})", std::string("unknown variant `Definir`, expected ") + op_names},
        {From::Text, R"({"op":"Definir"})",
         std::string("unknown variant `Definir`, expected ") + op_names + " at line 1 column 15"},
        {From::Value, R"("si")", R"(invalid type: string "si", expected internally tagged enum Statement)"},
        {From::Value, "null", "invalid type: null, expected internally tagged enum Statement"},
        // Only a buffered tag may be a kind number.
        {From::Value, R"({"op":2,"variable":"n"})", "invalid type: integer `2`, expected variant identifier"},
        {From::Text, R"({"op":2,"variable":"n"})",
         "invalid type: integer `2`, expected variant identifier at line 1 column 7"},
        {From::Value, R"({"op":"si","condition":"c","then_body":[{"op":2,"variable":"n"}]})",
         R"({"condition":"c","else_body":[],"op":"si","then_body":[{"data_type":null,"op":"definir","value":null,)"
         R"("variable":"n"}]})"},
        {From::Value, R"({"op":"mientras","condition":"c","body":[{"op":13}]})",
         "invalid value: integer `13`, expected variant index 0 <= i < 13"},
        {From::Value, R"({"op":"mientras","condition":"c","body":[{"op":-1}]})",
         "invalid type: integer `-1`, expected variant identifier"},
        {From::Value, R"({"op":"mientras","condition":"c","body":[{"op":1.0}]})",
         "invalid type: floating point `1.0`, expected variant identifier"},
        {From::Value, R"({"op":"mientras","condition":"c","body":["x"]})",
         R"(invalid type: string "x", expected internally tagged enum Statement)"},
        // Stored text refuses a repeated member; a request keeps the last one.
        {From::Text, R"({"op":"guardar","op":"guardar","target":"t"})",
         "duplicate field `op` at line 1 column 20"},
        {From::Value, R"({"op":"finalizar","op":"guardar","target":"t"})",
         R"({"op":"guardar","target":"t","value":null})"},
        {From::Text, R"({"op":"consultar","target":"a","query":"q","target":"b"})",
         "duplicate field `target` at line 1 column 56"},
        {From::Text,
         R"({"op":"para_cada","variable":"v","collection":"c","body":[{"op":"guardar","target":"t","target":"u"}]})",
         "duplicate field `target` at line 1 column 102"},
        // Positional form: the tag, then the kind's members.
        {From::Value, R"(["asignar","x"])",
         "invalid length 1, expected struct variant Statement::Asignar with 2 elements"},
        {From::Value, R"(["consultar","clientes","all"])",
         R"({"into":null,"op":"consultar","query":"all","target":"clientes"})"},
        {From::Value, R"(["devolver"])", R"({"op":"devolver","value":null})"},
        {From::Value, R"(["devolver","a","b"])", "invalid length 2, expected 1 element in sequence"},
        {From::Text, R"(["generar_error","m","c","x"])",
         "invalid length 3, expected 2 elements in sequence at line 1 column 29"},
        {From::Value, R"(["finalizar"])", R"({"op":"finalizar"})"},
        {From::Value, R"(["finalizar","x"])", "invalid length 1, expected 0 elements in sequence"},
        {From::Value, R"([])", "missing field `op`"},
        {From::Value, R"(["recibir"])",
         "invalid length 0, expected struct variant Statement::Recibir with 2 elements"},
        {From::Value, R"(["llamar","p",["a","b"],"r"])",
         R"({"args":["a","b"],"into":"r","op":"llamar","process":"p"})"},
    });
}

// One bad statement fails the whole program with that statement's message and does not say which
// entry it was.
TEST(ProgramRecord, Cases) {
    // The only member may be missing, which means no statements, but may not be null. As an array
    // the program holds the statement list as its single element. An extra element is reported as
    // a wrong length when it comes from a parsed value, and as trailing characters, at the element
    // itself, when read from text.
    expect_cases<Program>({
        {From::Value, "{}", R"({"statements":[]})"},
        {From::Value, "[]", R"({"statements":[]})"},
        {From::Value, R"({"statements":[]})", R"({"statements":[]})"},
        {From::Value, R"({"statements":null})", "invalid type: null, expected a sequence"},
        {From::Value, R"({"other":[1],"statements":[["finalizar"]],"x":{}})",
         R"({"statements":[{"op":"finalizar"}]})"},
        {From::Value, R"([[],1])", "invalid length 2, expected fewer elements in array"},
        {From::Text, R"([[],1])", "trailing characters at line 1 column 5"},
        {From::Text, R"({"statements":[],"statements":[]})",
         "duplicate field `statements` at line 1 column 29"},
        {From::Value, R"("x")", R"(invalid type: string "x", expected struct Program)"},
        {From::Value, R"({"statements":[{"op":"si","condition":"c"},{"op":"asignar"}]})",
         "missing field `variable`"},
    });
}

TEST(ProgramRecord, NestingBudgetCountsEveryLevel) {
    // Each statement level costs two: its object and its body array.
    auto nested = [](int levels) {
        std::string text = R"({"statements":)";
        // Each round opens one array and one object and stops at body, so the next round or the
        // final empty array becomes its value.
        for (int i = 0; i < levels; ++i)
            text += R"([{"op":"mientras","condition":"c","body":)";
        text += "[]";
        // Closes as many objects and arrays as the first loop opened, which keeps the text valid
        // JSON, so that depth is the only possible reason for a refusal.
        for (int i = 0; i < levels; ++i)
            text += "}]";
        return text + "}";
    };
    // 1 (program) + 1 (statements) + 2 per level + 1 (innermost body) = 127.
    EXPECT_NO_THROW(json::from_text<Program>(nested(62)));
    // A plain check that something is thrown would also accept another decoding error, so the
    // exception is caught and its message compared.
    try {
        // One level more costs 1 + 1 + 126 + 1 = 129, two above the depth that just passed.
        json::from_text<Program>(nested(63));
        // Reached only if the decoder accepted the text.
        ADD_FAILURE();
    } catch (const json::DecodeError& error) {
        EXPECT_EQ(error.message(), "recursion limit exceeded");
    }
}

TEST(StatementWriters, ValueCompactAndIndentedForms) {
    // The call has no arguments and no target, to show that both are still written, as [] and
    // null, and not left out.
    const StatementList calls = {Llamar{"p", {}, std::nullopt}};
    std::string compact;
    {
        // The writer appends to the string it is given; the inner block ends its life before the
        // string is compared.
        json::TextWriter writer(compact);
        writer.begin_object();
        write_statement_compact(writer, "statements", calls);
        writer.end_object();
    }
    // This form keeps the declared order, op first, unlike the sorted output used in the record
    // cases.
    EXPECT_EQ(compact, R"({"statements":[{"op":"llamar","process":"p","args":[],"into":null}]})");

    std::string pretty;
    {
        // The depth of 2 makes the writer indent as if the object sat two levels inside a larger
        // document.
        json::TextWriter writer(pretty, json::TextWriter::Layout::Pretty, 2);
        writer.begin_object();
        write_statement_pretty(writer, "statements", {Finalizar{}});
        // An empty list stays on one line as [] instead of opening an indented block.
        write_statement_pretty(writer, "empty", {});
        writer.end_object();
    }
    // At depth 2, with two spaces per level, the closing brace gets four spaces and the members
    // six. The opening brace has none, since it would follow a key on the same line.
    EXPECT_EQ(pretty,
              "{\n"
              "      \"statements\": [\n"
              "        {\n"
              "          \"op\": \"finalizar\"\n"
              "        }\n"
              "      ],\n"
              "      \"empty\": []\n"
              "    }");

    const Statement texts = GenerarError{"line\n \"q\" ñ \x01", std::nullopt};
    EXPECT_EQ(json::to_compact(texts),
              R"({"op":"generar_error","message":"line\n \"q\" ñ \u0001","code":null})");
    // Through a value the members come out sorted by key, so op lands between else_body and
    // then_body.
    EXPECT_EQ(json::write_compact_sorted(statement_to_value(Si{"c", {}, {}})),
              R"({"condition":"c","else_body":[],"op":"si","then_body":[]})");

    json::Value object = json::Value::object();
    // Adds the program to an object the caller already has, under the key pseudocode, and leaves
    // its other use to the caller.
    program_member_to_value(object, Program{{Devolver{}}});
    EXPECT_EQ(json::write_compact_sorted(object),
              R"({"pseudocode":{"statements":[{"op":"devolver","value":null}]}})");
}

TEST(StatementOps, NamesAndNumbersFollowTheKindTable) {
    // The position of each name is its kind number, which a numeric tag in a nested statement also
    // uses, so reordering the kinds would change what such a tag means. The array must have as
    // many entries as statement_op_count, because the loop below reads up to that bound.
    const char* names[] = {"proceso",   "recibir",  "definir", "asignar",  "consultar",     "guardar",  "si",
                           "para_cada", "mientras", "llamar",  "devolver", "generar_error", "finalizar"};
    for (std::size_t i = 0; i < statement_op_count; ++i) {
        EXPECT_EQ(statement_op_name(static_cast<StatementOp>(i)), names[i]);
        // Goes the other way as well, so a name and its number must lead to each other.
        EXPECT_EQ(match_op_name(names[i]), static_cast<StatementOp>(i));
    }
    // Tags are matched with their exact case, and an unknown one gives an empty result instead of
    // an exception.
    EXPECT_EQ(find_statement_op("Proceso"), std::nullopt);
}

}  // namespace
}  // namespace vx
