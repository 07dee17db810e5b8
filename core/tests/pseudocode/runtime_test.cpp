// The simulator: statement execution, limits, bounds and the reply.
#include <gtest/gtest.h>

#include <string>

#if defined(__unix__)
#include <pthread.h>
#endif

#include "domain/pseudocode/runtime.h"

namespace vx {
namespace {

using json::Value;

// The step and depth defaults are the same as those the op applies to an absent member. Arguments
// are positional, so a test that sets a limit has to pass inputs and data as well.
Value simulate(const StatementList& statements, const Value& inputs = Value::object(),
               const Value& data = Value::object(), std::uint64_t max_steps = 20000,
               std::uint8_t max_depth = 16) {
    return simulate_program(Program{statements}, inputs, data, max_steps, max_depth);
}

Value runtime_value(const char* text) {
    return Value::parse(text);
}

// A process that calls itself from inside `blocks` nested SI blocks.
StatementList deeply_nested_recursion(int blocks) {
    // Built from the inside out: the call is the core, and each round wraps the body so far in one
    // more SI.
    StatementList body = {Llamar{"f", {}, {}}};
    for (int i = 0; i < blocks; ++i)
        body = {Si{"verdadero", std::move(body), {}}};
    // The top-level call makes the whole list run and starts the recursion; with the process
    // alone, its body would be the entry.
    return {Proceso{"f", {}, body}, Llamar{"f", {}, {}}};
}

TEST(SimulateTest, EmptyProgram) {
    EXPECT_EQ(simulate({}), runtime_value(R"({"coverage": {"total": 0, "unvisited_roots": [], "visited": 0},
        "errors": [], "ok": true, "returned": null, "steps": 0, "trace": [], "truncated": false,
        "variables": {}})"));
}

TEST(SimulateTest, CallOfATopLevelProcess) {
    // The call finds its process in spite of the different case. Arguments are expressions, bound
    // in order to a and b, so s is 1 + 2 and the returned 3 lands in r.
    const StatementList program = {
        Proceso{"calcular", {"a", "b"}, {Asignar{"s", "a + b"}, Devolver{"s"}}},
        Llamar{"CALCULAR", {"1", "2"}, "r"},
    };
    // The body's paths hang under the call at 1 and not under the declaration at 0. The
    // declaration is covered without being a step, hence 4 statements visited in 3 steps. A
    // DEVOLVER inside a process sets the call's target, so the run's own "returned" stays null.
    EXPECT_EQ(simulate(program), runtime_value(R"~({
        "coverage": {"total": 4, "unvisited_roots": [], "visited": 4},
        "errors": [], "ok": true, "returned": null, "steps": 3,
        "trace": [
            {"detail": "CALCULAR(1, 2)", "i": 1, "op": "LLAMAR", "path": "1"},
            {"detail": "s = 3", "i": 2, "op": "ASIGNAR", "path": "1.0"},
            {"detail": "3", "i": 3, "op": "DEVOLVER", "path": "1.1"}],
        "truncated": false, "variables": {"r": 3.0}})~"));
}

TEST(SimulateTest, EntryChoice) {
    // Only processes: the first one's body runs with its parameters from the inputs;
    // a later process of the same lower-cased name replaces the earlier for calls.
    const StatementList only_processes = {
        Proceso{"Calcular", {"x", "falta"}, {Asignar{"y", "x * 2"}, Llamar{"calcular", {}, "z"}}},
        Proceso{"calcular", {}, {Devolver{"'segundo'"}}},
    };
    Value reply = simulate(only_processes, runtime_value(R"({"x": 4})"));
    // x is 4, so y is 8. The parameter falta has no input and is left out of the variables
    // altogether. z shows that the call reached the second process.
    EXPECT_EQ(reply["variables"], runtime_value(R"({"x": 4.0, "y": 8.0, "z": "segundo"})"));
    // The entry body acts as the root list, so its paths carry no prefix for the process. The
    // total below likewise counts just the two statements of that body.
    EXPECT_EQ(reply["trace"][0]["path"], "0");
    EXPECT_EQ(reply["coverage"]["total"], 2);

    // Another top-level statement: the whole list runs and no parameter is bound.
    const StatementList mixed = {Proceso{"p", {"x"}, {}}, Asignar{"y", "x"}};
    reply = simulate(mixed, runtime_value(R"({"x": 4})"));
    // x is unknown here, and an unknown name reads as null without an error.
    EXPECT_EQ(reply["variables"], runtime_value(R"({"y": null})"));
    EXPECT_EQ(reply["coverage"], runtime_value(R"({"total": 2, "unvisited_roots": [], "visited": 2})"));
}

TEST(SimulateTest, ScenarioShapes) {
    const StatementList program = {Recibir{"a", "fuente"}};
    // Inputs given as an array count as empty; a data member that is not an array is ignored.
    EXPECT_EQ(simulate(program, runtime_value("[1]"),
                       runtime_value(R"({"fuente": {"a": 1}})"))["errors"][0]["code"],
              "E_INPUT");
    EXPECT_EQ(simulate(program, Value::object(), Value("texto"))["errors"][0]["code"], "E_INPUT");
    // A row need not be an object: the first element is bound as it is.
    EXPECT_EQ(simulate(program, Value::object(), runtime_value(R"({"fuente": [7, 8]})"))["variables"],
              runtime_value(R"({"a": 7.0})"));
}

TEST(SimulateTest, StatementErrors) {
    struct Case {
        StatementList program;
        const char* errors;
    };
    // The code depends on the statement: a failing expression gives E_EXPR, but E_QUERY in
    // CONSULTAR and E_STORE in GUARDAR. A malformed criterion fails even though the store t does
    // not exist. A raise at the top level carries its own code, or an empty one, and the member
    // "raised"; from inside a process it carries "raised_in_call" instead, with the name as the
    // caller wrote it, here P.
    const Case cases[] = {
        {{Llamar{"nadie", {}, {}}},
         R"~([{"code": "E_CALL", "message": "LLAMAR: no existe el proceso «nadie» (advertencia VBC: call_unknown_target)"}])~"},
        {{Recibir{"a", std::nullopt}},
         R"([{"code": "E_INPUT", "message": "RECIBIR: falta la entrada «a»; el escenario debe proporcionarla"}])"},
        {{Recibir{"a", "vacia"}},
         R"([{"code": "E_INPUT", "message": "RECIBIR: falta la entrada «a»; el escenario debe proporcionarla"}])"},
        {{Asignar{"x", "1 +"}}, R"([{"code": "E_EXPR", "message": "expresión vacía"}])"},
        {{Definir{"x", std::nullopt, "1 / 0"}}, R"([{"code": "E_EXPR", "message": "división por cero"}])"},
        {{Si{"foo()", {}, {}}},
         R"~([{"code": "E_EXPR", "message": "función desconocida «foo» (VBC-PS 1 solo tiene contains, len, sum)"}])~"},
        {{Mientras{"(", {}}}, R"([{"code": "E_EXPR", "message": "expresión vacía"}])"},
        {{Devolver{"-'a'"}}, R"([{"code": "E_EXPR", "message": "no se puede negar a"}])"},
        {{ParaCada{"x", "'abc'", {}}},
         R"([{"code": "E_ITER", "message": "PARA CADA sobre abc que no es lista"}])"},
        {{Consultar{"t", "  all  ", std::nullopt}},
         R"([{"code": "E_QUERY", "message": "CONSULTAR sobre «t» sin destino EN <variable>"}])"},
        {{Consultar{"t", "a <", "r"}}, R"([{"code": "E_QUERY", "message": "expresión vacía"}])"},
        {{Consultar{"filas", "a / 0", "r"}}, R"([{"code": "E_QUERY", "message": "división por cero"}])"},
        {{Guardar{"t", std::nullopt}}, R"([{"code": "E_STORE", "message": "GUARDAR en «t» sin valor"}])"},
        {{Guardar{"t", "'a' * 2"}}, R"([{"code": "E_STORE", "message": "no se puede aplicar * a a y 2"}])"},
        {{GenerarError{"Sin saldo", "E42"}}, R"([{"code": "E42", "message": "Sin saldo", "raised": true}])"},
        {{GenerarError{"Sin saldo", std::nullopt}},
         R"([{"code": "", "message": "Sin saldo", "raised": true}])"},
        {{Proceso{"p", {}, {Si{"verdadero", {GenerarError{"dentro", "E1"}}, {}}}}, Llamar{"P", {}, {}}},
         R"([{"code": "E1", "message": "dentro", "raised_in_call": "P"}])"},
    };
    // vacia exists but has no rows, which RECIBIR reports like a missing input. filas gives the
    // criterion a / 0 a row to be evaluated on.
    const Value data = runtime_value(R"({"vacia": [], "filas": [{"a": 1}]})");
    for (const Case& c : cases) {
        Value reply = simulate(c.program, Value::object(), data);
        EXPECT_EQ(reply["errors"], runtime_value(c.errors)) << reply["errors"].dump();
        EXPECT_EQ(reply["ok"], false);
    }
    // A failing statement leaves no trace entry.
    EXPECT_EQ(simulate({Asignar{"x", "1"}, Asignar{"y", "1 +"}})["trace"].size(), 1u);
}

TEST(SimulateTest, InputsAndDataStores) {
    const StatementList program = {
        Guardar{"clientes", "5"},
        Consultar{"clientes", "edad > 18", "mayores"},
        Consultar{"ninguno", "primero", "p"},
        Consultar{"clientes", "  todos ", "todos"},
        Recibir{"a", "clientes"},  // no input "a": the first row
        Recibir{"b", std::nullopt},
        Recibir{"b", std::nullopt},  // the input was taken
    };
    Value reply = simulate(program, runtime_value(R"({"b": "dos"})"),
                           runtime_value(R"({"clientes": [{"edad": 20}, {"edad": 15}, 3]})"));
    EXPECT_EQ(reply["trace"], runtime_value(R"~([
        {"detail": "clientes ← 5", "i": 1, "op": "GUARDAR", "path": "0"},
        {"detail": "clientes donde edad > 18 → mayores (1 resultado(s))", "i": 2, "op": "CONSULTAR", "path": "1"},
        {"detail": "ninguno donde primero → p (1 resultado(s))", "i": 3, "op": "CONSULTAR", "path": "2"},
        {"detail": "clientes donde   todos  → todos (4 resultado(s))", "i": 4, "op": "CONSULTAR", "path": "3"},
        {"detail": "a = {edad: 20}", "i": 5, "op": "RECIBIR", "path": "4"},
        {"detail": "b = dos", "i": 6, "op": "RECIBIR", "path": "5"}])~"));
    EXPECT_EQ(
        reply["errors"],
        runtime_value(
            R"([{"code": "E_INPUT", "message": "RECIBIR: falta la entrada «b»; el escenario debe proporcionarla"}])"));
    EXPECT_EQ(reply["variables"],
              runtime_value(R"({"a": {"edad": 20.0}, "b": "dos", "mayores": [{"edad": 20.0}], "p": null,
        "todos": [{"edad": 20.0}, {"edad": 15.0}, 3.0, 5.0]})"));
    // The statement at 6 was reached but failed, and having no trace entry it counts as unvisited.
    EXPECT_EQ(reply["coverage"]["unvisited_roots"], runtime_value(R"(["6"])"));
}

TEST(SimulateTest, BranchesAndLoops) {
    // The number 0 is false, while the text '0' is true. vacio is neither a variable nor a store
    // and loops zero times without failing; filas, also no variable, is read from the stores.
    const StatementList program = {
        Si{"0", {Asignar{"rama", "'entonces'"}}, {Asignar{"rama", "'sino'"}}},
        Si{"'0'", {Asignar{"otra", "'entonces'"}}, {}},
        ParaCada{"x", "vacio", {Asignar{"nunca", "1"}}},
        Definir{"n", std::nullopt, "0"},
        ParaCada{"fila", "filas", {Asignar{"n", "n + fila"}}},
        Definir{"i", "numero", "0"},
        Mientras{"i < 2", {Asignar{"i", "i + 1"}}},
    };
    Value reply = simulate(program, Value::object(), runtime_value(R"({"filas": [1, 2]})"));
    // PARA CADA puts the round into the path, as in 4.0.0 and 4.1.0, but MIENTRAS does not, so 6.0
    // appears twice. Each loop has one entry of its own, however many rounds it makes.
    EXPECT_EQ(reply["trace"], runtime_value(R"~([
        {"detail": "0 → SINO", "i": 1, "op": "SI", "path": "0"},
        {"detail": "rama = sino", "i": 2, "op": "ASIGNAR", "path": "0.0"},
        {"detail": "'0' → ENTONCES", "i": 3, "op": "SI", "path": "1"},
        {"detail": "otra = entonces", "i": 4, "op": "ASIGNAR", "path": "1.0"},
        {"detail": "x EN (0 elemento(s))", "i": 5, "op": "PARA_CADA", "path": "2"},
        {"detail": "n = 0", "i": 6, "op": "DEFINIR", "path": "3"},
        {"detail": "fila EN (2 elemento(s))", "i": 7, "op": "PARA_CADA", "path": "4"},
        {"detail": "n = 1", "i": 8, "op": "ASIGNAR", "path": "4.0.0"},
        {"detail": "n = 3", "i": 9, "op": "ASIGNAR", "path": "4.1.0"},
        {"detail": "i = 0", "i": 10, "op": "DEFINIR", "path": "5"},
        {"detail": "i < 2", "i": 11, "op": "MIENTRAS", "path": "6"},
        {"detail": "i = 1", "i": 12, "op": "ASIGNAR", "path": "6.0"},
        {"detail": "i = 2", "i": 13, "op": "ASIGNAR", "path": "6.0"}])~"));
    // A loop variable outlives its loop and keeps the last element, so fila is 2.
    EXPECT_EQ(reply["variables"],
              runtime_value(R"({"fila": 2.0, "i": 2.0, "n": 3.0, "otra": "entonces", "rama": "sino"})"));
    // Every step is traced: later checks of the loop condition are not steps.
    EXPECT_EQ(reply["steps"], 13);
    // The total counts the statements written in the program, nested ones included. Visited counts
    // distinct trace paths: two statements never ran, which leaves 11, and the second round of
    // PARA CADA adds a path of its own, which makes 12.
    EXPECT_EQ(reply["coverage"], runtime_value(R"({"total": 13, "unvisited_roots": [], "visited": 12})"));
    EXPECT_EQ(reply["ok"], true);
}

TEST(SimulateTest, LoopOverAStoreCoverage) {
    Value reply = simulate({ParaCada{"f", "filas", {Asignar{"a", "f"}, Asignar{"b", "f"}}}}, Value::object(),
                           runtime_value(R"({"filas": [1, 2, 3]})"));
    // One path for the loop and two for each of three rounds make 7, so visited can exceed the
    // total.
    EXPECT_EQ(reply["coverage"], runtime_value(R"({"total": 3, "unvisited_roots": [], "visited": 7})"));
}

TEST(SimulateTest, StepLimit) {
    const StatementList five = {Asignar{"a", "1"}, Asignar{"b", "1"}, Asignar{"c", "1"}, Asignar{"d", "1"},
                                Asignar{"e", "1"}};
    const Value limit_error = runtime_value(
        R"([{"code": "E_LIMIT", "message": "límite de pasos alcanzado: posible bucle infinito"}])");

    // The first statement is counted and then refused, so steps is the limit plus one while the
    // trace stays empty.
    Value reply = simulate(five, Value::object(), Value::object(), 0);
    EXPECT_EQ(reply["steps"], 1);
    EXPECT_EQ(reply["truncated"], true);
    EXPECT_EQ(reply["trace"], Value::array());
    EXPECT_EQ(reply["errors"], limit_error);
    EXPECT_EQ(reply["ok"], false);

    reply = simulate(five, Value::object(), Value::object(), 3);
    EXPECT_EQ(reply["steps"], 4);
    EXPECT_EQ(reply["trace"].size(), 3u);
    EXPECT_EQ(reply["trace"][2]["i"], 3);
    // Root 3 is the statement that was refused at the limit and root 4 was not reached; neither
    // has a trace entry.
    EXPECT_EQ(reply["coverage"]["unvisited_roots"], runtime_value(R"(["3", "4"])"));
    // The refused statement's effect stays, as documented.
    EXPECT_EQ(reply["variables"].size(), 4u);

    // Loops end at the limit with one entry, also when their body takes no step.
    const StatementList loops[] = {
        {Mientras{"verdadero", {Asignar{"n", "1"}}}},
        {Mientras{"verdadero", {}}},
        {Mientras{"verdadero", {Proceso{"p", {}, {}}}}},
        {Proceso{"p", {}, {Mientras{"1", {}}}}, Llamar{"p", {}, {}}},
        {ParaCada{"x", "filas", {Mientras{"x", {}}}}},
    };
    for (const StatementList& loop : loops) {
        // The store matters just to the last program, where the element 1 makes the inner
        // condition true.
        reply = simulate(loop, Value::object(), runtime_value(R"({"filas": [1]})"), 50);
        EXPECT_EQ(reply["errors"], limit_error);
        EXPECT_EQ(reply["steps"], 51);
        EXPECT_EQ(reply["truncated"], true);
    }

    // A RETURN refused at the limit still ends its process, but nothing runs after it.
    reply = simulate({Proceso{"f", {}, {Devolver{"1"}}}, Llamar{"f", {}, "r"}, Asignar{"y", "2"}},
                     Value::object(), Value::object(), 1);
    // The call is step 1 and DEVOLVER is step 2, which a limit of 1 refuses. Its value still
    // reaches r, but y is not assigned.
    EXPECT_EQ(reply["errors"], limit_error);
    EXPECT_EQ(reply["steps"], 2);
    EXPECT_EQ(reply["variables"], runtime_value(R"({"r": 1.0})"));

    // A raise refused at the limit is reported beside the limit.
    reply = simulate({GenerarError{"m", "c"}}, Value::object(), Value::object(), 0);
    EXPECT_EQ(
        reply["errors"],
        runtime_value(R"([{"code": "E_LIMIT", "message": "límite de pasos alcanzado: posible bucle infinito"},
        {"code": "c", "message": "m", "raised": true}])"));
}

TEST(SimulateTest, CallDepth) {
    const StatementList endless = {Proceso{"f", {}, {Llamar{"f", {}, {}}}}, Llamar{"f", {}, {}}};
    const Value depth_error = runtime_value(
        R"~([{"code": "E_DEPTH", "message": "demasiada profundidad de llamadas (posible recursión infinita)"}])~");
    Value reply = simulate(endless, Value::object(), Value::object(), 20000, 16);
    EXPECT_EQ(reply["errors"], depth_error);
    // The refused call leaves an entry too: 16 calls entered and the one refused make 17. For the
    // same reason a depth of 0 below leaves one entry.
    EXPECT_EQ(reply["trace"].size(), 17u);
    // Each level adds the position of the call in its body: 1, then 1.0, then 1.0.0.
    EXPECT_EQ(reply["trace"][2]["path"], "1.0.0");

    reply = simulate(endless, Value::object(), Value::object(), 20000, 0);
    EXPECT_EQ(reply["errors"], depth_error);
    EXPECT_EQ(reply["trace"].size(), 1u);

    // Nested bodies and calls together are bounded.
    reply = simulate(deeply_nested_recursion(60), Value::object(), Value::object(), 200000, 64);
    // A call adds its process body and 60 SI bodies, which is 61 levels. Four calls take 244, so
    // the bound of 256 is met within the fifth, far below the call limit of 64. Both bounds share
    // the code E_DEPTH and differ in the message.
    EXPECT_EQ(reply["errors"], runtime_value(R"~([{"code": "E_DEPTH",
        "message": "demasiados bloques y llamadas anidados (más de 256 niveles)"}])~"));
    // Each statement run here opens one more level, so the steps equal the bound.
    EXPECT_EQ(reply["steps"], 256);
}

#if defined(__unix__)
// Runs `work` on a thread with a stack of `bytes`, as small as the main thread's on some desktops.
void run_on_small_stack(std::size_t bytes, void (*work)()) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // The thread takes one void pointer, so the function pointer travels as that and is cast back
    // here. Because `work` is a plain function pointer, a lambda passed in must not capture
    // anything.
    auto entry = [](void* argument) -> void* {
        reinterpret_cast<void (*)()>(argument)();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, reinterpret_cast<void*>(work)), 0);
    // Joining before the return keeps the checks made on the thread inside the running test. If
    // the thread could not be created, the ASSERT above has already left, as there is nothing to
    // join.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// clang's AddressSanitizer without optimisation (the sanitizer build) gives
// every local of a frame its own slot and redzones: the same depth takes
// about twice the stack it takes under GCC's. The optimised build keeps the
// desktop figure.
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_FRAMES_INFLATED 1
#endif
#endif
#ifdef VX_FRAMES_INFLATED
constexpr std::size_t small_stack_scale = 2;
#else
constexpr std::size_t small_stack_scale = 1;
#endif

TEST(SimulateTest, DeepestProgramsFitASmallStack) {
    run_on_small_stack(small_stack_scale * 1024 * 1024, [] {
        // With 62 blocks a call adds 63 levels, so four calls take 252 and the fifth runs into the
        // bound of 256. Coming back with an error is the point: running out of stack would end the
        // whole test program.
        Value reply = simulate(deeply_nested_recursion(62), Value::object(), Value::object(), 200000, 64);
        EXPECT_EQ(reply["errors"][0]["code"], "E_DEPTH");
        // As many parentheses as the limit constant allows; the result 1 below shows that the
        // expression was evaluated and not refused.
        std::string nested =
            std::string(max_expression_nesting, '(') + "1" + std::string(max_expression_nesting, ')');
        reply = simulate({Asignar{"x", nested}});
        EXPECT_EQ(reply["variables"]["x"], 1.0);
    });
}
#endif

TEST(SimulateTest, ProcessOutcomes) {
    // DEVOLVER inside the SI leaves the whole process, so doble gives 8 and does not go on to -1.
    // nada accepts too many or too few arguments, and without a DEVOLVER it yields null. Its
    // variable visto is local and does not show in the reply. FINALIZAR inside fin ends the whole
    // run and not just the process.
    const StatementList program = {
        Proceso{"doble", {"x"}, {Si{"x > 0", {Devolver{"x * 2"}}, {}}, Devolver{"-1"}}},
        Proceso{"nada", {"a", "b"}, {Asignar{"visto", "b"}}},
        Llamar{"doble", {"4"}, "d"},
        Llamar{"doble", {"4"}, std::nullopt},
        Llamar{"nada", {"1", "2", "3"}, "n"},
        Llamar{"nada", {"1"}, std::nullopt},
        Asignar{"x", "'mío'"},
        Proceso{"fin", {}, {Finalizar{}, Asignar{"nunca", "1"}}},
        Llamar{"fin", {}, {}},
        Asignar{"tampoco", "1"},
    };
    Value reply = simulate(program);
    EXPECT_EQ(reply["errors"], Value::array());
    EXPECT_EQ(reply["returned"], nullptr);
    EXPECT_EQ(reply["variables"], runtime_value(R"({"d": 8.0, "n": null, "x": "mío"})"));
    EXPECT_EQ(reply["trace"].back(),
              runtime_value(R"({"detail": "", "i": 13, "op": "FINALIZAR", "path": "8.0"})"));
    // The process declarations at 0, 1 and 7 have no trace entry either, yet they are not listed
    // as unvisited.
    EXPECT_EQ(reply["coverage"]["unvisited_roots"], runtime_value(R"(["9"])"));

    reply = simulate({Devolver{"5"}, Asignar{"no", "1"}});
    // At the top level DEVOLVER ends the run as a success and fills "returned"; the assignment
    // after it is not run.
    EXPECT_EQ(reply["returned"], 5.0);
    // Numbers are floating point in the simulator, so an integer literal comes back as a float.
    EXPECT_TRUE(reply["returned"].is_number_float());
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(simulate({Devolver{std::nullopt}})["trace"][0]["detail"], "vacío");
}

TEST(SimulateTest, ValueBounds) {
    // A store put into itself doubles every time: the run stops at the element bound.
    Value reply = simulate({Mientras{"verdadero", {Guardar{"t", "t"}}}});
    EXPECT_EQ(
        reply["errors"],
        runtime_value(
            R"([{"code": "E_STORE", "message": "GUARDAR en «t»: el almacén pasaría de 100000 elementos"}])"));
    // Starting from one element, 17 doublings give 131072, past the bound of 100000. Staying below
    // 40 also shows that the step limit played no part.
    EXPECT_LT(reply["steps"].get<int>(), 40);

    // From 2 bytes, 19 doublings give exactly 1048576, which is still allowed; the next one is
    // refused.
    reply = simulate({Asignar{"x", "'ab'"}, Mientras{"verdadero", {Asignar{"x", "x + x"}}}});
    EXPECT_EQ(reply["errors"], runtime_value(R"([{"code": "E_EXPR",
        "message": "texto demasiado largo: el resultado pasaría de 1048576 bytes"}])"));

    // An empty list wrapped 62 times is 63 levels deep, and the store's own list around it makes
    // 64. Appending 1 keeps that depth, while putting the store into itself would make 65.
    Value deep = Value::array();
    for (int i = 0; i < 62; ++i)
        deep = Value::array({deep});
    reply =
        simulate({Guardar{"t", "1"}, Guardar{"t", "t"}}, Value::object(), Value{{"t", Value::array({deep})}});
    EXPECT_EQ(reply["errors"], runtime_value(R"([{"code": "E_STORE",
        "message": "GUARDAR en «t»: el almacén pasaría de 64 niveles de anidamiento"}])"));
    // Just the first GUARDAR is counted, as a statement that fails is not a step.
    EXPECT_EQ(reply["steps"], 1);

    reply = simulate({Recibir{"big", std::nullopt}, Mientras{"verdadero", {Guardar{"t", "big"}}}},
                     Value{{"big", std::string(max_text_bytes, 'x')}});
    EXPECT_EQ(reply["errors"], runtime_value(R"([{"code": "E_STORE",
        "message": "GUARDAR en «t»: el almacén pasaría de 16777216 bytes de texto"}])"));
    // RECIBIR and MIENTRAS leave one entry each. Then 16 copies fill the store's text limit
    // exactly, and the seventeenth is refused without an entry.
    EXPECT_EQ(reply["trace"].size(), 2u + 16u);
    // Details of large values are cut.
    for (const Value& entry : reply["trace"])
        EXPECT_LE(entry["detail"].get<std::string>().size(), 520u);
}

}  // namespace
}  // namespace vx
