#include "domain/store/storage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "domain/common/text.h"

namespace vx {

CoreError storage_error(sqlite3* db) {
    return CoreError::storage(db != nullptr ? sqlite3_errmsg(db) : "out of memory");
}

// ---- rows and statements ----

namespace {

const char* storage_class_name(int type) {
    switch (type) {
    case SQLITE_INTEGER:
        return "Integer";
    case SQLITE_FLOAT:
        return "Real";
    case SQLITE_TEXT:
        return "Text";
    case SQLITE_BLOB:
        return "Blob";
    default:
        return "Null";
    }
}

}  // namespace

void Row::wrong_type(int column, int found) const {
    const char* name = sqlite3_column_name(statement_, column);
    throw CoreError::storage(std::string("Invalid column type ") + storage_class_name(found) +
                             " at index: " + std::to_string(column) + ", name: " + (name ? name : ""));
}

bool Row::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string Row::text(int column) const {
    return std::string(text_view(column));
}

std::string_view Row::text_view(int column) const {
    const int type = sqlite3_column_type(statement_, column);
    if (type != SQLITE_TEXT) wrong_type(column, type);
    return text_bytes(column);
}

std::string_view Row::text_bytes(int column) const noexcept {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

std::optional<std::string> Row::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

std::int64_t Row::int64(int column) const {
    const int type = sqlite3_column_type(statement_, column);
    if (type != SQLITE_INTEGER) wrong_type(column, type);
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> Row::optional_int64(int column) const {
    if (is_null(column)) return std::nullopt;
    return int64(column);
}

double Row::real(int column) const {
    const int type = sqlite3_column_type(statement_, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) wrong_type(column, type);
    return sqlite3_column_double(statement_, column);
}

bool Row::holds_text(int column, std::string_view text) const noexcept {
    return sqlite3_column_type(statement_, column) == SQLITE_TEXT && text_bytes(column) == text;
}

bool Row::holds_optional_text(int column, std::optional<std::string_view> text) const noexcept {
    return text ? holds_text(column, *text) : sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

bool Row::holds_real(int column, double value) const noexcept {
    if (sqlite3_column_type(statement_, column) != SQLITE_FLOAT) return false;
    return std::bit_cast<std::uint64_t>(sqlite3_column_double(statement_, column)) ==
           std::bit_cast<std::uint64_t>(value);
}

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
        CoreError error = storage_error(db);
        sqlite3_finalize(statement_);
        throw error;
    }
    if (statement_ == nullptr) throw CoreError::storage("empty statement");
}

SqlStatement::~SqlStatement() {
    release();
}

void SqlStatement::release() noexcept {
    if (lent_ == nullptr) {
        sqlite3_finalize(statement_);
        return;
    }
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *lent_ = false;
    lent_ = nullptr;
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      lent_(std::exchange(other.lent_, nullptr)) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    if (this != &other) {
        release();
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
        lent_ = std::exchange(other.lent_, nullptr);
    }
    return *this;
}

SqlStatement& SqlStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT: the caller's text need not outlive the bind.
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        throw storage_error(db_);
    }
    return *this;
}

SqlStatement& SqlStatement::bind(int index, Borrowed text) {
    if (sqlite3_bind_text64(statement_, index, text.text.data(), text.text.size(), SQLITE_STATIC,
                            SQLITE_UTF8) != SQLITE_OK) {
        throw storage_error(db_);
    }
    return *this;
}

SqlStatement& SqlStatement::bind_int64(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) throw storage_error(db_);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) throw storage_error(db_);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) throw storage_error(db_);
    return *this;
}

bool SqlStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw storage_error(db_);
}

void SqlStatement::run() {
    while (step()) {
    }
}

int SqlStatement::parameter_count() const noexcept {
    return sqlite3_bind_parameter_count(statement_);
}

void SqlStatement::reset() noexcept {
    sqlite3_reset(statement_);
}

// ---- the connection ----

Storage::~Storage() {
    // Every statement is finalized by its owner, so close cannot be refused;
    // an error on the way out has nobody to go to.
    finalize_cache();
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

Storage& Storage::operator=(Storage&& other) noexcept {
    if (this != &other) {
        finalize_cache();
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

void Storage::finalize_cache() noexcept {
    for (auto& [sql, cached] : cache_)
        sqlite3_finalize(cached.statement);
    cache_.clear();
}

SqlStatement Storage::prepare_cached(std::string_view sql) {
    auto found = cache_.find(std::string(sql));
    if (found == cache_.end()) {
        SqlStatement fresh(db_, sql);
        found =
            cache_.emplace(std::string(sql), CachedStatement{std::exchange(fresh.statement_, nullptr), false})
                .first;
    }
    if (found->second.lent) return SqlStatement(db_, sql);
    found->second.lent = true;
    return SqlStatement(db_, found->second.statement, &found->second.lent);
}

void Storage::exec_batch(std::string_view sql) {
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw storage_error(db_);
}

std::int64_t Storage::changes() const noexcept {
    return sqlite3_changes64(db_);
}

std::int64_t Storage::last_insert_rowid() const noexcept {
    return sqlite3_last_insert_rowid(db_);
}

CoreError Storage::no_rows_error() {
    return CoreError::storage("Query returned no rows");
}

Transaction::Transaction(Storage& storage, Begin begin) : storage_(storage) {
    this->begin(begin);
}

Transaction::Transaction(Storage& storage, const WriteLock& lock)
    : storage_(storage), in_lock_(lock.began_transaction()) {
    if (!in_lock_) begin(deferred);
}

void Transaction::begin(Begin begin) {
    // Inside a transaction already (a store write called from a larger one),
    // a savepoint keeps both writes in the outer commit.
    if (sqlite3_get_autocommit(storage_.handle()) == 0) {
        savepoint_ = "vx_nested_" + std::to_string(storage_.savepoints_ + 1);
        open_savepoint_or_begin();
        return;
    }
    storage_.exec_batch(begin == immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

Transaction::Transaction(Storage& storage, std::string_view savepoint)
    : storage_(storage), savepoint_(sqlite3_get_autocommit(storage.handle()) != 0 ? "" : savepoint) {
    // Outside a transaction the savepoint would begin and end one; begun
    // plainly, its end can be held with the request's other writes.
    open_savepoint_or_begin();
}

void Transaction::open_savepoint_or_begin() {
    if (savepoint_.empty()) {
        storage_.exec_batch("BEGIN DEFERRED");
        return;
    }
    storage_.exec_batch("SAVEPOINT " + savepoint_);
    // Counted once open: a constructor that throws has no destructor to undo it.
    ++storage_.savepoints_;
}

Transaction::~Transaction() {
    if (!open_) return;
    if (in_lock_) {
        // SQLite may have ended the transaction itself on the way.
        if (sqlite3_get_autocommit(storage_.handle()) == 0)
            sqlite3_exec(storage_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    // A failed rollback leaves nothing better to do; SQLite has already
    // rolled back when the error that brought us here ended the transaction.
    const std::string rollback = savepoint_.empty() ? std::string("ROLLBACK")
                                                    : "ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_;
    sqlite3_exec(storage_.handle(), rollback.c_str(), nullptr, nullptr, nullptr);
    if (!savepoint_.empty()) --storage_.savepoints_;
}

namespace {

// Writes that a request holds stay in the open transaction until its reply.
bool held_open(const Storage& storage) noexcept {
    return storage.holds_writes() && sqlite3_txn_state(storage.handle(), nullptr) == SQLITE_TXN_WRITE;
}

}  // namespace

void Transaction::commit() {
    // The lock commits (or the request holds) what was written in its transaction.
    if (in_lock_ || (savepoint_.empty() && held_open(storage_))) {
        open_ = false;
        return;
    }
    // On failure open_ stays set, so the destructor rolls back and no
    // transaction is left open behind the error.
    storage_.exec_batch(savepoint_.empty() ? std::string("COMMIT") : "RELEASE " + savepoint_);
    open_ = false;
    if (!savepoint_.empty()) --storage_.savepoints_;
}

namespace {

// Commits an open transaction, or rolls it back when the commit fails and
// gives the commit's error. SQLite may have ended the transaction itself on
// the way (a full disk, an I/O error).
std::optional<CoreError> commit_open_transaction(sqlite3* db) {
    if (sqlite3_get_autocommit(db) != 0) return std::nullopt;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return std::nullopt;
    CoreError error = storage_error(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
}

}  // namespace

WriteLock::WriteLock(Storage& storage) : storage_(storage) {
    if (sqlite3_get_autocommit(storage.handle()) == 0) return;
    storage_.exec_batch("BEGIN IMMEDIATE");
    held_ = true;
}

WriteLock::~WriteLock() {
    // Left by an error: the savepoints inside have rolled back what failed,
    // and what they released is kept.
    if (held_ && !held_open(storage_)) commit_open_transaction(storage_.handle());
}

void WriteLock::release() {
    if (!held_) return;
    held_ = false;
    if (held_open(storage_)) return;
    if (auto error = commit_open_transaction(storage_.handle())) throw std::move(*error);
}

ReadSnapshot::ReadSnapshot(Storage& storage) : storage_(storage) {
    if (sqlite3_get_autocommit(storage.handle()) == 0) return;
    // Prepared once per connection: a get pays no parse for its snapshot.
    storage_.prepare_cached("BEGIN DEFERRED").run();
    began_ = true;
}

ReadSnapshot::~ReadSnapshot() {
    if (!began_ || held_open(storage_)) return;
    // SQLite may have ended the transaction itself on the way.
    if (sqlite3_get_autocommit(storage_.handle()) != 0) return;
    try {
        storage_.prepare_cached("COMMIT").run();
    } catch (...) {
        // No transaction is left open behind the read; a read-only one ends
        // the same rolled back.
        sqlite3_exec(storage_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

HeldWrites::HeldWrites(Storage& storage) noexcept : storage_(storage) {
    storage_.holds_writes_ = true;
}

HeldWrites::~HeldWrites() {
    storage_.holds_writes_ = false;
    if (open_) commit_open_transaction(storage_.handle());
}

void HeldWrites::commit() {
    storage_.holds_writes_ = false;
    open_ = false;
    if (auto error = commit_open_transaction(storage_.handle())) throw std::move(*error);
}

void HeldWrites::roll_back() noexcept {
    storage_.holds_writes_ = false;
    open_ = false;
    if (sqlite3_get_autocommit(storage_.handle()) == 0)
        sqlite3_exec(storage_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// ---- schema ----

namespace {

constexpr std::chrono::milliseconds kBusyTimeout{5000};

constexpr const char* kMigrationSteps[] = {
    // 1: projects, blueprints, their graph, revisions and the change history.
    R"sql(
CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE blueprints (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  schema_version INTEGER NOT NULL,
  revision INTEGER NOT NULL,
  metadata_json TEXT NOT NULL DEFAULT '{}',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE nodes (
  id TEXT NOT NULL,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  properties_json TEXT NOT NULL DEFAULT '{}',
  x REAL NOT NULL,
  y REAL NOT NULL,
  parent_id TEXT,
  spec_json TEXT,
  PRIMARY KEY (blueprint_id, id)
);
CREATE TABLE connections (
  id TEXT NOT NULL,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  source_id TEXT NOT NULL,
  target_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  label TEXT,
  description TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (blueprint_id, id)
);
CREATE TABLE blueprint_revisions (
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  revision INTEGER NOT NULL,
  document_json TEXT NOT NULL,
  summary TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  PRIMARY KEY (blueprint_id, revision)
);
CREATE TABLE change_history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id TEXT NOT NULL,
  blueprint_id TEXT,
  revision INTEGER,
  action TEXT NOT NULL,
  summary TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX idx_blueprints_project ON blueprints(project_id);
CREATE INDEX idx_history_project ON change_history(project_id, created_at);
)sql",
    // 2: function sets and their proposals.
    R"sql(
CREATE TABLE function_sets (
  id TEXT PRIMARY KEY,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  node_ids_json TEXT NOT NULL DEFAULT '[]',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE functionset_proposals (
  id TEXT PRIMARY KEY,
  functionset_id TEXT NOT NULL REFERENCES function_sets(id) ON DELETE CASCADE,
  blueprint_id TEXT NOT NULL REFERENCES blueprints(id) ON DELETE CASCADE,
  instruction TEXT NOT NULL DEFAULT '',
  author TEXT NOT NULL,
  rationale TEXT NOT NULL DEFAULT '',
  base_revision INTEGER NOT NULL,
  changeset_json TEXT NOT NULL,
  status TEXT NOT NULL,
  applied_revision INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX idx_functionsets_blueprint ON function_sets(blueprint_id);
CREATE INDEX idx_functionset_proposals_set ON functionset_proposals(functionset_id, created_at);
)sql",
    // 3: the skill catalogue.
    R"sql(
CREATE TABLE skill_sources (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  url TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'github_repo',
  origin TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'active',
  last_checked_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE skills (
  id TEXT PRIMARY KEY,
  source_id TEXT REFERENCES skill_sources(id) ON DELETE SET NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  specialty TEXT NOT NULL DEFAULT '',
  sub_specialty TEXT NOT NULL DEFAULT '',
  author TEXT NOT NULL DEFAULT '',
  origin TEXT NOT NULL DEFAULT '',
  provenance_url TEXT NOT NULL DEFAULT '',
  license_code TEXT NOT NULL DEFAULT 'unknown',
  license_name TEXT NOT NULL DEFAULT '',
  license_url TEXT NOT NULL DEFAULT '',
  copyright TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'available',
  validation TEXT NOT NULL DEFAULT 'unvalidated',
  version TEXT NOT NULL DEFAULT '',
  content_hash TEXT NOT NULL DEFAULT '',
  content TEXT,
  external_id TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX idx_skills_external ON skills(external_id) WHERE external_id <> '';
CREATE TABLE skill_categories (
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  category TEXT NOT NULL,
  PRIMARY KEY (skill_id, category)
);
CREATE TABLE skill_tags (
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  tag TEXT NOT NULL,
  PRIMARY KEY (skill_id, tag)
);
CREATE TABLE skill_technologies (
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  technology TEXT NOT NULL,
  PRIMARY KEY (skill_id, technology)
);
CREATE TABLE skill_capabilities (
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  capability TEXT NOT NULL,
  PRIMARY KEY (skill_id, capability)
);
CREATE TABLE skill_dependencies (
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  requirement TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (skill_id, requirement)
);
CREATE TABLE skill_versions (
  id TEXT PRIMARY KEY,
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  version TEXT NOT NULL,
  changelog TEXT NOT NULL DEFAULT '',
  content TEXT,
  content_hash TEXT NOT NULL DEFAULT '',
  license_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX idx_skill_versions_skill ON skill_versions(skill_id, created_at);
CREATE TABLE skill_collections (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  builtin INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE collection_skills (
  collection_id TEXT NOT NULL REFERENCES skill_collections(id) ON DELETE CASCADE,
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  PRIMARY KEY (collection_id, skill_id)
);
CREATE TABLE skill_activity (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  skill_id TEXT,
  source_id TEXT,
  detail TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX idx_skill_activity_created ON skill_activity(created_at);
CREATE TABLE skill_usages (
  id TEXT PRIMARY KEY,
  task TEXT NOT NULL,
  brief TEXT NOT NULL DEFAULT '',
  agent_role TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'prepared',
  created_at INTEGER NOT NULL
);
CREATE TABLE usage_skills (
  usage_id TEXT NOT NULL REFERENCES skill_usages(id) ON DELETE CASCADE,
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  version TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (usage_id, skill_id)
);
CREATE TABLE skill_evaluations (
  id TEXT PRIMARY KEY,
  skill_id TEXT NOT NULL REFERENCES skills(id) ON DELETE CASCADE,
  score INTEGER NOT NULL DEFAULT 0,
  notes TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX idx_skill_evaluations_skill ON skill_evaluations(skill_id);
)sql",
    // 4: mockups; their project and blueprint are plain texts, not keys.
    R"sql(
CREATE TABLE mockups (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL DEFAULT '',
  blueprint_id TEXT NOT NULL DEFAULT '',
  screen_node_id TEXT,
  name TEXT NOT NULL,
  schema_version INTEGER NOT NULL DEFAULT 1,
  status TEXT NOT NULL DEFAULT 'draft',
  revision INTEGER NOT NULL DEFAULT 1,
  document_json TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX idx_mockups_project ON mockups(project_id);
CREATE TABLE mockup_versions (
  id TEXT PRIMARY KEY,
  mockup_id TEXT NOT NULL REFERENCES mockups(id) ON DELETE CASCADE,
  revision INTEGER NOT NULL,
  summary TEXT NOT NULL DEFAULT '',
  document_json TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
)sql",
    // 5: the project folder.
    R"sql(
ALTER TABLE projects ADD COLUMN path TEXT NOT NULL DEFAULT '';
)sql",
    // 6: prompt projects; their project is a plain text, not a key.
    R"sql(
CREATE TABLE prompt_projects (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL,
  schema_version INTEGER NOT NULL DEFAULT 1,
  revision INTEGER NOT NULL DEFAULT 1,
  document_json TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX idx_prompt_projects_project ON prompt_projects(project_id);
CREATE TABLE prompt_project_versions (
  id TEXT PRIMARY KEY,
  prompt_project_id TEXT NOT NULL REFERENCES prompt_projects(id) ON DELETE CASCADE,
  revision INTEGER NOT NULL,
  summary TEXT NOT NULL DEFAULT '',
  document_json TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX idx_pp_versions ON prompt_project_versions(prompt_project_id, revision);
)sql",
};

static_assert(std::size(kMigrationSteps) == kSchemaUserVersion);

// Creates `dir` and any missing folder above it, each owner-only. An existing
// folder is fine.
void create_folder_chain(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // mkdir honours the umask; the data folder is the user's alone.
        ::chmod(dir.c_str(), 0700);
        return;
    }
    int error = errno;
    if (error == ENOENT && dir.has_parent_path() && dir.parent_path() != dir) {
        create_folder_chain(dir.parent_path());
        if (::mkdir(dir.c_str(), 0700) == 0) {
            ::chmod(dir.c_str(), 0700);
            return;
        }
        error = errno;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(dir, ignored)) return;
    throw CoreError::internal(std::string("Could not create the directory: ") + std::strerror(error));
}

// The path as SQLite must read it: always a file name, never a URI, even
// where the library was built to accept URIs by default.
std::string plain_file_name(std::string_view path) {
    if (path.starts_with("file:")) return "./" + std::string(path);
    return std::string(path);
}

// A new database file is made readable by its owner alone before SQLite opens
// it: SQLite creates it with the umask's mode, and gives its -wal and -shm
// files the database file's mode. One that exists keeps its mode.
void create_private_file(const std::string& file_name) {
    if (file_name.empty() || file_name == ":memory:") return;
    const int fd = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
}

std::int64_t read_user_version(Storage& storage) {
    return storage.query_row("PRAGMA user_version", [](const Row& row) { return row.int64(0); });
}

// One step and its version pragma commit together, so a failing step leaves
// the database at the version before it and the next open resumes there. The
// version is read again under the write lock: another connection opening the
// same new file may have applied the step since this one looked.
void run_migration_step(Storage& storage, std::int64_t version) {
    Transaction transaction(storage, Transaction::immediate);
    if (read_user_version(storage) >= version) return;
    storage.exec_batch(kMigrationSteps[version - 1]);
    storage.exec_batch("PRAGMA user_version=" + std::to_string(version));
    transaction.commit();
}

// Changing the journal mode needs the file to itself, and SQLite does not
// wait for that: while other connections open the same new file it is busy
// for a moment, so the switch is tried again until the busy timeout is spent.
void switch_to_wal(Storage& storage) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
    for (;;) {
        const int rc = sqlite3_exec(storage.handle(), "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        const int primary = rc & 0xff;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ||
            std::chrono::steady_clock::now() >= deadline)
            throw storage_error(storage.handle());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Skills without an external id share the empty text; an index over every
// value let only one of them exist. A database made with that index gets the
// partial one, in one transaction; the schema version stays.
void replace_full_external_index(Storage& storage) {
    const auto sql = storage.query_optional(
        "SELECT sql FROM sqlite_master WHERE type='index' AND name='idx_skills_external'",
        [](const Row& row) { return row.text(0); });
    if (!sql || sql->find("WHERE") != std::string::npos) return;
    Transaction transaction(storage);
    storage.exec_batch(
        "DROP INDEX idx_skills_external;"
        "CREATE UNIQUE INDEX idx_skills_external ON skills(external_id) WHERE external_id <> '';");
    transaction.commit();
}

// unicode_lower(text): full Unicode lower case, where SQL lower() folds ASCII only.
void unicode_lower(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const std::string lowered =
        to_lower_full(std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0]))));
    sqlite3_result_text64(context, lowered.data(), lowered.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

Storage open_storage(std::string_view path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) create_folder_chain(folder);

    const std::string file_name = plain_file_name(path);
    create_private_file(file_name);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file_name.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The connection is owned from here on, also when opening failed.
    Storage storage(db);
    if (rc != SQLITE_OK) throw storage_error(db);
    if (sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count())) != SQLITE_OK)
        throw storage_error(db);

    // A page cache of 64 MiB, where SQLite's own default is 2 MiB: a catalogue
    // of thousands of skills or a blueprint of thousands of nodes is read
    // again from memory, not from the file at every request. A list read
    // whole in rowid order that is larger than the cache is read from the
    // file at every request, since the least recently used pages go first,
    // and a blueprint of 20,000 nodes has some 17 MiB of rows. Pages are kept
    // only once read.
    storage.exec_batch("PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;");
    switch_to_wal(storage);
    if (sqlite3_create_function_v2(db, "unicode_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   unicode_lower, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw storage_error(db);
    }

    // A version above the last step (a later build's file) runs no step; a
    // file that is up to date takes no write lock.
    const std::int64_t found = read_user_version(storage);
    for (std::int64_t step = (found < 0 ? 0 : found) + 1; step <= kSchemaUserVersion; ++step) {
        run_migration_step(storage, step);
    }
    replace_full_external_index(storage);

    return storage;
}

// ---- identifiers and time ----

std::string new_id() {
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes available");
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        id.push_back(kHex[bytes[i] >> 4]);
        id.push_back(kHex[bytes[i] & 0x0f]);
    }
    return id;
}

std::int64_t now_millis() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return millis < 0 ? 0 : static_cast<std::int64_t>(millis);
}

}  // namespace vx
