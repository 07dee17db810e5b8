// The op bindings of the store: history.list.
#pragma once

#include "domain/common/issue.h"
#include "domain/store/storage.h"

namespace vx {

Value op_history_list(Storage& storage, const Value& payload);

}  // namespace vx
