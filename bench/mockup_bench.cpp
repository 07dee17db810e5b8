// mockup.resolve of a generated 2,000-node document (rows, columns, wrapping
// rows and grids nested four deep) through the C interface, beside the same
// request read into a MockupDoc and written back as the reply without the
// layout, on the static core. The last line gives the ratio, meant to stay
// under 1.25.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "domain/mockup/mockup.h"
#include "json/json.h"
#include "vermilux_ffi.h"

namespace {

using vx::json::Value;

constexpr int kNodes = 2000;
constexpr int kFanOut = 7;
constexpr int kDepth = 4;

const char* const kModes[] = {"row", "column", "row", "grid"};

// Depth first, each parent up to kFanOut children, until kNodes are made.
Value make_node(int& made, int depth) {
    const int n = made++;
    Value node = {{"id", "n" + std::to_string(n)},
                  {"kind", n == 0 ? "screen" : (n % 3 == 0 ? "text" : "panel")},
                  {"name", "Nodo " + std::to_string(n)},
                  {"style", {{"fill", "#1E2128"}, {"radius", 4}}},
                  {"props", {{"role", "item"}, {"order", n}}}};
    Value layout = {
        {"x", 0}, {"y", 0}, {"w", n % 2 == 0 ? 0 : 40 + n % 50}, {"h", n % 5 == 0 ? 0 : 20 + n % 30}};
    if (depth < kDepth) {
        const char* mode = kModes[depth % 4];
        layout["mode"] = mode;
        layout["gap"] = 4;
        layout["padding"] = 8;
        layout["align"] = n % 2 == 0 ? "center" : "stretch";
        layout["justify"] = "space_between";
        if (depth % 4 == 2) layout["wrap"] = true;
        if (depth % 4 == 3) layout["columns"] = 3;
    }
    node["layout"] = layout;
    if (n % 3 == 0)
        node["text"] = {{"value", "Texto " + std::to_string(n)}, {"size", 13}, {"color", "#9AA3AF"}};
    Value children = Value::array();
    for (int i = 0; depth < kDepth && i < kFanOut && made < kNodes; ++i)
        children.push_back(make_node(made, depth + 1));
    node["children"] = children;
    return node;
}

std::string resolve_request() {
    int made = 0;
    Value root = make_node(made, 0);
    while (made < kNodes)
        root["children"].push_back(make_node(made, 1));
    const Value request = {{"op", "mockup.resolve"},
                           {"payload", {{"document", {{"name", "Bench"}, {"root", root}}}}}};
    return vx::json::write_compact_sorted(request);
}

const std::string& request() {
    static const std::string text = resolve_request();
    return text;
}

struct Handle {
    Handle() {
        char pattern[] = "/tmp/vx-mockup-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        handle = vermilux_open((dir / "core.db").c_str());
        if (handle == nullptr) throw std::runtime_error(vermilux_last_error());
    }
    ~Handle() {
        vermilux_close(handle);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    CoreHandle* handle = nullptr;
};

double resolve_seconds = 0;
double baseline_seconds = 0;

void BM_ResolveThroughCInterface(benchmark::State& state) {
    Handle core;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        char* reply = vermilux_execute(core.handle, request().c_str());
        if (reply == nullptr || std::string_view(reply).find("\"ok\":true") == std::string_view::npos) {
            state.SkipWithError("resolve failed");
            vermilux_string_free(reply);
            return;
        }
        benchmark::DoNotOptimize(reply);
        vermilux_string_free(reply);
    }
}

// Parse, read, write the reply; no layout, no envelope work beyond the text.
void BM_ReadAndWriteBaseline(benchmark::State& state) {
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        Value parsed = vx::json::parse_text(request());
        // The payload taken out of the request, as request execution does.
        const Value payload = std::move(parsed["payload"]);
        const vx::MockupDoc doc = vx::mockup_doc_from_value(payload["document"]);
        std::string reply = "{\"data\":";
        vx::write_resolved_mockup(reply, doc);
        reply += ",\"ok\":true}";
        benchmark::DoNotOptimize(reply);
    }
}

// Medians of interleaved repetitions: the machine is shared, and a run that
// follows another meets a warmer or a more fragmented heap.
BENCHMARK(BM_ResolveThroughCInterface)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAndWriteBaseline)->Unit(benchmark::kMillisecond)->Repetitions(8)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedRealTime() / 1e3;
            if (run.benchmark_name().starts_with("BM_Resolve")) resolve_seconds = seconds;
            if (run.benchmark_name().starts_with("BM_ReadAndWrite")) baseline_seconds = seconds;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    benchmark::Initialize(&argc, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (resolve_seconds > 0 && baseline_seconds > 0) {
        std::printf("\nmockup.resolve of %d nodes: %.3f ms, baseline %.3f ms, ratio %.2f\n", kNodes,
                    resolve_seconds * 1e3, baseline_seconds * 1e3, resolve_seconds / baseline_seconds);
    }
    benchmark::Shutdown();
    return 0;
}
