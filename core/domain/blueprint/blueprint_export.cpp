/*
 * Writes a stored blueprint as a self-describing JSON document and turns such a document back into
 * a new blueprint. Export leaves out the project, and import supplies the one it is given, so a
 * file can move between projects. Import checks the format and then the schema version before it
 * decodes the blueprint.
 */
#include "domain/blueprint/blueprint_export.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "domain/blueprint/blueprint_store.h"
#include "domain/common/error.h"
#include "domain/project/project_store.h"

namespace vx {

Value export_blueprint(Storage& storage, std::string_view blueprint_id) {
    Value blueprint = blueprint_value(load_blueprint(storage, blueprint_id));
    blueprint.erase("project_id");
    Value document = Value::object();
    document["format"] = kBlueprintExportFormat;
    document["schema_version"] = 1;
    document["exported_at"] = now_millis();
    document["blueprint"] = std::move(blueprint);
    return document;
}

Blueprint import_blueprint(Storage& storage, std::string_view project_id, const Value& file) {
    // Taken before the project is read and held until the blueprint is stored, which needs the
    // lock as an argument.
    WriteLock lock(storage);
    const Project project = load_project(storage, project_id);

    const auto member = [&](const char* key) -> const Value* {
        if (!file.is_object()) return nullptr;
        const auto found = file.find(key);
        return found == file.end() ? nullptr : &*found;
    };
    const Value* format = member("format");
    if (format == nullptr || !format->is_string() ||
        format->get_ref<const std::string&>() != kBlueprintExportFormat) {
        throw CoreError::invalid_argument("The file is not a Vermilux Blueprint (invalid format)");
    }
    // Only an integer counts; any other form reads as version 0.
    const Value* version = member("schema_version");
    // Starting from 0 makes every unusable version fail the test below: a missing one, "1", 1.0,
    // or an unsigned number too large for the signed type, which would otherwise wrap.
    std::int64_t schema_version = 0;
    if (version != nullptr && version->is_number_integer()) {
        if (version->is_number_unsigned()) {
            const auto value = version->get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                schema_version = static_cast<std::int64_t>(value);
        } else {
            schema_version = version->get<std::int64_t>();
        }
    }
    if (schema_version != 1) throw CoreError::unsupported_schema(schema_version);
    const Value* stored = member("blueprint");
    if (stored == nullptr) throw CoreError::invalid_argument("Missing 'blueprint' object");

    Blueprint blueprint = serialization_guard([&] { return read_blueprint_value(*stored); });
    // A fresh id replaces the file's, so importing one file twice gives two blueprints. Ids of
    // nodes and connections stay as they were read.
    blueprint.id = new_id();
    blueprint.project_id = project.id;
    blueprint.created_at = now_millis();
    blueprint.updated_at = blueprint.created_at;
    store_new_blueprint(storage, lock, blueprint, "Imported from file");
    return blueprint;
}

}  // namespace vx
