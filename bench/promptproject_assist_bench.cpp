// The assistant's ops through the C interface beside
// promptproject.import_document of the same document in the same run: a
// generated design of 500 requirements, 100 processes with pseudocode, 50
// entities and 20 diagrams. apply_proposal adds one requirement (its code is
// counted over the 500), seed_tasks relates every process to its requirements
// and cases, and the context of "requirements" lists them all. Each is meant
// to stay under 3 times the import; the last lines give the ratios.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "core_session.h"
#include "timing_reporter.h"

namespace {

using Json = nlohmann::json;

// Pads with zeros to three digits, so 7 gives "007". Ids, codes, names and links all go through
// it, which is what makes a link such as "process:p-007" match the id of its target.
std::string num(int i) {
    std::string digits = std::to_string(i);
    // Numbers of three digits or more are left as they are. The test also keeps the unsigned
    // subtraction from wrapping.
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// Builds the design from loop counters alone, so each run sends the same document. Sections not
// listed in the first initializer start as null and become arrays at their first push_back.
Json make_document() {
    Json document = {
        {"name", "Tienda"},
        {"identity", {{"name", "Tienda"}, {"problem", "p"}, {"users", {"u"}}, {"scope", {"s"}}}},
        {"architecture", {{"platform", "web"}, {"language", "TypeScript"}, {"database", "PostgreSQL"}}},
        {"instructions", {{"verification", {"npm test"}}, {"forbidden", {"sin red"}}}}};
    for (int i = 0; i < 50; ++i) {
        document["data_model"]["entities"].push_back(
            {{"id", "e-" + num(i)},
             {"name", "E" + num(i)},
             {"fields",
              {{{"name", "id"}, {"data_type", "entero"}, {"key", "primary"}}, {{"name", "nombre"}}}}});
    }
    // Process i reads entity i % 50 and writes entity (i + 7) % 50, both by name. Process 45 reads
    // E045 and writes E002, so the index wraps and stays within the 50 entities.
    for (int i = 0; i < 100; ++i) {
        document["processes"].push_back(
            {{"id", "p-" + num(i)},
             {"name", "Proceso " + num(i)},
             {"summary", "Hace " + num(i)},
             {"trigger", "evento"},
             {"inputs", {"E" + num(i % 50)}},
             {"outputs", {"E" + num((i + 7) % 50)}},
             {"pseudocode",
              {{"statements",
                {{{"op", "consultar"}, {"target", "E" + num(i % 50)}, {"query", "todo"}},
                 {{"op", "si"},
                  {"condition", "ok"},
                  {"then_body", {{{"op", "guardar"}, {"target", "E" + num((i + 7) % 50)}}}},
                  {"else_body", {{{"op", "generar_error"}, {"message", "fallo"}}}}},
                 {{"op", "devolver"}, {"value", "ok"}}}}}},
             {"errors", {"fallo"}}});
    }
    // Requirement 357 links to process p-057 and entity E007. With 500 requirements over 100
    // processes, five of them link to each process, which gives seed_tasks relations to collect.
    for (int i = 0; i < 500; ++i) {
        document["requirements"].push_back(
            {{"id", "r-" + num(i)},
             {"code", "FR-" + num(i)},
             {"kind", "functional"},
             {"title", "Requerimiento " + num(i)},
             {"statement", "El sistema hace " + num(i)},
             {"status", "approved"},
             {"acceptance", {"ok " + num(i)}},
             {"links", {"process:p-" + num(i % 100), "entity:E" + num(i % 50), "mockup:m-" + num(i % 10)}}});
        // One test case per requirement, tied to it by code and not by id.
        document["testing"]["cases"].push_back({{"id", "tc-" + num(i)},
                                                {"requirement", "FR-" + num(i)},
                                                {"title", "Caso " + num(i)},
                                                {"then", "ok"}});
    }
    for (int i = 0; i < 20; ++i) {
        Json diagram = {{"id", "g-" + num(i)}, {"kind", "architecture"}, {"title", "Diagrama " + num(i)}};
        for (int n = 0; n < 10; ++n) {
            diagram["nodes"].push_back({{"id", "n" + num(n)}, {"label", "Nodo " + num(n)}, {"shape", "box"}});
            // The first node has no predecessor, so ten nodes give a chain of nine edges.
            if (n > 0) {
                diagram["edges"].push_back({{"id", "x" + num(n)},
                                            {"from", "n" + num(n - 1)},
                                            {"to", "n" + num(n)},
                                            {"kind", "dependency"}});
            }
        }
        document["diagrams"].push_back(diagram);
    }
    return document;
}

// Built on the first call and shared from then on, so the operations are compared on the same
// document.
const Json& document() {
    static const Json made = make_document();
    return made;
}

// The request is turned into text once, before time_request is called, so building and dumping the
// document stay out of the measurement. Each benchmark opens a session of its own.
void run_request(benchmark::State& state, const Json& request) {
    vx::bench::CoreSession core;
    const std::string text = request.dump();
    vx::bench::time_request(state, core, text);
    state.counters["request_bytes"] = static_cast<double>(text.size());
}

// Adds the shared document to the operation's own arguments. The payload must be an object or
// null, since a member is set on it by key; an operation without arguments passes an empty object.
Json request_of(const char* op, Json payload) {
    payload["document"] = document();
    return {{"op", op}, {"payload", std::move(payload)}};
}

void BM_ImportDocument(benchmark::State& state) {
    run_request(state, request_of("promptproject.import_document", Json::object()));
}

// The proposed requirement has a title, a statement and an acceptance list but no id and no code.
void BM_ApplyRequirement(benchmark::State& state) {
    const Json proposal = {
        {"module", "requirements"},
        {"items", {{{"title", "Pago con tarjeta"}, {"statement", "Se paga"}, {"acceptance", {"ok"}}}}}};
    run_request(state, request_of("promptproject.apply_proposal", {{"proposal", proposal}}));
}

void BM_SeedTasks(benchmark::State& state) {
    run_request(state, request_of("promptproject.seed_tasks", Json::object()));
}

void BM_ContextRequirements(benchmark::State& state) {
    run_request(state, request_of("promptproject.context", {{"module", "requirements"}}));
}

// This one is the base of the ratios: when a filter leaves it out, there is nothing to divide by.
BENCHMARK(BM_ImportDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyRequirement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeedTasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextRequirements)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        const double base = times.seconds("BM_ImportDocument");
        // Without a usable import time no ratio is printed at all.
        if (base <= 0) return;
        // These strings have to stay equal to the names of the registered functions, because the
        // times are looked up by name. An operation without a positive time is skipped. An import
        // of 0.040 s and a context call of 0.060 s print 1.50 x.
        for (const char* name : {"BM_ApplyRequirement", "BM_SeedTasks", "BM_ContextRequirements"}) {
            const double ours = times.seconds(name);
            if (ours > 0)
                std::printf("%s: %.2f x promptproject.import_document (goal: under 3)\n", name, ours / base);
        }
    });
}
