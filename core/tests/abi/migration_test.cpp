// The database file the core leaves behind: its schema, and how files of
// other versions open.
#include <string>

#include <gtest/gtest.h>

#include "support/core_client.h"

namespace {

using vx::test::execute;
using vx::test::Handle;
using vx::test::kCoreInfoReply;
using vx::test::RawDb;
using vx::test::TempDir;

// A current database at `path`, made by the core itself.
void create_current(const std::string& path) {
    Handle handle(path);
    // A fatal assertion leaves only this function, so a caller goes on after a failure here. Under
    // SetUp, gtest then skips the test body; the Migration tests, which call it directly, run on.
    ASSERT_TRUE(handle) << vermilux_last_error();
}

// The columns of a table as "name type notnull default pk", comma-separated.
std::string columns(RawDb& db, const std::string& table) {
    // One text per column, in table order. `pk` is the 1-based place in the primary key and 0
    // outside it: in nodes, "blueprint_id ... 1" and "id ... 2" mean the key (blueprint_id, id).
    // ifnull is needed because joining NULL with || makes the whole text NULL. A default is shown
    // as its SQL text, so an empty string reads as two quotes. The table name is spliced into the
    // SQL, so pass literals only.
    return db.column_list(
        "SELECT name||' '||type||' '||\"notnull\"||' '||ifnull(dflt_value,'-')||' '||pk "
        "FROM pragma_table_info('" +
        table + "')");
}

// Each test gets a new database in a directory of its own. The core's handle is a local of
// create_current, so it is gone before a test opens the file with RawDb.
class Schema : public ::testing::Test {
protected:
    void SetUp() override { create_current(path_); }

    // Must stay above path_: members are initialised in declaration order, and path_ calls
    // dir_.file().
    TempDir dir_;
    std::string path_ = dir_.file("vermilux.db");
};

TEST_F(Schema, TablesAndIndexes) {
    RawDb db(path_);
    // Names starting with sqlite_ belong to SQLite itself and are left out. The sort keeps the
    // expected text independent of the order in which tables are created.
    EXPECT_EQ(db.column_list("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                             "ORDER BY name"),
              "blueprint_revisions,blueprints,change_history,collection_skills,connections,function_sets,"
              "functionset_proposals,mockup_versions,mockups,nodes,projects,prompt_project_versions,"
              "prompt_projects,skill_activity,skill_capabilities,skill_categories,skill_collections,"
              "skill_dependencies,skill_evaluations,skill_sources,skill_tags,skill_technologies,skill_usages,"
              "skill_versions,skills,usage_skills");
    EXPECT_EQ(db.column_list("SELECT name||':'||tbl_name FROM sqlite_master WHERE type='index' AND "
                             "name NOT LIKE 'sqlite_%' ORDER BY name"),
              "idx_blueprints_project:blueprints,idx_functionset_proposals_set:functionset_proposals,"
              "idx_functionsets_blueprint:function_sets,idx_history_project:change_history,"
              "idx_mockups_project:mockups,idx_pp_versions:prompt_project_versions,"
              "idx_prompt_projects_project:prompt_projects,idx_skill_activity_created:skill_activity,"
              "idx_skill_evaluations_skill:skill_evaluations,idx_skill_versions_skill:skill_versions,"
              "idx_skills_external:skills");
    EXPECT_EQ(
        db.integer("SELECT \"unique\" FROM pragma_index_list('skills') WHERE name='idx_skills_external'"), 1);
}

TEST_F(Schema, Columns) {
    RawDb db(path_);
    struct Case {
        const char* table;
        const char* columns;
    };
    // A key column can read "id TEXT 0 - 1" because SQLite does not imply NOT NULL for a TEXT
    // primary key; only an explicit NOT NULL sets the flag.
    const Case cases[] = {
        {"projects",
         "id TEXT 0 - 1,name TEXT 1 - 0,description TEXT 1 '' 0,created_at INTEGER 1 - 0,"
         "updated_at INTEGER 1 - 0,path TEXT 1 '' 0"},
        {"nodes",
         "id TEXT 1 - 2,blueprint_id TEXT 1 - 1,kind TEXT 1 - 0,name TEXT 1 - 0,description TEXT 1 '' 0,"
         "properties_json TEXT 1 '{}' 0,x REAL 1 - 0,y REAL 1 - 0,parent_id TEXT 0 - 0,spec_json TEXT 0 - 0"},
        {"change_history",
         "id INTEGER 0 - 1,project_id TEXT 1 - 0,blueprint_id TEXT 0 - 0,revision INTEGER 0 - 0,"
         "action TEXT 1 - 0,summary TEXT 1 '' 0,created_at INTEGER 1 - 0"},
        {"functionset_proposals",
         "id TEXT 0 - 1,functionset_id TEXT 1 - 0,blueprint_id TEXT 1 - 0,instruction TEXT 1 '' 0,"
         "author TEXT 1 - 0,rationale TEXT 1 '' 0,base_revision INTEGER 1 - 0,changeset_json TEXT 1 - 0,"
         "status TEXT 1 - 0,applied_revision INTEGER 0 - 0,created_at INTEGER 1 - 0"},
        {"skill_dependencies", "skill_id TEXT 1 - 1,requirement TEXT 1 - 2,kind TEXT 1 '' 0"},
        {"skill_collections",
         "id TEXT 0 - 1,name TEXT 1 - 0,description TEXT 1 '' 0,builtin INTEGER 1 0 0,position INTEGER 1 0 0,"
         "created_at INTEGER 1 - 0,updated_at INTEGER 1 - 0"},
        {"mockups",
         "id TEXT 0 - 1,project_id TEXT 1 '' 0,blueprint_id TEXT 1 '' 0,screen_node_id TEXT 0 - 0,"
         "name TEXT 1 - 0,schema_version INTEGER 1 1 0,status TEXT 1 'draft' 0,revision INTEGER 1 1 0,"
         "document_json TEXT 1 - 0,created_at INTEGER 1 - 0,updated_at INTEGER 1 - 0"},
        {"prompt_project_versions",
         "id TEXT 0 - 1,prompt_project_id TEXT 1 - 0,revision INTEGER 1 - 0,summary TEXT 1 '' 0,"
         "document_json TEXT 1 - 0,created_at INTEGER 1 - 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columns(db, c.table), c.columns) << c.table;
}

// A project takes its blueprints and everything below them; history, mockups
// and prompt projects stay.
TEST_F(Schema, ProjectDeleteCascades) {
    RawDb db(path_);
    // SQLite sets foreign_keys per connection, and the cascade runs only while it is on. Rows go
    // in parent first, as the keys require. Nodes, revisions and function sets name only the
    // blueprint, so their removal shows the delete travelling two levels: project, blueprint,
    // child.
    db.exec(R"sql(
PRAGMA foreign_keys=ON;
INSERT INTO projects(id,name,created_at,updated_at) VALUES ('p','P',1,1);
INSERT INTO blueprints(id,project_id,name,schema_version,revision,created_at,updated_at)
  VALUES ('b','p','B',1,1,1,1);
INSERT INTO nodes(id,blueprint_id,kind,name,x,y) VALUES ('n','b','service','N',0,0);
INSERT INTO blueprint_revisions(blueprint_id,revision,document_json,created_at) VALUES ('b',1,'{}',1);
INSERT INTO function_sets(id,blueprint_id,name,created_at,updated_at) VALUES ('f','b','F',1,1);
INSERT INTO change_history(project_id,blueprint_id,action,created_at) VALUES ('p','b','blueprint.create',1);
INSERT INTO mockups(id,project_id,name,document_json,created_at,updated_at) VALUES ('m','p','M','{}',1,1);
INSERT INTO prompt_projects(id,project_id,name,document_json,created_at,updated_at)
  VALUES ('q','p','Q','{}',1,1);
DELETE FROM projects WHERE id='p';
)sql");
    for (const char* gone : {"blueprints", "nodes", "blueprint_revisions", "function_sets"}) {
        EXPECT_EQ(db.integer(std::string("SELECT count(*) FROM ") + gone), 0) << gone;
    }
    for (const char* kept : {"change_history", "mockups", "prompt_projects"}) {
        EXPECT_EQ(db.integer(std::string("SELECT count(*) FROM ") + kept), 1) << kept;
    }
}

// ---- files of other versions ----

TEST(Migration, FromVersionFour) {
    TempDir dir;
    const std::string path = dir.file("vermilux.db");
    create_current(path);
    {
        // Take the file back to what steps 1 to 4 leave, with one project.
        RawDb db(path);
        // Dropping a table drops its indexes too, so the four names counted at the end can only
        // come from the reopening. The project goes in after the column is dropped, as a version 4
        // row without a path.
        db.exec(
            "DROP TABLE prompt_project_versions; DROP TABLE prompt_projects;"
            "ALTER TABLE projects DROP COLUMN path; PRAGMA user_version=4;"
            "INSERT INTO projects(id,name,description,created_at,updated_at) VALUES ('p1','Old','d',5,6);");
        ASSERT_EQ(columns(db, "projects").find("path"), std::string::npos);
    }
    Handle handle(path);
    ASSERT_TRUE(handle) << vermilux_last_error();
    RawDb db(path);
    EXPECT_EQ(db.integer("PRAGMA user_version"), 6);
    // The text ends in "|" because the restored path is an empty string. A NULL path would turn
    // the whole joined text into NULL.
    EXPECT_EQ(db.column_list("SELECT id||'|'||name||'|'||description||'|'||path FROM projects"), "p1|Old|d|");
    EXPECT_EQ(db.integer("SELECT count(*) FROM sqlite_master WHERE name IN "
                         "('prompt_projects','prompt_project_versions','idx_prompt_projects_project',"
                         "'idx_pp_versions')"),
              4);
}

TEST(Migration, LaterVersionOpensUnchanged) {
    TempDir dir;
    const std::string path = dir.file("vermilux.db");
    create_current(path);
    // The temporary RawDb ends with this statement, before the core opens the file. Version 7 is
    // one above the 6 that the core writes.
    RawDb(path).exec("PRAGMA user_version=7; CREATE TABLE later_build(x);");
    Handle handle(path);
    ASSERT_TRUE(handle) << vermilux_last_error();
    EXPECT_EQ(execute(handle.get(), R"({"op":"core.info"})"), kCoreInfoReply);
    RawDb db(path);
    EXPECT_EQ(db.integer("PRAGMA user_version"), 7);
    EXPECT_EQ(db.integer("SELECT count(*) FROM sqlite_master WHERE name='later_build'"), 1);
}

TEST(Migration, TablesAtVersionZeroFail) {
    TempDir dir;
    const std::string path = dir.file("vermilux.db");
    // A new SQLite file has user_version 0, so the core starts at its first step and runs into
    // this table.
    RawDb(path).exec("CREATE TABLE projects(id TEXT);");
    EXPECT_EQ(vermilux_open(path.c_str()), nullptr);
    EXPECT_STREQ(vermilux_last_error(), "Storage error: table projects already exists");
    RawDb db(path);
    EXPECT_EQ(db.integer("PRAGMA user_version"), 0);
    // No other table of the first step may be left in the file after the failure.
    EXPECT_EQ(db.integer("SELECT count(*) FROM sqlite_master WHERE name='blueprints'"), 0);
}

// A step fails as a whole: its earlier statements are undone and the file
// keeps the previous version, so the next open resumes at that step.
TEST(Migration, FailedStepKeepsThePreviousVersion) {
    TempDir dir;
    const std::string path = dir.file("vermilux.db");
    create_current(path);
    // Only one of the two tables is dropped. The step can create prompt_projects again and then
    // fails on prompt_project_versions, so there is an earlier statement to undo.
    RawDb(path).exec("DROP TABLE prompt_projects; PRAGMA user_version=5;");

    EXPECT_EQ(vermilux_open(path.c_str()), nullptr);
    EXPECT_STREQ(vermilux_last_error(), "Storage error: table prompt_project_versions already exists");
    {
        RawDb db(path);
        EXPECT_EQ(db.integer("PRAGMA user_version"), 5);
        // This table was created before the failing statement; finding it absent shows the
        // rollback.
        EXPECT_EQ(db.integer("SELECT count(*) FROM sqlite_master WHERE name='prompt_projects'"), 0);
        // Removes the obstacle, so that the next open can finish the step and reach version 6.
        db.exec("DROP TABLE prompt_project_versions;");
    }

    Handle handle(path);
    ASSERT_TRUE(handle) << vermilux_last_error();
    EXPECT_EQ(RawDb(path).integer("PRAGMA user_version"), 6);
}

}  // namespace
