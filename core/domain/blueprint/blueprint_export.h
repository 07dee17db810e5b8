// The blueprint export file: the document written of a stored blueprint, and
// its import as a new blueprint of a project.
#pragma once

#include <string_view>

#include "domain/blueprint/blueprint.h"
#include "domain/store/storage.h"

namespace vx {

inline constexpr std::string_view kBlueprintExportFormat = "vermilux.blueprint";

// {"blueprint","exported_at","format","schema_version"}; writes nothing.
Value export_blueprint(Storage& storage, std::string_view blueprint_id);

// Stores the file's blueprint as a new blueprint of the project at revision 1.
Blueprint import_blueprint(Storage& storage, std::string_view project_id, const Value& file);

}  // namespace vx
