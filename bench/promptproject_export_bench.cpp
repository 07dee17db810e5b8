// promptproject.export through the C interface beside promptproject.get of
// the same stored prompt project: a generated design of 200 requirements, 40
// processes with pseudocode, 30 entities of 10 fields, 10 diagrams of 100
// nodes (half of them without positions) and 20 stored mockups of its
// project. The export is meant to stay under 10 times the get.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "core_session.h"
#include "timing_reporter.h"

namespace {

using Json = nlohmann::json;

// Builds a fixed design document and a set of mockups, stores them once through the core, and
// times two ops on that one stored id. make_document and make_mockup just produce JSON; Stored
// sends it, and run_op wraps the same payload for either op before main prints the ratio of the
// two times. Cross references match because both sides format their index with num, which pads to
// three digits: 7 gives "007" and 199 stays "199".
std::string num(int i) {
    std::string digits = std::to_string(i);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// The content depends on loop indexes alone, so each run stores the same document. Lists missing
// from the initializer, such as requirements, start as the null that operator[] inserts, which
// push_back turns into an array.
Json make_document() {
    Json document = {
        {"name", "Tienda"},
        {"identity",
         {{"name", "Tienda"},
          {"description", "Pedidos."},
          {"problem", "p"},
          {"users", {"u"}},
          {"scope", {"pedidos", "catalogo"}}}},
        {"architecture",
         {{"platform", "web"},
          {"language", "TypeScript"},
          {"database", "PostgreSQL"},
          {"environments", {"dev", "prod"}},
          {"deploy_strategy", "azul-verde"}}},
        {"visual", {{"style", "minimal"}, {"palette", {{{"name", "Primario"}, {"hex", "#1E88E5"}}}}}},
        {"instructions", {{"must_read_order", {"PROMPTPROJECT.md", "03-datos/"}}, {"workflow", {"leer"}}}}};
    for (int i = 0; i < 200; ++i) {
        // The test for 5 comes before the one for 7, so 35 is non_functional while 7 is
        // business_rule. The modulo keeps links within the 30 entities and 40 processes:
        // requirement 45 points to E015 and p-005.
        document["requirements"].push_back(
            {{"id", "r-" + num(i)},
             {"code", "FR-" + num(i)},
             {"kind", i % 5 == 0 ? "non_functional" : (i % 7 == 0 ? "business_rule" : "functional")},
             {"title", "Requerimiento " + num(i)},
             {"statement", "El sistema hace " + num(i)},
             {"status", "approved"},
             {"priority", "must"},
             {"acceptance", {"criterio uno", "criterio dos"}},
             {"links", {"entity:E" + num(i % 30), "process:p-" + num(i % 40)}}});
    }
    for (int i = 0; i < 30; ++i) {
        // The outer braces make this an array holding one object, the primary key. As a bare
        // object it would make push_back(field) below throw.
        Json fields = {{{"name", "id"}, {"data_type", "entero"}, {"key", "primary"}}};
        for (int f = 1; f < 10; ++f) {
            Json field = {{"name", "campo_" + num(f)},
                          {"data_type", f % 2 ? "varchar(80)" : "decimal(10,2)"},
                          {"default_value", f % 3 ? "0" : "texto"}};
            // Each entity after the first refers to the one before it, E005 to E004, so they form
            // a chain. The field replaced is campo_001, which leaves campo_002 in place for the
            // index named below.
            if (f == 1 && i > 0)
                field = {{"name", "padre_id"}, {"key", "foreign"}, {"references", "E" + num(i - 1)}};
            fields.push_back(field);
        }
        document["data_model"]["entities"].push_back({{"id", "e-" + num(i)},
                                                      {"name", "E" + num(i)},
                                                      {"description", "Entidad " + num(i)},
                                                      {"fields", fields},
                                                      {"indexes", {"campo_002"}},
                                                      {"rules", {"regla"}}});
    }
    for (int i = 0; i < 40; ++i) {
        // Names repeat after 20, so p-003 and p-023 share one and differ by id. Outputs are
        // shifted by 7 and wrap, process 25 writing to E002, and i * 5 reaches at most 195, inside
        // the 200 requirement codes.
        document["processes"].push_back(
            {{"id", "p-" + num(i)},
             {"name", "Proceso " + num(i % 20)},
             {"summary", "Hace algo."},
             {"inputs", {"E" + num(i % 30)}},
             {"outputs", {"E" + num((i + 7) % 30)}},
             {"pseudocode",
              {{"statements",
                {{{"op", "consultar"}, {"target", "E" + num(i % 30)}, {"query", "todo"}},
                 {{"op", "si"},
                  {"condition", "ok"},
                  {"then_body", {{{"op", "guardar"}, {"target", "E" + num((i + 7) % 30)}}}},
                  {"else_body", {{{"op", "generar_error"}, {"message", "fallo"}}}}}}}}},
             {"errors", {"fallo"}},
             {"links", {"requirement:FR-" + num(i * 5)}}});
    }
    for (int i = 0; i < 10; ++i) {
        Json diagram = {{"id", "g-" + num(i)}, {"kind", "flow"}, {"title", "Diagrama " + num(i)}};
        for (int n = 0; n < 100; ++n) {
            Json node = {{"id", "n" + num(n)},
                         {"label", "Nodo <" + num(n) + ">"},
                         {"shape", n % 3 ? "rounded" : "note"}};
            const int column = n % 10;
            const int row = n / 10;
            // Odd diagrams get a grid of ten nodes per row: node 37 is in column 7, row 3, at x
            // 1510 and y 400. Even ones have no x or y keys at all.
            if (i % 2 == 1) node.update({{"x", 40.0 + 210 * column}, {"y", 40.0 + 120 * row}});
            diagram["nodes"].push_back(node);
            // Node 0 has no predecessor, so each diagram is one line of 99 edges.
            if (n > 0)
                diagram["edges"].push_back(
                    {{"from", "n" + num(n - 1)}, {"to", "n" + num(n)}, {"label", "a"}});
        }
        document["diagrams"].push_back(diagram);
    }
    // The cases cover FR-000 to FR-099, which leaves the upper half of the requirements without
    // one.
    for (int i = 0; i < 100; ++i)
        document["testing"]["cases"].push_back({{"id", "tc-" + num(i)},
                                                {"requirement", "FR-" + num(i)},
                                                {"title", "Caso " + num(i)},
                                                {"given", "g"},
                                                {"then", "t"}});
    return document;
}

// Children are 24 high and 30 apart, so the last ends at 10 + 30 * 19 + 24 = 604, within the 800
// of the screen. Names repeat after ten: mockups 3 and 13 share theirs.
Json make_mockup(int i) {
    Json children = Json::array();
    for (int c = 0; c < 20; ++c)
        children.push_back({{"id", "c" + num(c)},
                            {"kind", "text"},
                            {"name", "Texto " + num(c)},
                            {"layout", {{"x", 10}, {"y", 10 + 30 * c}, {"w", 200}, {"h", 24}}},
                            {"text", {{"value", "Hola " + num(c)}}}});
    return {{"name", "Pantalla " + num(i % 10)},
            {"viewport", {{"width", 1280}, {"height", 800}}},
            {"root",
             {{"id", "root"},
              {"kind", "screen"},
              {"name", "Pantalla"},
              {"layout", {{"x", 0}, {"y", 0}, {"w", 1280}, {"h", 800}}},
              {"children", children}}}};
}

// A reply without "data" gives null here, and converting that null to a string, as Stored does for
// the ids, throws.
Json data(vx::bench::CoreSession& core, const char* op, const Json& payload) {
    return Json::parse(core.run(Json{{"op", op}, {"payload", payload}}.dump()))["data"];
}

// The stored prompt project and its project's mockups, made once per run.
struct Stored {
    vx::bench::CoreSession core;
    std::string request;
    Stored() {
        const std::string project = data(core, "project.create", {{"name", "Tienda"}})["id"];
        const std::string id = data(core, "promptproject.create",
                                    {{"project_id", project}, {"document", make_document()}})["id"];
        for (int i = 0; i < 20; ++i)
            data(core, "mockup.create", {{"project_id", project}, {"document", make_mockup(i)}});
        // Just the payload is kept as text; run_op adds the op around it.
        request = Json{{"prompt_project_id", id}}.dump();
    }
};

Stored& stored() {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, so the static keeps the setup from being repeated.
    static Stored made;
    return made;
}

void run_op(benchmark::State& state, const std::string& op) {
    Stored& s = stored();
    // The op is joined in unescaped, so it must hold no quotes or backslashes.
    const std::string request = R"({"op":")" + op + R"(","payload":)" + s.request + "}";
    vx::bench::time_request(state, s.core, request);
}

void BM_Get(benchmark::State& state) {
    run_op(state, "promptproject.get");
}

void BM_Export(benchmark::State& state) {
    run_op(state, "promptproject.export");
}

BENCHMARK(BM_Get)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        // The names must equal those of the functions registered above, since BENCHMARK names a
        // benchmark after its function.
        const double get = times.seconds("BM_Get");
        const double exported = times.seconds("BM_Export");
        // Both times must be above zero, which also guards the division: 2 ms against 12 ms prints
        // 6.00.
        if (get > 0 && exported > 0)
            std::printf("promptproject.export: %.2f x promptproject.get (goal: under 10)\n", exported / get);
    });
}
