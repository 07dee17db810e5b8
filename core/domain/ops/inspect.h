// core.inspect: the library's self-description and the row counts of six
// tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/common/error.h"
#include "domain/store/storage.h"

namespace vx {

// The integer in the first column of the query's single row; 0 on any failure,
// so a damaged table never fails the inspection.
std::int64_t count_rows(Storage& storage, std::string_view sql) noexcept;

// Ignores its payload; writes nothing.
Value op_core_inspect(Storage& storage, const Value& payload);

}  // namespace vx
