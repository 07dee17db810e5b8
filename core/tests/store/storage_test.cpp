// The statement helpers every store builds on: strict row mapping, missing
// rows, transactions, writes held for a request's reply and SQLite's errors
// as StorageError.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "domain/store/storage.h"
#include "support/core_client.h"

namespace {

using vx::CoreError;
using vx::Row;

class Statements : public ::testing::Test {
protected:
    void SetUp() override {
        storage_.exec_batch("CREATE TABLE t(k INTEGER PRIMARY KEY, name TEXT, score REAL, note TEXT);");
        storage_.execute("INSERT INTO t VALUES (?1,?2,?3,?4)", 1, "one", 1.5, std::optional<std::string>{});
        storage_.execute("INSERT INTO t VALUES (?1,?2,?3,?4)", 2, std::nullopt, 2,
                         std::optional<std::string>("n"));
    }

    // The message of the StorageError that `body` raises, or "" when none.
    template <class Body>
    static std::string storage_failure(Body body) {
        try {
            body();
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), vx::ErrorKind::StorageError);
            return vx::core_error_display(error);
        }
        return "";
    }

    std::int64_t count() {
        return storage_.query_row("SELECT count(*) FROM t", [](const Row& row) { return row.int64(0); });
    }

    vx::test::TempDir dir_;
    vx::Storage storage_ = vx::open_storage(dir_.file("vermilux.db"));
};

TEST_F(Statements, RowsMapByPosition) {
    const auto rows = storage_.query_all("SELECT k,score,note FROM t ORDER BY k", [](const Row& row) {
        return std::tuple{row.int64(0), row.real(1), row.optional_text(2)};
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::tuple(1, 1.5, std::optional<std::string>{}));
    EXPECT_EQ(rows[1], std::tuple(2, 2.0, std::optional<std::string>("n")));
}

// One unreadable row fails the whole read; nothing is skipped.
TEST_F(Statements, FirstUnreadableRowFailsTheRead) {
    EXPECT_EQ(storage_failure([&] {
                  storage_.query_all("SELECT name FROM t ORDER BY k",
                                     [](const Row& row) { return row.text(0); });
              }),
              "Storage error: Invalid column type Null at index: 0, name: name");
    EXPECT_EQ(storage_failure(
                  [&] { storage_.query_all("SELECT k FROM t", [](const Row& row) { return row.text(0); }); }),
              "Storage error: Invalid column type Integer at index: 0, name: k");
}

TEST_F(Statements, MissingRow) {
    const auto none = storage_.query_optional(
        "SELECT k FROM t WHERE k=?1", [](const Row& row) { return row.int64(0); }, 99);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(storage_failure([&] {
                  storage_.query_row(
                      "SELECT k FROM t WHERE k=?1", [](const Row& row) { return row.int64(0); }, 99);
              }),
              "Storage error: Query returned no rows");
}

TEST_F(Statements, SqliteErrorsAreStorageErrors) {
    EXPECT_EQ(storage_failure([&] { storage_.execute("SELEC 1"); }),
              "Storage error: near \"SELEC\": syntax error");
    EXPECT_EQ(storage_failure([&] { storage_.execute("INSERT INTO t(k) VALUES (?1)", 1); }),
              "Storage error: UNIQUE constraint failed: t.k");
}

TEST_F(Statements, TransactionCommitsOrRollsBack) {
    {
        vx::Transaction abandoned(storage_);
        storage_.execute("INSERT INTO t(k) VALUES (3)");
    }
    EXPECT_EQ(count(), 2);
    try {
        vx::Transaction failing(storage_);
        storage_.execute("INSERT INTO t(k) VALUES (4)");
        storage_.execute("INSERT INTO t(k) VALUES (4)");
        failing.commit();
    } catch (const CoreError&) {
    }
    EXPECT_EQ(count(), 2);
    {
        vx::Transaction kept(storage_);
        storage_.execute("INSERT INTO t(k) VALUES (5)");
        kept.commit();
    }
    EXPECT_EQ(count(), 3);
}

// A store write called inside a larger write joins it: the inner commit keeps
// nothing by itself, and an inner failure undoes only the inner part.
TEST_F(Statements, NestedTransactionsJoinTheOuterOne) {
    {
        vx::Transaction outer(storage_);
        {
            vx::Transaction inner(storage_);
            storage_.execute("INSERT INTO t(k) VALUES (6)");
            inner.commit();
        }
        {
            vx::Transaction abandoned(storage_);
            storage_.execute("INSERT INTO t(k) VALUES (7)");
        }
        EXPECT_EQ(count(), 3);
    }
    EXPECT_EQ(count(), 2);
    {
        vx::Transaction outer(storage_);
        {
            vx::Transaction inner(storage_);
            storage_.execute("INSERT INTO t(k) VALUES (8)");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(), 3);

    // Three deep: a middle savepoint left without its commit takes back the
    // inner one it released, and the savepoints opened after it still nest.
    {
        vx::Transaction outer(storage_);
        {
            vx::Transaction middle(storage_);
            {
                vx::Transaction inner(storage_);
                storage_.execute("INSERT INTO t(k) VALUES (9)");
                inner.commit();
            }
        }
        EXPECT_EQ(count(), 3);
        vx::Transaction middle(storage_);
        {
            vx::Transaction inner(storage_, "named");
            storage_.execute("INSERT INTO t(k) VALUES (10)");
            inner.commit();
        }
        {
            vx::Transaction abandoned(storage_);
            storage_.execute("INSERT INTO t(k) VALUES (11)");
        }
        middle.commit();
        outer.commit();
    }
    EXPECT_EQ(count(), 4);
}

// A request holds its op's writes until its reply: nothing is committed
// before, a refused reply takes every write back, and an op left by an error
// keeps what it finished. Each of the ways a store writes is held alike.
TEST_F(Statements, HeldWritesEndWithTheRequest) {
    enum class End { commit, roll_back, error };
    using Write = void (*)(vx::Storage&, int);
    const std::pair<const char*, Write> writers[] = {
        {"transaction",
         [](vx::Storage& storage, int key) {
             vx::Transaction transaction(storage);
             storage.execute("INSERT INTO t(k) VALUES (?1)", key);
             transaction.commit();
         }},
        {"write lock",
         [](vx::Storage& storage, int key) {
             vx::WriteLock lock(storage);
             vx::Transaction transaction(storage);
             storage.execute("INSERT INTO t(k) VALUES (?1)", key);
             transaction.commit();
             lock.release();
         }},
        {"savepoint",
         [](vx::Storage& storage, int key) {
             vx::Transaction savepoint(storage, "held");
             storage.execute("INSERT INTO t(k) VALUES (?1)", key);
             savepoint.commit();
         }},
    };
    const std::pair<End, std::int64_t> endings[] = {{End::commit, 4}, {End::roll_back, 2}, {End::error, 4}};
    vx::Storage other = vx::open_storage(dir_.file("vermilux.db"));
    auto seen_by_other = [&] {
        return other.query_row("SELECT count(*) FROM t", [](const Row& row) { return row.int64(0); });
    };
    int key = 10;
    for (const auto& [name, write] : writers) {
        for (const auto& [end, rows] : endings) {
            SCOPED_TRACE(std::string(name) + " ending " + std::to_string(static_cast<int>(end)));
            storage_.execute("DELETE FROM t WHERE k >= 10");
            try {
                vx::HeldWrites held(storage_);
                write(storage_, ++key);
                write(storage_, ++key);
                EXPECT_EQ(count(), 4);
                EXPECT_EQ(seen_by_other(), 2);
                if (end == End::error) throw std::runtime_error("op failed");
                if (end == End::roll_back) held.roll_back();
                if (end == End::commit) held.commit();
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(seen_by_other(), rows);
            EXPECT_EQ(count(), rows);
        }
    }

    // A transaction that only read is not held: another connection writes
    // while the request still runs.
    storage_.execute("DELETE FROM t WHERE k >= 10");
    vx::HeldWrites held(storage_);
    {
        vx::Transaction reading(storage_);
        EXPECT_EQ(count(), 2);
        reading.commit();
    }
    other.execute("INSERT INTO t(k) VALUES (30)");
    EXPECT_EQ(count(), 3);
    held.commit();
}

}  // namespace

// A new database and the journal files SQLite makes beside it are the
// owner's alone whatever the umask; a database that exists keeps its mode.
TEST(OpenStorage, ANewDatabaseIsTheOwnersAlone) {
    const mode_t umask_before = ::umask(022);
    vx::test::TempDir dir;
    const std::string fresh = dir.file("fresh.db");
    const std::string existing = dir.file("existing.db");
    {
        const int fd = ::open(existing.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ::chmod(existing.c_str(), 0640);
    }
    const auto mode_of = [](const std::string& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
        return st.st_mode & 0777;
    };
    {
        vx::Storage storage = vx::open_storage(fresh);
        storage.exec_batch("CREATE TABLE t(k INTEGER);");
        EXPECT_EQ(mode_of(fresh), 0600U);
        EXPECT_EQ(mode_of(fresh + "-wal"), 0600U);
        EXPECT_EQ(mode_of(fresh + "-shm"), 0600U);
        vx::Storage kept = vx::open_storage(existing);
        EXPECT_EQ(mode_of(existing), 0640U);
    }
    ::umask(umask_before);
}
