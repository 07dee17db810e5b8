// The prompt-project store through the C interface: request text in, reply
// text out, and the two tables checked beside the core.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "support/json_requests.h"

namespace vx::test {
namespace {

using Json = nlohmann::json;

// Drives the store's create, save, get, list, versions, restore and delete ops with JSON payloads,
// then reads the two tables over a separate RawDb connection to confirm what was written. create,
// save and project shorten the steps that have to succeed, while tables captures both tables as
// one string, so that a test can prove a failed write left nothing behind. Tests that need damaged
// text, fixed times or a failing insert change the database directly with sql.
class PromptProjectStoreRequests : public JsonRequests {
protected:
    // Keeps only the id, so a test that needs the rest of the created document calls data itself.
    // With no argument the payload is an empty object, which the store accepts, filling in a
    // default name.
    std::string create(const Json& payload = Json::object()) {
        return data("promptproject.create", payload)["id"].get<std::string>();
    }

    // The summary is always sent, as an empty string when the caller gives none. The document is
    // taken by value so that it can be moved into the payload. The result is the saved document
    // with its new revision.
    Json save(const std::string& id, Json document, const std::string& summary = "") {
        return data("promptproject.save",
                    {{"prompt_project_id", id}, {"document", std::move(document)}, {"summary", summary}});
    }

    // Names can repeat: DocumentOfItsOwnProject calls this twice and gets two projects with the
    // same name and different ids.
    std::string project() { return data("project.create", {{"name", "Tienda"}})["id"].get<std::string>(); }

    // Rows of both tables, as text, to compare before and after a failed write.
    std::string tables() {
        // Rows are ordered by id and by revision, so two captures of the same content are the same
        // string. The # keeps the two tables apart.
        RawDb db(path_);
        return db.column_list(
                   "SELECT id || '|' || revision || '|' || document_json FROM prompt_projects ORDER BY id") +
               "#" +
               db.column_list(
                   "SELECT prompt_project_id || '|' || revision || '|' || summary FROM "
                   "prompt_project_versions ORDER BY prompt_project_id, revision");
    }
};

TEST_F(PromptProjectStoreRequests, VersionsNewestFirstFromCreation) {
    // Creating writes revision 1 with the summary Creación, so the two saves that follow leave
    // three versions.
    const std::string id = create({{"name", "Plan"}});
    save(id, {{"name", "Plan"}}, "primera");
    save(id, {{"name", "Plan"}}, "segunda");
    const Json versions = data("promptproject.versions", {{"prompt_project_id", id}});
    ASSERT_EQ(versions.size(), 3u);
    std::vector<std::pair<std::int64_t, std::string>> seen;
    for (const Json& entry : versions) {
        // Exactly revision, summary and created_at: the list does not carry the documents.
        EXPECT_EQ(entry.size(), 3u);
        EXPECT_TRUE(entry["created_at"].is_number_integer());
        // Only revision and summary are collected, as created_at has no value the test could know
        // beforehand.
        seen.emplace_back(entry["revision"].get<std::int64_t>(), entry["summary"].get<std::string>());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, std::string>>{
                        {3, "segunda"}, {2, "primera"}, {1, "Creación"}}));
}

TEST_F(PromptProjectStoreRequests, SaveTakesStoredRevisionPlusOne) {
    const std::string owner = project();
    const std::string id = create({{"project_id", owner}});
    // Takes the row to revision 7, so that the revision 1 claimed by the next document is clearly
    // out of date: the save must answer 8, one more than the stored number.
    for (int revision = 2; revision <= 7; ++revision)
        save(id, Json::object());

    const Json stored = data("promptproject.get", {{"prompt_project_id", id}});
    // The id, project_id and revision in the document are all overruled by the stored ones, and a
    // project_id that names no project does not make the save fail. A created_at of 0 counts as
    // not given, so the stored time stays.
    const Json saved = save(
        id, {{"id", "otro"}, {"project_id", "otro"}, {"revision", 1}, {"created_at", 0}, {"name", "Nombre"}});
    EXPECT_EQ(saved["revision"], 8);
    EXPECT_EQ(saved["id"], id);
    EXPECT_EQ(saved["project_id"], owner);
    EXPECT_EQ(saved["schema_version"], 1);
    EXPECT_EQ(saved["created_at"], stored["created_at"]);
    EXPECT_EQ(data("promptproject.versions", {{"prompt_project_id", id}})[0]["revision"], 8);
    // The reply to save is the document as stored, equal in every member to a later get.
    EXPECT_EQ(data("promptproject.get", {{"prompt_project_id", id}}), saved);

    // A creation time of its own replaces the document's, never the row's.
    const std::int64_t row_created = RawDb(path_).integer("SELECT created_at FROM prompt_projects");
    EXPECT_EQ(save(id, {{"created_at", 5}})["created_at"], 5);
    EXPECT_EQ(RawDb(path_).integer("SELECT created_at FROM prompt_projects"), row_created);
}

TEST_F(PromptProjectStoreRequests, RestoreAppendsTheOldContent) {
    const std::string id = create();
    // Revisions 2 to 5 carry their own number in both name and created_at, so the restored content
    // can be traced to its version.
    for (int revision = 2; revision <= 5; ++revision)
        save(id, {{"name", "Versión " + std::to_string(revision)}, {"created_at", revision}});

    const Json restored = data("promptproject.restore", {{"prompt_project_id", id}, {"revision", 2}});
    // Restoring does not step back: the content of 2 is written as a new revision, 5 + 1 = 6, and
    // the five older versions stay, which makes six in all.
    EXPECT_EQ(restored["revision"], 6);
    EXPECT_EQ(restored["name"], "Versión 2");
    // This 2 is the created_at of the old content, so a restore brings it back together with the
    // name.
    EXPECT_EQ(restored["created_at"], 2);
    const Json versions = data("promptproject.versions", {{"prompt_project_id", id}});
    EXPECT_EQ(versions[0]["revision"], 6);
    EXPECT_EQ(versions[0]["summary"], "Restauración de la revisión 2");
    EXPECT_EQ(versions.size(), 6u);
}

TEST_F(PromptProjectStoreRequests, NameRules) {
    struct Case {
        Json payload;
        const char* name;
    };
    // A payload name is kept as typed, spaces included, but no longer counts once a document is
    // given: in the last case Plan is ignored, and as the document has no name and a blank
    // identity name, the default is used. In the fourth case the payload and document names are
    // both blank, so the identity name is taken, trimmed from " Tienda " to "Tienda".
    const Case cases[] = {
        {Json::object(), "PromptProject sin nombre"},
        {{{"name", "Plan"}}, "Plan"},
        {{{"name", " Mi plan "}}, " Mi plan "},
        {{{"name", "  "}, {"document", {{"name", "  "}, {"identity", {{"name", " Tienda "}}}}}}, "Tienda"},
        {{{"name", "Plan"}, {"document", {{"identity", {{"name", " "}}}}}}, "PromptProject sin nombre"},
    };
    for (const Case& c : cases) {
        const Json created = data("promptproject.create", c.payload);
        EXPECT_EQ(created["name"], c.name) << c.payload.dump();
        EXPECT_EQ(created["revision"], 1);
        // No case gives a project, and that reads as an empty string, not as null.
        EXPECT_EQ(created["project_id"], "");
        EXPECT_EQ(created["id"].get<std::string>().size(), 36u);
    }
}

TEST_F(PromptProjectStoreRequests, ListsNewestFirstAndByProject) {
    const std::string owner = project();
    const std::string first = create({{"project_id", owner}});
    const std::string second = create();
    const std::string third = create({{"project_id", owner}});
    // Sets the times by hand so that the order does not hang on how fast the rows were created.
    // second gets 300, third 200 and first 100, which is neither the order of creation nor its
    // reverse.
    sql("UPDATE prompt_projects SET updated_at = 100 WHERE id = '" + first +
        "';"
        "UPDATE prompt_projects SET updated_at = 300 WHERE id = '" +
        second +
        "';"
        "UPDATE prompt_projects SET updated_at = 200 WHERE id = '" +
        third + "';");
    // Keeps the order of the rows, which is what the checks compare.
    const auto ids = [](const Json& list) {
        std::vector<std::string> out;
        for (const Json& row : list)
            out.push_back(row["id"].get<std::string>());
        return out;
    };
    // An empty project_id means no filter, the same as leaving it out, and not rows without a
    // project: the two owned rows are listed as well.
    EXPECT_EQ(ids(data("promptproject.list", {{"project_id", ""}})),
              (std::vector<std::string>{second, third, first}));
    EXPECT_EQ(ids(data("promptproject.list")), (std::vector<std::string>{second, third, first}));
    const Json mine = data("promptproject.list", {{"project_id", owner}});
    EXPECT_EQ(ids(mine), (std::vector<std::string>{third, first}));
    // A listed row has these six members and none of the document's sections. updated_at is 200
    // although only the column was changed, so the list takes it from the row and not from
    // document_json.
    EXPECT_EQ(mine[0], (Json{{"id", third},
                             {"project_id", owner},
                             {"name", "PromptProject sin nombre"},
                             {"schema_version", 1},
                             {"revision", 1},
                             {"updated_at", 200}}));
}

TEST_F(PromptProjectStoreRequests, DeleteTakesTheVersions) {
    const std::string id = create();
    // Gives this project two versions, while the other has one. A total of 1 after the delete, and
    // again 1 for the other id, shows that both versions went and that the delete kept to its own
    // project.
    save(id, Json::object());
    const std::string other = create();
    EXPECT_EQ(call("promptproject.delete", {{"prompt_project_id", id}}),
              (Json{{"ok", true}, {"data", nullptr}}));
    EXPECT_EQ(RawDb(path_).integer("SELECT count(*) FROM prompt_project_versions"), 1);
    EXPECT_EQ(RawDb(path_).integer(
                  "SELECT count(*) FROM prompt_project_versions WHERE prompt_project_id = '" + other + "'"),
              1);
    // Deleting a second time is an error, not a silent success.
    EXPECT_EQ(failure("promptproject.delete", {{"prompt_project_id", id}}),
              (Json{{"code", "not_found"}, {"message", "PromptProject no encontrado: " + id}}));
}

TEST_F(PromptProjectStoreRequests, FailureTable) {
    const std::string id = create();
    save(id, Json::object());
    sql("CREATE TABLE spare (x);");
    struct Case {
        const char* op;
        // A member of the wrong type gets the same message as a missing one: prompt_project_id as
        // the number 7 reads as absent, and so does revision as 2.0 or as a string. A null
        // document is different: save answers "Falta el campo" when the member is left out, while
        // null reaches the document reader and fails there.
        Json payload;
        const char* code;
        std::string message;
    };
    // The project has revisions 1 and 2, so restoring 9 or -1 is a lookup that finds nothing, not
    // a bad argument; an empty id is looked up in the same way. For an unknown id, restore speaks
    // of the missing revision, whereas get, save, versions and delete name the prompt project.
    const std::vector<Case> cases = {
        {"promptproject.get", Json::object(), "invalid_argument",
         "Missing required field 'prompt_project_id'"},
        {"promptproject.get",
         {{"prompt_project_id", 7}},
         "invalid_argument",
         "Missing required field 'prompt_project_id'"},
        {"promptproject.delete", Json::object(), "invalid_argument",
         "Missing required field 'prompt_project_id'"},
        {"promptproject.versions", Json::object(), "invalid_argument",
         "Missing required field 'prompt_project_id'"},
        {"promptproject.save",
         {{"document", Json::object()}},
         "invalid_argument",
         "Missing required field 'prompt_project_id'"},
        {"promptproject.save", {{"prompt_project_id", id}}, "invalid_argument", "Falta el campo 'document'"},
        {"promptproject.save",
         {{"prompt_project_id", id}, {"document", nullptr}},
         "invalid_argument",
         "invalid promptproject document: invalid type: null, expected struct PromptProject"},
        {"promptproject.save",
         {{"prompt_project_id", id}, {"document", {{"revision", "2"}}}},
         "invalid_argument",
         "invalid promptproject document: invalid type: string \"2\", expected i64"},
        {"promptproject.create",
         {{"document", nullptr}},
         "invalid_argument",
         "invalid promptproject document: invalid type: null, expected struct PromptProject"},
        {"promptproject.create", {{"project_id", "no-such-project"}}, "not_found", "Project not found"},
        {"promptproject.create",
         {{"document", {{"project_id", "no-such-project"}}}},
         "not_found",
         "Project not found"},
        {"promptproject.restore",
         {{"prompt_project_id", id}},
         "invalid_argument",
         "Missing integer field 'revision'"},
        {"promptproject.restore",
         {{"prompt_project_id", id}, {"revision", 2.0}},
         "invalid_argument",
         "Missing integer field 'revision'"},
        {"promptproject.restore",
         {{"prompt_project_id", id}, {"revision", "2"}},
         "invalid_argument",
         "Missing integer field 'revision'"},
        {"promptproject.restore",
         {{"revision", 1}},
         "invalid_argument",
         "Missing required field 'prompt_project_id'"},
        {"promptproject.restore",
         {{"prompt_project_id", id}, {"revision", 9}},
         "not_found",
         "Revisión no encontrada: 9"},
        {"promptproject.restore",
         {{"prompt_project_id", id}, {"revision", -1}},
         "not_found",
         "Revisión no encontrada: -1"},
        {"promptproject.restore",
         {{"prompt_project_id", "x"}, {"revision", 1}},
         "not_found",
         "Revisión no encontrada: 1"},
        {"promptproject.get", {{"prompt_project_id", "x"}}, "not_found", "PromptProject no encontrado: x"},
        {"promptproject.save",
         {{"prompt_project_id", ""}, {"document", Json::object()}},
         "not_found",
         "PromptProject no encontrado: "},
        {"promptproject.versions",
         {{"prompt_project_id", "x"}},
         "not_found",
         "PromptProject no encontrado: x"},
        {"promptproject.delete", {{"prompt_project_id", "x"}}, "not_found", "PromptProject no encontrado: x"},
    };
    // Taken after the setup writes and before the first refused call, so the comparison after the
    // loop covers all the cases at once. A refused create that left a row behind would show up
    // there too.
    const std::string before = tables();
    for (const Case& c : cases) {
        EXPECT_EQ(failure(c.op, c.payload), (Json{{"code", c.code}, {"message", c.message}}))
            << c.payload.dump();
    }
    EXPECT_EQ(tables(), before);
}

TEST_F(PromptProjectStoreRequests, UnreadableStoredDocument) {
    const std::string owner = project();
    // The 42 marks version 1, so the restore further down can be seen to take its content from
    // there.
    const std::string id = create({{"project_id", owner}, {"document", {{"created_at", 42}}}});
    save(id, {{"name", "Dos"}});
    // Damages the current document and leaves the row's other columns and the version texts as
    // they were. In {"name":5} the 5 is the ninth character, hence column 9 in the message.
    sql("UPDATE prompt_projects SET document_json = '{\"name\":5}'");
    const Json unreadable = {{"code", "invalid_argument"},
                             {"message",
                              "invalid promptproject document: invalid type: integer `5`, expected a "
                              "string at line 1 column 9"}};
    EXPECT_EQ(failure("promptproject.get", {{"prompt_project_id", id}}), unreadable);
    // versions fails as well, even though its entries show nothing of the document.
    EXPECT_EQ(failure("promptproject.versions", {{"prompt_project_id", id}}), unreadable);

    // The row's columns stand in for the damaged text, so a good version can
    // still be restored over it, and a document saved.
    const std::int64_t row_created = RawDb(path_).integer("SELECT created_at FROM prompt_projects");
    const Json restored = data("promptproject.restore", {{"prompt_project_id", id}, {"revision", 1}});
    // The damaged text holds no revision to count from, so the 3 comes from the row, which stood
    // at 2 after the save.
    EXPECT_EQ(restored["revision"], 3);
    EXPECT_EQ(restored["created_at"], 42);
    // This time the text is not JSON at all, where before it was JSON with a value of the wrong
    // type.
    sql("UPDATE prompt_projects SET document_json = 'x'");
    const Json saved = save(id, {{"name", "Cuatro"}});
    // The new document gives neither a project nor a creation time, so both come from the row's
    // columns, and the revision goes on from 3 to 4.
    EXPECT_EQ(saved["revision"], 4);
    EXPECT_EQ(saved["project_id"], owner);
    EXPECT_EQ(saved["created_at"], row_created);
    EXPECT_EQ(data("promptproject.get", {{"prompt_project_id", id}}), saved);
}

TEST_F(PromptProjectStoreRequests, AbortedVersionInsertWritesNothing) {
    // Must come before the trigger, since creating a prompt project inserts its first version and
    // would be stopped as well.
    const std::string id = create();
    // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open
    // transaction open. Whatever the op wrote before that goes away only if the op rolls back, and
    // the comparison of the tables checks for it.
    sql("CREATE TRIGGER stop BEFORE INSERT ON prompt_project_versions BEGIN SELECT RAISE(ABORT, 'stop'); "
        "END;");
    const std::string before = tables();
    const Json stopped = {{"code", "storage_error"}, {"message", "Storage error: stop"}};
    EXPECT_EQ(failure("promptproject.create", {{"name", "Nuevo"}}), stopped);
    EXPECT_EQ(failure("promptproject.save", {{"prompt_project_id", id}, {"document", {{"name", "Otro"}}}}),
              stopped);
    EXPECT_EQ(failure("promptproject.restore", {{"prompt_project_id", id}, {"revision", 1}}), stopped);
    EXPECT_EQ(tables(), before);
    // Nothing stayed open: the next write goes through.
    sql("DROP TRIGGER stop;");
    // Revision 2 follows the 1 from the creation, so the stopped save and restore used up no
    // number.
    EXPECT_EQ(save(id, Json::object())["revision"], 2);
}

TEST_F(PromptProjectStoreRequests, DocumentOfItsOwnProject) {
    const std::string owner = project();
    const std::string other = project();
    // The two project ids disagree and the document's wins. The payload's is used when the
    // document brings none, as in the second create.
    const Json created =
        data("promptproject.create", {{"project_id", owner}, {"document", {{"project_id", other}}}});
    EXPECT_EQ(created["project_id"], other);
    const Json taken = data("promptproject.create", {{"project_id", owner}, {"document", Json::object()}});
    EXPECT_EQ(taken["project_id"], owner);
    // The project_id column has to follow the document too: the first row is filed under other,
    // and the second is not.
    EXPECT_EQ(RawDb(path_).integer("SELECT count(*) FROM prompt_projects WHERE project_id = '" + other + "'"),
              1);
}

TEST_F(PromptProjectStoreRequests, StoredTextOfTheEmptyDocument) {
    // The id and the times are not known beforehand, so they are taken from this reply and spliced
    // into the expected text. The rest is literal, so a change in member order or an empty member
    // left out breaks the match.
    const Json created = data("promptproject.create");
    const std::string expected =
        R"({"id":")" + created["id"].get<std::string>() +
        R"(","project_id":"","name":"PromptProject sin nombre","schema_version":1,"revision":1,"created_at":)" +
        std::to_string(created["created_at"].get<std::int64_t>()) + R"(,"updated_at":)" +
        std::to_string(created["updated_at"].get<std::int64_t>()) +
        R"(,"identity":{"name":"","description":"","problem":"","vision":"","goals":[],"specific_goals":[],)"
        R"("users":[],"use_cases":[],"scope":[],"out_of_scope":[],"constraints":[],"success_metrics":[]},)"
        R"("requirements":[],"contexts":[],"architecture":{"platform":"","language":"","framework":"","style":"",)"
        R"("database":"","data_access":"","api_style":"","auth":"","infrastructure":"","hosting":"",)"
        R"("external_services":[],"dependencies":[],"environments":[],"deploy_strategy":""},"decisions":[],)"
        R"("data_model":{"entities":[],"relations":[],"seed_data":[],"migrations":[]},"processes":[],"diagrams":[],)"
        R"("visual":{"identity":"","style":"","palette":[],"typography":[],"components":[],"navigation":"",)"
        R"("responsive_notes":"","asset_sources":[],"references":[]},"mockups":[],"skills":[],)"
        R"("testing":{"strategy":"","levels":[],"cases":[],"coverage_expected":"","definition_of_done":[]},)"
        R"("deliverables":[],"instructions":{"autonomy":"","must_read_order":[],"forbidden":[],"workflow":[],)"
        R"("verification":[],"notes":""},"notes":[],"tasks":[],"components":[]})";
    // Read from the tables and not from a reply, because a parsed Json sorts its keys and would
    // hide the order of the members. Each table has one row here, so each query yields a single
    // text.
    RawDb db(path_);
    EXPECT_EQ(db.column_list("SELECT document_json FROM prompt_projects"), expected);
    EXPECT_EQ(db.column_list("SELECT document_json FROM prompt_project_versions"), expected);
    EXPECT_EQ(db.column_list("SELECT summary FROM prompt_project_versions"), "Creación");
}

TEST_F(PromptProjectStoreRequests, StoredRealsKeepTheirExponentSign) {
    const std::string id = create();
    // The node covers several ways of writing a real: 1e16 is stored as 1e+16, the integer 120
    // becomes 120.0, 0.00001 stays in plain decimals and 1.5e-7 keeps its exponent.
    save(id,
         Json::parse(
             R"({"diagrams":[{"id":"g","nodes":[{"id":"n","x":1e16,"y":120,"w":0.00001,"h":1.5e-7}]}]})"));
    const std::string text = RawDb(path_).column_list("SELECT document_json FROM prompt_projects");
    // Looks for these four members alone, since the document around them holds an id and times the
    // test does not fix. The raw text matters: once parsed, 1e16 and 1e+16 are the same number.
    EXPECT_NE(text.find(R"("x":1e+16,"y":120.0,"w":0.00001,"h":1.5e-7)"), std::string::npos) << text;
}

}  // namespace
}  // namespace vx::test
