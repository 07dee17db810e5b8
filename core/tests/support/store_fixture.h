// A fresh core database in a temporary folder for each test. Header-only: it
// uses the core's own storage, which the abi_* tests do not link.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "domain/lib.h"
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

}  // namespace vx::test
