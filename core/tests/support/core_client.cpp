/*
 * Implements the helpers that tests use to reach the core from outside: a scratch folder, a
 * request call and a raw SQLite connection. Setup failures and SQL that does not compile throw
 * std::runtime_error, so a test stops there. Each RawDb call finalizes its own statement, leaving
 * nothing open between calls.
 */
#include "support/core_client.h"

#include <stdexcept>

namespace vx::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string execute(CoreHandle* handle, const char* request) {
    char* reply = vermilux_execute(handle, request);
    if (reply == nullptr) return "<null>";
    // Copied first, because the reply's buffer is gone after the free.
    std::string text(reply);
    vermilux_string_free(reply);
    return text;
}

RawDb::RawDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
}

RawDb::~RawDb() {
    sqlite3_close(db_);
}

void RawDb::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message != nullptr ? message : "sqlite error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

std::int64_t RawDb::integer(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // Stays -1 when the query gives no row.
    std::int64_t value = -1;
    if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

std::string RawDb::column_list(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db_));
    }
    std::string out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (!out.empty()) out += ',';
        const auto* text = sqlite3_column_text(statement, 0);
        out += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
    }
    sqlite3_finalize(statement);
    return out;
}

}  // namespace vx::test
