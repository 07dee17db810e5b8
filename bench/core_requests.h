// A core handle on a fresh database in a temporary folder, for the benchmarks
// that drive the built library through its C interface.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "vermilux_ffi.h"

namespace vx::bench {

class Core {
public:
    Core() {
        char pattern[] = "/tmp/vx-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        handle_ = vermilux_open((dir_ / "core.db").c_str());
        if (handle_ == nullptr) throw std::runtime_error(vermilux_last_error());
    }
    ~Core() {
        vermilux_close(handle_);
        std::filesystem::remove_all(dir_);
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Runs the request and checks it succeeded; returns the reply's length.
    std::size_t run(const std::string& request) {
        char* reply = vermilux_execute(handle_, request.c_str());
        if (reply == nullptr) throw std::runtime_error(vermilux_last_error());
        const std::string text(reply);
        vermilux_string_free(reply);
        if (text.rfind(R"({"data")", 0) != 0) throw std::runtime_error(text.substr(0, 300));
        return text.size();
    }

private:
    std::filesystem::path dir_;
    CoreHandle* handle_ = nullptr;
};

}  // namespace vx::bench
