// blueprint.save and blueprint.get through the C interface against the same
// rows written and read with bare prepared SQLite statements in one
// transaction, for blueprints of 100, 1,000 and 5,000 nodes with specs. The
// table at the end gives each op's time as a multiple of its baseline; both
// ops are meant to stay within 1.5 times it at every size. A save writes only
// the rows that differ from the stored ones, so the saves come twice: the
// same document again, and every node moved by each save, which rewrites
// every row; the bare save writes every row either way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

#include "blueprint_fixture.h"
#include "scale_table.h"

namespace {

using namespace vx::bench;

void BM_CoreSave(benchmark::State& state) {
    const CoreCase bench(static_cast<int>(state.range(0)));
    time_execute(state, bench.handle, bench.save_request);
}

void BM_CoreSaveMoved(benchmark::State& state) {
    CoreCase(static_cast<int>(state.range(0))).time_moved_saves(state);
}

void BM_BareSave(benchmark::State& state) {
    BareCase bench(static_cast<int>(state.range(0)));
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        bench.save();
}

void BM_CoreGet(benchmark::State& state) {
    const CoreCase bench(static_cast<int>(state.range(0)));
    time_execute(state, bench.handle, bench.get_request);
}

void BM_BareGet(benchmark::State& state) {
    BareCase bench(static_cast<int>(state.range(0)));
    bench.save();
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(bench.read());
}

// Each op beside its baseline, node counts in the same order.
BENCHMARK(BM_CoreSave)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreSaveMoved)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSave)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreGet)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGet)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Medians of interleaved repetitions, with the machine's load beside them.
    return vx::bench::run_scale_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        std::printf("\n%-10s %7s %10s %10s %8s\n", "op", "nodes", "core ms", "bare ms", "ratio");
        for (const auto& [op, baseline] :
             {std::pair{"Save", "Save"}, {"SaveMoved", "Save"}, {"Get", "Get"}}) {
            for (const char* nodes : {"100", "1000", "5000"}) {
                const double core = times.seconds(std::string("BM_Core") + op + "/" + nodes);
                const double bare = times.seconds(std::string("BM_Bare") + baseline + "/" + nodes);
                if (core <= 0 || bare <= 0) continue;
                std::printf("%-10s %7s %10.3f %10.3f %7.2fx\n", op, nodes, core * 1e3, bare * 1e3,
                            core / bare);
            }
        }
    });
}
