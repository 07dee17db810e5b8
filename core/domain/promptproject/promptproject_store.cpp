/*
 * Keeps each prompt project as a JSON document in prompt_projects and a copy of every revision it
 * writes in prompt_project_versions. A write stamps the document, serializes it once, and stores
 * that same text in both tables under one savepoint, so the current row and its history agree.
 * Restoring goes through the save path, so old content returns under a new, higher revision. Some
 * fields are also held in columns, which lets the listings build their results without parsing
 * JSON.
 */
#include "domain/promptproject/promptproject_store.h"

#include <string>
#include <utility>

#include "domain/common/text.h"
#include "domain/project/project_store.h"

namespace vx {
namespace {

// The column order must match the indexes in summary_from_row, and the trailing space lets the
// callers append their FROM clause.
constexpr std::string_view kSelectSummaries =
    "SELECT id, project_id, name, schema_version, revision, updated_at ";

PromptProjectSummary summary_from_row(const Row& row) {
    return {row.text(0), row.text(1), row.text(2), row.int64(3), row.int64(4), row.int64(5)};
}

CoreError prompt_project_not_found(std::string_view id) {
    return CoreError::not_found("PromptProject no encontrado: " + std::string(id));
}

// Must run inside the caller's savepoint, with the text and revision just written to
// prompt_projects. Each history row gets an id of its own; restoring finds it by prompt project
// and revision instead.
void insert_version(Storage& storage, std::string_view id, std::int64_t revision, std::string_view summary,
                    const std::string& text, std::int64_t created_at) {
    storage.execute(
        "INSERT INTO prompt_project_versions (id, prompt_project_id, revision, summary, document_json, "
        "created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        new_id(), id, revision, summary, SqlStatement::Borrowed{text}, created_at);
}

// What a save keeps of the stored prompt project.
struct StoredHead {
    std::string project_id;
    std::int64_t revision = 0;
    std::int64_t created_at = 0;
};

// Values inside the JSON win over the columns, which serve only when the text does not parse. Both
// come from one query, so the fallback needs no second read.
StoredHead load_stored_head(Storage& storage, std::string_view id) {
    struct Row4 {
        std::string text;
        StoredHead columns;
    };
    auto row = storage.query_optional(
        "SELECT document_json, project_id, revision, created_at FROM prompt_projects WHERE id = ?1",
        [](const Row& row) {
            // Columns 1 to 3 fill StoredHead by position, so the SELECT order and the field order
            // must change together.
            return Row4{row.text(0), {row.text(1), row.int64(2), row.int64(3)}};
        },
        id);
    if (!row) throw prompt_project_not_found(id);
    try {
        PromptProject stored = parse_prompt_project_json(row->text);
        return {std::move(stored.project_id), stored.revision, stored.created_at};
    } catch (const CoreError& error) {
        // Only InvalidArgument counts as damaged text; any other error stops the save.
        if (error.kind() != ErrorKind::InvalidArgument) throw;
        // A damaged stored text must not block the write that repairs it: the
        // row's columns hold the same revision, project and creation time.
        return std::move(row->columns);
    }
}

}  // namespace

PromptProject new_prompt_project(std::string_view project_id, std::string_view name) {
    PromptProject document;
    document.project_id = project_id;
    document.name = name;
    document.schema_version = 1;
    return document;
}

// Overwrites id, revision and schema version whatever the document held, but leaves project_id to
// the callers. A created_at of 0 means unset and takes the fallback; a nonzero one is kept.
void stamp_prompt_project(PromptProject& document, std::string_view id, std::int64_t revision,
                          std::int64_t fallback_created_at) {
    document.id = id;
    document.revision = revision;
    document.schema_version = 1;
    if (document.created_at == 0) document.created_at = fallback_created_at;
    document.updated_at = now_millis();
    // A blank name falls back to the trimmed identity name, then to a fixed text: name "  " with
    // identity name " Ana " becomes "Ana".
    if (is_blank_text(document.name)) {
        std::string identity_name = trim_white_space(document.identity.name);
        document.name =
            identity_name.empty() ? std::string("PromptProject sin nombre") : std::move(identity_name);
    }
}

PromptProject load_prompt_project(Storage& storage, std::string_view id) {
    const auto text = storage.query_optional(
        "SELECT document_json FROM prompt_projects WHERE id = ?1", [](const Row& row) { return row.text(0); },
        id);
    if (!text) throw prompt_project_not_found(id);
    return parse_prompt_project_json(*text);
}

// The revision in the passed document is ignored: with 4 stored, the save writes 5 even if the
// document says 2.
PromptProject save_prompt_project(Storage& storage, std::string_view id, PromptProject document,
                                  std::string_view summary) {
    // Taken before the head is read, since the next revision is computed from it; a writer in
    // between could lead two saves to the same number.
    WriteLock lock(storage);
    const StoredHead stored = load_stored_head(storage, id);
    stamp_prompt_project(document, id, stored.revision + 1, stored.created_at);
    // A save cannot move a document to another project. This has to precede serialization, or the
    // JSON would keep the caller's value.
    document.project_id = stored.project_id;
    const std::string text = write_prompt_project_compact(document);
    const std::int64_t saved_at = now_millis();

    // Groups the update with its history row, so a failed insert does not leave a revision without
    // history.
    Transaction savepoint(storage, "pp_save");
    storage.execute(
        "UPDATE prompt_projects SET name = ?1, schema_version = ?2, revision = ?3, document_json = ?4, "
        "updated_at = ?5 WHERE id = ?6",
        document.name, document.schema_version, document.revision, SqlStatement::Borrowed{text}, saved_at,
        id);
    insert_version(storage, id, document.revision, summary, text, saved_at);
    savepoint.commit();
    lock.release();
    return document;
}

// With a given document, name is unused and project_id only fills in a missing project.
PromptProject create_prompt_project(Storage& storage, std::string_view project_id, std::string_view name,
                                    std::optional<PromptProject> given) {
    WriteLock lock(storage);
    if (!project_id.empty()) load_project(storage, project_id);
    // A document that names a project of its own is held to the same check.
    if (given && !given->project_id.empty() && given->project_id != project_id)
        load_project(storage, given->project_id);

    const std::int64_t created_at = now_millis();
    PromptProject document = given ? std::move(*given) : new_prompt_project(project_id, name);
    // A given document gets a fresh id and starts at revision 1, so creating from an existing one
    // makes a separate copy.
    stamp_prompt_project(document, new_id(), 1, created_at);
    if (document.project_id.empty()) document.project_id = project_id;
    const std::string text = write_prompt_project_compact(document);

    Transaction savepoint(storage, "pp_create");
    storage.execute(
        "INSERT INTO prompt_projects (id, project_id, name, schema_version, revision, document_json, "
        "created_at, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        document.id, document.project_id, document.name, document.schema_version, document.revision,
        SqlStatement::Borrowed{text}, created_at, created_at);
    insert_version(storage, document.id, document.revision, "Creación", text, created_at);
    savepoint.commit();
    lock.release();
    return document;
}

// An empty project_id lists the prompt projects of all projects, not just those without one.
std::vector<PromptProjectSummary> list_prompt_projects(Storage& storage, std::string_view project_id) {
    if (project_id.empty()) {
        return storage.query_all(
            std::string(kSelectSummaries) + "FROM prompt_projects ORDER BY updated_at DESC",
            summary_from_row);
    }
    return storage.query_all(
        std::string(kSelectSummaries) + "FROM prompt_projects WHERE project_id = ?1 ORDER BY updated_at DESC",
        summary_from_row, project_id);
}

void delete_prompt_project(Storage& storage, std::string_view id) {
    // Zero deleted rows is how an unknown id is noticed, without a query beforehand.
    if (storage.execute("DELETE FROM prompt_projects WHERE id = ?1", id) == 0)
        throw prompt_project_not_found(id);
}

std::vector<PromptProjectVersion> list_prompt_project_versions(Storage& storage, std::string_view id) {
    // The list ends at the revision that was read.
    const ReadSnapshot snapshot(storage);
    // Called only for its errors: an unknown id throws instead of giving an empty list, and so
    // does a current document that fails to parse.
    load_prompt_project(storage, id);
    return storage.query_all(
        "SELECT revision, summary, created_at FROM prompt_project_versions WHERE prompt_project_id = ?1 "
        "ORDER BY revision DESC",
        [](const Row& row) {
            // The fields are not in SELECT order: created_at, column 2, comes before summary,
            // column 1.
            return PromptProjectVersion{row.int64(0), row.int64(2), row.text(1)};
        },
        id);
}

// Restoring revision 2 while the head is at 5 writes revision 6 with the content of 2; revisions 3
// to 5 stay in the history.
PromptProject restore_prompt_project_revision(Storage& storage, std::string_view id, std::int64_t revision) {
    // Still held while save_prompt_project takes its own WriteLock, so this path relies on the
    // lock being nestable.
    WriteLock lock(storage);
    const auto text = storage.query_optional(
        "SELECT document_json FROM prompt_project_versions WHERE prompt_project_id = ?1 AND revision = ?2",
        [](const Row& row) { return row.text(0); }, id, revision);
    if (!text) throw CoreError::not_found("Revisión no encontrada: " + std::to_string(revision));
    PromptProject restored = save_prompt_project(storage, id, parse_prompt_project_json(*text),
                                                 "Restauración de la revisión " + std::to_string(revision));
    lock.release();
    return restored;
}

}  // namespace vx
