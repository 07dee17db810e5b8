// The project and blueprint store through the C interface: request text in,
// reply text out.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "vermilux_ffi.h"

namespace {

using Json = nlohmann::json;

// Every test gets its own directory, database file and core handle, so counts and histories start
// from nothing. Requests go in as JSON text through raw, call or data, while sql reaches the same
// file past the core.
class AbiStore : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vx-abi-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        db_path_ = (dir_ / "core.db").string();
        handle_ = vermilux_open(db_path_.c_str());
        ASSERT_NE(handle_, nullptr) << vermilux_last_error();
    }
    void TearDown() override {
        // The handle is closed before its database file is removed from under it.
        vermilux_close(handle_);
        std::filesystem::remove_all(dir_);
    }

    // The reply text belongs to the caller: it is copied into a string and handed back to
    // vermilux_string_free. A null reply is recorded as a failure and becomes empty text, on which
    // Json::parse in the callers throws.
    std::string raw(const std::string& request) {
        char* reply = vermilux_execute(handle_, request.c_str());
        EXPECT_NE(reply, nullptr);
        std::string text = reply ? reply : "";
        vermilux_string_free(reply);
        return text;
    }

    // The whole reply.
    Json call(const std::string& op, const Json& payload = Json::object()) {
        return Json::parse(raw(Json{{"op", op}, {"payload", payload}}.dump()));
    }
    // For requests that must succeed. A helper that returns a value cannot use ASSERT, so a
    // refused request is recorded as a failure and the test goes on; reply is not const, so a
    // missing data member then reads as null.
    Json data(const std::string& op, const Json& payload = Json::object()) {
        Json reply = call(op, payload);
        EXPECT_TRUE(reply["ok"].get<bool>()) << op << ": " << reply.dump();
        return reply["data"];
    }

    // Direct SQL on the same file, as a damaged or hand-edited database would be.
    void sql(const std::string& statement) {
        sqlite3* db = nullptr;
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(sqlite3_open(db_path_.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        // sqlite3_exec runs several statements separated by semicolons, which some callers rely
        // on, but it binds no parameters, so values have to be written into the text.
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        // The connection lasts for one call, so it holds no lock on the file when the core handles
        // its next request.
        sqlite3_close(db);
    }

    std::filesystem::path dir_;
    // Kept after opening so that sql can open the same file again.
    std::string db_path_;
    CoreHandle* handle_ = nullptr;
};

Json node(const std::string& id, const std::string& name, double x = 0) {
    return {{"id", id}, {"kind", "screen"}, {"name", name}, {"position", {{"x", x}, {"y", 1.5}}}};
}

// The ends are not checked here, so a test can name a node that does not exist to get a dangling
// connection.
Json flow(const std::string& id, const std::string& source, const std::string& target) {
    return {{"id", id}, {"source", source}, {"target", target}, {"kind", "flow"}};
}

// The smallest connected graph: c1 joins a at x 0 to b at x 40. The single connection needs
// Json::array, since braces around one Json value may be taken as a copy of it instead of a list.
Json two_screens() {
    return {{"nodes", {node("a", "Login"), node("b", "Home", 40)}},
            {"connections", Json::array({flow("c1", "a", "b")})}};
}

// One blueprint goes through a create, two saves and a refused save. The reply of the second save
// is the state that must survive the refusal.
TEST_F(AbiStore, RevisionsHistoryAndRefusedSaves) {
    const Json project = data("project.create", {{"name", "Shop"}});
    const Json created = data(
        "blueprint.create",
        {{"project_id", project["id"]}, {"name", "Flow"}, {"description", "d"}, {"document", two_screens()}});
    const std::string id = created["id"];
    EXPECT_EQ(created["revision"], 1);
    EXPECT_EQ(created["schema_version"], 1);
    EXPECT_EQ(created["project_id"], project["id"]);

    Json edited = two_screens();
    edited["nodes"][0]["name"] = "Sign in";
    // The blueprint takes its name from the saved document, so this save also renames it from
    // Flow.
    edited["name"] = "Renamed";
    const Json second =
        data("blueprint.save", {{"blueprint_id", id}, {"document", edited}, {"summary", " A "}});
    EXPECT_EQ(second["revision"], 2);
    EXPECT_EQ(second["name"], "Renamed");
    // The document is the same as in the save before, yet it still makes a new revision. The blank
    // summary is stored as "Saved", whereas " A " above keeps its spaces.
    const Json third =
        data("blueprint.save", {{"blueprint_id", id}, {"document", edited}, {"summary", "  "}});
    EXPECT_EQ(third["revision"], 3);

    const Json versions = data("blueprint.list_versions", {{"blueprint_id", id}});
    ASSERT_EQ(versions.size(), 3u);
    const char* summaries[] = {"Saved", " A ", "Blueprint created"};
    // Versions come newest first: index 0 is revision 3 with the summary "Saved", and index 2 is
    // revision 1 from the create.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(versions[i]["revision"], 3 - i);
        EXPECT_EQ(versions[i]["summary"], summaries[i]);
        // An entry has just one member besides revision and summary, so the document itself is not
        // sent with the list.
        EXPECT_EQ(versions[i].size(), 3u);
    }

    // An old revision comes back as the complete reply of its time, including the name Flow from
    // before the rename.
    const Json first = data("blueprint.get_version", {{"blueprint_id", id}, {"revision", 1}});
    EXPECT_EQ(first, created);
    EXPECT_EQ(data("blueprint.get", {{"blueprint_id", id}}), third);

    // A dangling connection is refused with its issues and stores nothing.
    Json broken = two_screens();
    broken["connections"].push_back(flow("c2", "a", "ghost"));
    const Json refused = call("blueprint.save", {{"blueprint_id", id}, {"document", broken}});
    EXPECT_FALSE(refused["ok"].get<bool>());
    EXPECT_EQ(refused["error"]["code"], "validation_failed");
    EXPECT_EQ(refused["error"]["message"], "The Blueprint failed structural validation");
    // Exactly one issue is expected, and the assertion also guards the index 0 used below.
    ASSERT_EQ(refused["error"]["issues"].size(), 1u);
    EXPECT_EQ(refused["error"]["issues"][0]["code"], "dangling_connection");
    EXPECT_EQ(refused["error"]["issues"][0]["connection_id"], "c2");
    EXPECT_EQ(data("blueprint.get", {{"blueprint_id", id}}), third);
    EXPECT_EQ(data("blueprint.list_versions", {{"blueprint_id", id}}).size(), 3u);

    const Json history = data("history.list", {{"blueprint_id", id}});
    // One create and two saves, newest first. The refused save left no entry.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]["action"], "blueprint.save");
    EXPECT_EQ(history[0]["revision"], 3);
    EXPECT_EQ(history[2]["action"], "blueprint.create");

    // Revision 4 is the number the refused save would have taken.
    const Json missing = call("blueprint.get_version", {{"blueprint_id", id}, {"revision", 4}});
    EXPECT_EQ(missing["error"]["message"], "Revision not found");
}

TEST_F(AbiStore, ExportThenImportIntoAnotherProject) {
    const Json source = data("project.create", {{"name", "Source"}});
    const Json target = data("project.create", {{"name", "Target"}});
    Json document = two_screens();
    // Gives the metadata comparison after the import something to find; with both sides empty it
    // would prove little.
    document["metadata"] = {{"theme", "dark"}};
    const Json original =
        data("blueprint.create", {{"project_id", source["id"]}, {"name", "Flow"}, {"document", document}});
    const Json file = data("blueprint.export", {{"blueprint_id", original["id"]}});
    EXPECT_EQ(file["format"], "vermilux.blueprint");
    EXPECT_EQ(file["schema_version"], 1);
    EXPECT_TRUE(file["exported_at"].is_number_integer());
    // The exported file names no project, and the import takes its project from the request.
    EXPECT_FALSE(file["blueprint"].contains("project_id"));
    EXPECT_EQ(file["blueprint"]["revision"], 1);

    const Json imported = data("blueprint.import", {{"project_id", target["id"]}, {"file", file}});
    EXPECT_NE(imported["id"], original["id"]);
    EXPECT_EQ(imported["project_id"], target["id"]);
    EXPECT_EQ(imported["revision"], 1);
    // Nodes and connections keep their ids, a, b and c1, through the import; only the blueprint
    // itself gets a new one.
    EXPECT_EQ(imported["nodes"], original["nodes"]);
    EXPECT_EQ(imported["connections"], original["connections"]);
    EXPECT_EQ(imported["metadata"], original["metadata"]);
    EXPECT_EQ(data("blueprint.get", {{"blueprint_id", imported["id"]}}), imported);

    const Json history = data("history.list", {{"project_id", target["id"]}});
    // The project's own creation and the import. An import is logged under the same action as a
    // create, and its summary tells the two apart.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["action"], "blueprint.create");
    EXPECT_EQ(history[0]["summary"], "Imported from file");
    EXPECT_EQ(history[0]["blueprint_id"], imported["id"]);
    EXPECT_EQ(history[0]["revision"], 1);
    const Json versions = data("blueprint.list_versions", {{"blueprint_id", imported["id"]}});
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0]["summary"], "Imported from file");

    // The exported blueprint is left as it was.
    EXPECT_EQ(data("blueprint.get", {{"blueprint_id", original["id"]}}), original);
}

// Several rows break more than one rule at once, and the expected error shows which check answers
// first: project before file, format before version, and version before the blueprint object.
TEST_F(AbiStore, ImportChecksAnswerInOrder) {
    const Json project = data("project.create", {{"name", "Target"}});
    // The id x and the revision 9 are there to be ignored: the import at the end of the test must
    // give a new id and revision 1.
    const Json good = {{"format", "vermilux.blueprint"},
                       {"schema_version", 1},
                       {"blueprint",
                        {{"id", "x"},
                         {"name", "B"},
                         {"schema_version", 1},
                         {"revision", 9},
                         {"created_at", 1},
                         {"updated_at", 2}}}};
    // Both helpers change a copy, so good stays intact and each row differs from it in one member.
    const auto with = [&](const char* key, const Json& value) {
        Json file = good;
        file[key] = value;
        return file;
    };
    const auto without = [&](const char* key) {
        Json file = good;
        file.erase(key);
        return file;
    };
    Json dangling = good;
    // The file has no nodes, so both ends of this connection are missing.
    dangling["blueprint"]["connections"] = Json::array({flow("c", "a", "b")});
    // Has no format and a wrong version, so it fails two checks and shows that the format is
    // looked at first.
    Json empty_bad = Json::object();
    empty_bad["schema_version"] = 2;

    struct Case {
        const char* name;
        Json payload;
        const char* code;
        // Compared as a prefix, so the "Serialization error: " row passes whatever detail follows.
        std::string message;
    };
    const std::string pid = project["id"];
    // An absent file and a null file differ: the first is a missing field, the second gets as far
    // as the format check. A version counts only when it is an integer, so text, 1.0 and a missing
    // member are all reported as version 0.
    const Case cases[] = {
        {"no file", {{"project_id", pid}}, "invalid_argument", "Falta el campo 'file'"},
        {"no project id", {{"file", good}}, "invalid_argument", "Missing required field 'project_id'"},
        {"unknown project before the file",
         {{"project_id", "nope"}, {"file", nullptr}},
         "not_found",
         "Project not found"},
        {"null file",
         {{"project_id", pid}, {"file", nullptr}},
         "invalid_argument",
         "The file is not a Vermilux Blueprint (invalid format)"},
        {"capital format",
         {{"project_id", pid}, {"file", with("format", "VERMILUX.BLUEPRINT")}},
         "invalid_argument",
         "The file is not a Vermilux Blueprint (invalid format)"},
        {"format before version",
         {{"project_id", pid}, {"file", empty_bad}},
         "invalid_argument",
         "The file is not a Vermilux Blueprint (invalid format)"},
        {"version missing",
         {{"project_id", pid}, {"file", without("schema_version")}},
         "unsupported_schema",
         "Unsupported schema version: 0"},
        {"version as text",
         {{"project_id", pid}, {"file", with("schema_version", "1")}},
         "unsupported_schema",
         "Unsupported schema version: 0"},
        {"version as real",
         {{"project_id", pid}, {"file", with("schema_version", 1.0)}},
         "unsupported_schema",
         "Unsupported schema version: 0"},
        {"version 2",
         {{"project_id", pid}, {"file", with("schema_version", 2)}},
         "unsupported_schema",
         "Unsupported schema version: 2"},
        {"version -3",
         {{"project_id", pid}, {"file", with("schema_version", -3)}},
         "unsupported_schema",
         "Unsupported schema version: -3"},
        {"no blueprint",
         {{"project_id", pid}, {"file", without("blueprint")}},
         "invalid_argument",
         "Missing 'blueprint' object"},
        {"blueprint as text",
         {{"project_id", pid}, {"file", with("blueprint", "B")}},
         "invalid_argument",
         "Serialization error: "},
        {"dangling connection",
         {{"project_id", pid}, {"file", dangling}},
         "validation_failed",
         "The Blueprint failed structural validation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = call("blueprint.import", c.payload);
        ASSERT_FALSE(reply["ok"].get<bool>());
        EXPECT_EQ(reply["error"]["code"], c.code);
        EXPECT_EQ(reply["error"]["message"].get<std::string>().substr(0, c.message.size()), c.message);
    }
    // None of the refused imports left a blueprint behind.
    EXPECT_EQ(data("project.get", {{"project_id", pid}})["blueprints"], Json::array());

    // The version 1e0 in the request text is a real, not an integer.
    const std::string text = R"({"op":"blueprint.import","payload":{"project_id":")" + pid +
                             R"(","file":{"format":"vermilux.blueprint","schema_version":1e0}}})";
    // The blueprint member is missing here too, but the version is checked before it. The request
    // is written by hand because dumping a Json real would give 1.0 and not the exponent form.
    EXPECT_EQ(Json::parse(raw(text))["error"]["message"], "Unsupported schema version: 0");

    // A file of another project, with only warnings, imports under the target.
    Json foreign = good;
    foreign["blueprint"]["project_id"] = "elsewhere";
    // An empty name does not stop the import and is kept as it is, with no default put in its
    // place.
    foreign["blueprint"]["name"] = "";
    foreign["blueprint"]["nodes"] = Json::array({node("lonely", "Alone")});
    const Json imported = data("blueprint.import", {{"project_id", pid}, {"file", foreign}});
    EXPECT_EQ(imported["project_id"], pid);
    EXPECT_EQ(imported["name"], "");
    // The file said revision 9; the history of an imported blueprint starts over at 1.
    EXPECT_EQ(imported["revision"], 1);
    EXPECT_EQ(imported["schema_version"], 1);
    EXPECT_NE(imported["id"], "x");
}

TEST_F(AbiStore, DeletingAProjectCascadesAndKeepsTheHistory) {
    const Json project = data("project.create", {{"name", "Gone"}});
    const std::string pid = project["id"];
    const Json blueprint =
        data("blueprint.create", {{"project_id", pid}, {"name", "B"}, {"document", two_screens()}});
    // These two rows are written straight into the tables, so they add nothing to the history
    // counted below.
    sql("INSERT INTO mockups(id,project_id,name,document_json,created_at,updated_at) "
        "VALUES('m1','" +
        pid + "','Login','{}',0,0)");
    sql("INSERT INTO prompt_projects(id,project_id,name,document_json,created_at,updated_at) "
        "VALUES('p1','" +
        pid + "','Plan','{}',0,0)");

    // Compared as raw text, which also fixes that data is present as null and comes before ok.
    EXPECT_EQ(raw(Json{{"op", "project.delete"}, {"payload", {{"project_id", pid}}}}.dump()),
              R"({"data":null,"ok":true})");
    EXPECT_EQ(call("project.get", {{"project_id", pid}})["error"]["message"], "Project not found");
    EXPECT_EQ(call("blueprint.get", {{"blueprint_id", blueprint["id"]}})["error"]["message"],
              "Blueprint not found");
    // These counts cover the whole database, and zero is right because the test created just this
    // one project.
    const Json counts = data("core.inspect")["counts"];
    EXPECT_EQ(counts["projects"], 0);
    EXPECT_EQ(counts["blueprints"], 0);
    EXPECT_EQ(counts["mockups"], 0);
    EXPECT_EQ(counts["prompt_projects"], 0);

    const Json history = data("history.list", {{"project_id", pid}});
    // Project created, blueprint created, project deleted. The blueprint went with its project
    // without a delete entry of its own.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]["action"], "project.delete");
    // The project row is gone by now, so the summary text is what still carries its name.
    EXPECT_EQ(history[0]["summary"], "Project \"Gone\" deleted");
    EXPECT_EQ(history[1]["action"], "blueprint.create");
}

TEST_F(AbiStore, BlueprintDeleteKeepsItsHistory) {
    const Json project = data("project.create", {{"name", "P"}});
    const Json blueprint = data("blueprint.create", {{"project_id", project["id"]}, {"name", "Doomed"}});
    EXPECT_EQ(data("blueprint.delete", {{"blueprint_id", blueprint["id"]}}), nullptr);
    // Deleting twice is an error, not a silent success, and the history below shows no entry for
    // the second attempt.
    EXPECT_EQ(call("blueprint.delete", {{"blueprint_id", blueprint["id"]}})["error"]["message"],
              "Blueprint not found");
    const Json history = data("history.list", {{"blueprint_id", blueprint["id"]}});
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["action"], "blueprint.delete");
    EXPECT_EQ(history[0]["summary"], "Blueprint \"Doomed\" deleted");
    // A delete makes no revision, so its entry carries null there.
    EXPECT_TRUE(history[0]["revision"].is_null());
}

// A save request is read as the generic reader reads any request: a later
// member replaces an earlier one, and a member nobody reads still counts
// against the nesting limit and the escape rules.
TEST_F(AbiStore, SaveRequestsReadAsAnyRequest) {
    const Json project = data("project.create", {{"name", "P"}});
    const std::string id = data("blueprint.create", {{"project_id", project["id"]}, {"name", "B"}})["id"];
    // One member without braces, so that the rows can place it anywhere in a payload, also after
    // another blueprint_id.
    const std::string at = R"("blueprint_id":")" + id + R"(")";
    // The node object is left open on purpose: each row that uses it adds a further member and
    // then the closing brace.
    const std::string node = R"({"id":"a","kind":"screen","name":"x","position":{"x":1,"y":0})";
    // 121 nested arrays. The request, payload, document, nodes and node levels make 5, so one
    // array around this reaches depth 127, which is accepted, and two reach 128, which is refused.
    const std::string deep = std::string(121, '[') + std::string(121, ']');
    struct Case {
        std::string request;
        // "name rN [ids] metadata" of the reply's blueprint, or the error message.
        std::string outcome;
    };
    // The rows work on one blueprint in order, so they cannot be moved freely: each successful
    // save raises the revision and refused ones do not. A document without name or metadata keeps
    // the stored ones, which is why "two" and {"k":[2]} last to r5. The column numbers in the
    // messages hold for ids of 36 characters: column 298 is the 128th opening bracket or brace
    // that is still open.
    const Case cases[] = {
        {R"({"payload":{)" + at + R"(,"document":{"name":"late op"}},"op":"blueprint.save"})",
         "late op r2 [] {}"},
        {R"({"op":"blueprint.save","payload":{)" + at + R"(,"document":{"name":"x"}},"op":"blueprint.get"})",
         "late op r2 [] {}"},
        {R"({"op":"blueprint.save","payload":{)" + at +
             R"(,"document":{"name":"one"},"document":{"name":"two"}},"payload":{"document":{}}})",
         "Missing required field 'blueprint_id'"},
        {R"({"op":"blueprint.save","payload":{)" + at +
             R"(,"document":{"name":"one"},"document":{"name":"two"}}})",
         "two r3 [] {}"},
        {R"({"op":"blueprint.save","payload":{"blueprint_id":"nope",)" + at + R"(,"document":{"nodes":[)" +
             node + R"(,"id":"b"}],"metadata":{"k":1,"k":[2]}}}})",
         "two r4 [b] {\"k\":[2]}"},
        {R"({"op":"blueprint.save","payload":{"document":{"nodes":[{"id":"a"}]}}})",
         "Missing required field 'blueprint_id'"},
        {R"({"op":"blueprint.save","payload":{)" + at + R"(,"document":{"nodes":[{"id":"a"}]}}})",
         "invalid document: missing field `kind`"},
        {R"({"op":"blueprint.save","payload":{)" + at + R"(,"document":{},"x":"\udc00"}})",
         "JSON de solicitud inválido: lone leading surrogate in hex escape at line 1 column 113"},
        {R"({"op":"blueprint.save","payload":{)" + at + R"(,"document":{"nodes":[)" + node + R"(,"x":[)" +
             deep + "]}]}}}",
         "two r5 [a] {\"k\":[2]}"},
        {R"({"op":"blueprint.save","payload":{)" + at + R"(,"document":{"nodes":[)" + node + R"(,"x":[[)" +
             deep + "]]}]}}}",
         "JSON de solicitud inválido: recursion limit exceeded at line 1 column 298"},
    };
    // The request itself is the trace text, since these rows have no names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const Json reply = Json::parse(raw(c.request));
        if (!reply["ok"].get<bool>()) {
            EXPECT_EQ(reply["error"]["message"], c.outcome);
            // A refused request has no blueprint to describe.
            continue;
        }
        const Json& blueprint = reply["data"];
        std::string outcome =
            blueprint["name"].get<std::string>() + " r" + blueprint["revision"].dump() + " [";
        // Node ids are joined without a separator, which is enough for the single-node rows here.
        for (const Json& n : blueprint["nodes"])
            outcome += n["id"].get<std::string>();
        outcome += "] " + blueprint["metadata"].dump();
        EXPECT_EQ(outcome, c.outcome);
    }
}

// A save that fails after its graph rows went in leaves the stored blueprint,
// its revisions and the history as they were, and no transaction open; the
// same holds for a change set, whose save runs inside an outer lock.
TEST_F(AbiStore, AFailedSaveWritesNothing) {
    const std::string project = data("project.create", {{"name", "Shop"}})["id"];
    const Json created =
        data("blueprint.create", {{"project_id", project}, {"name", "Flow"}, {"document", two_screens()}});
    const std::string id = created["id"];
    const Json history = data("history.list", {{"project_id", project}});
    // Set up after the create, which stores a revision of its own and would be stopped as well.
    // ABORT undoes only the failing statement and leaves an open transaction open, so earlier
    // writes of the same save go away only if the core rolls back.
    sql("CREATE TRIGGER stop BEFORE INSERT ON blueprint_revisions BEGIN SELECT RAISE(ABORT, 'stop'); END;");
    Json edited = two_screens();
    edited["nodes"].push_back(node("c", "Cart", 80));
    const Json changes = {{"changes", {{{"op", "remove_node"}, {"node_id", "b"}}}}};
    // Both requests must fail in the same way, and the second starts from what the first left
    // behind.
    for (const Json& request :
         {Json{{"op", "blueprint.save"}, {"payload", {{"blueprint_id", id}, {"document", edited}}}},
          Json{{"op", "blueprint.apply_changeset"},
               {"payload", {{"blueprint_id", id}, {"changeset", changes}}}}}) {
        const Json reply = Json::parse(raw(request.dump()));
        EXPECT_EQ(reply["error"], Json({{"code", "storage_error"}, {"message", "Storage error: stop"}}))
            << request["op"];
        // The whole blueprint is compared, so a changed timestamp or revision would show as well
        // as a changed graph.
        EXPECT_EQ(data("blueprint.get", {{"blueprint_id", id}}), created) << request["op"];
    }
    EXPECT_EQ(data("blueprint.list_versions", {{"blueprint_id", id}}).size(), 1u);
    EXPECT_EQ(data("history.list", {{"project_id", project}}), history);
    // This runs on a second connection and needs the write lock, so it would fail if the core
    // still held a write transaction.
    sql("DROP TRIGGER stop;");
    // The failed attempts used up no revision number.
    EXPECT_EQ(data("blueprint.save", {{"blueprint_id", id}, {"document", edited}})["revision"], 2);
}

// A save over stored rows that no longer load fails with the error a get of
// the same blueprint gives, and writes nothing: whether the document keeps
// the rows, replaces every one of them, or fails validation.
TEST_F(AbiStore, ASaveOverRowsThatDoNotLoadFailsAsTheLoadDoes) {
    const std::string project = data("project.create", {{"name", "Shop"}})["id"];
    Json stored = two_screens();
    // Gives node a a stored spec for the spec rows below to damage.
    stored["nodes"][0]["spec"] = {{"objective", "log in"}, {"status", "accepted"}};
    Json reordered = stored;
    // The same two nodes in the other order; nothing else differs from the stored document.
    std::swap(reordered["nodes"][0], reordered["nodes"][1]);
    Json invalid = stored;
    // On intact rows this document would fail validation. Here the load error has to come first.
    invalid["connections"].push_back(flow("c2", "a", "gone"));
    const std::pair<const char*, Json> documents[] = {
        {"same graph", stored}, {"every row replaced", reordered}, {"invalid graph", invalid}};

    struct Case {
        const char* name;
        // The ?1 is replaced as text before the statement runs, since sql binds no parameters.
        const char* damage;  // on the rows of the blueprint ?1
        const char* code;
    };
    // The rows with two kinds of damage test the order of checks. A wrong column type in node b
    // wins over a bad kind in node a, so the types of the later rows are read before kinds are
    // judged. With a bad node kind and a bad connection kind both codes are internal, so there the
    // order shows only in the comparison of the full errors.
    const Case cases[] = {
        {"node kind in capitals", "UPDATE nodes SET kind='Screen' WHERE blueprint_id=?1 AND id='b'",
         "internal"},
        {"connection kind", "UPDATE connections SET kind='Flow' WHERE blueprint_id=?1", "internal"},
        {"properties not an object", "UPDATE nodes SET properties_json='[]' WHERE blueprint_id=?1 AND id='b'",
         "invalid_argument"},
        {"empty spec", "UPDATE nodes SET spec_json='' WHERE blueprint_id=?1 AND id='a'", "invalid_argument"},
        {"spec then more", "UPDATE nodes SET spec_json=spec_json||' {}' WHERE blueprint_id=?1 AND id='a'",
         "invalid_argument"},
        {"real as text", "UPDATE nodes SET x='left' WHERE blueprint_id=?1 AND id='b'", "storage_error"},
        {"a later row's type before an earlier row's kind",
         "UPDATE nodes SET kind='x' WHERE blueprint_id=?1 AND id='a'; "
         "UPDATE nodes SET name=X'00' WHERE blueprint_id=?1 AND id='b'",
         "storage_error"},
        {"node kinds before connection kinds",
         "UPDATE nodes SET kind='x' WHERE blueprint_id=?1 AND id='b'; "
         "UPDATE connections SET kind='Flow' WHERE blueprint_id=?1",
         "internal"},
        {"connection label of the wrong type", "UPDATE connections SET label=X'00' WHERE blueprint_id=?1",
         "storage_error"},
    };
    for (const Case& c : cases) {
        // Every damage meets every document, 9 times 3 rounds, and each round creates its own
        // blueprint because the damage stays in the database.
        for (const auto& [document_name, document] : documents) {
            SCOPED_TRACE(std::string(c.name) + ", " + document_name);
            const Json created =
                data("blueprint.create", {{"project_id", project}, {"name", "Flow"}, {"document", stored}});
            const std::string id = created["id"];
            std::string damage = c.damage;
            // Searching from the start each time is enough: a replaced spot no longer matches, and
            // the ids contain no question mark. Damage made of two statements has two places to
            // fill.
            for (std::size_t at = damage.find("?1"); at != std::string::npos; at = damage.find("?1"))
                damage.replace(at, 2, "'" + id + "'");
            sql(damage);
            // This reply is the reference: the save has to give the same error, and a later get
            // has to give the same reply.
            const Json loaded = call("blueprint.get", {{"blueprint_id", id}});
            ASSERT_EQ(loaded["ok"], false);
            EXPECT_EQ(loaded["error"]["code"], c.code) << loaded.dump();

            Json saved = call("blueprint.save", {{"blueprint_id", id}, {"document", document}});
            EXPECT_EQ(saved["error"], loaded["error"]) << saved.dump().substr(0, 300);
            // Had the save written the good document over the rows, the blueprint would load again
            // here.
            EXPECT_EQ(call("blueprint.get", {{"blueprint_id", id}}), loaded);
            // The create stored revision 1, so a revision 2 could only come from the save that
            // failed.
            EXPECT_EQ(
                call("blueprint.get_version", {{"blueprint_id", id}, {"revision", 2}})["error"]["message"],
                "Revision not found");
        }
    }
}

TEST_F(AbiStore, InspectCountsAndListsTheAnsweredOps) {
    // The payload is an array and not an object, yet the answer equals the one for an empty object
    // on the next lines.
    const std::string text = raw(R"({"op":"core.inspect","payload":[1]})");
    const Json inspect = Json::parse(text)["data"];
    EXPECT_EQ(inspect, data("core.inspect"));
    EXPECT_EQ(inspect["abi"], 1);
    EXPECT_EQ(inspect["schema"], 6);
    EXPECT_EQ(inspect["core_version"], "0.1.0");
    EXPECT_EQ(inspect["features"].size(), 7u);
    // Finding the text at position 0 means the reply starts with it. This fixes the compact form,
    // the member order and the zero counts of a new database.
    EXPECT_EQ(text.find(R"({"data":{"abi":1,"core_version":"0.1.0","counts":{"blueprints":0,"mockups":0,)"
                        R"("projects":0,"prompt_projects":0,"skill_sources":0,"skills":0},"features":[)"),
              0u)
        << text;

    // The list is the op table itself, not a catalogue of its own.
    const auto listed = [&](const char* op) {
        for (const auto& name : inspect["ops"]) {
            if (name == op) return true;
        }
        return false;
    };
    EXPECT_TRUE(listed("core.inspect"));
    EXPECT_TRUE(listed("blueprint.get_version"));
    // Two names that are not ops, so that a list which held everything would not pass.
    EXPECT_FALSE(listed("info"));
    EXPECT_FALSE(listed("blueprint.versions"));

    const Json project = data("project.create", {{"name", "P"}});
    data("blueprint.create", {{"project_id", project["id"]}, {"name", "B"}});
    sql("INSERT INTO skills(id,name,status,external_id,created_at,updated_at) "
        "VALUES('s1','a','removed','1',0,0)");
    sql("INSERT INTO skills(id,name,status,external_id,created_at,updated_at) "
        "VALUES('s2','b','in_use','2',0,0)");
    const Json counts = data("core.inspect")["counts"];
    EXPECT_EQ(counts["projects"], 1);
    EXPECT_EQ(counts["blueprints"], 1);
    // Two skills were inserted, but the one with the status removed is not counted.
    EXPECT_EQ(counts["skills"], 1);
    // Takes away a table that the counts depend on.
    sql("DROP TABLE mockup_versions; DROP TABLE mockups;");
    const Json damaged = data("core.inspect")["counts"];
    // A missing table counts as 0 and does not make the whole request fail; the other counts stay
    // right.
    EXPECT_EQ(damaged["mockups"], 0);
    EXPECT_EQ(damaged["projects"], 1);
}

}  // namespace
