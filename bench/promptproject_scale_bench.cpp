// The design document's ops through the C interface at 1, 4 and 16 times the
// size of the other design benchmarks (200, 800 and 3,200 requirements, the
// benchmark's argument, with processes, entities, diagrams and tasks in
// proportion). The table at the end gives each op's growth exponent between
// the two largest sizes, meant to stay at most 1.15; its baseline is the same
// request text read and written by the JSON library, whose cost grows with
// the text alone.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

#include "core_session.h"
#include "design_document.h"
#include "scale_table.h"

namespace {

using Json = nlohmann::json;

constexpr long kUnit = 200;  // requirements per unit of scale

// One stored prompt project per size, in a database of its own, made once.
struct Stored {
    vx::bench::CoreSession core;
    Json document;
    std::string project_id;
    std::string prompt_project_id;

    explicit Stored(int scale) : document(vx::bench::make_design_document<Json>(scale)) {
        project_id = data("project.create", {{"name", "Tienda"}})["id"];
        prompt_project_id =
            data("promptproject.create", {{"project_id", project_id}, {"document", document}})["id"];
    }
    Json data(const char* op, const Json& payload) {
        return Json::parse(core.run(Json{{"op", op}, {"payload", payload}}.dump()))["data"];
    }
};

Stored& stored(long requirements) {
    static std::map<long, std::unique_ptr<Stored>> made;
    auto& slot = made[requirements];
    if (!slot) slot = std::make_unique<Stored>(static_cast<int>(requirements / kUnit));
    return *slot;
}

// What each op's payload holds beside or instead of the document.
enum class Takes { document, stored_id, both, create };

void run_op(benchmark::State& state, const char* op, Takes takes, const Json& extra = Json::object()) {
    Stored& s = stored(state.range(0));
    Json payload = extra;
    if (takes != Takes::stored_id) payload["document"] = s.document;
    if (takes == Takes::stored_id || takes == Takes::both) payload["prompt_project_id"] = s.prompt_project_id;
    if (takes == Takes::create) payload["project_id"] = s.project_id;
    const std::string request = Json{{"op", op}, {"payload", payload}}.dump();
    vx::bench::time_request(state, s.core, request);
    state.counters["request_bytes"] = static_cast<double>(request.size());
}

// The baseline: the import request's text read and written again by the
// JSON library.
void BM_ParseAndWrite(benchmark::State& state) {
    Stored& s = stored(state.range(0));
    const std::string request =
        Json{{"op", "promptproject.import_document"}, {"payload", {{"document", s.document}}}}.dump();
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(Json::parse(request).dump());
}

void BM_ImportDocument(benchmark::State& state) {
    run_op(state, "promptproject.import_document", Takes::document);
}
void BM_Create(benchmark::State& state) {
    run_op(state, "promptproject.create", Takes::create);
}
void BM_Save(benchmark::State& state) {
    run_op(state, "promptproject.save", Takes::both);
}
void BM_Get(benchmark::State& state) {
    run_op(state, "promptproject.get", Takes::stored_id);
}
void BM_Evaluate(benchmark::State& state) {
    run_op(state, "promptproject.evaluate", Takes::document);
}
void BM_Graph(benchmark::State& state) {
    run_op(state, "promptproject.graph", Takes::document);
}
// The first entity: every level of the chain of entities refers to it.
void BM_Impact(benchmark::State& state) {
    run_op(state, "promptproject.impact", Takes::document, {{"target", "entity:E00000"}});
}
void BM_Export(benchmark::State& state) {
    run_op(state, "promptproject.export", Takes::stored_id);
}
void BM_MasterPrompt(benchmark::State& state) {
    run_op(state, "promptproject.master_prompt", Takes::document);
}
void BM_SeedTasks(benchmark::State& state) {
    run_op(state, "promptproject.seed_tasks", Takes::document);
}
void BM_DeriveComponents(benchmark::State& state) {
    run_op(state, "promptproject.derive_components", Takes::document);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(kUnit)->Arg(4 * kUnit)->Arg(16 * kUnit)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ParseAndWrite)->Apply(sizes);
BENCHMARK(BM_ImportDocument)->Apply(sizes);
BENCHMARK(BM_Create)->Apply(sizes);
BENCHMARK(BM_Save)->Apply(sizes);
BENCHMARK(BM_Get)->Apply(sizes);
BENCHMARK(BM_Evaluate)->Apply(sizes);
BENCHMARK(BM_Graph)->Apply(sizes);
BENCHMARK(BM_Impact)->Apply(sizes);
BENCHMARK(BM_Export)->Apply(sizes);
BENCHMARK(BM_MasterPrompt)->Apply(sizes);
BENCHMARK(BM_SeedTasks)->Apply(sizes);
BENCHMARK(BM_DeriveComponents)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    return vx::bench::run_scale_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        vx::bench::print_scale_table(times, "design document (requirements)", {kUnit, 4 * kUnit, 16 * kUnit},
                                     {{"baseline: JSON read and write", "BM_ParseAndWrite"},
                                      {"promptproject.import_document", "BM_ImportDocument"},
                                      {"promptproject.create", "BM_Create"},
                                      {"promptproject.save", "BM_Save"},
                                      {"promptproject.get", "BM_Get"},
                                      {"promptproject.evaluate", "BM_Evaluate"},
                                      {"promptproject.graph", "BM_Graph"},
                                      {"promptproject.impact", "BM_Impact"},
                                      {"promptproject.export", "BM_Export"},
                                      {"promptproject.master_prompt", "BM_MasterPrompt"},
                                      {"promptproject.seed_tasks", "BM_SeedTasks"},
                                      {"promptproject.derive_components", "BM_DeriveComponents"}});
    });
}
