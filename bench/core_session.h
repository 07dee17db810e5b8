// A core handle on a database in a fresh temporary folder, driven through the
// C interface; the folder goes with it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "vermilux_ffi.h"

namespace vx::bench {

// Times the request on `handle`. Each run's reply is checked from its first
// bytes where the core hands it out: a loop that copied a reply of megabytes
// would time its own copy as the op's.
inline void time_replies(benchmark::State& state, CoreHandle* handle, const std::string& request) {
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        char* reply = vermilux_execute(handle, request.c_str());
        const bool ok = reply != nullptr && std::strncmp(reply, R"({"data")", 7) == 0;
        vermilux_string_free(reply);
        if (!ok) {
            state.SkipWithError("the request failed while it was timed");
            break;
        }
    }
}

class CoreSession {
public:
    CoreSession() {
        char pattern[] = "/tmp/vx-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        handle_ = vermilux_open((dir_ / "core.db").c_str());
        if (handle_ == nullptr) throw std::runtime_error(vermilux_last_error());
    }
    ~CoreSession() {
        vermilux_close(handle_);
        std::filesystem::remove_all(dir_);
    }
    CoreSession(const CoreSession&) = delete;
    CoreSession& operator=(const CoreSession&) = delete;

    // Runs the request and checks it succeeded; returns the reply text.
    std::string run(const std::string& request) {
        char* reply = vermilux_execute(handle_, request.c_str());
        if (reply == nullptr) throw std::runtime_error(vermilux_last_error());
        std::string text(reply);
        vermilux_string_free(reply);
        if (text.rfind(R"({"data")", 0) != 0) throw std::runtime_error(text.substr(0, 300));
        return text;
    }

    CoreHandle* handle() const noexcept { return handle_; }

private:
    std::filesystem::path dir_;
    CoreHandle* handle_ = nullptr;
};

// The timed loop of one request, with the size of its reply as a counter.
inline void time_request(benchmark::State& state, CoreSession& core, const std::string& request) {
    // Untimed: a failure shows its reply, and the reply's size is taken.
    const std::size_t bytes = core.run(request).size();
    time_replies(state, core.handle(), request);
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

}  // namespace vx::bench
