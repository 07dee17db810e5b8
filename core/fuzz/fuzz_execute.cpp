// libFuzzer target over the whole request path: envelope parsing, dispatch,
// payload readers and the reply writer, through the C interface.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "vermilux_ffi.h"

namespace {

std::string database_folder;
CoreHandle* opened = nullptr;

void close_database() {
    vermilux_close(opened);
    opened = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(database_folder, ignored);
}

// One handle for the whole run, on a database of its own.
CoreHandle* handle() {
    if (opened != nullptr) return opened;
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    database_folder = pattern;
    opened = vermilux_open((database_folder + "/vermilux.db").c_str());
    if (opened == nullptr) std::abort();
    std::atexit(close_database);
    return opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The interface takes C strings: the request ends at the first NUL.
    const std::string request(reinterpret_cast<const char*>(data), size);
    char* reply = vermilux_execute(handle(), request.c_str());
    if (reply != nullptr) {
        // Every reply is one JSON object.
        const std::string text(reply);
        if (text.size() < 2 || text.front() != '{' || text.back() != '}') __builtin_trap();
    }
    vermilux_string_free(reply);
    return 0;
}
