// A blueprint of a chain of component nodes with specs, linked by flows, and
// the two ways of storing it that the blueprint benchmarks compare: through
// the C interface, and as the same rows written and read with bare prepared
// SQLite statements in one transaction.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core_session.h"
#include "vermilux_ffi.h"

namespace vx::bench {

using Json = nlohmann::json;

// Only the objective depends on `i`, so the specs are almost equal in size and the document grows
// evenly with the number of nodes.
inline Json make_spec(int i) {
    return {{"objective", "Handle step " + std::to_string(i) + " of the checkout"},
            {"inputs", {{{"name", "order"}, {"data_type", "Order"}, {"description", "the order"}}}},
            {"outputs", {{{"name", "result"}, {"data_type", "bool"}, {"description", ""}}}},
            {"business_rules", {"An order needs at least one line", "Totals are never negative"}},
            {"acceptance_criteria", {"Rejects an empty order"}},
            {"implementation_instructions", "Keep it pure."},
            {"status", "accepted"},
            {"proposal", nullptr}};
}

// A chain of screens, each with a spec, linked by flows.
inline Json make_document(int nodes) {
    // The result depends on nothing but `nodes`, so CoreCase and BareCase work on equal content
    // when given the same count.
    Json document = {{"nodes", Json::array()}, {"connections", Json::array()}, {"metadata", {{"zoom", 1.0}}}};
    for (int i = 0; i < nodes; ++i) {
        const std::string id = "n" + std::to_string(i);
        document["nodes"].push_back({{"id", id},
                                     {"kind", "component"},
                                     {"name", "Step " + std::to_string(i)},
                                     {"description", "One step of the flow"},
                                     {"properties", {{"weight", i}}},
                                     {"position", {{"x", 10.0 * i}, {"y", 20.5}}},
                                     {"spec", make_spec(i)}});
        // The first node has no predecessor. Three nodes give c1 from n0 to n1 and c2 from n1 to
        // n2; one node or none gives no connections.
        if (i > 0) {
            document["connections"].push_back({{"id", "c" + std::to_string(i)},
                                               {"source", "n" + std::to_string(i - 1)},
                                               {"target", id},
                                               {"kind", "flow"},
                                               {"label", nullptr},
                                               {"description", ""}});
        }
    }
    return document;
}

// Creates a directory of its own for each case and removes it with everything inside when the case
// ends. Databases in it should be closed by then, which the destructors of CoreCase and BareCase
// do before their members are destroyed.
class TempDir {
public:
    TempDir() {
        // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vx-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs one request and returns its `data`, throwing both when no reply comes back and when the
// reply says it is not ok. It parses and copies on the way, so it serves for setup and checks,
// while time_moved_saves() calls the C function directly.
inline Json execute(CoreHandle* handle, const std::string& request) {
    char* reply = vermilux_execute(handle, request.c_str());
    if (reply == nullptr) throw std::runtime_error(vermilux_last_error());
    Json parsed = Json::parse(reply);
    // The reply belongs to the caller and has to go back through the library's own function. The
    // parsed value holds copies, so it outlives the text.
    vermilux_string_free(reply);
    if (!parsed["ok"].get<bool>()) throw std::runtime_error(parsed["error"].dump());
    return parsed["data"];
}

// A reply that is not ok would time the failure path instead.
inline bool answers(benchmark::State& state, CoreHandle* handle, const std::string& request) {
    try {
        // The request is really carried out, so a save checked here has already changed the
        // database before timing starts.
        execute(handle, request);
        return true;
    } catch (const std::exception& error) {
        // Marks the benchmark as failed with the message, so an exception doesn't end the whole
        // program.
        state.SkipWithError(error.what());
        return false;
    }
}

// Times the request, once it is seen to answer.
inline void time_execute(benchmark::State& state, CoreHandle* handle, const std::string& request) {
    if (answers(state, handle, request)) time_replies(state, handle, request);
}

// One blueprint of `nodes` nodes behind the C interface.
struct CoreCase {
    // Opens a new database, creates a project and stores the document as a blueprint in it. The
    // order is fixed by the ids: the blueprint needs the project's, and both requests need the
    // blueprint's.
    explicit CoreCase(int nodes) {
        handle = vermilux_open((dir.path() / "core.db").c_str());
        if (handle == nullptr) throw std::runtime_error(vermilux_last_error());
        const Json project =
            execute(handle, Json{{"op", "project.create"}, {"payload", {{"name", "Bench"}}}}.dump());
        document = make_document(nodes);
        const Json blueprint = execute(
            handle,
            Json{{"op", "blueprint.create"},
                 {"payload", {{"project_id", project["id"]}, {"name", "Big"}, {"document", document}}}}
                .dump());
        blueprint_id = blueprint["id"];
        // The requests are turned into text here, once, so that building JSON isn't part of what
        // is measured.
        save_request = Json{{"op", "blueprint.save"},
                            {"payload", {{"blueprint_id", blueprint_id}, {"document", document}}}}
                           .dump();
        get_request = Json{{"op", "blueprint.get"}, {"payload", {{"blueprint_id", blueprint_id}}}}.dump();
    }
    // Runs before the members are destroyed, so the database is closed before `dir` deletes its
    // files.
    ~CoreCase() { vermilux_close(handle); }

    // The save of the document with every node moved: taken in turns with
    // save_request, each save rewrites every node row.
    std::string moved_save_request() const {
        // Works on a copy, so `document` and `save_request` stay as they were. Node 3 moves from x
        // 30 to 31; its y and the connections are unchanged.
        Json moved = document;
        for (Json& node : moved["nodes"])
            node["position"]["x"] = node["position"]["x"].get<double>() + 1.0;
        return Json{{"op", "blueprint.save"},
                    {"payload", {{"blueprint_id", blueprint_id}, {"document", moved}}}}
            .dump();
    }
    // Times saves of the document and of its moved form in turns.
    void time_moved_saves(benchmark::State& state) const {
        const std::string moved = moved_save_request();
        // Besides checking the request, this stores the unmoved document, so the first timed save,
        // which sends the moved form, finds each node at a different position.
        if (!answers(state, handle, save_request)) return;
        bool back = false;
        for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
            // Flips before use: the first run saves the moved form, the second the document, and
            // so on. After three runs the moved form is stored and `back` is true, which leads to
            // the extra save below; after four it is false.
            back = !back;
            char* reply = vermilux_execute(handle, (back ? moved : save_request).c_str());
            benchmark::DoNotOptimize(reply);
            // Freed inside the loop, so the time of a save includes giving back its reply.
            vermilux_string_free(reply);
        }
        // Untimed: the stored graph is the document again for the next op.
        if (back) vermilux_string_free(vermilux_execute(handle, save_request.c_str()));
    }

    TempDir dir;
    CoreHandle* handle = nullptr;
    Json document;
    std::string blueprint_id;
    std::string save_request;
    std::string get_request;
};

// The same rows on a database of the same schema (made by the core, then
// reopened bare), written and read with statements prepared once per
// transaction and reset between rows.
struct BareCase {
    // One node as save() binds it. `properties` and `spec` are already JSON text, so the timed
    // code has nothing to serialise.
    struct NodeRow {
        std::string id, kind, name, description, properties, spec;
        double x, y;
    };
    struct ConnectionRow {
        std::string id, source, target, kind, description;
    };

    // Lets the core create the schema, the project and the blueprint, closes it, and opens the
    // same file with plain SQLite. The document isn't passed to the core: it is split into rows
    // kept in memory, which reach the tables through save(), so a read() meant to find those nodes
    // needs a save() before it.
    explicit BareCase(int nodes) {
        const std::string path = (dir.path() / "bare.db").string();
        CoreHandle* handle = vermilux_open(path.c_str());
        if (handle == nullptr) throw std::runtime_error(vermilux_last_error());
        const Json project =
            execute(handle, Json{{"op", "project.create"}, {"payload", {{"name", "Bench"}}}}.dump());
        project_id = project["id"];
        const Json blueprint = execute(
            handle,
            Json{{"op", "blueprint.create"}, {"payload", {{"project_id", project_id}, {"name", "Big"}}}}
                .dump());
        blueprint_id = blueprint["id"];
        // The core lets go of the file before the bare connection opens it, so the two are not
        // open on it together.
        vermilux_close(handle);

        // NOMUTEX leaves out the connection's own locking, so `db` must not be used by two threads
        // at once.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error("open failed");
        }
        sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);

        const Json document = make_document(nodes);
        for (const Json& node : document["nodes"]) {
            // The values follow the order of the NodeRow members. Six of them are strings, so
            // swapping two in either place would still compile and put text in the wrong column.
            node_rows.push_back({node["id"], node["kind"], node["name"], node["description"],
                                 node["properties"].dump(), node["spec"].dump(), node["position"]["x"],
                                 node["position"]["y"]});
        }
        for (const Json& connection : document["connections"]) {
            connection_rows.push_back({connection["id"], connection["source"], connection["target"],
                                       connection["kind"], connection["description"]});
        }
        document_text = document.dump();
    }
    // sqlite3_close() refuses to close while statements are still prepared, so the methods
    // finalize theirs before returning.
    ~BareCase() { sqlite3_close(db); }

    // The caller owns the statement and has to finalize it.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
        return statement;
    }
    // For statements that return no rows: a SELECT that finds one would step to SQLITE_ROW and
    // throw.
    void run(sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        // A statement must be reset before new values can be bound to it. The old bindings survive
        // the reset, and the insert loops replace them on each pass.
        sqlite3_reset(statement);
    }
    // SQLITE_STATIC tells SQLite not to copy the text, so `value` must stay alive and unchanged
    // until the statement has run. The calls here pass members and elements of the row vectors,
    // which do; a temporary string would leave a dangling pointer.
    static void text(sqlite3_stmt* statement, int index, const std::string& value) {
        sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    }

    // What one save writes: header, graph rows, revision copy, history entry.
    void save() {
        // Raised before use, so the first save writes revision 2, and each save adds its revision
        // row under a new number.
        ++revision;
        // One transaction around all statements means a single commit for the whole graph instead
        // of one for each row. A deferred one takes its write lock at the first UPDATE.
        sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
        sqlite3_stmt* header = prepare("UPDATE blueprints SET revision=?2, updated_at=?3 WHERE id=?1");
        text(header, 1, blueprint_id);
        sqlite3_bind_int64(header, 2, revision);
        // The revision number also stands in for the time, so no clock is read during a save.
        sqlite3_bind_int64(header, 3, revision);
        run(header);
        sqlite3_finalize(header);
        // The graph is replaced and not compared with what is stored: the old rows have to go
        // first, because the inserts use the same ids again.
        for (const char* sql :
             {"DELETE FROM nodes WHERE blueprint_id=?1", "DELETE FROM connections WHERE blueprint_id=?1"}) {
            sqlite3_stmt* remove = prepare(sql);
            text(remove, 1, blueprint_id);
            run(remove);
            sqlite3_finalize(remove);
        }
        // Prepared once for the whole loop, so the SQL is parsed a single time however many nodes
        // follow.
        sqlite3_stmt* insert = prepare(
            "INSERT INTO "
            "nodes(id,blueprint_id,kind,name,description,properties_json,x,y,parent_id,spec_json) "
            "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
        for (const NodeRow& row : node_rows) {
            text(insert, 1, row.id);
            text(insert, 2, blueprint_id);
            text(insert, 3, row.kind);
            text(insert, 4, row.name);
            text(insert, 5, row.description);
            text(insert, 6, row.properties);
            sqlite3_bind_double(insert, 7, row.x);
            sqlite3_bind_double(insert, 8, row.y);
            // The nodes of make_document() have no parent, so the column is null in each row; the
            // label of a connection is handled likewise below.
            sqlite3_bind_null(insert, 9);
            text(insert, 10, row.spec);
            run(insert);
        }
        sqlite3_finalize(insert);
        insert = prepare(
            "INSERT INTO connections(id,blueprint_id,source_id,target_id,kind,label,description) "
            "VALUES(?1,?2,?3,?4,?5,?6,?7)");
        for (const ConnectionRow& row : connection_rows) {
            text(insert, 1, row.id);
            text(insert, 2, blueprint_id);
            text(insert, 3, row.source);
            text(insert, 4, row.target);
            text(insert, 5, row.kind);
            sqlite3_bind_null(insert, 6);
            text(insert, 7, row.description);
            run(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_stmt* copy = prepare(
            "INSERT INTO blueprint_revisions(blueprint_id,revision,document_json,summary,created_at) "
            "VALUES(?1,?2,?3,'Saved',?4)");
        text(copy, 1, blueprint_id);
        sqlite3_bind_int64(copy, 2, revision);
        // The complete document goes in as one text beside the separate rows, so each save makes
        // the database larger by about its size.
        text(copy, 3, document_text);
        sqlite3_bind_int64(copy, 4, revision);
        run(copy);
        sqlite3_finalize(copy);
        sqlite3_stmt* entry = prepare(
            "INSERT INTO change_history(project_id,blueprint_id,revision,action,summary,created_at) "
            "VALUES(?1,?2,?3,'blueprint.save','Saved',?4)");
        text(entry, 1, project_id);
        text(entry, 2, blueprint_id);
        sqlite3_bind_int64(entry, 3, revision);
        sqlite3_bind_int64(entry, 4, revision);
        run(entry);
        sqlite3_finalize(entry);
        // An error can still surface at the commit, so its result is checked here as run() checks
        // each step.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }

    // What one get reads: the header and every graph row, copied out.
    // Kept out of line, so that a profile finds it by name.
    [[gnu::noinline]] std::size_t read() {
        // The sum gives the copied values a visible use, so the compiler can't drop the work as
        // unneeded.
        std::size_t bytes = 0;
        // Runs one query for this blueprint and copies out its columns. `columns` has to match the
        // number of columns selected: a smaller one would leave some unread.
        const auto collect = [&](const char* sql, int columns) {
            sqlite3_stmt* query = prepare(sql);
            text(query, 1, blueprint_id);
            while (sqlite3_step(query) == SQLITE_ROW) {
                for (int column = 0; column < columns; ++column) {
                    if (sqlite3_column_type(query, column) == SQLITE_FLOAT) {
                        // A float adds 1 unless it is zero: a node at x 0.0 and y 20.5 adds 1 for
                        // the two together. What counts is that the value is fetched.
                        bytes += static_cast<std::size_t>(sqlite3_column_double(query, column) != 0);
                    } else {
                        // The text is fetched before its length, as SQLite requires, because
                        // turning a number into text can change the byte count. An integer 12 is
                        // thus copied as two characters, and a null becomes an empty string of
                        // length 0.
                        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
                        std::string copy(value ? value : "",
                                         static_cast<std::size_t>(sqlite3_column_bytes(query, column)));
                        bytes += copy.size();
                    }
                }
            }
            sqlite3_finalize(query);
        };
        // Holds the three queries to one snapshot of the database, so the header and the rows
        // belong to the same revision.
        sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
        collect(
            "SELECT "
            "id,project_id,name,description,schema_version,revision,created_at,updated_at,metadata_json "
            "FROM blueprints WHERE id=?1",
            9);
        // Row order is the order in which save() inserted the nodes, so the chain comes back from
        // first to last.
        collect(
            "SELECT id,kind,name,description,properties_json,x,y,parent_id,spec_json FROM nodes WHERE "
            "blueprint_id=?1 ORDER BY rowid",
            9);
        collect(
            "SELECT id,source_id,target_id,kind,label,description FROM connections WHERE blueprint_id=?1 "
            "ORDER BY "
            "rowid",
            6);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return bytes;
    }

    // Declared first and so destroyed last, after the destructor has closed `db`.
    TempDir dir;
    sqlite3* db = nullptr;
    std::string project_id;
    std::string blueprint_id;
    std::int64_t revision = 1;
    std::vector<NodeRow> node_rows;
    std::vector<ConnectionRow> connection_rows;
    // The text of the whole document, written once in the constructor and bound by each save for
    // the revision copy.
    std::string document_text;
};

}  // namespace vx::bench
