/*
 * Answers a history listing request: two optional ids and a limit are read from the payload,
 * passed to the storage query, and its entries returned as one array in the order received.
 */
#include "domain/store/store_ops.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/common/payload.h"
#include "domain/store/history.h"

namespace vx {

namespace {

// The view borrows the argument's string, which must outlive it; an empty string stays present,
// distinct from absent.
std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

}  // namespace

Value op_history_list(Storage& storage, const Value& payload) {
    const auto project_id = read_string_or_absent(payload, "project_id");
    const auto blueprint_id = read_string_or_absent(payload, "blueprint_id");
    const std::int64_t limit = read_integer_param(payload, "limit", 100);
    Value list = Value::array();
    for (const HistoryEntry& entry :
         list_history(storage, view_of(project_id), view_of(blueprint_id), limit)) {
        list.push_back(history_entry_to_value(entry));
    }
    return list;
}

}  // namespace vx
