// The one SQLite connection of a handle: opening and migrating the database,
// the statement helpers every store uses, identifiers and timestamps.
//
// A store reads by column position and binds "?1".."?N" in argument order:
//
//   auto project = storage.query_optional(
//       "SELECT id,name FROM projects WHERE id=?1",
//       [](const Row& row) { return std::pair{row.text(0), row.text(1)}; }, id);
//   Transaction tx(storage);
//   storage.execute("UPDATE projects SET name=?1 WHERE id=?2", name, id);
//   record_history(storage, id, std::nullopt, std::nullopt, "project.update", summary);
//   tx.commit();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/common/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vx {

// The version the migration steps bring a database to.
inline constexpr std::int64_t kSchemaUserVersion = 6;

// StorageError carrying the connection's current error message.
CoreError storage_error(sqlite3* db);

// A read-only view of the current row of a statement. Readers are strict: a
// column of another storage class (NULL included) fails with StorageError, so
// a row that cannot be mapped fails the read that met it.
class Row {
public:
    explicit Row(sqlite3_stmt* statement) noexcept : statement_(statement) {}

    bool is_null(int column) const;
    std::string text(int column) const;
    // The same text without a copy, valid until the statement steps again.
    std::string_view text_view(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::int64_t int64(int column) const;
    std::optional<std::int64_t> optional_int64(int column) const;
    // INTEGER columns read as reals too.
    double real(int column) const;

    // Whether the column holds exactly this value in the class a bind of it
    // stores: these bytes as TEXT, this real bit for bit, NULL. Never throws.
    bool holds_text(int column, std::string_view text) const noexcept;
    bool holds_optional_text(int column, std::optional<std::string_view> text) const noexcept;
    bool holds_real(int column, double value) const noexcept;

private:
    [[noreturn]] void wrong_type(int column, int found) const;
    // A TEXT column's bytes, valid until the statement steps again.
    std::string_view text_bytes(int column) const noexcept;

    sqlite3_stmt* statement_;
};

// A statement prepared for one call and finalized with it.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;

    // Parameters are 1-based, as "?1".."?N".
    SqlStatement& bind(int index, std::string_view text);
    SqlStatement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    SqlStatement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    template <class T>
    requires std::is_integral_v<T> SqlStatement& bind(int index, T value) {
        return bind_int64(index, static_cast<std::int64_t>(value));
    }
    SqlStatement& bind(int index, double value);
    SqlStatement& bind(int index, std::nullptr_t);
    SqlStatement& bind(int index, std::nullopt_t) { return bind(index, nullptr); }
    // Text that stays alive and unchanged until the statement has run: bound
    // without a copy, for statements run once per row of a long list.
    struct Borrowed {
        std::string_view text;
    };
    SqlStatement& bind(int index, Borrowed text);
    template <class T>
    SqlStatement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, nullptr);
    }

    template <class... Args>
    SqlStatement& bind_all(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // True while a row is available, false once the statement is done.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();
    // Makes the statement ready to run again with new bindings, so a list of
    // rows pays one prepare, not one per row.
    void reset() noexcept;
    // The number of "?N" parameters the statement takes.
    int parameter_count() const noexcept;
    Row row() const noexcept { return Row(statement_); }

private:
    friend class Storage;
    // A statement lent by the connection's cache: given back, reset, on destruction.
    SqlStatement(sqlite3* db, sqlite3_stmt* statement, bool* lent) noexcept
        : db_(db), statement_(statement), lent_(lent) {}
    void release() noexcept;

    SqlStatement& bind_int64(int index, std::int64_t value);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    bool* lent_ = nullptr;
};

// Owns the connection; closes it on destruction. Used only under the handle's
// lock, so the connection has no mutex of its own.
class Storage {
public:
    explicit Storage(sqlite3* db) noexcept : db_(db) {}
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    Storage(Storage&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}
    Storage& operator=(Storage&& other) noexcept;

    sqlite3* handle() const noexcept { return db_; }

    // Runs a batch of statements without parameters.
    void exec_batch(std::string_view sql);

    SqlStatement prepare(std::string_view sql) { return SqlStatement(db_, sql); }
    // A statement prepared once per connection and reused, for statements run
    // many times in one op; the same text in use twice at once gets one of its own.
    SqlStatement prepare_cached(std::string_view sql);

    template <class... Args>
    std::int64_t execute_cached(std::string_view sql, const Args&... args) {
        return run_bound(prepare_cached(sql), args...);
    }

    template <class Map, class... Args>
    auto query_optional_cached(std::string_view sql, Map&& map, const Args&... args)
        -> std::optional<std::invoke_result_t<Map&, const Row&>> {
        return first_row(prepare_cached(sql), map, args...);
    }

    template <class Map, class... Args>
    auto query_row_cached(std::string_view sql, Map&& map, const Args&... args)
        -> std::invoke_result_t<Map&, const Row&> {
        auto found = first_row(prepare_cached(sql), map, args...);
        if (!found) throw no_rows_error();
        return std::move(*found);
    }

    // Runs one statement; returns the number of rows it changed.
    template <class... Args>
    std::int64_t execute(std::string_view sql, const Args&... args) {
        return run_bound(prepare(sql), args...);
    }

    // The first row mapped, or nothing when the query has no row.
    template <class Map, class... Args>
    auto query_optional(std::string_view sql, Map&& map, const Args&... args)
        -> std::optional<std::invoke_result_t<Map&, const Row&>> {
        return first_row(prepare(sql), map, args...);
    }

    // The first row mapped; no row is a StorageError.
    template <class Map, class... Args>
    auto query_row(std::string_view sql, Map&& map, const Args&... args)
        -> std::invoke_result_t<Map&, const Row&> {
        auto found = query_optional(sql, map, args...);
        if (!found) throw no_rows_error();
        return std::move(*found);
    }

    // Every row mapped, in the query's order; the first row that cannot be
    // mapped fails the whole read.
    template <class Map, class... Args>
    auto query_all(std::string_view sql, Map&& map, const Args&... args)
        -> std::vector<std::invoke_result_t<Map&, const Row&>> {
        std::vector<std::invoke_result_t<Map&, const Row&>> rows;
        SqlStatement statement = prepare(sql);
        statement.bind_all(args...);
        while (statement.step())
            rows.push_back(map(statement.row()));
        return rows;
    }

    std::int64_t changes() const noexcept;
    std::int64_t last_insert_rowid() const noexcept;

    // Whether a request holds the commit of its writes (HeldWrites).
    bool holds_writes() const noexcept { return holds_writes_; }

private:
    friend class HeldWrites;
    friend class Transaction;

    template <class... Args>
    std::int64_t run_bound(SqlStatement statement, const Args&... args) {
        statement.bind_all(args...);
        statement.run();
        return changes();
    }

    template <class Map, class... Args>
    auto first_row(SqlStatement statement, Map& map, const Args&... args)
        -> std::optional<std::invoke_result_t<Map&, const Row&>> {
        statement.bind_all(args...);
        if (!statement.step()) return std::nullopt;
        return map(statement.row());
    }

    static CoreError no_rows_error();
    void finalize_cache() noexcept;

    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
    };

    sqlite3* db_ = nullptr;
    bool holds_writes_ = false;
    // Savepoints open on the connection, so that each is named apart.
    int savepoints_ = 0;
    // Node-based, so a lent flag keeps its address while others are added.
    std::unordered_map<std::string, CachedStatement> cache_;
};

// ---- transactions: what is durable when ----
//
// Every write runs under one of these guards, and the outermost one decides
// when it is committed to the file:
// - Transaction outside any transaction (a named one too): BEGIN ... COMMIT.
//   Durable when commit() returns; a guard left without it rolls back.
// - Transaction inside another (a store write called from a larger one):
//   SAVEPOINT ... RELEASE. commit() only hands the writes to the enclosing
//   transaction, durable and undone with it; left without commit(), it undoes
//   its own writes alone. The open savepoints of a connection have distinct
//   names: the caller's, or "vx_nested_<depth>".
// - WriteLock: BEGIN IMMEDIATE from before an op's first read to its end, or
//   nothing inside a transaction already. What the op wrote is durable at
//   release(), and also when the lock is left by an error, its savepoints
//   having undone what failed. Transaction(storage, lock) writes straight
//   into the lock's transaction: left without commit(), it rolls that back.
// - HeldWrites: one request's writes. While it stands no Transaction or
//   WriteLock commits; the writes are durable when the request commits with
//   its reply, undone when it rolls back with its refusal, and committed as
//   far as they got when the request is left by an error.
// A failed COMMIT rolls back and is a StorageError: no transaction is left
// open behind an error.

class WriteLock;

// "BEGIN DEFERRED" on construction, "COMMIT" on commit(); a guard left without
// its commit (an error or a fault on the way, a failed commit included) rolls
// the transaction back. Inside another transaction it is a savepoint of that one.
class Transaction {
public:
    // Immediate takes the write lock at the begin, waiting for it up to the
    // busy timeout, instead of at the first write.
    enum Begin { deferred, immediate };

    explicit Transaction(Storage& storage, Begin begin = deferred);
    // A savepoint of that name, released on commit and rolled back to (then
    // released) otherwise; outside a transaction it is a transaction of its
    // own, as a savepoint there would be. The name is the caller's own
    // constant, never outside text.
    Transaction(Storage& storage, std::string_view savepoint);
    // The first writes under `lock`, before anything else is written under
    // it. Where the lock began its own transaction, they go straight into that
    // one and a failure rolls it back whole, which undoes just them: a
    // savepoint would add nothing but the copy it keeps of every page they
    // change, a temporary file for a large write. Under a transaction begun
    // elsewhere, as Transaction(storage).
    Transaction(Storage& storage, const WriteLock& lock);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    void begin(Begin begin);
    // Opens savepoint_ when set, else a deferred transaction.
    void open_savepoint_or_begin();

    Storage& storage_;
    // Empty for BEGIN/COMMIT.
    std::string savepoint_;
    // Writing in the transaction of a write lock, without a savepoint.
    bool in_lock_ = false;
    bool open_ = true;
};

// Holds the write lock of the database from before an op's first read to its
// end ("BEGIN IMMEDIATE"), so that no other connection writes between what
// the op read and what it writes: two handles saving one blueprint get
// consecutive revisions instead of a constraint failure. Transactions begun
// inside it are savepoints, so what each of them committed stays committed
// when the op fails later, as without the lock. Inside a transaction already
// it does nothing.
class WriteLock {
public:
    explicit WriteLock(Storage& storage);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Commits and lets the lock go; a failed commit is a StorageError.
    void release();
    // Whether the lock began the transaction it holds (and still holds it).
    bool began_transaction() const noexcept { return held_; }

private:
    Storage& storage_;
    bool held_ = false;
};

// One read of several statements as one committed state: from the first
// statement on, a write that another connection commits is not seen, so a
// header, its rows and its lists all come from one revision. Outside a
// transaction it begins a deferred one (read-only, it blocks no writer: the
// database is in WAL mode, and a ":memory:" one has no other connection) and
// ends it when left; inside one it does nothing, since that one reads one
// state already. Only for reads: a write inside it is left to the request
// that holds it or committed with it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Storage& storage);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Storage& storage_;
    bool began_ = false;
};

// Holds the commit of one request's writes until its reply is known, so a
// request refused after its op ran leaves the store as it found it. While it
// stands, a transaction or write lock that ends with writes leaves them in the
// open transaction instead of committing them (savepoints still roll back
// what fails), and the request commits them with its reply or rolls them back
// with its refusal. Left by an error, it commits what the op finished, as the
// op's own commits would have.
class HeldWrites {
public:
    explicit HeldWrites(Storage& storage) noexcept;
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

    // Commits what is held; a failed commit rolls back and is a StorageError.
    void commit();
    // Undoes every write held.
    void roll_back() noexcept;

private:
    Storage& storage_;
    bool open_ = true;
};

// Opens (creating the folder chain and the file when missing) the database at
// `path` and brings its schema to the last version. The document upgrades of
// the areas run above the store (open_database).
Storage open_storage(std::string_view path);

// A random version-4 UUID in lower case; a fault when the system has no random
// bytes to give.
std::string new_id();

// Milliseconds since the Unix epoch, never negative.
std::int64_t now_millis();

}  // namespace vx
