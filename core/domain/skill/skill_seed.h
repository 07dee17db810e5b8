// The built-in starter set: sources, collections and the catalogue's skills.
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/store/storage.h"

namespace vx {

// The repository keys of the two outside repositories the documents come from.
inline constexpr std::string_view kOfficialSkillsRepo = "lumenworks/agent-skills";
inline constexpr std::string_view kMethodSkillsRepo = "adaquintero/dev-superpowers";

struct SeedCounts {
    std::int64_t created = 0;
    std::int64_t existing = 0;
};

// Inserts the missing built-in sources and collections, registers every seed
// and links it to its collections; repeatable without duplicating anything.
SeedCounts seed_builtin_skills(Storage& storage);

}  // namespace vx
