// The pseudocode ops as the dispatcher calls them: payload defaults, caps and errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "domain/common/error.h"
#include "domain/pseudocode/pseudocode.h"
#include "domain/pseudocode/pseudocode_ops.h"
#include "domain/pseudocode/pseudocode_parser.h"
#include "domain/pseudocode/runtime.h"

namespace vx {
namespace {

using json::Value;

Value ops_value(const char* text) {
    return Value::parse(text);
}

// The invalid-argument message of an op call, or "" when it did not fail.
std::string failure(const std::function<Value()>& call) {
    try {
        call();
    } catch (const CoreError& error) {
        // Another error kind is recorded as a failure, yet the text is still returned, so the
        // caller's own comparison runs too.
        EXPECT_EQ(error.kind(), ErrorKind::InvalidArgument);
        return error.text();
    }
    return "";
}

// The reply written straight from the records is the value reply's text.
TEST(PseudocodeOpsTest, ParseTextReplyIsTheValueReply) {
    // Apart from the empty text, one holds quotes and backslashes that the writer must escape in
    // JSON, one leaves blocks open and one has closers without an opener, so the error half of the
    // reply is compared as well.
    const char* const texts[] = {
        "",
        "PROCESO p(a, b)\nRECIBIR x\nRECIBIR y DESDE d\nDEFINIR z : numero = 0\nDEFINIR w\n"
        "ASIGNAR z = a + \"\\u00e9 \\\"q\\\"\"\nCONSULTAR t DONDE a = 1 EN r\nCONSULTAR t\n"
        "GUARDAR t CON v\nGUARDAR t\nSI a\nPARA CADA x EN lista\nLLAMAR f(1, 2) EN r\nSINO\nLLAMAR g()\n"
        "FIN\nFIN\nMIENTRAS z < 3\nASIGNAR z = z + 1\nFIN\nDEVOLVER z\nDEVOLVER\n"
        "GENERAR ERROR \"m\" (código c)\nGENERAR ERROR \"n\"\nFINALIZAR\nFIN PROCESO",
        "PROCESO p()\nSI x",
        "SINO\nFIN\nFIN",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Value payload = {{"text", text}};
        std::string out;
        pseudocode_parse_op_text(payload, out);
        // The expected text is compact with sorted keys, so the direct writer has to emit its
        // members in key order and without spaces.
        EXPECT_EQ(out, json::write_compact_sorted(pseudocode_parse_op(payload)));
    }
    for (const char* payload : {"{}", R"({"text": 5})"}) {
        std::string out;
        // The lambda returns an empty Value just to fit the signature of `failure`; the op writes
        // its result to `out`.
        EXPECT_EQ(failure([&] {
                      pseudocode_parse_op_text(ops_value(payload), out);
                      return Value();
                  }),
                  "Missing required field 'text'");
    }
}

TEST(PseudocodeOpsTest, Parse) {
    for (const char* payload : {"{}", R"({"text": null})", R"({"text": 5})"}) {
        EXPECT_EQ(failure([&] { return pseudocode_parse_op(ops_value(payload)); }),
                  "Missing required field 'text'");
    }
    // An empty text is present and valid: it parses to an empty program and does not count as
    // missing.
    EXPECT_EQ(pseudocode_parse_op(ops_value(R"({"text": ""})")),
              ops_value(R"({"errors": [], "ok": true, "program": {"statements": []}})"));
    // Inside the raw string \n stays two characters until the JSON parser makes a line break of
    // it. An absent type comes back as null and a SI without SINO gets an empty else list.
    EXPECT_EQ(pseudocode_parse_op(ops_value(R"({"text": "DEFINIR x = 1\nSI x\nFIN"})")), ops_value(R"({
        "errors": [], "ok": true, "program": {"statements": [
            {"data_type": null, "op": "definir", "value": "1", "variable": "x"},
            {"condition": "x", "else_body": [], "op": "si", "then_body": []}]}})"));
    // Parsing goes on after the first error, so both lines are reported. One error is enough to
    // make the program null; no partial tree is handed out.
    EXPECT_EQ(pseudocode_parse_op(ops_value(R"({"text": "FIN\nASIGNAR x"})")), ops_value(R"({"errors": [
            {"line": 1, "message": "«FIN» sin bloque abierto"},
            {"line": 2, "message": "ASIGNAR necesita la forma «variable = expresión»"}],
        "ok": false, "program": null})"));
}

TEST(PseudocodeOpsTest, Render) {
    EXPECT_EQ(pseudocode_render_op(Value::object()), ops_value(R"({"text": ""})"));
    const char* program = R"({"statements": [{"op": "finalizar"}]})";
    struct Case {
        Value locale;
        const char* text;
    };
    // A null locale stands for an absent member. Case and region do not matter in "ES-mx", and a
    // number, a list or another language falls back to English without an error.
    const Case cases[] = {
        {Value(), "FINISH\n"},  {Value("ES-mx"), "FINALIZAR\n"}, {Value("es"), "FINALIZAR\n"},
        {Value(7), "FINISH\n"}, {Value("fr"), "FINISH\n"},       {Value::array({"es"}), "FINISH\n"},
    };
    for (const Case& c : cases) {
        Value payload = {{"program", ops_value(program)}};
        if (!c.locale.is_null()) payload["locale"] = c.locale;
        EXPECT_EQ(pseudocode_render_op(payload)["text"], c.text) << c.locale.dump();
    }
    // A program may also be given by position: the outer list holds the program's one field, the
    // next its statements, and the innermost the op followed by its field.
    EXPECT_EQ(
        pseudocode_render_op(ops_value(R"({"program": [[["devolver", "1"]]], "locale": "es"})"))["text"],
        "DEVOLVER 1\n");
    // An absent program renders as empty, but one that is given must have the right shape: a null
    // list is not read as an empty one.
    EXPECT_EQ(failure([] { return pseudocode_render_op(ops_value(R"({"program": {"statements": null}})")); }),
              "invalid program: invalid type: null, expected a sequence");
    EXPECT_EQ(failure([] { return pseudocode_render_op(ops_value(R"({"program": 5})")); }),
              "invalid program: invalid type: integer `5`, expected struct Program");
}

TEST(PseudocodeOpsTest, ParsedProgramRendersBack) {
    // This is the renderer's own layout. The tree keeps neither indentation nor closing words, so
    // a text laid out in another way would not come back unchanged.
    const std::string text = "PROCESO p(a)\n  SI a > 1 ENTONCES\n    DEVOLVER a\n  FIN SI\nFIN PROCESO\n";
    Value parsed = pseudocode_parse_op(Value{{"text", text}});
    ASSERT_EQ(parsed["ok"], true);
    EXPECT_EQ(pseudocode_render_op(Value{{"program", parsed["program"]}, {"locale", "es"}})["text"], text);
}

TEST(PseudocodeOpsTest, SimulateErrors) {
    EXPECT_EQ(failure([] { return pseudocode_simulate_op(ops_value(R"({"inputs": {}, "max_steps": 3})")); }),
              "Missing 'program'");
    // Null counts as present here, so it gets the decoder's message and not the missing-member one
    // above.
    EXPECT_EQ(failure([] { return pseudocode_simulate_op(ops_value(R"({"program": null})")); }),
              "programa inválido: invalid type: null, expected struct Program");
    // Op names are matched by exact case. The message lists the accepted names in order, so a new
    // statement kind changes this text.
    EXPECT_EQ(failure([] {
                  return pseudocode_simulate_op(ops_value(R"({"program": {"statements": [{"op": "Si"}]}})"));
              }),
              "programa inválido: unknown variant `Si`, expected one of `proceso`, `recibir`, `definir`, "
              "`asignar`, "
              "`consultar`, `guardar`, `si`, `para_cada`, `mientras`, `llamar`, `devolver`, `generar_error`, "
              "`finalizar`");
}

TEST(PseudocodeOpsTest, SimulateLimitsDefaultsAndCaps) {
    // An endless loop reports the step limit plus one; an endless recursion one
    // trace entry per call level up to the depth limit.
    const Value loop =
        ops_value(R"({"statements": [{"op": "mientras", "condition": "verdadero", "body": []}]})");
    const Value recursion = ops_value(R"({"statements": [
        {"op": "proceso", "name": "f", "params": [], "body": [{"op": "llamar", "process": "f", "args": []}]},
        {"op": "llamar", "process": "f", "args": []}]})");
    struct Case {
        const char* member;  // JSON text of the member's value, or null for absent
        std::uint64_t steps;
        std::size_t depth_entries;
    };
    // A limit of n shows as n + 1: 5 gives 6 steps and 6 trace entries. The defaults are 20000 and
    // 16, the caps 200000 and 64, so 100 holds as a step limit but is cut to 64 as a depth. Values
    // that are not plain non-negative integers, even 5.0, give the defaults.
    const Case cases[] = {
        {nullptr, 20001, 17},
        {"5", 6, 6},
        {"0", 1, 1},
        {"200000", 200001, 65},
        {"500000", 200001, 65},
        {"-1", 20001, 17},
        {"2.5", 20001, 17},
        {"5.0", 20001, 17},
        {"1e3", 20001, 17},
        {"\"100\"", 20001, 17},
        {"null", 20001, 17},
        {"100", 101, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member ? c.member : "absent");
        Value steps_payload = {{"program", loop}};
        Value depth_payload = {{"program", recursion}};
        if (c.member) {
            steps_payload["max_steps"] = Value::parse(c.member);
            depth_payload["max_depth"] = Value::parse(c.member);
        }
        Value reply = pseudocode_simulate_op(steps_payload);
        EXPECT_EQ(reply["steps"], c.steps);
        EXPECT_EQ(reply["errors"][0]["code"], "E_LIMIT");
        reply = pseudocode_simulate_op(depth_payload);
        EXPECT_EQ(reply["trace"].size(), c.depth_entries);
        EXPECT_EQ(reply["errors"][0]["code"], "E_DEPTH");
    }
}

TEST(PseudocodeOpsTest, SimulateScenarioMembers) {
    const Value program = ops_value(R"({"statements": [{"op": "recibir", "variable": "a", "source": "d"}]})");
    // Inputs given as a list reach the simulator, which reads them as empty.
    Value reply = pseudocode_simulate_op(Value{{"program", program}, {"inputs", Value::array({1})}});
    EXPECT_EQ(reply["errors"][0]["code"], "E_INPUT");
    reply = pseudocode_simulate_op(Value{{"program", program}, {"data", ops_value(R"({"d": [{"k": 1}]})")}});
    // With no input named a, the first row of the source d is taken. The detail prints its number
    // as 1, while the variables hold it as 1.0.
    EXPECT_EQ(reply,
              ops_value(R"({"coverage": {"total": 1, "unvisited_roots": [], "visited": 1}, "errors": [],
        "ok": true, "returned": null, "steps": 1,
        "trace": [{"detail": "a = {k: 1}", "i": 1, "op": "RECIBIR", "path": "0"}],
        "truncated": false, "variables": {"a": {"k": 1.0}}})"));
}

}  // namespace
}  // namespace vx
