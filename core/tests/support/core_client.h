// Test helpers over the C interface: a temporary folder that removes itself,
// a handle that closes itself, and a request call that frees its reply.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "vermilux_ffi.h"

namespace vx::test {

// The reply to "core.info" from a freshly opened handle.
inline constexpr const char* kCoreInfoReply =
    R"({"data":{"abi_version":1,"core_version":"0.1.0","schema_version":1},"ok":true})";

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class Handle {
public:
    explicit Handle(const std::string& db_path) : handle_(vermilux_open(db_path.c_str())) {}
    ~Handle() { vermilux_close(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    CoreHandle* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    CoreHandle* handle_;
};

// The reply text, or "<null>" when the call itself failed.
std::string execute(CoreHandle* handle, const char* request);
inline std::string execute(CoreHandle* handle, const std::string& request) {
    return execute(handle, request.c_str());
}

// Direct SQLite access to a database file, for building and checking files
// beside the core.
class RawDb {
public:
    explicit RawDb(const std::string& path);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql);
    std::int64_t integer(const std::string& sql);
    // The first column of every row, joined by ",".
    std::string column_list(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

}  // namespace vx::test
