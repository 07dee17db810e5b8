// libFuzzer target over the whole request path: envelope parsing, dispatch,
// payload readers, the ops and the reply writer, through the C interface.
//
// So that inputs reach past the "not found" of every op, the database holds a
// project, a two-node blueprint, a function set over both nodes and a pending
// proposal on the blueprint's current revision; "$P", "$B", "$F" and "$Q" in
// an input stand for their ids. They are made once and the database file kept
// as a template; after an input that changed anything, the template is copied
// back, so every input starts from the same small database. An area that adds
// fixtures adds a letter to `Fixtures::substitutions`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

void close_database() {
    vermilux_close(opened);
    opened = nullptr;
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

// Closing the last handle folds the journal into the file, so the file alone
// is the whole database.
void copy_database(const std::string& from, const std::string& to) {
    vermilux_close(opened);
    opened = nullptr;
    std::error_code error;
    for (const char* suffix : {"-wal", "-shm"})
        std::filesystem::remove(to + suffix, error);
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error) std::abort();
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
        copy_database(database_path(), template_path());
        return true;
    }();
    (void)made;
    // A failed op writes nothing, so only a success can have changed the database.
    static bool changed = false;
    if (changed) copy_database(template_path(), database_path());
    // The interface takes C strings: the request ends at the first NUL.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const Json reply = execute(substituted(input.substr(0, input.find('\0')), fixtures));
    changed = !reply.is_null() && reply["ok"].get<bool>();
    return 0;
}
