// The op bindings of the project area: project.*.
#pragma once

#include "domain/common/issue.h"
#include "domain/store/storage.h"

namespace vx {

Value op_project_create(Storage& storage, const Value& payload);
Value op_project_delete(Storage& storage, const Value& payload);
Value op_project_get(Storage& storage, const Value& payload);
Value op_project_list(Storage& storage, const Value& payload);
Value op_project_update(Storage& storage, const Value& payload);

}  // namespace vx
