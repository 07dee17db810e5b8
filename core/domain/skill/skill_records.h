// The records of the skill catalogue: the three enumerations, skills, sources,
// facet counts and the discovered item, with their row readers and JSON forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "domain/common/error.h"
#include "domain/store/storage.h"
#include "json/record.h"

namespace vx {

// Stored and sent as text through the Enum table further down, not as a number. In these records
// Permissive and Incompatible come only from parsing a class name, since classify_license does not
// return them.
enum class LicenseClass : std::uint8_t {
    // This is the zero value, so a LicenseClass that is merely zero-initialised would read as
    // permissive. The structs below start at Unknown explicitly for that reason to hold no such
    // claim.
    Permissive,
    NoticeRequired,
    NoRedistribution,
    Unknown,
    Incompatible
};
// Removal is a status like the others, so a removed skill can still be read as a row. Available is
// both the starting value and the fallback for unknown stored text.
enum class SkillStatus : std::uint8_t { Available, Selected, Installed, InUse, Removed };
// Kept apart from SkillStatus: a skill has one value of each, and neither reader looks at the
// other.
enum class SkillValidation : std::uint8_t { Unvalidated, Validated, Rejected };

// The three name functions return views into the static Enum tables, so the result stays valid for
// the whole run.
std::string_view license_class_name(LicenseClass value) noexcept;
std::string_view skill_status_name(SkillStatus value) noexcept;
std::string_view skill_validation_name(SkillValidation value) noexcept;

// The class of a licence identifier, by exact match; never permissive or
// incompatible.
LicenseClass classify_license(std::string_view identifier) noexcept;
// A stored class text; anything unknown reads as unknown.
LicenseClass parse_license_class(std::string_view text) noexcept;
// A class text from a payload: empty or "unknown" is unknown, an unknown text
// fails "Unknown license code: {}".
LicenseClass license_class_from_code(std::string_view text);
// Exactly one of the five status texts, else "Unknown skill status: {}".
SkillStatus parse_skill_status(std::string_view text);
// Stored texts, read leniently.
SkillStatus skill_status_from_text(std::string_view text) noexcept;
// Unknown text reads as Unvalidated, so a damaged value cannot pass for a validated skill.
SkillValidation skill_validation_from_text(std::string_view text) noexcept;

// One row of the skills table. A new member also needs a place in kSkillColumns, an index in
// skill_from_row and an entry in Record<Skill>.
struct Skill {
    std::string id;
    // Empty when the column is NULL, which stays distinct from an empty string.
    std::optional<std::string> source_id;
    std::string name;
    std::string description;
    std::string specialty;
    std::string sub_specialty;
    std::string author;
    std::string origin;
    std::string provenance_url;
    // One of the five classes, while license_name beside it is free text that nothing here checks
    // against the class.
    LicenseClass license_code = LicenseClass::Unknown;
    std::string license_name;
    std::string license_url;
    std::string copyright;
    SkillStatus status = SkillStatus::Available;
    SkillValidation validation = SkillValidation::Unvalidated;
    std::string version;
    std::string content_hash;
    // The full text, or nothing when the column is NULL. Summaries report only whether it is
    // present.
    std::optional<std::string> content;
    // The id compared with the ids seen in a discovery when a source's missing skills are retired.
    std::string external_id;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

// Both members are free text; no enumeration limits `kind`.
struct SkillDependency {
    std::string requirement;
    std::string kind;
};

// Holds its own hash and licence name, which can differ from those of the skill it belongs to.
struct SkillVersionInfo {
    std::string id;
    std::string version;
    std::string changelog;
    std::string content_hash;
    std::string license_name;
    std::int64_t created_at = 0;
};

struct SkillEvaluationEntry {
    // Signed, with no range enforced at this level.
    std::int64_t score = 0;
    std::string notes;
    std::int64_t created_at = 0;
};

// A skill with its related lists, ready for skill_to_json. That function writes a key for every
// list, also for an empty one.
struct SkillDetail {
    Skill skill;
    std::vector<std::string> categories;
    std::vector<std::string> tags;
    std::vector<std::string> technologies;
    std::vector<std::string> capabilities;
    std::vector<SkillDependency> dependencies;
    std::vector<SkillVersionInfo> versions;
    std::vector<std::string> collections;
    std::vector<SkillEvaluationEntry> evaluations;
};

// The short form used in lists, without the content itself. skill_summary_of fills it by position,
// so moving a string member here means moving its value there too.
struct SkillSummary {
    std::string id;
    std::string name;
    std::string description;
    // Handed in by the caller of skill_summary_of, so it may differ from the specialty of the
    // skill itself.
    std::string specialty;
    std::string license_name;
    std::string version;
    std::string author;
    std::string origin;
    std::string provenance_url;
    std::int64_t updated_at = 0;
    bool has_content = false;
    SkillValidation validation = SkillValidation::Unvalidated;
    LicenseClass license_code = LicenseClass::Unknown;
    SkillStatus status = SkillStatus::Available;
};

// One row of the sources, built by position in source_from_row. Member order is therefore part of
// the contract with kSourceColumns.
struct SkillSource {
    std::string id;
    std::string name;
    std::string url;
    std::string kind;
    std::string origin;
    // Plain text, passed through unchecked; SkillStatus does not apply to sources.
    std::string status;
    // Empty for a NULL column, so no value is not confused with a time of 0.
    std::optional<std::int64_t> last_checked_at;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

// Read from a two-column row: the value first, then its count.
struct SkillFacetValue {
    std::string value;
    std::int64_t count = 0;
};

// One skill found in a source, as the app sends it.
struct DiscoveryItem {
    // Must be present in the payload but is not checked for being empty or unique when decoded.
    std::string external_id;
    std::string name;
    std::string description;
    std::string provenance_url;
    // Free text as sent; the item carries no LicenseClass of its own.
    std::string license;
    std::string author;
    std::string origin;
    std::string version;
    // Optional, so an item without content can be told from one whose content is empty.
    std::optional<std::string> content;
};

// The column lists the row readers rely on.
inline constexpr std::string_view kSkillColumns =
    "id,source_id,name,description,specialty,sub_specialty,author,origin,provenance_url,license_code,"
    "license_name,license_url,copyright,status,validation,version,content_hash,content,external_id,"
    "created_at,updated_at";
// Positions 0 to 8 as source_from_row reads them. Appending a name at the end leaves those indexes
// valid; inserting one earlier does not.
inline constexpr std::string_view kSourceColumns =
    "id,name,url,kind,origin,status,last_checked_at,created_at,updated_at";

// "SELECT <skill columns> FROM skills" followed by `rest`.
std::string select_skills_sql(std::string_view rest);

// The query must return kSkillColumns as its first 21 columns, which select_skills_sql ensures.
Skill skill_from_row(const Row& row);
// The query must start with kSourceColumns in the given order.
SkillSource source_from_row(const Row& row);
// Nothing when the row cannot be read; `lower` lower-cases the value.
std::optional<SkillFacetValue> facet_count_from_row(const Row& row, bool lower);

SkillSummary skill_summary_of(const Skill& skill, std::string specialty);

// One flat object: the skill's own fields with the eight detail lists beside them.
Value skill_to_json(const SkillDetail& detail);
Value skill_summaries_to_json(const std::vector<SkillSummary>& summaries);
Value source_to_json(const SkillSource& source);
Value sources_to_json(const std::vector<SkillSource>& sources);
Value facet_values_to_json(const std::vector<SkillFacetValue>& values);

// The items of a skill.discover payload; throws json::DecodeError with the
// reader's text.
std::vector<DiscoveryItem> discovery_item_from_value(const Value& items);

}  // namespace vx

namespace vx::json {

// These texts serve both JSON and the database, so renaming one has effects on stored rows: old
// texts would then read as Unknown. The first entry doubles as the name of an out-of-range value.
// The array size must match the list, as a spare slot would be an empty entry that lookups also
// visit.
template <>
struct Enum<LicenseClass> {
    static constexpr std::array<EnumName<LicenseClass>, 5> names = {{
        {"permissive", LicenseClass::Permissive},
        {"notice_required", LicenseClass::NoticeRequired},
        {"no_redistribution", LicenseClass::NoRedistribution},
        {"unknown", LicenseClass::Unknown},
        {"incompatible", LicenseClass::Incompatible},
    }};
};

// The only texts parse_skill_status accepts. Renaming one makes stored rows with the old text read
// as Available, even if they were "removed".
template <>
struct Enum<SkillStatus> {
    static constexpr std::array<EnumName<SkillStatus>, 5> names = {{
        {"available", SkillStatus::Available},
        {"selected", SkillStatus::Selected},
        {"installed", SkillStatus::Installed},
        {"in_use", SkillStatus::InUse},
        {"removed", SkillStatus::Removed},
    }};
};

// Read leniently only, so a text missing from this table turns into Unvalidated without an error.
template <>
struct Enum<SkillValidation> {
    static constexpr std::array<EnumName<SkillValidation>, 3> names = {{
        {"unvalidated", SkillValidation::Unvalidated},
        {"validated", SkillValidation::Validated},
        {"rejected", SkillValidation::Rejected},
    }};
};

// Pairs each JSON key with its member, which is what lets json::to_value write a Skill without
// code of its own. The keys match the column names, but the two lists are kept by hand: a field
// added to only one is not caught here.
template <>
struct Record<Skill> {
    static constexpr std::string_view name = "Skill";
    static constexpr auto fields = std::tuple{
        required("id", &Skill::id),
        required("source_id", &Skill::source_id),
        required("name", &Skill::name),
        required("description", &Skill::description),
        required("specialty", &Skill::specialty),
        required("sub_specialty", &Skill::sub_specialty),
        required("author", &Skill::author),
        required("origin", &Skill::origin),
        required("provenance_url", &Skill::provenance_url),
        required("license_code", &Skill::license_code),
        required("license_name", &Skill::license_name),
        required("license_url", &Skill::license_url),
        required("copyright", &Skill::copyright),
        required("status", &Skill::status),
        required("validation", &Skill::validation),
        required("version", &Skill::version),
        required("content_hash", &Skill::content_hash),
        required("content", &Skill::content),
        required("external_id", &Skill::external_id),
        required("created_at", &Skill::created_at),
        required("updated_at", &Skill::updated_at),
    };
};

template <>
struct Record<SkillDependency> {
    static constexpr std::string_view name = "SkillDependency";
    static constexpr auto fields = std::tuple{required("requirement", &SkillDependency::requirement),
                                              required("kind", &SkillDependency::kind)};
};

// Has no key for the owning skill, since versions are written inside that skill's object.
template <>
struct Record<SkillVersionInfo> {
    static constexpr std::string_view name = "SkillVersionInfo";
    static constexpr auto fields = std::tuple{
        required("id", &SkillVersionInfo::id),
        required("version", &SkillVersionInfo::version),
        required("changelog", &SkillVersionInfo::changelog),
        required("content_hash", &SkillVersionInfo::content_hash),
        required("license_name", &SkillVersionInfo::license_name),
        required("created_at", &SkillVersionInfo::created_at),
    };
};

template <>
struct Record<SkillEvaluationEntry> {
    static constexpr std::string_view name = "SkillEvaluationEntry";
    static constexpr auto fields = std::tuple{
        required("score", &SkillEvaluationEntry::score),
        required("notes", &SkillEvaluationEntry::notes),
        required("created_at", &SkillEvaluationEntry::created_at),
    };
};

// Offers has_content in place of a content key, so a reader of a list must fetch the skill itself
// for the text.
template <>
struct Record<SkillSummary> {
    static constexpr std::string_view name = "SkillSummary";
    static constexpr auto fields = std::tuple{
        required("id", &SkillSummary::id),
        required("name", &SkillSummary::name),
        required("description", &SkillSummary::description),
        required("specialty", &SkillSummary::specialty),
        required("license_name", &SkillSummary::license_name),
        required("version", &SkillSummary::version),
        required("author", &SkillSummary::author),
        required("origin", &SkillSummary::origin),
        required("provenance_url", &SkillSummary::provenance_url),
        required("updated_at", &SkillSummary::updated_at),
        required("has_content", &SkillSummary::has_content),
        required("validation", &SkillSummary::validation),
        required("license_code", &SkillSummary::license_code),
        required("status", &SkillSummary::status),
    };
};

// `status` and `kind` go out as the stored text, with no Enum table between.
template <>
struct Record<SkillSource> {
    static constexpr std::string_view name = "SkillSource";
    static constexpr auto fields = std::tuple{
        required("id", &SkillSource::id),
        required("name", &SkillSource::name),
        required("url", &SkillSource::url),
        required("kind", &SkillSource::kind),
        required("origin", &SkillSource::origin),
        required("status", &SkillSource::status),
        required("last_checked_at", &SkillSource::last_checked_at),
        required("created_at", &SkillSource::created_at),
        required("updated_at", &SkillSource::updated_at),
    };
};

template <>
struct Record<SkillFacetValue> {
    static constexpr std::string_view name = "SkillFacetValue";
    static constexpr auto fields =
        std::tuple{required("value", &SkillFacetValue::value), required("count", &SkillFacetValue::count)};
};

// The record that these files decode from a payload. Only external_id and name are required:
// {"external_id":"a1","name":"Lint"} gives an item with six empty strings and no content. Making
// another field required would reject payloads that leave it out.
template <>
struct Record<DiscoveryItem> {
    static constexpr std::string_view name = "DiscoveryItem";
    static constexpr auto fields = std::tuple{
        required("external_id", &DiscoveryItem::external_id),
        required("name", &DiscoveryItem::name),
        defaulted("description", &DiscoveryItem::description),
        defaulted("provenance_url", &DiscoveryItem::provenance_url),
        defaulted("license", &DiscoveryItem::license),
        defaulted("author", &DiscoveryItem::author),
        defaulted("origin", &DiscoveryItem::origin),
        defaulted("version", &DiscoveryItem::version),
        defaulted("content", &DiscoveryItem::content),
    };
};

}  // namespace vx::json
