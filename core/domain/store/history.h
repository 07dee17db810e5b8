// The change history: one entry per write, stamped now, listed newest first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/common/error.h"
#include "domain/store/storage.h"
#include "json/record.h"

namespace vx {

struct HistoryEntry {
    std::int64_t id = 0;
    std::string project_id;
    std::optional<std::string> blueprint_id;
    std::optional<std::int64_t> revision;
    std::string action;
    std::string summary;
    std::int64_t created_at = 0;
};

// Appends one change-history entry stamped now; runs inside the caller's
// transaction where it has one.
void record_history(Storage& storage, std::string_view project_id,
                    std::optional<std::string_view> blueprint_id, std::optional<std::int64_t> revision,
                    std::string_view action, std::string_view summary);

// Newest first (same millisecond: later insert first); an absent filter does
// not filter; a negative limit lists everything.
std::vector<HistoryEntry> list_history(Storage& storage, std::optional<std::string_view> project_id,
                                       std::optional<std::string_view> blueprint_id, std::int64_t limit);

// Every member written, absent ones as null.
Value history_entry_to_value(const HistoryEntry& entry);

}  // namespace vx

namespace vx::json {

template <>
struct Record<HistoryEntry> {
    static constexpr std::string_view name = "HistoryEntry";
    static constexpr auto fields = std::tuple{
        required("id", &HistoryEntry::id),
        required("project_id", &HistoryEntry::project_id),
        optional("blueprint_id", &HistoryEntry::blueprint_id),
        optional("revision", &HistoryEntry::revision),
        required("action", &HistoryEntry::action),
        required("summary", &HistoryEntry::summary),
        required("created_at", &HistoryEntry::created_at),
    };
};

}  // namespace vx::json
