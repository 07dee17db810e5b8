/*
 * Exercises creating, updating, listing and deleting projects, both through the op functions that
 * take a JSON payload and through the store functions beneath them. The tests share a fixture that
 * supplies the database, and they count rows directly in SQL to show what a call wrote or left
 * alone. Writes are also checked against the change history, since a write and its history entry
 * succeed or fail together. Refused input is compared by error kind and full message, because the
 * order in which the checks run decides which message the caller sees.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "domain/project/project_ops.h"
#include "domain/project/project_store.h"
#include "domain/store/history.h"
#include "domain/store/storage.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

class ProjectStore : public test::StoreTest {
protected:
    // Entries come newest first: after a create and a delete, entry 0 is the delete and entry 1
    // the create. That is why front() gives the latest change.
    std::vector<HistoryEntry> history(const std::string& project_id) {
        return list_history(db(), project_id, std::nullopt, -1);
    }
};

// Both the kind and the whole message must match. A call that returns adds a failure but does not
// stop the test, so the remaining rows of a table still run.
void expect_error(const std::function<void()>& call, ErrorKind kind, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "expected the error " << message;
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
        EXPECT_EQ(std::string(error.what()), message);
    }
}

TEST_F(ProjectStore, CreateKeepsTheNameAsGivenAndRecordsIt) {
    // A description that is not text is read as empty instead of being refused.
    const Value reply = op_project_create(db(), {{"name", "  Shop  "}, {"description", 7}});
    EXPECT_EQ(reply["name"], "  Shop  ");
    EXPECT_EQ(reply["description"], "");
    EXPECT_EQ(reply["path"], "");
    EXPECT_EQ(reply["created_at"], reply["updated_at"]);
    EXPECT_EQ(reply.size(), 6u);

    const std::string id = reply["id"];
    EXPECT_EQ(project_to_value(load_project(db(), id)), reply);
    const auto entries = history(id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "project.create");
    EXPECT_EQ(entries[0].summary, "Project \"  Shop  \" created");
    EXPECT_FALSE(entries[0].blueprint_id);
    EXPECT_FALSE(entries[0].revision);

    // The same name given to an update is stored trimmed.
    const Value updated = op_project_update(db(), {{"project_id", id}, {"name", "  Shop  "}});
    EXPECT_EQ(updated["name"], "Shop");
    EXPECT_EQ(history(id).front().summary, "Project \"Shop\" updated");
}

// Blank means empty after trimming, and trimming covers more than ASCII: the last name is the
// UTF-8 form of the ideographic space U+3000. Create and update share the rule and the message.
TEST_F(ProjectStore, BlankNamesAreRefusedAndWriteNothing) {
    const Project kept = create_project(db(), "Kept", "", "");
    for (const char* name : {"", "   ", "\t\r\n", "\xE3\x80\x80"}) {
        SCOPED_TRACE(name);
        expect_error([&] { create_project(db(), name, "d", "p"); }, ErrorKind::InvalidArgument,
                     "The project name cannot be empty");
        expect_error(
            [&] { update_project(db(), kept.id, std::string_view(name), std::nullopt, std::nullopt); },
            ErrorKind::InvalidArgument, "The project name cannot be empty");
    }
    // The single row in each table comes from creating Kept; the eight refused calls, two for each
    // of four names, added none.
    EXPECT_EQ(count("SELECT COUNT(1) FROM projects"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM change_history"), 1);
    EXPECT_EQ(load_project(db(), kept.id), kept);
}

TEST_F(ProjectStore, UpdateChangesOnlyWhatIsGiven) {
    const Project project = create_project(db(), "Site", "old text", "/a");

    // The number given as name counts as not given, so only the path moves.
    const Value moved = op_project_update(db(), {{"project_id", project.id}, {"path", "/b"}, {"name", 5}});
    EXPECT_EQ(moved["path"], "/b");
    EXPECT_EQ(moved["name"], "Site");
    EXPECT_EQ(moved["description"], "old text");
    EXPECT_EQ(moved["created_at"], project.created_at);
    // Not strictly greater, since both writes can fall in the same clock tick.
    EXPECT_GE(moved["updated_at"].get<std::int64_t>(), project.updated_at);
    EXPECT_EQ(history(project.id).front().summary, "Project \"Site\" updated");

    // An empty text is a value like any other and clears the description; a missing, null or
    // wrongly typed member leaves the field alone.
    const Value cleared = op_project_update(db(), {{"project_id", project.id}, {"description", ""}});
    EXPECT_EQ(cleared["description"], "");
    EXPECT_EQ(project_to_value(load_project(db(), project.id)), cleared);
}

TEST_F(ProjectStore, UpdateAndDeleteErrorsComeInOrder) {
    const Project project = create_project(db(), "Site", "", "");
    struct Case {
        const char* name;
        Value payload;
        std::function<Value(Storage&, const Value&)> op;
        ErrorKind kind;
        const char* message;
    };
    // The checks run in a fixed order: the id must be present, then name a stored project, and
    // only then must a field to change be there. So the unknown id with a null name gives "Project
    // not found", not the complaint about missing fields. An id is compared as sent, a trailing
    // space included, and a null payload fails like one without the field.
    const Case cases[] = {
        {"nothing to change",
         {{"project_id", project.id}, {"name", nullptr}},
         op_project_update,
         ErrorKind::InvalidArgument,
         "project.update requires at least one of name, description or path"},
        {"unknown id first",
         {{"project_id", "nope"}, {"name", nullptr}},
         op_project_update,
         ErrorKind::NotFound,
         "Project not found"},
        {"update without id",
         {{"name", "x"}},
         op_project_update,
         ErrorKind::InvalidArgument,
         "Missing required field 'project_id'"},
        {"create without name",
         {{"description", "x"}},
         op_project_create,
         ErrorKind::InvalidArgument,
         "Missing required field 'name'"},
        {"delete unknown",
         {{"project_id", "nope"}},
         op_project_delete,
         ErrorKind::NotFound,
         "Project not found"},
        {"get unknown",
         {{"project_id", project.id + " "}},
         op_project_get,
         ErrorKind::NotFound,
         "Project not found"},
        {"get with null payload", nullptr, op_project_get, ErrorKind::InvalidArgument,
         "Missing required field 'project_id'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_error([&] { c.op(db(), c.payload); }, c.kind, c.message);
    }
    EXPECT_EQ(count("SELECT COUNT(1) FROM change_history"), 1);
}

TEST_F(ProjectStore, ListAndGet) {
    EXPECT_EQ(op_project_list(db(), Value::object()), Value::array());
    const Project first = create_project(db(), "First", "", "");
    const Project second = create_project(db(), "Second", "", "");
    // Same-millisecond creates leave the order open; an update settles it.
    db().execute("UPDATE projects SET updated_at=updated_at-10 WHERE id=?1", second.id);
    // Second has just been made 10 older, so this update leaves First with the newer updated_at,
    // and the list, latest change first, must open with it.
    op_project_update(db(), {{"project_id", first.id}, {"description", "moved up"}});

    const Value list = op_project_list(db(), nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], first.id);
    EXPECT_EQ(list[1]["id"], second.id);

    const Value got = op_project_get(db(), {{"project_id", second.id}});
    EXPECT_EQ(got["project"]["name"], "Second");
    EXPECT_EQ(got["blueprints"], Value::array());
}

TEST_F(ProjectStore, DeleteTakesEverythingThatNamesTheProjectButTheHistory) {
    const Project gone = create_project(db(), "Gone", "", "");
    const Project other = create_project(db(), "Other", "", "");
    // Gives one project a row in each of eight tables, parents before the rows that point to them.
    // The tag keeps the ids of two seeded projects apart; the node id n1 is the same in both, so
    // those rows differ by blueprint.
    const auto seed = [&](const std::string& project_id, const std::string& tag) {
        db().execute(
            "INSERT INTO blueprints(id,project_id,name,schema_version,revision,created_at,updated_at) "
            "VALUES(?1,?2,'b',1,1,0,0)",
            "bp-" + tag, project_id);
        db().execute("INSERT INTO nodes(id,blueprint_id,kind,name,x,y) VALUES('n1',?1,'screen','n',0,0)",
                     "bp-" + tag);
        db().execute(
            "INSERT INTO blueprint_revisions(blueprint_id,revision,document_json,created_at) "
            "VALUES(?1,1,'{}',0)",
            "bp-" + tag);
        db().execute(
            "INSERT INTO function_sets(id,blueprint_id,name,created_at,updated_at) VALUES(?1,?2,'s',0,0)",
            "fs-" + tag, "bp-" + tag);
        db().execute(
            "INSERT INTO mockups(id,project_id,name,document_json,created_at,updated_at) "
            "VALUES(?1,?2,'m','{}',0,0)",
            "mk-" + tag, project_id);
        db().execute(
            "INSERT INTO mockup_versions(id,mockup_id,revision,document_json,created_at) "
            "VALUES(?1,?2,1,'{}',0)",
            "mv-" + tag, "mk-" + tag);
        db().execute(
            "INSERT INTO prompt_projects(id,project_id,name,document_json,created_at,updated_at) "
            "VALUES(?1,?2,'p','{}',0,0)",
            "pp-" + tag, project_id);
        db().execute(
            "INSERT INTO prompt_project_versions(id,prompt_project_id,revision,document_json,created_at) "
            "VALUES(?1,?2,1,'{}',0)",
            "pv-" + tag, "pp-" + tag);
    };
    seed(gone.id, "gone");
    seed(other.id, "other");

    EXPECT_EQ(op_project_delete(db(), {{"project_id", gone.id}}), nullptr);

    for (const char* table : {"projects", "blueprints", "nodes", "blueprint_revisions", "function_sets",
                              "mockups", "mockup_versions", "prompt_projects", "prompt_project_versions"}) {
        SCOPED_TRACE(table);
        // Each table held one row per project, so 1 is the only right count: 2 means the delete
        // missed the table and 0 that it reached into the other project.
        EXPECT_EQ(count(std::string("SELECT COUNT(1) FROM ") + table), 1);
    }
    // A count of 1 would also fit if the wrong row had gone, so for these two tables the owner of
    // the survivor is checked as well.
    EXPECT_EQ(count("SELECT COUNT(1) FROM mockups WHERE project_id='" + other.id + "'"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM prompt_projects WHERE project_id='" + other.id + "'"), 1);

    const auto entries = history(gone.id);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].action, "project.delete");
    EXPECT_EQ(entries[0].summary, "Project \"Gone\" deleted");
    EXPECT_EQ(entries[1].action, "project.create");
}

TEST_F(ProjectStore, AFailedHistoryEntryRollsTheWriteBack) {
    const Project project = create_project(db(), "Site", "d", "");
    // Site is created first because a create needs this table too. With it gone, the entry each
    // write records must fail, and the project change made in the same call has to be undone.
    db().exec_batch("DROP TABLE change_history;");

    const auto fails_with_storage = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "expected a storage error";
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::StorageError) << error.what();
        }
    };
    fails_with_storage([&] { create_project(db(), "New", "", ""); });
    fails_with_storage([&] { update_project(db(), project.id, std::nullopt, "changed", std::nullopt); });
    fails_with_storage([&] { delete_project(db(), project.id); });

    EXPECT_EQ(count("SELECT COUNT(1) FROM projects"), 1);
    EXPECT_EQ(load_project(db(), project.id), project);
}

TEST_F(ProjectStore, RowsOfTheWrongTypeFailTheRead) {
    const Project project = create_project(db(), "Site", "", "");
    EXPECT_EQ(load_project(db(), project.id).path, "");
    // Puts text where the reader expects a number; the write itself succeeds, and the mismatch
    // surfaces only when the row is read.
    db().execute("UPDATE projects SET created_at='soon' WHERE id=?1", project.id);
    try {
        list_projects(db());
        ADD_FAILURE() << "expected a storage error";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::StorageError);
        // rfind with position 0 looks only at the start, making this a prefix test; the rest of
        // the message is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Storage error: ", 0), 0u) << error.what();
    }
}

}  // namespace
}  // namespace vx
