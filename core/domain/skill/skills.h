// The text logic of the skill catalogue, free of the database: the classifier
// of a skill's name and description, search-text folding and query expansion,
// recommendation scoring and the agent prompt of a usage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/skill/skill_records.h"

namespace vx {

struct SkillClassification {
    std::string specialty;
    std::vector<std::string> technologies;
    std::vector<std::string> categories;
    std::vector<std::string> capabilities;
};

// Keyword tables over the lower-cased name and description; never fails.
SkillClassification classify_skill_text(std::string_view name, std::string_view description);
// A phrase (a keyword with a space) matches as a substring, any other keyword
// as one whole word of letters and digits.
bool match_term(std::string_view text, std::string_view keyword);
// The first character upper-cased (full mapping), the rest unchanged.
std::string capitalize_first(std::string_view text);

// Accented Latin-1 letters to their plain letter, then full lower case.
std::string fold_search_text(std::string_view text);
// The search terms of a free-text query, in the order they were added.
std::vector<std::string> expand_skill_query(std::string_view query);

// One skill prepared for scoring.
struct RecommendationCandidate {
    Skill skill;
    // The row's specialty, else its first category, else empty.
    std::string specialty;
    std::vector<std::string> tags;
    std::vector<std::string> technologies;
    std::vector<std::string> categories;
    std::vector<std::string> capabilities;
};

struct SkillRecommendation {
    std::string skill_id;
    std::string name;
    std::string specialty;
    LicenseClass license_code = LicenseClass::Unknown;
    std::int64_t score = 0;
    std::vector<std::string> reasons;
    SkillStatus status = SkillStatus::Available;
};

// The limit clamped to 1..20.
std::int64_t clamp_recommendation_limit(std::int64_t limit) noexcept;
// Best first (score, then name in byte order, then load order), at most `limit`.
std::vector<SkillRecommendation> score_skill_recommendations(
    std::string_view task, const std::vector<RecommendationCandidate>& candidates, std::int64_t limit);
Value recommendations_to_json(const std::vector<SkillRecommendation>& recommendations);

// One skill chosen for a usage.
struct SelectedSkill {
    std::string id;
    Skill skill;
    std::string license_label;
};

// "{name} (...)" by licence class; "unknown" stands in for an empty name.
std::string skill_license_label(const Skill& skill);

// Skill content longer than this many characters is cut in the prompt.
inline constexpr std::size_t kPromptContentLimit = 2200;

// The whole agent prompt of a usage; cannot fail.
std::string build_agent_skill_prompt(std::string_view task, std::string_view role_name,
                                     std::string_view role_responsibility,
                                     const std::vector<SelectedSkill>& skills);

}  // namespace vx

namespace vx::json {

template <>
struct Record<SkillRecommendation> {
    static constexpr std::string_view name = "SkillRecommendation";
    static constexpr auto fields = std::tuple{
        required("skill_id", &SkillRecommendation::skill_id),
        required("name", &SkillRecommendation::name),
        required("specialty", &SkillRecommendation::specialty),
        required("license_code", &SkillRecommendation::license_code),
        required("score", &SkillRecommendation::score),
        required("reasons", &SkillRecommendation::reasons),
        required("status", &SkillRecommendation::status),
    };
};

}  // namespace vx::json
