/*
 * Checks the reply of op_core_inspect, and the row counts in it, against a store filled by raw
 * SQL. The op list is compared with op_table() itself, so a new op needs no change here, while the
 * features, versions and reply size are fixed values that have to be updated by hand. count_rows
 * is also called directly with statements that fail or give no integer, and must answer 0 for
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "domain/ops/inspect.h"
#include "domain/ops/ops.h"
#include "domain/store/storage.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

class Inspect : public test::StoreTest {};

TEST_F(Inspect, ListsTheOpTableItself) {
    const Value reply = op_core_inspect(db(), Value::object());
    Value expected = Value::array();
    for (const OpEntry& entry : op_table())
        expected.push_back(std::string(entry.name));
    EXPECT_EQ(reply["ops"], expected);
    EXPECT_EQ(reply["features"],
              Value::array({"autofix", "vermilux_language", "runtime_simulation", "changesets", "briefs",
                            "skills_market_sources", "promptproject"}));
    EXPECT_EQ(reply["abi"], 1);
    EXPECT_EQ(reply["schema"], 6);
    EXPECT_EQ(reply["core_version"], "0.1.0");
    // The five members checked above plus counts, so an added member fails here.
    EXPECT_EQ(reply.size(), 6u);
    // Parameters of another shape, an array or null, must not change the reply.
    EXPECT_EQ(op_core_inspect(db(), Value::array({1, 2})), reply);
    EXPECT_EQ(op_core_inspect(db(), nullptr), reply);
}

// Three skills go in and two are counted, as the removed one drops out; the unavailable source and
// the archived mockup still count.
TEST_F(Inspect, CountsSkipRemovedSkillsOnly) {
    db().exec_batch(
        "INSERT INTO skill_sources(id,name,url,status,created_at,updated_at) "
        "VALUES('s','n','u','unavailable',0,0);"
        "INSERT INTO skills(id,name,status,external_id,created_at,updated_at) VALUES"
        " ('a','a','removed','1',0,0), ('b','b','installed','2',0,0), ('c','c','available','3',0,0);"
        "INSERT INTO mockups(id,name,status,document_json,created_at,updated_at) "
        "VALUES('m','m','archived','{}',0,0);");
    const Value counts = op_core_inspect(db(), Value::object())["counts"];
    EXPECT_EQ(counts, Value({{"projects", 0},
                             {"blueprints", 0},
                             {"skills", 2},
                             {"skill_sources", 1},
                             {"mockups", 1},
                             {"prompt_projects", 0}}));
}

TEST_F(Inspect, CountRowsNeverFails) {
    db().exec_batch("CREATE TABLE words(w TEXT); INSERT INTO words VALUES('x');");
    struct Case {
        const char* name;
        const char* sql;
        std::int64_t count;
    };
    // Only an integer result counts: 2.5 is not cut to 2, and -3 passes as it is. An unbound ?1 is
    // NULL in SQLite, so w=?1 would match no row.
    const Case cases[] = {
        {"a count", "SELECT COUNT(1) FROM words", 1},
        {"missing table", "SELECT COUNT(1) FROM nothing_here", 0},
        {"not sql", "COUNT THE ROWS", 0},
        {"empty text", "", 0},
        {"a parameter", "SELECT COUNT(1) FROM words WHERE w=?1", 0},
        {"no row", "SELECT 5 FROM words WHERE w='y'", 0},
        {"not an integer", "SELECT w FROM words", 0},
        {"a real", "SELECT 2.5", 0},
        {"negative", "SELECT -3", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count_rows(db(), c.sql), c.count);
    }
    // A damaged table reads 0 and leaves the other counts alone.
    db().exec_batch("DROP TABLE prompt_project_versions; DROP TABLE prompt_projects;");
    db().exec_batch("INSERT INTO projects(id,name,created_at,updated_at) VALUES('p','p',0,0);");
    const Value counts = op_core_inspect(db(), Value::object())["counts"];
    EXPECT_EQ(counts["prompt_projects"], 0);
    EXPECT_EQ(counts["projects"], 1);
}

}  // namespace
}  // namespace vx
