// A fresh core database in a temporary folder for each test. Header-only: it
// uses the core's own storage, which the abi_* tests do not link.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "domain/common/error.h"
#include "domain/lib.h"
#include "domain/ops/ops.h"
#include "domain/store/storage.h"
#include "support/core_client.h"

namespace vx::test {

class StoreTest : public ::testing::Test {
protected:
    Storage& db() { return storage_; }

    std::int64_t count(const std::string& sql) {
        return db().query_row(sql, [](const Row& row) { return row.int64(0); });
    }

private:
    // Declared first so it is removed after the storage has closed.
    TempDir dir_;
    Storage storage_ = open_database(dir_.file("core.db"));
};

// Ops called as the envelope calls them, on the fixture's database.
class OpsTest : public StoreTest {
protected:
    // The reply object as the envelope builds it.
    Value call(const std::string& op, const Value& payload = Value::object()) {
        try {
            Value data = dispatch_op(db(), op, payload);
            return {{"ok", true}, {"data", std::move(data)}};
        } catch (const CoreError& error) {
            return {{"ok", false}, {"error", error_to_value(error)}};
        }
    }
    Value data(const std::string& op, const Value& payload = Value::object()) {
        Value reply = call(op, payload);
        EXPECT_EQ(reply["ok"], true) << op << ": " << reply.dump();
        return reply["data"];
    }
};

}  // namespace vx::test
