/*
 * Keeps mockups in one table with their current document and appends a row to a version table on
 * create and save. Both writes follow one path: validate, take the write lock, open a transaction,
 * write the mockup row and its version, read the record back, run the caller's callback, commit,
 * then release the lock. Reads map columns by position, so each SELECT list and its row reader
 * must change together. A separate pass upgrades documents stored under an older schema version.
 */
#include "domain/mockup/mockup_store.h"

#include <utility>

#include "domain/common/text.h"
#include "domain/mockup/mockup_validation.h"
#include "domain/project/project_store.h"

namespace vx {

namespace {

// Shared by create and save; both bind the values in this column order.
constexpr const char* kVersionInsert =
    "INSERT INTO mockup_versions(id,mockup_id,revision,summary,document_json,created_at) "
    "VALUES(?1,?2,?3,?4,?5,?6)";

// The document's own name when it has one that is not blank, kept untrimmed;
// otherwise the root's name.
const std::string& stored_name(const MockupDoc& doc) {
    // Returns a reference into `doc`, so the document must outlive the use of the result.
    if (doc.name && !is_blank_text(*doc.name)) return *doc.name;
    return doc.root.name;
}

// The indexes follow the SELECT list of list_mockups, which differs from get_mockup's: revision is
// column 5 here and 6 there.
MockupSummary mockup_summary_from_row(const Row& row) {
    return MockupSummary{row.text(0),
                         row.text(1),
                         row.text(2),
                         row.optional_text(3),
                         row.text(4),
                         row.int64(5),
                         mockup_status_from_text(row.text(6)),
                         row.int64(7)};
}

MockupVersionEntry mockup_version_from_row(const Row& row) {
    return MockupVersionEntry{row.int64(0), row.text(1), row.int64(2)};
}

}  // namespace

MockupStatus mockup_status_from_text(std::string_view text) {
    for (const auto& entry : json::Enum<MockupStatus>::names) {
        if (entry.name == text) return entry.value;
    }
    // An unknown word does not fail the read. The comparison is exact, so "Approved" with a
    // capital also ends up here.
    return MockupStatus::Draft;
}

Mockup get_mockup(Storage& storage, std::string_view mockup_id) {
    auto found = storage.query_optional(
        "SELECT id,project_id,blueprint_id,screen_node_id,name,schema_version,revision,status,document_json,"
        "created_at,updated_at FROM mockups WHERE id=?1",
        [](const Row& row) {
            Mockup mockup;
            mockup.id = row.text(0);
            mockup.project_id = row.text(1);
            mockup.blueprint_id = row.text(2);
            mockup.screen_node_id = row.optional_text(3);
            mockup.name = row.text(4);
            mockup.schema_version = row.int64(5);
            mockup.revision = row.int64(6);
            mockup.status = mockup_status_from_text(row.text(7));
            // Only the viewport, tokens and root are taken from the document; its own name and
            // screen node are dropped in favour of the columns read above.
            MockupDoc doc = mockup_doc_from_json(row.text(8));
            mockup.viewport = doc.viewport;
            mockup.tokens = std::move(doc.tokens);
            mockup.root = std::move(doc.root);
            mockup.created_at = row.int64(9);
            mockup.updated_at = row.int64(10);
            return mockup;
        },
        mockup_id);
    if (!found) throw CoreError::not_found("Mockup not found: " + std::string(mockup_id));
    return std::move(*found);
}

std::vector<MockupSummary> list_mockups(Storage& storage, std::string_view project_id) {
    std::string sql =
        "SELECT id,project_id,blueprint_id,screen_node_id,name,revision,status,updated_at FROM mockups";
    // The unfiltered query has no placeholder, so it needs its own call without a bound value.
    if (project_id.empty()) {
        sql += " ORDER BY updated_at DESC LIMIT 200";
        return storage.query_all(sql, mockup_summary_from_row);
    }
    sql += " WHERE project_id = ? ORDER BY updated_at DESC LIMIT 200";
    return storage.query_all(sql, mockup_summary_from_row, project_id);
}

std::vector<MockupVersionEntry> list_mockup_versions(Storage& storage, std::string_view mockup_id) {
    return storage.query_all(
        "SELECT revision,summary,created_at FROM mockup_versions WHERE mockup_id=?1 ORDER BY revision DESC "
        "LIMIT 40",
        mockup_version_from_row, mockup_id);
}

void check_mockup_before_store(const MockupDoc& doc) {
    // The report is built on a copy, because validation lays the document out; the caller stores
    // its boxes as they were given. The empty id set means functional references are not checked
    // here.
    MockupValidationReport report = validate_mockup(doc, {});
    if (!report.valid()) {
        // Only the first error is named. Checks on the viewport and root come before those on the
        // node tree, so a bad viewport hides a duplicate id from this message.
        throw CoreError::invalid_argument("The mockup is not valid: " + report.errors.front().message);
    }
}

Mockup create_mockup(Storage& storage, std::string_view project_id, std::string_view blueprint_id,
                     const MockupDoc& doc, const MockupWritten& written) {
    // Done before locking, so a refused document never holds up other writers.
    check_mockup_before_store(doc);
    // Declared before the transaction, so when something throws the transaction is destroyed first
    // and the lock after it.
    WriteLock lock(storage);
    if (!project_id.empty()) load_project(storage, project_id);

    Transaction transaction(storage);
    const std::int64_t now = now_millis();
    const std::string id = new_id();
    // Encoded once and bound to both rows, so the mockup and its version 1 hold identical text.
    const std::string text = mockup_doc_to_json(doc);
    storage.execute(
        "INSERT INTO mockups(id,project_id,blueprint_id,screen_node_id,name,schema_version,status,revision,"
        "document_json,created_at,updated_at)\n"
        "         VALUES(?1,?2,?3,?4,?5,?6,'draft',1,?7,?8,?9)",
        id, project_id, blueprint_id, doc.screen_node_id, stored_name(doc), kMockupSchemaVersion, text, now,
        now);
    storage.execute(kVersionInsert, new_id(), id, 1, "Created", text, now);
    // Read back within the transaction, so the callback and the reply see the row as stored,
    // including the name picked by stored_name.
    Mockup mockup = get_mockup(storage, id);
    // An empty std::function throws when called, hence the test. The call must come before the
    // commit for its failure to undo both rows.
    if (written) written(storage, mockup);
    transaction.commit();
    lock.release();
    return mockup;
}

Mockup save_mockup(Storage& storage, std::string_view mockup_id, const MockupDoc& doc,
                   std::string_view summary, const MockupWritten& written) {
    check_mockup_before_store(doc);
    WriteLock lock(storage);

    Transaction transaction(storage);
    // Read under the lock and inside the transaction, so the number cannot go stale before the
    // update. A row at revision 3 becomes 4, and its version row is numbered 4 too.
    const auto stored = storage.query_optional(
        "SELECT revision FROM mockups WHERE id=?1", [](const Row& row) { return row.int64(0); }, mockup_id);
    if (!stored) throw CoreError::not_found("Mockup not found: " + std::string(mockup_id));
    const std::int64_t revision = *stored + 1;
    const std::int64_t now = now_millis();
    const std::string text = mockup_doc_to_json(doc);
    // The placeholders are numbered, so the binding order counts, not the order in the text: the
    // id is fifth and the name sixth. The status becomes modified whatever it was, approved
    // included; project and blueprint stay as they are.
    storage.execute(
        "UPDATE mockups SET revision=?1, document_json=?2, screen_node_id=?3, status='modified', "
        "updated_at=?4, "
        "name=?6 WHERE id=?5",
        revision, text, doc.screen_node_id, now, mockup_id, stored_name(doc));
    storage.execute(kVersionInsert, new_id(), mockup_id, revision, summary, text, now);
    Mockup mockup = get_mockup(storage, mockup_id);
    if (written) written(storage, mockup);
    transaction.commit();
    lock.release();
    return mockup;
}

void delete_mockup(Storage& storage, std::string_view mockup_id) {
    // One statement: the versions go by cascade.
    if (storage.execute("DELETE FROM mockups WHERE id=?1", mockup_id) == 0) {
        throw CoreError::not_found("Mockup not found: " + std::string(mockup_id));
    }
}

std::int64_t migrate_mockup_documents(Storage& storage) {
    Transaction transaction(storage);
    // Every row is read before the first one is rewritten.
    const auto rows = storage.query_all(
        "SELECT id, document_json FROM mockups WHERE schema_version < ?1",
        [](const Row& row) {
            return std::pair{row.text(0), row.text(1)};
        },
        kMockupSchemaVersion);
    std::int64_t rewritten = 0;
    for (const auto& [id, text] : rows) {
        MockupDoc doc;
        try {
            // The try covers decoding alone. A failing UPDATE below leaves the function before the
            // commit, so no part of the pass is kept.
            doc = mockup_doc_from_json(text);
        } catch (const CoreError&) {
            continue;  // tried again at the next open; mockup.get reports it
        }
        // Changes only the root's mode; nested nodes keep theirs.
        doc.root.layout.mode = LayoutMode::Absolute;
        // Raising schema_version takes the row out of the query above, so a second run skips it.
        // Revision, status, updated_at and the version rows are not touched.
        storage.execute("UPDATE mockups SET schema_version=?1, document_json=?2 WHERE id=?3",
                        kMockupSchemaVersion, mockup_doc_to_json(doc), id);
        ++rewritten;
    }
    transaction.commit();
    return rewritten;
}

// The keys come from the Record<Mockup> field table; a member added to the struct stays out of
// replies until it is listed there.
json::Value mockup_record_to_value(const Mockup& mockup) {
    return json::to_value(mockup);
}

void write_mockup_reply(std::string& out, const Mockup& mockup) {
    json::write_sorted(out, mockup);
}

json::Value list_mockup_summaries_to_json(const std::vector<MockupSummary>& summaries) {
    return json::to_value(summaries);
}

json::Value mockup_versions_to_value(const std::vector<MockupVersionEntry>& versions) {
    return json::to_value(versions);
}

}  // namespace vx
