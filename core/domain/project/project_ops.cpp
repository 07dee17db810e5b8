/*
 * Binds the project ops to the store: each handler that takes members reads them from the payload
 * before it touches the storage, calls the store function and turns the result into a reply value.
 * Size, name and existence rules are left to the store, whose errors pass through unchanged.
 */
#include "domain/project/project_ops.h"

#include <optional>
#include <string>
#include <string_view>

#include "domain/blueprint/blueprint_store.h"
#include "domain/common/payload.h"
#include "domain/project/project_store.h"

namespace vx {

Value op_project_create(Storage& storage, const Value& payload) {
    const std::string name = read_required_string(payload, "name");
    const std::string description = read_optional_string(payload, "description");
    const std::string path = read_optional_string(payload, "path");
    return project_to_value(create_project(storage, name, description, path));
}

Value op_project_delete(Storage& storage, const Value& payload) {
    const std::string project_id = read_required_string(payload, "project_id");
    delete_project(storage, project_id);
    // A delete has no data to give, so its reply is a JSON null.
    return nullptr;
}

Value op_project_get(Storage& storage, const Value& payload) {
    const std::string project_id = read_required_string(payload, "project_id");
    // The project and its blueprint list as one committed state.
    const ReadSnapshot snapshot(storage);
    const Project project = load_project(storage, project_id);
    Value reply = Value::object();
    reply["project"] = project_to_value(project);
    reply["blueprints"] = blueprint_summaries_to_value(list_project_blueprints(storage, project.id));
    return reply;
}

Value op_project_list(Storage& storage, const Value& /*payload*/) {
    return projects_to_value(list_projects(storage));
}

Value op_project_update(Storage& storage, const Value& payload) {
    const std::string project_id = read_required_string(payload, "project_id");
    // An absent member stays apart from an empty one: absent keeps the stored text, while an empty
    // description or path replaces it.
    const auto name = read_string_or_absent(payload, "name");
    const auto description = read_string_or_absent(payload, "description");
    const auto path = read_string_or_absent(payload, "path");
    // The views point into the three optionals above, which must outlive the update call. The
    // parameter is a reference for the same reason: a view into a by-value copy would dangle on
    // return.
    auto view = [](const std::optional<std::string>& text) -> std::optional<std::string_view> {
        if (!text) return std::nullopt;
        return std::string_view(*text);
    };
    return project_to_value(update_project(storage, project_id, view(name), view(description), view(path)));
}

}  // namespace vx
