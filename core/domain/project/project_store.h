// The project store: the projects table, each write in one transaction with
// its change-history entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/common/error.h"
#include "domain/store/storage.h"
#include "json/record.h"

namespace vx {

struct Project {
    std::string id;
    std::string name;
    std::string description;
    // A folder the app keeps for the project; the core never touches it.
    std::string path;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
    bool operator==(const Project&) const = default;
};

// Reads "id,name,description,path,created_at,updated_at" by position; strict.
Project project_from_row(const Row& row);

// {"created_at","description","id","name","path","updated_at"}.
Value project_to_value(const Project& project);
// The list form: each project's name, description and path as a list carries
// them (listed_text).
Value projects_to_value(const std::vector<Project>& projects);

// The most projects stored, and the most bytes a project's reply text takes:
// with the list's texts bounded, the list of projects fits one reply, and a
// project leaves room in project.get for its blueprint list.
inline constexpr std::int64_t kMaxProjects = 5000;
inline constexpr std::size_t kMaxProjectBytes = std::size_t{32} << 20;

// The existence check every store uses before it attaches data to a project:
// NotFound "Project not found".
Project load_project(Storage& storage, std::string_view project_id);

// Most recently updated first.
std::vector<Project> list_projects(Storage& storage);

Project create_project(Storage& storage, std::string_view name, std::string_view description,
                       std::string_view path);

// Writes the row and its "project.create" entry inside the caller's transaction.
void insert_project(Storage& storage, const Project& project);

// An absent text keeps the stored value; at least one must be given.
Project update_project(Storage& storage, std::string_view project_id, std::optional<std::string_view> name,
                       std::optional<std::string_view> description, std::optional<std::string_view> path);

// Removes the project with its blueprints (by cascade) and the mockups and
// prompt projects that name it; its history stays.
void delete_project(Storage& storage, std::string_view project_id);

}  // namespace vx

namespace vx::json {

template <>
struct Record<Project> {
    static constexpr std::string_view name = "Project";
    static constexpr auto fields = std::tuple{
        required("id", &Project::id),
        required("name", &Project::name),
        required("description", &Project::description),
        required("path", &Project::path),
        required("created_at", &Project::created_at),
        required("updated_at", &Project::updated_at),
    };
};

}  // namespace vx::json
