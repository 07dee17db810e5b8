// Reading the catalogue: the skill search, the facet counts and the loading of
// recommendation candidates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/skill/skill_records.h"
#include "domain/skill/skills.h"
#include "domain/store/storage.h"

namespace vx {

// An empty text or list sets no condition.
struct SkillListFilter {
    std::string query;
    std::string specialty;
    std::string technology;
    std::string tag;
    std::string category;
    std::string collection_id;
    std::string license;
    std::string status;
    std::string source_id;
    // Lower-cased alternatives, compared with the lower-cased stored values.
    std::vector<std::string> technologies;
    std::vector<std::string> categories;
    std::vector<std::string> tags;
};

// Newest update first, at most 500.
std::vector<SkillSummary> list_skills(Storage& storage, const SkillListFilter& filter);

struct SkillFacets {
    std::vector<SkillFacetValue> technologies;
    std::vector<SkillFacetValue> categories;
    std::vector<SkillFacetValue> tags;
};

// Counts over the skills that are not removed; never fails.
SkillFacets skill_facets(Storage& storage);
Value skill_facets_to_json(const SkillFacets& facets);

// Every skill with its facet lists, scored against the task.
std::vector<SkillRecommendation> recommend_skills(Storage& storage, std::string_view task,
                                                  std::int64_t limit);

// "%" and "_" and "\" escaped for LIKE ... ESCAPE '\'.
std::string escape_like(std::string_view text);

}  // namespace vx
