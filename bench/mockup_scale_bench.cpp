// mockup.resolve and mockup.validate through the C interface on generated
// mockups of 125, 500 and 2,000 visual nodes (the benchmark's argument): rows,
// columns, wrapping rows and grids nested four deep, as the mockup benchmark
// makes them, beside the same resolve request read into a MockupDoc and
// written back without the layout, on the static core. The table at the end
// gives each op's growth exponent between the two largest sizes, meant to
// stay at most 1.15.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "domain/mockup/mockup.h"
#include "json/json.h"
#include "scale_table.h"
#include "vermilux_ffi.h"

namespace {

using vx::json::Value;

constexpr int kFanOut = 7;
constexpr int kDepth = 4;

const char* const kModes[] = {"row", "column", "row", "grid"};

// Depth first, each parent up to kFanOut children, until `total` are made.
Value make_node(int& made, int total, int depth) {
    const int n = made++;
    Value node = {{"id", "n" + std::to_string(n)},
                  {"kind", n == 0 ? "screen" : (n % 3 == 0 ? "text" : "panel")},
                  {"name", "Nodo " + std::to_string(n)},
                  {"style", {{"fill", "#1E2128"}, {"radius", 4}}},
                  {"props", {{"role", "item"}, {"order", n}}}};
    Value layout = {
        {"x", 0}, {"y", 0}, {"w", n % 2 == 0 ? 0 : 40 + n % 50}, {"h", n % 5 == 0 ? 0 : 20 + n % 30}};
    if (depth < kDepth) {
        layout["mode"] = kModes[depth % 4];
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
    for (int i = 0; depth < kDepth && i < kFanOut && made < total; ++i)
        children.push_back(make_node(made, total, depth + 1));
    node["children"] = children;
    return node;
}

Value make_document(int total) {
    int made = 0;
    Value root = make_node(made, total, 0);
    while (made < total)
        root["children"].push_back(make_node(made, total, 1));
    return {{"name", "Bench"}, {"root", root}};
}

// The request of `op` on the mockup of `nodes` nodes, made once.
const std::string& request(const char* op, long nodes) {
    static std::map<std::pair<std::string, long>, std::string> made;
    std::string& text = made[{op, nodes}];
    if (text.empty()) {
        Value payload = {{"document", make_document(static_cast<int>(nodes))}};
        // Ids the bindings may name: every tenth node's.
        if (std::string_view(op) == "mockup.validate") {
            payload["known_ids"] = Value::array();
            for (long i = 0; i < nodes; i += 10)
                payload["known_ids"].push_back("n" + std::to_string(i));
        }
        text = vx::json::write_compact_sorted(Value{{"op", op}, {"payload", payload}});
    }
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

void run_op(benchmark::State& state, const char* op) {
    static Handle core;
    const std::string& text = request(op, state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        char* reply = vermilux_execute(core.handle, text.c_str());
        if (reply == nullptr || std::string_view(reply).find("\"ok\":true") == std::string_view::npos) {
            state.SkipWithError("the op failed");
            vermilux_string_free(reply);
            return;
        }
        benchmark::DoNotOptimize(reply);
        vermilux_string_free(reply);
    }
}

// Parse, read, write the reply; no layout, no envelope work beyond the text.
void BM_ReadAndWrite(benchmark::State& state) {
    const std::string& text = request("mockup.resolve", state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        Value parsed = vx::json::parse_text(text);
        const Value payload = std::move(parsed["payload"]);
        const vx::MockupDoc doc = vx::mockup_doc_from_value(payload["document"]);
        std::string reply = "{\"data\":";
        vx::write_resolved_mockup(reply, doc);
        reply += ",\"ok\":true}";
        benchmark::DoNotOptimize(reply);
    }
}

void BM_Resolve(benchmark::State& state) {
    run_op(state, "mockup.resolve");
}

void BM_Validate(benchmark::State& state) {
    run_op(state, "mockup.validate");
}

constexpr long kSizes[] = {125, 500, 2000};

void sizes(benchmark::internal::Benchmark* b) {
    for (const long size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadAndWrite)->Apply(sizes);
BENCHMARK(BM_Resolve)->Apply(sizes);
BENCHMARK(BM_Validate)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    return vx::bench::run_scale_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        vx::bench::print_scale_table(times, "mockup (visual nodes)", {std::begin(kSizes), std::end(kSizes)},
                                     {{"baseline: read and write", "BM_ReadAndWrite"},
                                      {"mockup.resolve", "BM_Resolve"},
                                      {"mockup.validate", "BM_Validate"}});
    });
}
