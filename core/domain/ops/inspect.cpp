#include "domain/ops/inspect.h"

#include "domain/ops/ops.h"

namespace vx {

std::int64_t count_rows(Storage& storage, std::string_view sql) noexcept {
    try {
        SqlStatement statement = storage.prepare(sql);
        if (statement.parameter_count() != 0 || !statement.step()) return 0;
        // Strict: anything but an integer is a StorageError, read as 0.
        return statement.row().int64(0);
    } catch (...) {
        // A query that cannot be prepared or run, or no memory for its error.
        return 0;
    }
}

Value op_core_inspect(Storage& storage, const Value& /*payload*/) {
    Value reply = Value::object();
    reply["core_version"] = "0.1.0";
    reply["abi"] = 1;
    reply["schema"] = kSchemaUserVersion;

    // The ops the dispatcher really answers, so the list cannot drift from it.
    Value ops = Value::array();
    for (const auto& entry : op_table())
        ops.push_back(std::string(entry.name));
    reply["ops"] = std::move(ops);

    reply["features"] = Value::array({"autofix", "vermilux_language", "runtime_simulation", "changesets",
                                      "briefs", "skills_market_sources", "promptproject"});

    Value counts = Value::object();
    counts["projects"] = count_rows(storage, "SELECT COUNT(1) FROM projects");
    counts["blueprints"] = count_rows(storage, "SELECT COUNT(1) FROM blueprints");
    counts["skills"] = count_rows(storage, "SELECT COUNT(1) FROM skills WHERE status != 'removed'");
    counts["skill_sources"] = count_rows(storage, "SELECT COUNT(1) FROM skill_sources");
    counts["mockups"] = count_rows(storage, "SELECT COUNT(1) FROM mockups");
    counts["prompt_projects"] = count_rows(storage, "SELECT COUNT(1) FROM prompt_projects");
    reply["counts"] = std::move(counts);
    return reply;
}

}  // namespace vx
