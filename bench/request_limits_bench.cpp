// The core's refusals of oversized work through the C interface, beside the
// library's unordered parse of the same request text in the same run: a
// document list of 1,000,000 requirements (about 34 MB), refused before the
// request is built as values, and a mockup whose reply passes 64 MiB,
// refused with its write rolled back. The last lines give each as a multiple
// of its baseline; the list refusal is meant to stay well under 1.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include <unistd.h>

#include "timing_reporter.h"
#include "vermilux_ffi.h"

namespace {

// Builds two very large requests as raw text and times each twice: parsed by the JSON library, and
// sent to a core that has to refuse it. Core owns the open database and its folder for one
// benchmark call, and expect_refused turns any other answer into a benchmark error, so a request
// that got through is not timed as a refusal. main then divides each refusal by the parse of its
// own kind of request.
const std::string& long_list_request() {
    // Built on the first call and kept for the run, so both long-list benchmarks read the same
    // string without copying it.
    static const std::string text = [] {
        std::string request =
            R"({"op":"promptproject.import_document","payload":{"document":{"requirements":[)";
        // Each entry is 33 bytes plus a comma, which makes about 34 MB for the million.
        for (int i = 0; i < 1'000'000; ++i)
            request +=
                (i > 0 ? R"(,{"id":"r1","title":"Requirement"})" : R"({"id":"r1","title":"Requirement"})");
        return request + "]}}}";
    }();
    return text;
}

std::string large_reply_request(const std::string& project) {
    std::string nodes = "[";
    // A node with a six-digit id takes 54 bytes with its comma, so the request is about 10.7 MB.
    // To pass 64 MiB the reply needs about 336 bytes per node.
    for (int i = 0; i < 200'000; ++i)
        nodes += (i > 0 ? R"(,["n)" : R"(["n)") + std::to_string(i) +
                 R"(","text","N",true,{"x":0,"y":0,"w":1,"h":1}])";
    return R"({"op":"mockup.create","payload":{"project_id":")" + project +
           R"(","document":{"root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":9,"h":9},)"
           R"("children":)" +
           nodes + "]}}}}";
}

class Core {
public:
    Core() {
        // The folder is named by process id alone, so two Core objects must not be alive at once
        // in a process: they would share the database, and the first destroyed would remove it.
        const auto folder =
            std::filesystem::temp_directory_path() / ("vx_limits_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path_ = folder;
        handle_ = vermilux_open((folder / "core.db").string().c_str());
        if (handle_ == nullptr) throw std::runtime_error(vermilux_last_error());
    }
    ~Core() {
        // Closed before the removal, because the database lies in that folder.
        vermilux_close(handle_);
        std::filesystem::remove_all(path_);
    }
    // A copy would close the same handle a second time.
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    std::string call(const std::string& request) {
        char* reply = vermilux_execute(handle_, request.c_str());
        if (reply == nullptr) throw std::runtime_error(vermilux_last_error());
        // The text is copied before the library's own free function releases the reply. A refusal
        // arrives here as ordinary text; a null reply throws instead.
        std::string text(reply);
        vermilux_string_free(reply);
        return text;
    }

private:
    std::filesystem::path path_;
    CoreHandle* handle_ = nullptr;
};

void expect_refused(benchmark::State& state, const std::string& reply) {
    // A plain search spares the timed loop a parse, but it needs the reply written without spaces
    // around the colon.
    if (reply.find(R"("code":"invalid_argument")") == std::string::npos)
        state.SkipWithError(reply.substr(0, 200).c_str());
}

void BM_LongListParse(benchmark::State& state) {
    while (state.KeepRunning())
        benchmark::DoNotOptimize(nlohmann::json::parse(long_list_request()));
}
BENCHMARK(BM_LongListParse)->Unit(benchmark::kMillisecond);

void BM_LongListRefused(benchmark::State& state) {
    Core core;
    while (state.KeepRunning())
        expect_refused(state, core.call(long_list_request()));
}
BENCHMARK(BM_LongListRefused)->Unit(benchmark::kMillisecond);

void BM_LargeReplyParse(benchmark::State& state) {
    // Built ahead of the loop to stay out of the timing. The project id can be anything, as this
    // text never reaches a core.
    const std::string request = large_reply_request("p");
    while (state.KeepRunning())
        benchmark::DoNotOptimize(nlohmann::json::parse(request));
}
BENCHMARK(BM_LargeReplyParse)->Unit(benchmark::kMillisecond);

void BM_LargeReplyRefused(benchmark::State& state) {
    Core core;
    // The mockup goes into a project that exists in this core. The same request can be repeated
    // because each refused write is rolled back.
    const nlohmann::json project =
        nlohmann::json::parse(core.call(R"({"op":"project.create","payload":{"name":"P"}})"));
    const std::string request = large_reply_request(project["data"]["id"].get<std::string>());
    while (state.KeepRunning())
        expect_refused(state, core.call(request));
}
BENCHMARK(BM_LargeReplyRefused)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        // Each pair is a refusal and its baseline; 0.1 s against 0.5 s prints 0.20.
        for (const auto& [name, base] : {std::pair{"BM_LongListRefused", "BM_LongListParse"},
                                         std::pair{"BM_LargeReplyRefused", "BM_LargeReplyParse"}}) {
            const double seconds = times.seconds(name);
            const double baseline = times.seconds(base);
            if (seconds > 0 && baseline > 0)
                std::printf("%s: %.2f x its parse (%.3f s)\n", name, seconds / baseline, seconds);
        }
    });
}
