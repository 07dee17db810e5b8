// promptproject.evaluate through the C interface beside
// promptproject.import_document of the same document (read and written back
// whole): a generated design of 200 requirements, 40 processes, 30 entities,
// 10 diagrams and 60 tasks whose links, shared files and dependencies make
// the link check, the file-conflict pairs and the coverage step do real work.
// The evaluation is meant to stay under 3 times the import.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "core_session.h"

namespace {

using Json = nlohmann::json;

// Pads with zeros up to the given width: 7 becomes "007", and a longer number is kept whole. The
// size test comes before the subtraction because that is unsigned and would wrap.
std::string num(int i, int width = 3) {
    std::string digits = std::to_string(i);
    return std::string(digits.size() < static_cast<std::size_t>(width) ? width - digits.size() : 0, '0') +
           digits;
}

Json make_document() {
    Json document = {
        {"name", "Tienda"},
        {"identity", {{"name", "Tienda"}, {"problem", "p"}, {"users", {"u"}}, {"scope", {"s"}}}},
        {"architecture",
         {{"platform", "web"}, {"language", "TypeScript"}, {"database", "PostgreSQL"}, {"auth", "JWT"}}}};
    for (int i = 0; i < 30; ++i) {
        Json fields = {{{"name", "id"}, {"data_type", "entero"}, {"key", "primary"}}};
        // Each entity after the first refers to the one before it, by name and field: E005 points
        // at E004.id. This gives one chain of 30 entities with no cycle.
        if (i > 0)
            fields.push_back(
                {{"name", "padre_id"}, {"key", "foreign"}, {"references", "E" + num(i - 1) + ".id"}});
        document["data_model"]["entities"].push_back(
            {{"id", "e-" + num(i)}, {"name", "E" + num(i)}, {"fields", fields}});
    }
    // The indexes stay in range, so the links have targets: i * 5 ends at 195 of 200 requirements,
    // and the entity index wraps at 30. Process 25 reads E025 and writes E002.
    for (int i = 0; i < 40; ++i) {
        document["processes"].push_back(
            {{"id", "p-" + num(i)},
             {"name", "Proceso " + num(i)},
             {"inputs", {"E" + num(i % 30)}},
             {"outputs", {"E" + num((i + 7) % 30)}},
             {"pseudocode",
              {{"statements",
                {{{"op", "consultar"}, {"target", "E" + num(i % 30)}, {"query", "todo"}},
                 {{"op", "si"},
                  {"condition", "ok"},
                  {"then_body", {{{"op", "guardar"}, {"target", "E" + num((i + 7) % 30)}}}},
                  {"else_body", {{{"op", "guardar"}, {"target", "archivo"}}}}}}}}},
             {"errors", {"fallo"}},
             {"links",
              {"requirement:FR-" + num(i * 5), "entity:E" + num(i % 30), "diagram:g-" + num(i % 10)}}});
    }
    for (int i = 0; i < 200; ++i) {
        // Each modulus equals the count of its target section. Requirement 170 links to E020,
        // p-010, t-050, c-000 and the API c-000/a-1. Every seventh, from 0 to 196, is a
        // permission, which makes 29 of them.
        document["requirements"].push_back(
            {{"id", "r-" + num(i)},
             {"code", "FR-" + num(i)},
             {"kind", i % 7 == 0 ? "permission" : "functional"},
             {"title", "Requerimiento " + num(i)},
             {"statement", "El sistema hace " + num(i)},
             {"status", "approved"},
             {"acceptance", {"ok"}},
             {"links",
              {"entity:E" + num(i % 30), "process:p-" + num(i % 40), "task:t-" + num(i % 60),
               "component:c-" + num(i % 10), "api:c-" + num(i % 10) + "/a-1"}}});
        document["testing"]["cases"].push_back(
            {{"id", "tc-" + num(i)}, {"requirement", "FR-" + num(i)}, {"title", "Caso " + num(i)}});
    }
    for (int i = 0; i < 10; ++i) {
        Json diagram = {{"id", "g-" + num(i)}, {"kind", "architecture"}, {"title", "Diagrama " + num(i)}};
        for (int n = 0; n < 10; ++n) {
            // Ten nodes per diagram but a step of four, so neighbouring diagrams share processes:
            // the first covers p-000 to p-009, the second p-004 to p-013. The last diagram wraps
            // round to p-005.
            diagram["nodes"].push_back({{"id", "n" + num(n)},
                                        {"label", "Nodo"},
                                        {"x", 40.0 + n},
                                        {"y", 120.0},
                                        {"links", {"process:p-" + num((i * 4 + n) % 40)}}});
            if (n > 0)
                diagram["edges"].push_back(
                    {{"id", "x" + num(n)}, {"from", "n" + num(n - 1)}, {"to", "n" + num(n)}});
        }
        document["diagrams"].push_back(diagram);
        // The API id a-1 is the same in all ten components, which is why a link to an API names
        // the component as well, as in "api:c-003/a-1".
        document["components"].push_back({{"id", "c-" + num(i)},
                                          {"name", "Componente " + num(i)},
                                          {"apis",
                                           {{{"id", "a-1"},
                                             {"method", "GET"},
                                             {"path", "/r" + num(i)},
                                             {"links", {"entity:E" + num(i)}}}}}});
    }
    for (int i = 0; i < 60; ++i) {
        // Task i takes three requirements, two by code and one by id, so both ways of naming them
        // are exercised. Task 59 ends at r-179, which leaves FR-180 to FR-199 in no task's list.
        Json task = {{"id", "t-" + num(i)},
                     {"title", "Tarea " + num(i)},
                     {"requirements", {"FR-" + num(i * 3), "FR-" + num(i * 3 + 1), "r-" + num(i * 3 + 2)}},
                     {"tests", {"tc-" + num(i * 3)}},
                     {"files", {"src/modulo-" + num(i % 12) + ".ts", "README.md"}},
                     {"acceptance", {"ok"}},
                     {"status", "planned"},
                     {"links", {"component:c-" + num(i % 10)}}};
        // Chains of five, so many pairs share README.md with and without an order.
        if (i % 5 != 0) task["depends_on"] = {"t-" + num(i - 1)};
        // All 60 tasks name README.md, which makes 1770 pairs. The 12 chains order 120 of them,
        // directly or through other tasks, and leave 1650 without an order. Tasks that share a
        // module file are 12 or more apart, so they fall in different chains.
        document["tasks"].push_back(task);
    }
    document["instructions"] = {{"workflow", {"leer"}}, {"forbidden", {"nada"}}};
    return document;
}

// Built once and used by both operations, so their times refer to the same input.
const Json& document() {
    static const Json made = make_document();
    return made;
}

// The request text is complete before time_request is called. The session belongs to this one
// call, so the two operations do not share one.
void run_op(benchmark::State& state, const char* op) {
    vx::bench::CoreSession core;
    const std::string request = Json{{"op", op}, {"payload", {{"document", document()}}}}.dump();
    vx::bench::time_request(state, core, request);
    state.counters["request_bytes"] = static_cast<double>(request.size());
}

void BM_ImportDocument(benchmark::State& state) {
    run_op(state, "promptproject.import_document");
}

void BM_Evaluate(benchmark::State& state) {
    run_op(state, "promptproject.evaluate");
}

BENCHMARK(BM_ImportDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMillisecond);

}  // namespace

// The library's own main is enough here: no ratio is worked out, so the two rows are compared by
// hand.
BENCHMARK_MAIN();
