// The skill store: registration (the one path by which a skill enters or
// changes), sources, the activity log, a skill's detail and deletion, its status
// and evaluations.
//
// The functions write statement by statement; every op that calls them holds
// one transaction around the whole op, so a failure leaves nothing written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/skill/skill_records.h"
#include "domain/store/storage.h"

namespace vx {

// ---- registration ----

struct SkillRegistration {
    // Wanted id of a new skill, and a match key when no external id is given.
    std::string id;
    std::string name;
    std::string description;
    std::string specialty;
    std::string sub_specialty;
    std::string author;
    std::string origin;
    std::string provenance_url;
    std::string license_name;
    std::string license_url;
    std::string copyright;
    // Of a new skill only; empty means "1.0.0".
    std::string version;
    std::string external_id;
    std::optional<std::string> source_id;
    // Absent: no content supplied (an update keeps the stored one).
    std::optional<std::string> content;
    LicenseClass license_code = LicenseClass::Unknown;
    // Stored on insert only.
    SkillStatus status = SkillStatus::Available;
    SkillValidation validation = SkillValidation::Unvalidated;
    std::vector<std::string> categories;
    std::vector<std::string> tags;
    std::vector<std::string> technologies;
    std::vector<std::string> capabilities;
    std::vector<SkillDependency> dependencies;
};

struct RegistrationResult {
    std::string skill_id;
    bool inserted = false;
    // An existing skill got a new content hash and a raised version.
    bool changed = false;
};

// 64-bit FNV-1a of the bytes, 16 lower-case hexadecimal digits.
std::string skill_content_hash(std::string_view content);
// Adds one to the third dot-separated number; unreadable pieces count as 0.
std::string raise_patch_version(std::string_view version);
// Trimmed, blanks dropped, repeats that differ only in letter case dropped.
std::vector<std::string> clean_facet_values(const std::vector<std::string>& values);

RegistrationResult upsert_skill(Storage& storage, const SkillRegistration& registration);
// None for an empty external id.
std::optional<Skill> find_skill_by_external_id(Storage& storage, std::string_view external_id);
// The skill row alone; not_found "Skill not found: {}".
Skill load_skill(Storage& storage, std::string_view skill_id);
void replace_skill_facets(Storage& storage, std::string_view skill_id, const SkillRegistration& registration);
// The registration's facet rows added to the skill's, repeats ignored.
void insert_skill_facets(Storage& storage, std::string_view skill_id, const SkillRegistration& registration);
// The first column of every row as text; a failing query gives what was read.
std::vector<std::string> query_text_list(Storage& storage, std::string_view sql, std::string_view value);

// The four facet lists of one skill, each in the database's row order.
struct SkillFacetLists {
    std::vector<std::string> categories;
    std::vector<std::string> tags;
    std::vector<std::string> technologies;
    std::vector<std::string> capabilities;
};
SkillFacetLists load_skill_facets(Storage& storage, std::string_view skill_id);

// ---- sources ----

std::vector<SkillSource> list_sources(Storage& storage);
SkillSource get_source(Storage& storage, std::string_view source_id);
SkillSource create_source(Storage& storage, std::string_view name, std::string_view url,
                          std::string_view kind, std::string_view origin);
void delete_source(Storage& storage, std::string_view source_id);
void set_source_status(Storage& storage, std::string_view source_id, bool reachable);
// set_source_status for a source known to exist.
void mark_source_checked(Storage& storage, std::string_view source_id, bool reachable);

// ---- activity log ----

// A name in double quotation marks, as the activity details write it.
std::string quoted_name(std::string_view name);

struct SkillActivity {
    std::int64_t id = 0;
    std::string kind;
    std::optional<std::string> skill_id;
    std::optional<std::string> source_id;
    std::string detail;
    std::int64_t created_at = 0;
};

void log_skill_activity(Storage& storage, std::string_view kind, std::optional<std::string_view> skill_id,
                        std::optional<std::string_view> source_id, std::string_view detail);
// Newest first; the limit is bounded to 1..500; empty filters do not filter.
std::vector<SkillActivity> list_skill_activity(Storage& storage, std::int64_t limit, std::string_view kind,
                                               std::string_view skill_id);
SkillActivity skill_activity_from_row(const Row& row);
Value skill_activity_to_json(const std::vector<SkillActivity>& entries);
// True when the skill's newest status entry is a retirement by discovery.
bool last_status_entry_is_retirement(Storage& storage, std::string_view skill_id);

// ---- detail, deletion, status and evaluation ----

SkillDetail get_skill(Storage& storage, std::string_view skill_id);
void delete_skill(Storage& storage, std::string_view skill_id);
// "Available", "Selected", "Installed", "InUse", "Removed".
std::string_view skill_status_display_name(SkillStatus status) noexcept;
void set_skill_status(Storage& storage, std::string_view skill_id, SkillStatus status);
void evaluate_skill(Storage& storage, std::string_view skill_id, std::int64_t score, std::string_view notes,
                    std::string_view decision);

}  // namespace vx

namespace vx::json {

template <>
struct Record<SkillActivity> {
    static constexpr std::string_view name = "SkillActivity";
    static constexpr auto fields = std::tuple{
        required("id", &SkillActivity::id),
        required("kind", &SkillActivity::kind),
        required("skill_id", &SkillActivity::skill_id),
        required("source_id", &SkillActivity::source_id),
        required("detail", &SkillActivity::detail),
        required("created_at", &SkillActivity::created_at),
    };
};

}  // namespace vx::json
