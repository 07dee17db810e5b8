// The blueprint's ops through the C interface on blueprints of 1,000, 5,000
// and 20,000 nodes with specs (the benchmark's argument): save and get beside
// the bare SQLite save and read of the same rows (a save writes only the rows
// that differ from the stored ones, so it is timed again with every node
// moved by each save), validate and autofix_plan of
// the same document with defects spread through it (unnamed nodes, dangling
// and self connections, decisions without branches, isolated nodes), and
// apply_changeset of 100 changes. The table at the end gives each op's growth
// exponent between the two largest sizes, meant to stay at most 1.15.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "blueprint_fixture.h"
#include "scale_table.h"

namespace {

using namespace vx::bench;

// One stored blueprint per size, made once and shared by the ops.
CoreCase& stored(long nodes) {
    static std::map<long, std::unique_ptr<CoreCase>> made;
    auto& slot = made[nodes];
    if (!slot) slot = std::make_unique<CoreCase>(static_cast<int>(nodes));
    return *slot;
}

BareCase& bare(long nodes) {
    static std::map<long, std::unique_ptr<BareCase>> made;
    auto& slot = made[nodes];
    if (!slot) {
        slot = std::make_unique<BareCase>(static_cast<int>(nodes));
        slot->save();
    }
    return *slot;
}

// The stored document with a defect in every few dozen nodes and connections.
Json with_defects(Json document) {
    Json& nodes = document["nodes"];
    const std::size_t count = nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 50 == 7) nodes[i]["name"] = "";
        if (i % 100 == 3) nodes[i]["kind"] = "decision";
        if (i % 100 == 0)
            nodes.push_back({{"id", "iso-" + std::to_string(i)},
                             {"kind", "data"},
                             {"name", "Nota"},
                             {"position", {{"x", 0.0}, {"y", 0.0}}}});
    }
    Json& connections = document["connections"];
    for (std::size_t i = 0; i < connections.size(); ++i) {
        if (i % 100 == 11) connections[i]["target"] = "missing";
        if (i % 100 == 13) connections[i]["target"] = connections[i]["source"];
    }
    return document;
}

// 100 changes that leave the blueprint as they found it: 20 nodes added and
// linked in, 20 nodes moved, 20 connections relabelled, and the added nodes
// removed again with their connections.
Json round_trip_changes(long nodes) {
    Json changes = Json::array();
    const long step = nodes / 20;
    for (int i = 0; i < 20; ++i) {
        changes.push_back({{"op", "add_node"},
                           {"node",
                            {{"id", "tmp-" + std::to_string(i)},
                             {"kind", "component"},
                             {"name", "Paso nuevo"},
                             {"position", {{"x", 1.0 * i}, {"y", -50.0}}}}}});
    }
    for (int i = 0; i < 20; ++i) {
        changes.push_back({{"op", "add_connection"},
                           {"connection",
                            {{"id", "tmp-c-" + std::to_string(i)},
                             {"source", "n" + std::to_string(i * step)},
                             {"target", "tmp-" + std::to_string(i)},
                             {"kind", "flow"}}}});
    }
    for (int i = 0; i < 20; ++i)
        changes.push_back({{"op", "update_node"},
                           {"node_id", "n" + std::to_string(i * step + 1)},
                           {"position", {{"x", 5.0 * i}, {"y", 30.0}}}});
    for (int i = 0; i < 20; ++i)
        changes.push_back({{"op", "update_connection"},
                           {"connection_id", "c" + std::to_string(i * step + 2)},
                           {"label", "paso " + std::to_string(i)}});
    for (int i = 0; i < 20; ++i)
        changes.push_back({{"op", "remove_node"}, {"node_id", "tmp-" + std::to_string(i)}});
    return changes;
}

void BM_BareSave(benchmark::State& state) {
    BareCase& b = bare(state.range(0));
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        b.save();
}

void BM_Save(benchmark::State& state) {
    CoreCase& c = stored(state.range(0));
    time_execute(state, c.handle, c.save_request);
}

void BM_SaveMoved(benchmark::State& state) {
    stored(state.range(0)).time_moved_saves(state);
}

void BM_BareGet(benchmark::State& state) {
    BareCase& b = bare(state.range(0));
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(b.read());
}

void BM_Get(benchmark::State& state) {
    CoreCase& c = stored(state.range(0));
    time_execute(state, c.handle, c.get_request);
}

void BM_Validate(benchmark::State& state) {
    CoreCase& c = stored(state.range(0));
    const std::string request =
        Json{{"op", "blueprint.validate"}, {"payload", {{"document", with_defects(c.document)}}}}.dump();
    time_execute(state, c.handle, request);
}

void BM_AutofixPlan(benchmark::State& state) {
    CoreCase& c = stored(state.range(0));
    const std::string request =
        Json{{"op", "blueprint.autofix_plan"}, {"payload", {{"document", with_defects(c.document)}}}}.dump();
    time_execute(state, c.handle, request);
}

void BM_ApplyChangeset(benchmark::State& state) {
    CoreCase& c = stored(state.range(0));
    const std::string request =
        Json{{"op", "blueprint.apply_changeset"},
             {"payload",
              {{"blueprint_id", c.blueprint_id},
               {"changeset", {{"rationale", "bench"}, {"changes", round_trip_changes(state.range(0))}}}}}}
            .dump();
    time_execute(state, c.handle, request);
}

constexpr long kSizes[] = {1000, 5000, 20000};

void sizes(benchmark::internal::Benchmark* b) {
    for (const long size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BareSave)->Apply(sizes);
BENCHMARK(BM_Save)->Apply(sizes);
BENCHMARK(BM_SaveMoved)->Apply(sizes);
BENCHMARK(BM_BareGet)->Apply(sizes);
BENCHMARK(BM_Get)->Apply(sizes);
BENCHMARK(BM_Validate)->Apply(sizes);
BENCHMARK(BM_AutofixPlan)->Apply(sizes);
BENCHMARK(BM_ApplyChangeset)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    return run_scale_benchmarks(argc, argv, [](const TimingReporter& times) {
        print_scale_table(times, "blueprint (nodes)", {std::begin(kSizes), std::end(kSizes)},
                          {{"baseline: bare save", "BM_BareSave"},
                           {"blueprint.save", "BM_Save"},
                           {"blueprint.save, every node moved", "BM_SaveMoved"},
                           {"baseline: bare read", "BM_BareGet"},
                           {"blueprint.get", "BM_Get"},
                           {"blueprint.validate", "BM_Validate"},
                           {"blueprint.autofix_plan", "BM_AutofixPlan"},
                           {"blueprint.apply_changeset (100 changes)", "BM_ApplyChangeset"}});
        std::printf("\n%-20s %11s %11s %11s\n", "times the bare op", "1000", "5000", "20000");
        // Each op with the bare op it is measured against.
        struct Ratio {
            const char* label;
            const char* op;
            const char* baseline;
        };
        for (const Ratio& ratio :
             {Ratio{"blueprint.save", "Save", "Save"}, Ratio{"save, all moved", "SaveMoved", "Save"},
              Ratio{"blueprint.get", "Get", "Get"}}) {
            std::printf("%-20s", ratio.label);
            for (const long size : kSizes) {
                const std::string at = "/" + std::to_string(size);
                const double core = times.seconds(std::string("BM_") + ratio.op + at);
                const double base = times.seconds(std::string("BM_Bare") + ratio.baseline + at);
                if (core > 0 && base > 0) {
                    std::printf(" %10.2fx", core / base);
                } else {
                    std::printf(" %11s", "-");
                }
            }
            std::printf("\n");
        }
    });
}
