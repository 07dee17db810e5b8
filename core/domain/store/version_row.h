// One row of a stored revision list (blueprints, prompt projects): the
// revision, when it was stored and its summary, listed highest first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "json/record.h"

namespace vx {

struct VersionRow {
    std::int64_t revision = 0;
    std::int64_t created_at = 0;
    std::string summary;
    bool operator==(const VersionRow&) const = default;
};

}  // namespace vx

namespace vx::json {

template <>
struct Record<VersionRow> {
    static constexpr std::string_view name = "VersionRow";
    static constexpr auto fields = std::tuple{
        required("revision", &VersionRow::revision),
        required("created_at", &VersionRow::created_at),
        required("summary", &VersionRow::summary),
    };
};

}  // namespace vx::json
