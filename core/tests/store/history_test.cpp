// The change history as history.list answers it, and the identifiers the
// stores stamp their rows with.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "domain/ops/ops.h"
#include "domain/store/history.h"
#include "domain/store/storage.h"
#include "domain/store/store_ops.h"
#include "support/core_client.h"

namespace {

using vx::Value;

class History : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed times so the order is known: two entries share millisecond 20.
        storage_.execute(
            "INSERT INTO change_history(project_id,blueprint_id,revision,action,summary,created_at) VALUES "
            "('p1',NULL,NULL,'project.create','Created P1',10),"
            "('p1','b1',1,'blueprint.create','Created B1',20),"
            "('p2',NULL,NULL,'project.create','Created P2',20),"
            "('p1','b1',2,'blueprint.save','Saved B1',30)");
    }

    // The ids of the listed entries, newest first.
    std::string list_ids(const std::string& payload) {
        const Value reply = vx::dispatch_op(storage_, "history.list", Value::parse(payload));
        std::string ids;
        for (const Value& entry : reply)
            ids += std::to_string(entry["id"].get<std::int64_t>());
        return ids;
    }

    vx::test::TempDir dir_;
    vx::Storage storage_ = vx::open_storage(dir_.file("vermilux.db"));
};

TEST_F(History, FiltersOrderAndLimit) {
    struct Case {
        const char* payload;
        const char* ids;
    };
    const Case cases[] = {
        {"{}", "4321"},  // same millisecond: the later insert first
        {R"({"limit":-1})", "4321"},
        {R"({"limit":0})", ""},
        {R"({"limit":2})", "43"},
        {R"({"limit":2.5})", "4321"},
        {R"({"limit":"1"})", "4321"},
        {R"({"limit":null})", "4321"},
        {R"({"limit":18446744073709551615})", "4321"},
        {R"({"project_id":"p1"})", "421"},
        {R"({"project_id":"p1","limit":1})", "4"},
        {R"({"blueprint_id":"b1"})", "42"},
        {R"({"project_id":"p2","blueprint_id":"b1"})", ""},
        {R"({"project_id":"nobody"})", ""},
        {R"({"project_id":7,"blueprint_id":null})", "4321"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list_ids(c.payload), c.ids) << c.payload;
}

TEST_F(History, DefaultLimitIsOneHundred) {
    vx::Transaction transaction(storage_);
    for (int i = 0; i < 110; ++i)
        vx::record_history(storage_, "p3", "b3", i, "blueprint.save", "Saved");
    transaction.commit();
    EXPECT_EQ(vx::dispatch_op(storage_, "history.list", Value::object()).size(), 100u);
    EXPECT_EQ(vx::dispatch_op(storage_, "history.list", Value{{"limit", -5}}).size(), 114u);
}

// Entries recorded now: absent blueprint and revision are written as null.
TEST_F(History, RecordedEntriesAsWritten) {
    const std::int64_t before = vx::now_millis();
    vx::record_history(storage_, "p9", std::nullopt, std::nullopt, "project.update", "Renamed \"x\"");
    vx::record_history(storage_, "p9", "b9", 7, "blueprint.delete", "");
    const std::int64_t after = vx::now_millis();

    Value list = vx::dispatch_op(storage_, "history.list", Value{{"project_id", "p9"}});
    ASSERT_EQ(list.size(), 2u);
    for (Value& entry : list) {
        EXPECT_GE(entry["created_at"].get<std::int64_t>(), before);
        EXPECT_LE(entry["created_at"].get<std::int64_t>(), after);
        entry["created_at"] = 0;
    }
    EXPECT_EQ(vx::json::write_compact_sorted(list),
              R"([{"action":"blueprint.delete","blueprint_id":"b9","created_at":0,"id":6,"project_id":"p9",)"
              R"("revision":7,"summary":""},)"
              R"({"action":"project.update","blueprint_id":null,"created_at":0,"id":5,"project_id":"p9",)"
              R"("revision":null,"summary":"Renamed \"x\""}])");
}

TEST(Identifiers, NewIdIsALowerCaseVersion4Uuid) {
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        const std::string id = vx::new_id();
        ASSERT_EQ(id.size(), 36u) << id;
        for (std::size_t k = 0; k < id.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                ASSERT_EQ(id[k], '-') << id;
            } else {
                ASSERT_NE(std::string("0123456789abcdef").find(id[k]), std::string::npos) << id;
            }
        }
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 500u);
}

}  // namespace
