// The simulator through the C interface: how many steps a run takes and
// what its trace holds, loops and the step limit included.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/core_client.h"
#include "vermilux_ffi.h"

namespace {

using Json = nlohmann::json;
using vx::test::Handle;
using vx::test::TempDir;

// i = 0, then MIENTRAS i < 3 adding one each round.
constexpr const char* kCountToThree =
    R"([{"op":"asignar","variable":"i","expression":"0"},
        {"op":"mientras","condition":"i < 3","body":[{"op":"asignar","variable":"i","expression":"i + 1"}]}])";

// The cases use this both as JSON, parsed into the expected errors, and as text, to work out the
// expected truncated flag. A copy with other spacing would parse the same but make the test expect
// truncated to be false.
const char* const kLimitError =
    R"([{"code":"E_LIMIT","message":"límite de pasos alcanzado: posible bucle infinito"}])";

// The cases share one core handle, and each request carries its whole program. A run that hits the
// limit reports one step more than max_steps, because the refused step is counted, but the trace
// holds no entry for that step.
TEST(SimulateRequests, StepsAndTraces) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();

    const struct {
        const char* name;
        std::string statements;
        // Text placed right after the program object, so a non-empty value has to begin with a
        // comma.
        const char* scenario;  // further payload members
        // Includes the refused step: with max_steps 4 the loop case expects 5 steps and 4 trace
        // entries. With max_steps 0 it is 1 step and an empty trace.
        int steps;
        // Compared after parsing, so line breaks and indentation inside the literal are free,
        // while the order of the entries matters.
        const char* trace;
        const char* errors;
        const char* variables;  // null: not checked
    } cases[] = {
        {"a loop counts its statement once and each body step", kCountToThree, "", 5,
         R"([{"i":1,"path":"0","op":"ASIGNAR","detail":"i = 0"},
             {"i":2,"path":"1","op":"MIENTRAS","detail":"i < 3"},
             {"i":3,"path":"1.0","op":"ASIGNAR","detail":"i = 1"},
             {"i":4,"path":"1.0","op":"ASIGNAR","detail":"i = 2"},
             {"i":5,"path":"1.0","op":"ASIGNAR","detail":"i = 3"}])",
         "[]", R"({"i":3.0})"},
        {"a loop whose body passes the limit stops there", kCountToThree, R"(,"max_steps":4)", 5,
         R"([{"i":1,"path":"0","op":"ASIGNAR","detail":"i = 0"},
             {"i":2,"path":"1","op":"MIENTRAS","detail":"i < 3"},
             {"i":3,"path":"1.0","op":"ASIGNAR","detail":"i = 1"},
             {"i":4,"path":"1.0","op":"ASIGNAR","detail":"i = 2"}])",
         kLimitError, R"({"i":3.0})"},
        {"a loop reached again is one step each time",
         R"([{"op":"asignar","variable":"i","expression":"0"},
             {"op":"mientras","condition":"i < 2","body":[
               {"op":"asignar","variable":"j","expression":"0"},
               {"op":"mientras","condition":"j < 1","body":[{"op":"asignar","variable":"j","expression":"j + 1"}]},
               {"op":"asignar","variable":"i","expression":"i + 1"}]}])",
         "", 10,
         R"([{"i":1,"path":"0","op":"ASIGNAR","detail":"i = 0"},
             {"i":2,"path":"1","op":"MIENTRAS","detail":"i < 2"},
             {"i":3,"path":"1.0","op":"ASIGNAR","detail":"j = 0"},
             {"i":4,"path":"1.1","op":"MIENTRAS","detail":"j < 1"},
             {"i":5,"path":"1.1.0","op":"ASIGNAR","detail":"j = 1"},
             {"i":6,"path":"1.2","op":"ASIGNAR","detail":"i = 1"},
             {"i":7,"path":"1.0","op":"ASIGNAR","detail":"j = 0"},
             {"i":8,"path":"1.1","op":"MIENTRAS","detail":"j < 1"},
             {"i":9,"path":"1.1.0","op":"ASIGNAR","detail":"j = 1"},
             {"i":10,"path":"1.2","op":"ASIGNAR","detail":"i = 2"}])",
         "[]", R"({"i":2.0,"j":1.0})"},
        {"a loop that starts false is its one step",
         R"([{"op":"mientras","condition":"falso","body":[{"op":"finalizar"}]}])", "", 1,
         R"([{"i":1,"path":"0","op":"MIENTRAS","detail":"falso"}])", "[]", "{}"},
        {"a loop whose body takes no step still ends at the limit",
         R"([{"op":"mientras","condition":"verdadero","body":[]}])", R"(,"max_steps":5)", 6,
         R"([{"i":1,"path":"0","op":"MIENTRAS","detail":"verdadero"}])", kLimitError, "{}"},
        {"no step allowed", R"([{"op":"asignar","variable":"a","expression":"1"}])", R"(,"max_steps":0)", 1,
         "[]", kLimitError, nullptr},
        {"three of five steps",
         R"([{"op":"asignar","variable":"a","expression":"1"},{"op":"asignar","variable":"b","expression":"1"},
             {"op":"asignar","variable":"c","expression":"1"},{"op":"asignar","variable":"d","expression":"1"},
             {"op":"asignar","variable":"e","expression":"1"}])",
         R"(,"max_steps":3)", 4,
         R"([{"i":1,"path":"0","op":"ASIGNAR","detail":"a = 1"},
             {"i":2,"path":"1","op":"ASIGNAR","detail":"b = 1"},
             {"i":3,"path":"2","op":"ASIGNAR","detail":"c = 1"}])",
         kLimitError, R"({"a":1.0,"b":1.0,"c":1.0,"d":1.0})"},
        {"a call and its body",
         R"([{"op":"proceso","name":"suma","params":["a","b"],"body":[
               {"op":"asignar","variable":"s","expression":"a + b"},{"op":"devolver","value":"s"}]},
             {"op":"llamar","process":"SUMA","args":["1","2"],"into":"r"}])",
         "", 3,
         R"~([{"i":1,"path":"1","op":"LLAMAR","detail":"SUMA(1, 2)"},
             {"i":2,"path":"1.0","op":"ASIGNAR","detail":"s = 3"},
             {"i":3,"path":"1.1","op":"DEVOLVER","detail":"3"}])~",
         "[]", R"({"r":3.0})"},
        {"both branches share their first path",
         R"([{"op":"si","condition":"0","then_body":[{"op":"finalizar"}],
              "else_body":[{"op":"asignar","variable":"x","expression":"1"}]},
             {"op":"si","condition":"'0'","then_body":[{"op":"asignar","variable":"y","expression":"2"}],
              "else_body":[]}])",
         "", 4,
         R"([{"i":1,"path":"0","op":"SI","detail":"0 → SINO"},
             {"i":2,"path":"0.0","op":"ASIGNAR","detail":"x = 1"},
             {"i":3,"path":"1","op":"SI","detail":"'0' → ENTONCES"},
             {"i":4,"path":"1.0","op":"ASIGNAR","detail":"y = 2"}])",
         "[]", R"({"x":1.0,"y":2.0})"},
        {"one path per round of PARA CADA",
         R"([{"op":"para_cada","variable":"f","collection":"filas","body":[
               {"op":"asignar","variable":"a","expression":"f"}]}])",
         R"(,"data":{"filas":[1,2]})", 3,
         R"~([{"i":1,"path":"0","op":"PARA_CADA","detail":"f EN (2 elemento(s))"},
             {"i":2,"path":"0.0.0","op":"ASIGNAR","detail":"a = 1"},
             {"i":3,"path":"0.1.0","op":"ASIGNAR","detail":"a = 2"}])~",
         "[]", R"({"a":2.0,"f":2.0})"},
        {"no statements", "[]", "", 0, "[]", "[]", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first closing brace ends program, and the last two end payload and the request. With
        // the scenario ,"max_steps":4 the text ends in ]},"max_steps":4}}, which makes max_steps a
        // sibling of program and not a member of it.
        const std::string request = R"({"op":"pseudocode.simulate","payload":{"program":{"statements":)" +
                                    c.statements + "}" + c.scenario + "}}";
        const Json reply = Json::parse(vx::test::execute(handle.get(), request));
        // Reaching the step limit is still an ok reply, with the error listed inside data. The
        // assertion ends the test here because a const Json must not be indexed with a key it
        // lacks.
        ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
        const Json& data = reply["data"];
        EXPECT_EQ(data["steps"], c.steps);
        EXPECT_EQ(data["trace"], Json::parse(c.trace));
        EXPECT_EQ(data["errors"], Json::parse(c.errors));
        // The flag must be true exactly in the cases that expect the limit error, so it needs no
        // column of its own in the table.
        EXPECT_EQ(data["truncated"], std::string(c.errors) == kLimitError);
        if (c.variables) {
            // The library compares integers and reals by value, so 3 and 3.0 count as equal here.
            // In limit cases the refused step has already taken effect: with max_steps 3 the
            // variable d is set although the trace ends at c, and e is missing.
            EXPECT_EQ(data["variables"], Json::parse(c.variables));
        }
    }
}

// A loop stops at the limit itself, with a trace entry for every step it was
// allowed, not at half of it.
TEST(SimulateRequests, ALoopRunsToTheFullLimit) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();
    // The condition never turns false, so only max_steps can end this run.
    const std::string request =
        R"({"op":"pseudocode.simulate","payload":{"max_steps":1000,"program":{"statements":[
            {"op":"asignar","variable":"n","expression":"0"},
            {"op":"mientras","condition":"verdadero","body":[{"op":"asignar","variable":"n","expression":"n + 1"}]}]}}})";
    const Json data = Json::parse(vx::test::execute(handle.get(), request))["data"];
    // The 1000 allowed steps plus the one that was refused.
    EXPECT_EQ(data["steps"], 1001);
    EXPECT_EQ(data["trace"].size(), 1000u);
    // Step 1 sets n to 0 and step 2 enters the loop, so steps 3 to 1000 are 998 body rounds and
    // the last traced value is 998. The refused round then brings n to 999.
    EXPECT_EQ(data["trace"].back(),
              Json::parse(R"({"i":1000,"path":"1.0","op":"ASIGNAR","detail":"n = 998"})"));
    // The refused step's own effect stays.
    EXPECT_EQ(data["variables"], Json::parse(R"({"n":999.0})"));
    EXPECT_EQ(data["errors"], Json::parse(kLimitError));
}

}  // namespace
