/*
 * Checks how prompt project writes behave around transactions and what they do to the documents
 * passed in. The fixture class adds a way to make a commit fail and one number that sums up both
 * tables; the tests run the create, save and load functions on its database and compare that
 * number, the transaction state and the returned documents. Foreign key deferral has to be set
 * again before the second failing write.
 */
#include "domain/promptproject/promptproject_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "domain/common/error.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

class PromptProjectStoreTest : public test::StoreTest {
protected:
    // Makes the final RELEASE of the next write fail: a version row of no
    // prompt project slips in with the main row, and the foreign key is only
    // checked when the savepoint ends the transaction.
    void break_next_release() {
        // One trigger catches the insert of a create, the other the update of a save. Without the
        // deferral the orphan row would fail at its own insert and not at the release.
        db().exec_batch(
            "CREATE TRIGGER orphan AFTER INSERT ON prompt_projects BEGIN "
            "INSERT INTO prompt_project_versions (id, prompt_project_id, revision, document_json, "
            "created_at) "
            "VALUES ('orphan', 'nobody', 1, '{}', 0); END;"
            "CREATE TRIGGER orphan_save AFTER UPDATE ON prompt_projects BEGIN "
            "INSERT INTO prompt_project_versions (id, prompt_project_id, revision, document_json, "
            "created_at) "
            "VALUES ('orphan', 'nobody', 1, '{}', 0); END;"
            "PRAGMA defer_foreign_keys = ON;");
    }

    bool in_transaction() { return sqlite3_get_autocommit(db().handle()) == 0; }

    // Main rows times 100 plus version rows.
    std::int64_t rows() {
        return count("SELECT count(*) FROM prompt_projects") * 100 +
               count("SELECT count(*) FROM prompt_project_versions");
    }
};

TEST_F(PromptProjectStoreTest, FailedReleaseLeavesNothingOpenOrWritten) {
    const PromptProject first = create_prompt_project(db(), "", "Uno", std::nullopt);
    break_next_release();
    try {
        create_prompt_project(db(), "", "Dos", std::nullopt);
        FAIL() << "the release should have failed";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::StorageError);
        EXPECT_STREQ(error.what(), "Storage error: FOREIGN KEY constraint failed");
    }
    EXPECT_FALSE(in_transaction());
    // 101 is one project and one version, both from Uno; a surviving main row for Dos would give
    // at least 201.
    EXPECT_EQ(rows(), 101);

    // SQLite drops the deferral when a transaction ends, while the triggers stay in place.
    db().exec_batch("PRAGMA defer_foreign_keys = ON;");
    EXPECT_THROW(save_prompt_project(db(), first.id, first, "x"), CoreError);
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(rows(), 101);
    EXPECT_EQ(load_prompt_project(db(), first.id), first);
}

TEST_F(PromptProjectStoreTest, NestedWritesGoWithTheCallersRollback) {
    {
        Transaction outer(db());
        create_prompt_project(db(), "", "Uno", std::nullopt);
    }
    // A create that committed by itself would leave 101 here.
    EXPECT_EQ(rows(), 0);
}

TEST_F(PromptProjectStoreTest, SaveLeavesTheCallersDocument) {
    const PromptProject created = create_prompt_project(db(), "", "Uno", std::nullopt);
    PromptProject mine = created;
    mine.name = " ";
    mine.revision = 40;
    const PromptProject copy = mine;
    const PromptProject saved = save_prompt_project(db(), created.id, mine, "x");
    EXPECT_EQ(mine, copy);
    // The result is 2 and not 41, so the caller's 40 is not what gets counted up.
    EXPECT_EQ(saved.revision, 2);
    EXPECT_EQ(saved.name, "PromptProject sin nombre");
}

TEST_F(PromptProjectStoreTest, NewDocumentIsEmptyAtSchemaOne) {
    PromptProject expected;
    expected.project_id = " p ";
    // A blank name is kept here, unlike in a save, which puts a default in its place.
    expected.name = "";
    expected.schema_version = 1;
    EXPECT_EQ(new_prompt_project(" p ", ""), expected);
}

}  // namespace
}  // namespace vx
