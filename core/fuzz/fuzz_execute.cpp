// libFuzzer target over the whole request path: envelope parsing, dispatch,
// payload readers, the ops and the reply writer, through the C interface.
//
// So that inputs reach past the "not found" of every op, the database holds a
// project, a two-node blueprint, a function set over both nodes and a pending
// proposal on the blueprint's current revision; "$P", "$B", "$F" and "$Q" in
// an input stand for their ids. They are made once and the database file kept
// as a template; after an input that changed anything, the template's pages
// are copied back into the database (SQLite's backup, through a connection of
// the fuzzer's own), so every input starts from the same small database. The
// one handle stays open for the whole run: reopening it after each change made
// an input's path depend on whether the one before it had written. An area
// that adds fixtures adds a letter to `Fixtures::substitutions`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "vermilux_ffi.h"

namespace {

using Json = nlohmann::json;

std::string database_folder;
CoreHandle* opened = nullptr;

std::string database_path() {
    return database_folder + "/vermilux.db";
}
std::string template_path() {
    return database_folder + "/template.db";
}

// The template, and a connection of the fuzzer's own to the database that
// restores it and sees when the handle has written.
sqlite3* template_db = nullptr;
sqlite3* restore_db = nullptr;
sqlite3_stmt* data_version = nullptr;
std::int64_t seen_version = 0;

void close_database() {
    vermilux_close(opened);
    opened = nullptr;
    sqlite3_finalize(data_version);
    sqlite3_close(restore_db);
    sqlite3_close(template_db);
    std::error_code ignored;
    std::filesystem::remove_all(database_folder, ignored);
}

// One handle at a time, on a database of its own; in memory-backed storage
// when the system has it, since every successful write is a commit.
CoreHandle* handle() {
    if (opened != nullptr) return opened;
    if (database_folder.empty()) {
        std::error_code error;
        const bool shm = std::filesystem::is_directory("/dev/shm", error);
        std::string pattern =
            ((shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
             "vx-fuzz-XXXXXX")
                .string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        database_folder = pattern;
        std::atexit(close_database);
    }
    opened = vermilux_open(database_path().c_str());
    if (opened == nullptr) std::abort();
    return opened;
}

sqlite3* open_connection(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    return db;
}

// Changes with every commit of another connection (the handle's) since this
// connection last asked.
std::int64_t current_data_version() {
    if (sqlite3_step(data_version) != SQLITE_ROW) std::abort();
    const std::int64_t version = sqlite3_column_int64(data_version, 0);
    sqlite3_reset(data_version);
    return version;
}

// Closing the last handle folds the journal into the file, so the file alone
// is the whole database; the handle is then opened again on the same file.
void keep_template() {
    vermilux_close(opened);
    opened = nullptr;
    std::error_code error;
    std::filesystem::copy_file(database_path(), template_path(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) std::abort();
    (void)handle();
    template_db = open_connection(template_path());
    restore_db = open_connection(database_path());
    if (sqlite3_prepare_v2(restore_db, "PRAGMA data_version", -1, &data_version, nullptr) != SQLITE_OK)
        std::abort();
    seen_version = current_data_version();
}

// Whatever the last request committed (a failed op may have committed part of
// its work) is undone by copying the template's pages back. Between requests
// the handle holds no lock, so the copy takes the write lock at once; the
// handle's connection reads the new pages and schema at its next request, as
// another process's writes.
void restore_if_written() {
    const std::int64_t version = current_data_version();
    if (version == seen_version) return;
    sqlite3_backup* backup = sqlite3_backup_init(restore_db, "main", template_db, "main");
    if (backup == nullptr) std::abort();
    const int stepped = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE) std::abort();
    seen_version = current_data_version();
}

// The reply, or null for a call-level failure. Any reply must be a JSON
// object with a boolean "ok"; anything else is a fault of the core.
Json execute(const std::string& request) {
    char* reply = vermilux_execute(handle(), request.c_str());
    if (reply == nullptr) return nullptr;
    Json parsed = Json::parse(reply, nullptr, false);
    vermilux_string_free(reply);
    if (!parsed.is_object() || !parsed.contains("ok") || !parsed["ok"].is_boolean()) __builtin_trap();
    return parsed;
}

// The shape of a reply, read through the library's events without building
// the value: whether it is an object and whether its member "ok" (the last
// one, as a built value keeps the last of repeated keys) is a boolean.
class ReplyShape {
public:
    bool null() { return value(false); }
    bool boolean(bool) { return value(true); }
    bool number_integer(Json::number_integer_t) { return value(false); }
    bool number_unsigned(Json::number_unsigned_t) { return value(false); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(false); }
    bool string(Json::string_t&) { return value(false); }
    bool binary(Json::binary_t&) { return value(false); }
    bool start_object(std::size_t) {
        if (depth_ == 0) object_ = true;
        return open();
    }
    bool start_array(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& name) {
        if (depth_ == 1) at_ok_ = name == "ok";
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    bool object() const { return object_; }
    bool ok_boolean() const { return ok_boolean_; }

private:
    bool value(bool boolean) {
        if (depth_ == 1 && at_ok_) ok_boolean_ = boolean;
        if (depth_ == 1) at_ok_ = false;
        return true;
    }
    bool open() {
        value(false);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    bool object_ = false;
    bool at_ok_ = false;
    bool ok_boolean_ = false;
};

// Runs a fuzz input, checking its reply as execute does but through the
// library's events, so that no value is built of it.
void run(const std::string& request) {
    char* reply = vermilux_execute(handle(), request.c_str());
    if (reply == nullptr) return;
    ReplyShape shape;
    const bool read = Json::sax_parse(reply, &shape);
    vermilux_string_free(reply);
    if (!read || !shape.object() || !shape.ok_boolean()) __builtin_trap();
}

// The data of a successful reply, or null.
Json data_of(const std::string& op, const Json& payload) {
    Json reply = execute(Json{{"op", op}, {"payload", payload}}.dump());
    if (reply.is_null() || !reply["ok"].get<bool>()) return nullptr;
    return reply["data"];
}

class Fixtures {
public:
    // Makes again whatever is missing, resolved or stale.
    void refresh() {
        if (project_.empty() || data_of("project.get", {{"project_id", project_}}).is_null()) {
            project_ = id_of(data_of("project.create", {{"name", "Fuzz"}}));
            blueprint_.clear();
        }
        const Json blueprint =
            blueprint_.empty() ? Json() : data_of("blueprint.get", {{"blueprint_id", blueprint_}});
        if (blueprint.is_null() || blueprint["nodes"].size() < 2) {
            blueprint_ = id_of(data_of(
                "blueprint.create", {{"project_id", project_}, {"name", "Flow"}, {"document", two_nodes()}}));
            set_.clear();
        }
        if (set_.empty() || data_of("functionset.get", {{"functionset_id", set_}}).is_null()) {
            set_ =
                id_of(data_of("functionset.create",
                              {{"blueprint_id", blueprint_}, {"name", "Login"}, {"node_ids", {"a", "b"}}}));
            proposal_.clear();
        }
        if (!proposal_pending()) {
            proposal_ = id_of(
                data_of("functionset.propose",
                        {{"functionset_id", set_},
                         {"changeset",
                          {{"rationale", "rename"},
                           {"changes", {{{"op", "update_node"}, {"node_id", "a"}, {"name", "Sign in"}}}}}}}));
        }
    }

    std::vector<std::pair<std::string_view, const std::string*>> substitutions() const {
        return {{"$P", &project_}, {"$B", &blueprint_}, {"$F", &set_}, {"$Q", &proposal_}};
    }

private:
    static Json two_nodes() {
        auto node = [](const char* id, const char* name, double x) {
            return Json{{"id", id}, {"kind", "screen"}, {"name", name}, {"position", {{"x", x}, {"y", 0.0}}}};
        };
        return {{"nodes", {node("a", "Login", 0), node("b", "Home", 200)}},
                {"connections", {{{"id", "c"}, {"source", "a"}, {"target", "b"}, {"kind", "flow"}}}}};
    }

    // A fixture that cannot be made leaves the fuzzer without a base to stand
    // on: that is a fault of the core too.
    static std::string id_of(const Json& data) {
        if (!data.is_object() || !data.contains("id") || !data["id"].is_string()) __builtin_trap();
        return data["id"];
    }

    // Pending and made on the blueprint's current revision, so it can be approved.
    bool proposal_pending() const {
        if (proposal_.empty()) return false;
        const Json blueprint = data_of("blueprint.get", {{"blueprint_id", blueprint_}});
        const Json proposals =
            data_of("functionset.list_proposals", {{"functionset_id", set_}, {"limit", 1}});
        if (blueprint.is_null() || !proposals.is_array() || proposals.empty()) return false;
        const Json& last = proposals.front();
        return last.value("id", "") == proposal_ && last.value("status", "") == "pending" &&
               last.value("base_revision", Json()) == blueprint["revision"];
    }

    std::string project_;
    std::string blueprint_;
    std::string set_;
    std::string proposal_;
};

std::string substituted(std::string request, const Fixtures& fixtures) {
    for (const auto& [mark, id] : fixtures.substitutions()) {
        for (std::size_t at = request.find(mark); at != std::string::npos;
             at = request.find(mark, at + id->size()))
            request.replace(at, mark.size(), *id);
    }
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixtures fixtures;
    static const bool made = [] {
        fixtures.refresh();
        keep_template();
        return true;
    }();
    (void)made;
    // The interface takes C strings: the request ends at the first NUL.
    const std::string input(reinterpret_cast<const char*>(data), size);
    run(substituted(input.substr(0, input.find('\0')), fixtures));
    restore_if_written();
    return 0;
}
