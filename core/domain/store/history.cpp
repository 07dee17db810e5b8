/*
 * Appends to the change_history table and reads it back as HistoryEntry values, which the JSON
 * conversion then turns into a Value.
 */
#include "domain/store/history.h"

namespace vx {

void record_history(Storage& storage, std::string_view project_id,
                    std::optional<std::string_view> blueprint_id, std::optional<std::int64_t> revision,
                    std::string_view action, std::string_view summary) {
    // The table has no foreign keys, so entries outlive a deleted project or blueprint.
    storage.execute(
        "INSERT INTO change_history(project_id,blueprint_id,revision,action,summary,created_at) "
        "VALUES (?1,?2,?3,?4,?5,?6)",
        project_id, blueprint_id, revision, action, summary, now_millis());
}

std::vector<HistoryEntry> list_history(Storage& storage, std::optional<std::string_view> project_id,
                                       std::optional<std::string_view> blueprint_id, std::int64_t limit) {
    // A blueprint filter also drops entries whose blueprint_id is NULL, since NULL=?2 is not true.
    return storage.query_all(
        "SELECT id,project_id,blueprint_id,revision,action,summary,created_at FROM change_history "
        "WHERE (?1 IS NULL OR project_id=?1) AND (?2 IS NULL OR blueprint_id=?2) "
        "ORDER BY created_at DESC, id DESC LIMIT ?3",
        [](const Row& row) {
            // Column numbers follow the SELECT list and the order of HistoryEntry's members;
            // change all three together.
            return HistoryEntry{row.int64(0), row.text(1), row.optional_text(2), row.optional_int64(3),
                                row.text(4),  row.text(5), row.int64(6)};
        },
        project_id, blueprint_id, limit);
}

Value history_entry_to_value(const HistoryEntry& entry) {
    return json::to_value(entry);
}

}  // namespace vx
