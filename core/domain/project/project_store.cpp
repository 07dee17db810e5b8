/*
 * Keeps the projects table: loads, lists, creates, updates and deletes projects, and writes a
 * history entry for each change. A change and its history entry share one transaction, so neither
 * is stored without the other. Update and delete take the write lock before they load the project,
 * and open the transaction only after that.
 */
#include "domain/project/project_store.h"

#include <string>
#include <utility>

#include "domain/common/reply.h"
#include "domain/common/text.h"
#include "domain/store/history.h"

namespace vx {

namespace {

// project_from_row reads these columns by position, so a change of order here has to be matched
// there.
constexpr std::string_view kSelectProject =
    "SELECT id,name,description,path,created_at,updated_at FROM projects";

// The name goes in as it is, without escaping: a project named Shop gives Project "Shop" created.
std::string quoted_summary(std::string_view name, std::string_view verb) {
    std::string summary = "Project \"";
    summary.append(name);
    summary.append("\" ");
    summary.append(verb);
    return summary;
}

// A project whose reply text passes kMaxProjectBytes is refused.
void require_project_size(const Project& project) {
    // The whole record is measured as JSON, so keys, quotes and escapes count towards the limit
    // along with the texts themselves.
    std::string text;
    json::write_sorted(text, project);
    if (text.size() > kMaxProjectBytes) {
        throw CoreError::invalid_argument("The project takes " + std::to_string(text.size()) +
                                          " bytes (at most " + std::to_string(kMaxProjectBytes) + ")");
    }
}

// Names are stored as given on create; the check alone looks past the blanks.
void require_project_name(std::string_view name) {
    if (trim_white_space(name).empty()) throw CoreError::invalid_argument("The project name cannot be empty");
}

}  // namespace

Project project_from_row(const Row& row) {
    Project project;
    project.id = row.text(0);
    project.name = row.text(1);
    project.description = row.text(2);
    project.path = row.text(3);
    project.created_at = row.int64(4);
    project.updated_at = row.int64(5);
    return project;
}

Value project_to_value(const Project& project) {
    return json::to_value(project);
}

Value projects_to_value(const std::vector<Project>& projects) {
    // Each project's texts as a list carries them; project.get gives them whole.
    Value list = Value::array();
    for (const Project& project : projects) {
        const Project listed{project.id,
                             listed_text(project.name),
                             listed_text(project.description),
                             listed_text(project.path),
                             project.created_at,
                             project.updated_at};
        list.push_back(json::to_value(listed));
    }
    return list;
}

Project load_project(Storage& storage, std::string_view project_id) {
    std::string sql(kSelectProject);
    sql += " WHERE id=?1";
    auto project = storage.query_optional(sql, project_from_row, project_id);
    // Get, update and delete all load through here, so an unknown id gives the same error in each.
    if (!project) throw CoreError::not_found("Project not found");
    return std::move(*project);
}

std::vector<Project> list_projects(Storage& storage) {
    std::string sql(kSelectProject);
    // Newest change first; projects with the same updated_at come in no fixed order.
    sql += " ORDER BY updated_at DESC";
    return storage.query_all(sql, project_from_row);
}

// Opens no transaction of its own: the caller must hold one, or a refusal below would leave the
// new row behind.
void insert_project(Storage& storage, const Project& project) {
    storage.execute(
        "INSERT INTO projects(id,name,description,path,created_at,updated_at) VALUES(?1,?2,?3,?4,?5,?6)",
        project.id, project.name, project.description, project.path, project.created_at, project.updated_at);
    // Counted once the row is written, under the write lock; a refusal rolls
    // the caller's transaction back.
    const std::int64_t held =
        storage.query_row("SELECT COUNT(*) FROM projects", [](const Row& row) { return row.int64(0); });
    // The count already includes the new row, so a table that now holds exactly kMaxProjects is
    // accepted and one more is refused.
    if (held > kMaxProjects)
        throw CoreError::invalid_argument("At most " + std::to_string(kMaxProjects) + " projects are stored");
    record_history(storage, project.id, std::nullopt, std::nullopt, "project.create",
                   quoted_summary(project.name, "created"));
}

Project create_project(Storage& storage, std::string_view name, std::string_view description,
                       std::string_view path) {
    require_project_name(name);
    Project project;
    project.created_at = now_millis();
    project.updated_at = project.created_at;
    project.id = new_id();
    project.name = std::string(name);
    project.description = std::string(description);
    project.path = std::string(path);
    // Name and size are checked before the transaction opens, so a bad request never starts a
    // write.
    require_project_size(project);

    Transaction transaction(storage);
    insert_project(storage, project);
    transaction.commit();
    return project;
}

Project update_project(Storage& storage, std::string_view project_id, std::optional<std::string_view> name,
                       std::optional<std::string_view> description, std::optional<std::string_view> path) {
    // The UPDATE below writes name, description and path together, including those the caller left
    // out. Without the lock around load and write, another writer's change made in between would
    // be overwritten with the older text.
    WriteLock lock(storage);
    Project project = load_project(storage, project_id);
    if (name) {
        // Unlike create, update stores the trimmed name: "  Shop " becomes "Shop" here, while
        // create keeps the blanks.
        std::string trimmed = trim_white_space(*name);
        if (trimmed.empty()) throw CoreError::invalid_argument("The project name cannot be empty");
        project.name = std::move(trimmed);
    }
    if (description) project.description = std::string(*description);
    if (path) project.path = std::string(*path);
    // This check comes after the load, so an unknown project is reported as not found even when
    // the request names nothing to change.
    if (!name && !description && !path) {
        throw CoreError::invalid_argument(
            "project.update requires at least one of name, description or path");
    }
    project.updated_at = now_millis();
    // Measured on the merged record: a short new description can still be refused if the texts
    // already stored take up the room.
    require_project_size(project);

    Transaction transaction(storage);
    storage.execute("UPDATE projects SET name=?2, description=?3, path=?4, updated_at=?5 WHERE id=?1",
                    project.id, project.name, project.description, project.path, project.updated_at);
    record_history(storage, project.id, std::nullopt, std::nullopt, "project.update",
                   quoted_summary(project.name, "updated"));
    transaction.commit();
    // Released only after the commit, so the next writer to take the lock loads the finished
    // change.
    lock.release();
    return project;
}

void delete_project(Storage& storage, std::string_view project_id) {
    WriteLock lock(storage);
    // Loaded before the delete because the history summary needs the name, and so that an unknown
    // id is an error, not a delete that matches no row.
    const Project project = load_project(storage, project_id);

    Transaction transaction(storage);
    storage.execute("DELETE FROM projects WHERE id=?1", project.id);
    // Mockups and prompt projects name their project without a foreign key;
    // left behind they would stay listed under a project that is gone. Their
    // version rows go by cascade.
    storage.execute("DELETE FROM mockups WHERE project_id=?1", project.id);
    storage.execute("DELETE FROM prompt_projects WHERE project_id=?1", project.id);
    record_history(storage, project.id, std::nullopt, std::nullopt, "project.delete",
                   quoted_summary(project.name, "deleted"));
    transaction.commit();
    lock.release();
}

}  // namespace vx
