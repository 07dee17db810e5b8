// The blueprint and project ops called directly, replies built as the envelope
// builds them: payload reading, the import checks and strict loading of rows
// damaged by hand.
#include <gtest/gtest.h>

#include <string>

#include "domain/blueprint/blueprint_store.h"
#include "domain/ops/inspect.h"
#include "domain/ops/ops.h"
#include "domain/project/project_store.h"
#include "domain/store/storage.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

// Leaves out parent, spec and description, so documents built from it rely on the reader accepting
// their absence. The position pairs an integer with a fraction, 0 and 1.5, so both number forms go
// through.
Value node(const std::string& id, const std::string& name) {
    return {{"id", id}, {"kind", "screen"}, {"name", name}, {"position", {{"x", 0}, {"y", 1.5}}}};
}

Value flow(const std::string& id, const std::string& source, const std::string& target) {
    return {{"id", id}, {"source", source}, {"target", target}, {"kind", "flow"}};
}

// The smallest graph with an edge: a to b through c1. The lone connection is wrapped in
// Value::array because a braced list of one element can collapse to the element itself; the two
// nodes in braces already form a list.
Value two_screens() {
    return {{"nodes", {node("a", "Login"), node("b", "Home")}},
            {"connections", Value::array({flow("c1", "a", "b")})}};
}

class StoreOps : public test::OpsTest {
protected:
    // Calls an op that must be refused and hands back its error text. The check on "ok" is
    // non-fatal, so an unexpected success is recorded and the caller carries on with "", since
    // indexing a missing key of the non-const reply yields null, which is no string.
    std::string message(const std::string& op, const Value& payload) {
        Value reply = call(op, payload);
        EXPECT_EQ(reply["ok"], false) << op << ": " << reply.dump();
        return reply["error"]["message"].is_string() ? reply["error"]["message"].get<std::string>() : "";
    }
};

// Follows one blueprint through revisions 1 to 3, then a refused save. Whole replies are compared,
// so get_version must return exactly what create or save answered at the time, timestamps
// included.
TEST_F(StoreOps, RevisionsThroughTheOps) {
    const Value project = data("project.create", {{"name", "Shop"}});
    // The description is a number on purpose: a value of the wrong type here reads as empty text
    // and does not fail the create.
    const Value created = data(
        "blueprint.create",
        {{"project_id", project["id"]}, {"name", "Flow"}, {"description", 3}, {"document", two_screens()}});
    EXPECT_EQ(created["description"], "");
    // Pins the number of fields in a full blueprint reply, so adding or dropping one fails here
    // even if nothing else looks at it.
    EXPECT_EQ(created.size(), 11u);
    const std::string id = created["id"];

    Value edited = two_screens();
    edited["nodes"][0]["name"] = "Sign in";
    const Value second =
        data("blueprint.save", {{"blueprint_id", id}, {"document", edited}, {"summary", "Renamed"}});
    // The document is the same as in the save before, yet it still makes revision 3: saves are not
    // skipped when nothing changed. With no summary given, the version list shows "Saved".
    const Value third = data("blueprint.save", {{"blueprint_id", id}, {"document", edited}});
    EXPECT_EQ(third["revision"], 3);
    EXPECT_EQ(third["nodes"][0]["name"], "Sign in");

    const Value versions = data("blueprint.list_versions", {{"blueprint_id", id}});
    // Fatal, because the lines below index the list up to 2.
    ASSERT_EQ(versions.size(), 3u);
    // The list runs newest first, so index 0 is revision 3 and index 2 is the creation. An entry's
    // created_at is the updated_at of the save that made it.
    EXPECT_EQ(versions[0],
              Value({{"revision", 3}, {"created_at", third["updated_at"]}, {"summary", "Saved"}}));
    EXPECT_EQ(versions[1]["summary"], "Renamed");
    EXPECT_EQ(versions[2]["summary"], "Blueprint created");
    EXPECT_EQ(data("blueprint.get_version", {{"blueprint_id", id}, {"revision", 1}}), created);
    EXPECT_EQ(data("blueprint.get_version", {{"blueprint_id", id}, {"revision", 2}}), second);
    EXPECT_EQ(data("blueprint.get", {{"blueprint_id", id}}), third);

    Value broken = two_screens();
    // Only the source is missing: a exists, ghost does not. The whole issue list is compared
    // below, so c2 must give one issue and the intact c1 none.
    broken["connections"].push_back(flow("c2", "ghost", "a"));
    const Value refused = call("blueprint.save", {{"blueprint_id", id}, {"document", broken}});
    EXPECT_EQ(refused["error"]["code"], "validation_failed");
    EXPECT_EQ(refused["error"]["issues"],
              Value::array({{{"code", "dangling_connection"},
                             {"connection_id", "c2"},
                             {"message", "The connection references a missing node"},
                             {"node_id", nullptr},
                             {"severity", "error"}}}));
    // The refused save left no trace: the blueprint still reads as revision 3 with its old
    // content.
    EXPECT_EQ(data("blueprint.get", {{"blueprint_id", id}}), third);

    // The project lists its blueprints as summaries that follow the latest revision and have 8
    // fields, against the 11 of a full reply.
    const Value summaries = data("project.get", {{"project_id", project["id"]}})["blueprints"];
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0]["revision"], 3);
    EXPECT_EQ(summaries[0].size(), 8u);
}

// Many rows pair a malformed payload with the id "nope": the payload's error must win over the
// not-found one. The same id with a well-formed payload then gives the not-found message, which
// shows the lookup does run afterwards.
TEST_F(StoreOps, PayloadErrorsComeBeforeTheStore) {
    const Value project = data("project.create", {{"name", "P"}});
    const std::string bid = data("blueprint.create", {{"project_id", project["id"]}, {"name", "B"}})["id"];
    struct Case {
        const char* op;
        Value payload;
        std::string message;
    };
    // An id that is not a string, such as 5, counts as missing, as does every field of a null
    // payload. For a revision, 1.0 and "1" are no integers, while -1 is one and only fails at the
    // lookup.
    const Case cases[] = {
        {"blueprint.create", {{"name", "B"}}, "Missing required field 'project_id'"},
        {"blueprint.create",
         {{"project_id", "nope"}, {"name", "B"}, {"document", nullptr}},
         "invalid document: invalid type: null, expected struct Document"},
        {"blueprint.create", {{"project_id", "nope"}, {"name", "B"}}, "Project not found"},
        {"blueprint.save", {{"document", "x"}}, "Missing required field 'blueprint_id'"},
        {"blueprint.save", {{"blueprint_id", "nope"}}, "Falta el campo 'document'"},
        {"blueprint.save", {{"blueprint_id", "nope"}, {"document", Value::object()}}, "Blueprint not found"},
        {"blueprint.save",
         {{"blueprint_id", bid}, {"document", {{"nodes", {{{"id", "a"}}}}}}},
         "invalid document: missing field `kind`"},
        {"blueprint.get_version",
         {{"blueprint_id", bid}, {"revision", 1.0}},
         "Missing integer field 'revision'"},
        {"blueprint.get_version",
         {{"blueprint_id", bid}, {"revision", "1"}},
         "Missing integer field 'revision'"},
        {"blueprint.get_version", {{"blueprint_id", bid}, {"revision", -1}}, "Revision not found"},
        {"blueprint.export", {{"blueprint_id", "nope"}}, "Blueprint not found"},
        {"blueprint.get", nullptr, "Missing required field 'blueprint_id'"},
        {"blueprint.delete", {{"blueprint_id", 5}}, "Missing required field 'blueprint_id'"},
        {"blueprint.list_versions", {{"blueprint_id", "nope"}}, "Blueprint not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.payload.dump());
        const std::string got = message(c.op, c.payload);
        // Compares just the expected text's length, since a document error may go on after it. A
        // shorter reply is still safe to cut, as substr from 0 clamps the length.
        EXPECT_EQ(got.substr(0, c.message.size()), c.message) << got;
    }
    // One version means that none of the refused saves above stored a revision.
    EXPECT_EQ(data("blueprint.list_versions", {{"blueprint_id", bid}}).size(), 1u);
}

// Rows with two faults fix the order of the import's checks: project, then format, schema version,
// presence of the blueprint, its parsing and last its structure. Reordering those checks changes
// which error a caller sees.
TEST_F(StoreOps, ImportChecksComeInOrder) {
    const std::string pid = data("project.create", {{"name", "Target"}})["id"];
    // The inner schema_version 7, revision 9 and times 1 and 2 are values the import must not
    // carry over; the end of the test checks that the stored blueprint has its own.
    const Value good = {{"format", "vermilux.blueprint"},
                        {"schema_version", 1},
                        {"blueprint",
                         {{"id", "x"},
                          {"name", "B"},
                          {"schema_version", 7},
                          {"revision", 9},
                          {"created_at", 1},
                          {"updated_at", 2}}}};
    // Works on a copy, so good stays intact for the other cases.
    const auto with = [&](const char* key, const Value& value) {
        Value file = good;
        file[key] = value;
        return file;
    };
    const auto without = [&](const char* key) {
        Value file = good;
        file.erase(key);
        return file;
    };
    // The file has no nodes at all, so both ends of the connection are missing. It parses and
    // fails only at the structural check.
    Value dangling = good;
    dangling["blueprint"]["connections"] = Value::array({flow("c", "a", "b")});
    // Faulty twice, with version 2 and no blueprint; the version error must come first.
    Value version_two = without("blueprint");
    version_two["schema_version"] = 2;
    Value missing_name = good;
    missing_name["blueprint"].erase("name");

    struct Case {
        const char* name;
        Value payload;
        const char* code;
        std::string message;
    };
    // A schema version that is absent, a real such as 1.0, or 18446744073709551615, which is
    // beyond a signed 64-bit integer, reads as 0 and is reported as such. Only a proper integer
    // like 2 appears in the message as given.
    const Case cases[] = {
        {"file missing", {{"project_id", pid}}, "invalid_argument", "Falta el campo 'file'"},
        {"project id missing", {{"file", good}}, "invalid_argument", "Missing required field 'project_id'"},
        {"project before file", {{"project_id", "nope"}, {"file", 5}}, "not_found", "Project not found"},
        {"file not an object",
         {{"project_id", pid}, {"file", Value::array({1})}},
         "invalid_argument",
         "The file is not a Vermilux Blueprint (invalid format)"},
        {"format with a blank",
         {{"project_id", pid}, {"file", with("format", "vermilux.blueprint ")}},
         "invalid_argument",
         "The file is not a Vermilux Blueprint (invalid format)"},
        {"format before version",
         {{"project_id", pid}, {"file", {{"schema_version", 2}, {"format", 1}}}},
         "invalid_argument",
         "The file is not a Vermilux Blueprint (invalid format)"},
        {"version missing",
         {{"project_id", pid}, {"file", without("schema_version")}},
         "unsupported_schema",
         "Unsupported schema version: 0"},
        {"version a real",
         {{"project_id", pid}, {"file", with("schema_version", 1.0)}},
         "unsupported_schema",
         "Unsupported schema version: 0"},
        {"version too large",
         {{"project_id", pid}, {"file", with("schema_version", 18446744073709551615u)}},
         "unsupported_schema",
         "Unsupported schema version: 0"},
        {"version 2 before blueprint",
         {{"project_id", pid}, {"file", version_two}},
         "unsupported_schema",
         "Unsupported schema version: 2"},
        {"blueprint missing",
         {{"project_id", pid}, {"file", without("blueprint")}},
         "invalid_argument",
         "Missing 'blueprint' object"},
        {"blueprint null",
         {{"project_id", pid}, {"file", with("blueprint", nullptr)}},
         "invalid_argument",
         "Serialization error: invalid type: null, expected struct Blueprint"},
        {"blueprint without name",
         {{"project_id", pid}, {"file", missing_name}},
         "invalid_argument",
         "Serialization error: missing field `name`"},
        {"dangling connection",
         {{"project_id", pid}, {"file", dangling}},
         "validation_failed",
         "The Blueprint failed structural validation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value reply = call("blueprint.import", c.payload);
        ASSERT_EQ(reply["ok"], false) << reply.dump();
        EXPECT_EQ(reply["error"]["code"], c.code);
        EXPECT_EQ(reply["error"]["message"], c.message);
    }
    // Counted once after all cases: no rejected import may leave a row behind, not even the one
    // refused at the last check.
    EXPECT_EQ(db().query_row("SELECT COUNT(1) FROM blueprints", [](const Row& row) { return row.int64(0); }),
              0);

    // Twice the same file: two blueprints with their own ids and the same node ids.
    Value file = good;
    file["blueprint"]["nodes"] = Value::array({node("n", "Alone")});
    const Value first = data("blueprint.import", {{"project_id", pid}, {"file", file}});
    const Value second = data("blueprint.import", {{"project_id", pid}, {"file", file}});
    EXPECT_NE(first["id"], second["id"]);
    EXPECT_EQ(first["nodes"], second["nodes"]);
    // The file said 7, 9 and two different times; the import starts over at schema 1, revision 1
    // and a single time for both stamps.
    EXPECT_EQ(first["schema_version"], 1);
    EXPECT_EQ(first["revision"], 1);
    EXPECT_EQ(first["created_at"], first["updated_at"]);
}

TEST_F(StoreOps, DamagedRowsFailTheLoad) {
    const std::string pid = data("project.create", {{"name", "P"}})["id"];
    Value document = two_screens();
    // Node a needs a stored spec because one case below appends text to it.
    document["nodes"][0]["spec"] = {{"objective", "log in"}, {"status", "accepted"}};
    const Value created =
        data("blueprint.create", {{"project_id", pid}, {"name", "B"}, {"document", document}});
    const std::string id = created["id"];
    // Shows that the undamaged rows load, so a failure below comes from the damage alone.
    ASSERT_EQ(data("blueprint.get", {{"blueprint_id", id}}), created);

    struct Case {
        const char* name;
        const char* damage;
        const char* code;
        const char* prefix;
    };
    // The code tells the kind of damage: unknown kinds are internal, bad JSON is invalid_argument,
    // a wrong column type is storage_error. Rows damaged twice fix the load's order: metadata, all
    // node rows read, nodes converted, all connection rows read, connections converted. So a blob
    // in b's name wins over a bad kind in a, but a bad node kind wins over a blob in a connection.
    const Case cases[] = {
        {"node kind in capitals", "UPDATE nodes SET kind='Screen' WHERE id='b'", "internal",
         "invalid kind in DB: unknown variant `Screen`, expected one of `application`"},
        {"connection kind", "UPDATE connections SET kind='Flow'", "internal",
         "invalid connection kind in DB: unknown variant `Flow`, expected one of `flow`, `data_flow`, "
         "`dependency`"},
        {"metadata null", "UPDATE blueprints SET metadata_json='null'", "invalid_argument",
         "Serialization error: invalid type: null, expected a map"},
        {"metadata cut short", "UPDATE blueprints SET metadata_json='{\"a\":'", "invalid_argument",
         "Serialization error: "},
        {"metadata before kinds", "UPDATE blueprints SET metadata_json='[]'; UPDATE nodes SET kind='x'",
         "invalid_argument", "Serialization error: invalid type: sequence, expected a map"},
        {"properties null", "UPDATE nodes SET properties_json='null' WHERE id='b'", "invalid_argument",
         "Serialization error: "},
        {"empty spec", "UPDATE nodes SET spec_json='' WHERE id='a'", "invalid_argument",
         "Serialization error: "},
        {"spec null text", "UPDATE nodes SET spec_json='null' WHERE id='a'", "invalid_argument",
         "Serialization error: "},
        {"spec then more", "UPDATE nodes SET spec_json=spec_json||' {}' WHERE id='a'", "invalid_argument",
         "Serialization error: trailing characters"},
        {"real as text", "UPDATE nodes SET x='left' WHERE id='b'", "storage_error", "Storage error: "},
        {"a row read before any is converted",
         "UPDATE nodes SET kind='x' WHERE id='a'; "
         "UPDATE nodes SET name=X'00' WHERE id='b'",
         "storage_error", "Storage error: "},
        {"a later row's type before an earlier spec",
         "UPDATE nodes SET spec_json='null' WHERE id='a'; UPDATE nodes SET x='left' WHERE id='b'",
         "storage_error", "Storage error: "},
        {"node kinds before connection kinds",
         "UPDATE nodes SET kind='x' WHERE id='a'; UPDATE connections SET kind='Flow'", "internal",
         "invalid kind in DB: unknown variant `x`"},
        {"node kinds before connection rows",
         "UPDATE nodes SET kind='x' WHERE id='b'; UPDATE connections SET description=X'00'", "internal",
         "invalid kind in DB: unknown variant `x`"},
        {"connection row of the wrong type", "UPDATE connections SET source_id=X'00'", "storage_error",
         "Storage error: "},
        {"a connection row read before any is converted", "UPDATE connections SET kind='Flow', label=X'00'",
         "storage_error", "Storage error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec_batch("SAVEPOINT damage;");
        db().exec_batch(c.damage);
        // Listing, exporting and deleting load the blueprint too, so each must give the same error
        // as the plain get.
        for (const char* op :
             {"blueprint.get", "blueprint.list_versions", "blueprint.export", "blueprint.delete"}) {
            const Value reply = call(op, {{"blueprint_id", id}});
            ASSERT_EQ(reply["ok"], false) << op;
            EXPECT_EQ(reply["error"]["code"], c.code) << op;
            const std::string got = reply["error"]["message"];
            EXPECT_EQ(got.substr(0, std::string(c.prefix).size()), c.prefix) << op << ": " << got;
        }
        // Revision 1 still reads in full, as a version does not depend on the damaged rows.
        EXPECT_EQ(data("blueprint.get_version", {{"blueprint_id", id}, {"revision", 1}}), created);
        // ROLLBACK TO undoes the damage but keeps the savepoint open; RELEASE ends it, so that
        // savepoints do not pile up from case to case.
        db().exec_batch("ROLLBACK TO damage; RELEASE damage;");
    }
    EXPECT_EQ(data("blueprint.get", {{"blueprint_id", id}}), created);
}

// A save reads the stored graph as a load does, so stored rows that no
// longer read fail it with the load's error and leave them as they were; a
// damaged header fails it too.
TEST_F(StoreOps, ASaveOverRowsThatNoLongerReadFails) {
    const std::string pid = data("project.create", {{"name", "P"}})["id"];
    const std::string id =
        data("blueprint.create", {{"project_id", pid}, {"name", "B"}, {"document", two_screens()}})["id"];
    // Damages both nodes and the connection. Which fault is reported does not matter here, only
    // that get and save agree on it.
    db().exec_batch(
        "UPDATE nodes SET kind='Screen' WHERE id='b'; UPDATE nodes SET spec_json='null' WHERE id='a'; "
        "UPDATE connections SET kind='Flow'");
    const Value loaded = call("blueprint.get", {{"blueprint_id", id}});
    ASSERT_EQ(loaded["ok"], false);

    // Compares the entire reply, code and message alike. The new document is valid, so the refusal
    // can only come from the stored rows.
    EXPECT_EQ(call("blueprint.save", {{"blueprint_id", id}, {"document", two_screens()}}), loaded);
    EXPECT_EQ(call("blueprint.get", {{"blueprint_id", id}}), loaded);

    // The rows stay damaged as well; the metadata error shows up because the header is read before
    // them. Column 4 is the end of the four characters of null.
    db().exec_batch("UPDATE blueprints SET metadata_json='null'");
    EXPECT_EQ(message("blueprint.save", {{"blueprint_id", id}, {"document", two_screens()}}),
              "Serialization error: invalid type: null, expected a map at line 1 column 4");
}

}  // namespace
}  // namespace vx
