/*
 * Carries the catalogue's records between database rows, C++ structs and JSON. Row readers take
 * columns by position, so they only work on queries that select the header's column lists in
 * order. Enumerations go through one name table per type, searched in both directions by the two
 * templates below. Readers of stored text fall back to a default on an unknown name, while the
 * strict parsers throw CoreError. JSON conversion is left to the Record and Enum tables of the
 * header.
 */
#include "domain/skill/skill_records.h"

#include <utility>

#include "domain/common/text.h"

namespace vx {

namespace {

// A value outside the table gets the first entry's name, so a LicenseClass cast from 9 reads as
// "permissive". The table must therefore hold at least one entry.
template <class E>
std::string_view enum_name(E value) noexcept {
    for (const auto& entry : json::Enum<E>::names) {
        if (entry.value == value) return entry.name;
    }
    return json::Enum<E>::names[0].name;
}

// The match is exact and case-sensitive: "in_use" is found, "In_Use" is not. Returning nothing
// leaves each caller to choose between a default and an exception.
template <class E>
std::optional<E> enum_from_text(std::string_view text) noexcept {
    for (const auto& entry : json::Enum<E>::names) {
        if (entry.name == text) return entry.value;
    }
    return std::nullopt;
}

template <class T>
Value list_to_json(const std::vector<T>& items) {
    return json::to_value(items);
}

}  // namespace

std::string_view license_class_name(LicenseClass value) noexcept {
    return enum_name(value);
}

std::string_view skill_status_name(SkillStatus value) noexcept {
    return enum_name(value);
}

std::string_view skill_validation_name(SkillValidation value) noexcept {
    return enum_name(value);
}

// Takes a licence identifier, not a class name, and case counts: "MIT" gives NoticeRequired, "mit"
// and "GPL-3.0-only" give Unknown. Copyleft licences share the class of MIT here, so the result
// does not tell them apart.
LicenseClass classify_license(std::string_view identifier) noexcept {
    static constexpr std::string_view kNoticeRequired[] = {
        "MIT",       "ISC",       "CC0-1.0",    "GPL-2.0",      "GPL-3.0",      "AGPL-3.0",     "LGPL-3.0",
        "Unlicense", "CC-BY-4.0", "Apache-2.0", "BSD-2-Clause", "BSD-3-Clause", "CC-BY-SA-4.0",
    };
    for (std::string_view open : kNoticeRequired) {
        if (identifier == open) return LicenseClass::NoticeRequired;
    }
    if (identifier == "Proprietary" || identifier == "All-Rights-Reserved")
        return LicenseClass::NoRedistribution;
    return LicenseClass::Unknown;
}

// The reverse of license_class_name, so it expects a class name: "notice_required" parses, while
// "MIT" gives Unknown.
LicenseClass parse_license_class(std::string_view text) noexcept {
    return enum_from_text<LicenseClass>(text).value_or(LicenseClass::Unknown);
}

LicenseClass license_class_from_code(std::string_view text) {
    // No table entry has an empty name, so without this test an empty text would throw below.
    if (text.empty()) return LicenseClass::Unknown;
    if (auto found = enum_from_text<LicenseClass>(text)) return *found;
    throw CoreError::invalid_argument("Unknown license code: " + std::string(text));
}

// Empty text throws as well; there is no default as in skill_status_from_text.
SkillStatus parse_skill_status(std::string_view text) {
    if (auto found = enum_from_text<SkillStatus>(text)) return *found;
    throw CoreError::invalid_argument("Unknown skill status: " + std::string(text));
}

SkillStatus skill_status_from_text(std::string_view text) noexcept {
    return enum_from_text<SkillStatus>(text).value_or(SkillStatus::Available);
}

SkillValidation skill_validation_from_text(std::string_view text) noexcept {
    return enum_from_text<SkillValidation>(text).value_or(SkillValidation::Unvalidated);
}

// `rest` is appended as raw SQL with no separator, so it must start with a space, as in " WHERE
// id=?". An empty `rest` selects the whole table.
std::string select_skills_sql(std::string_view rest) {
    std::string sql = "SELECT ";
    sql += kSkillColumns;
    sql += " FROM skills";
    sql += rest;
    return sql;
}

// Index n is the nth name of kSkillColumns, counted from 0 up to 20. A column inserted in the
// middle shifts every later index here.
Skill skill_from_row(const Row& row) {
    Skill skill;
    skill.id = row.text(0);
    skill.source_id = row.optional_text(1);
    skill.name = row.text(2);
    skill.description = row.text(3);
    skill.specialty = row.text(4);
    skill.sub_specialty = row.text(5);
    skill.author = row.text(6);
    skill.origin = row.text(7);
    skill.provenance_url = row.text(8);
    // The three enumeration columns use the lenient readers, so an unknown text in one of them
    // does not make the whole skill unreadable.
    skill.license_code = parse_license_class(row.text(9));
    skill.license_name = row.text(10);
    skill.license_url = row.text(11);
    skill.copyright = row.text(12);
    skill.status = skill_status_from_text(row.text(13));
    skill.validation = skill_validation_from_text(row.text(14));
    skill.version = row.text(15);
    skill.content_hash = row.text(16);
    skill.content = row.optional_text(17);
    skill.external_id = row.text(18);
    skill.created_at = row.int64(19);
    skill.updated_at = row.int64(20);
    return skill;
}

SkillSource source_from_row(const Row& row) {
    // Filled by position, so SkillSource's members must keep the order of kSourceColumns; two
    // swapped string members would still compile.
    return SkillSource{row.text(0), row.text(1),           row.text(2),  row.text(3), row.text(4),
                       row.text(5), row.optional_int64(6), row.int64(7), row.int64(8)};
}

std::optional<SkillFacetValue> facet_count_from_row(const Row& row, bool lower) {
    try {
        SkillFacetValue value{row.text(0), row.int64(1)};
        // Changes the text of this one row and merges nothing: rows "Web" 2 and "web" 3 come out
        // as two "web" values.
        if (lower) value.value = to_lower_full(value.value);
        return value;
    } catch (const CoreError&) {
        return std::nullopt;
    }
}

// `specialty` takes the place of skill.specialty, which is not read. The content is cut to a flag,
// true even for a present but empty text. Values go in by position, in SkillSummary's member
// order.
SkillSummary skill_summary_of(const Skill& skill, std::string specialty) {
    return SkillSummary{skill.id,
                        skill.name,
                        skill.description,
                        std::move(specialty),
                        skill.license_name,
                        skill.version,
                        skill.author,
                        skill.origin,
                        skill.provenance_url,
                        skill.updated_at,
                        skill.content.has_value(),
                        skill.validation,
                        skill.license_code,
                        skill.status};
}

Value skill_to_json(const SkillDetail& detail) {
    // The lists join the skill's own keys in one flat object, so a list key must not repeat a name
    // from Record<Skill>, or it would overwrite that field.
    Value value = json::to_value(detail.skill);
    value["categories"] = list_to_json(detail.categories);
    value["tags"] = list_to_json(detail.tags);
    value["technologies"] = list_to_json(detail.technologies);
    value["capabilities"] = list_to_json(detail.capabilities);
    value["dependencies"] = list_to_json(detail.dependencies);
    value["versions"] = list_to_json(detail.versions);
    value["collections"] = list_to_json(detail.collections);
    value["evaluations"] = list_to_json(detail.evaluations);
    return value;
}

Value skill_summaries_to_json(const std::vector<SkillSummary>& summaries) {
    return list_to_json(summaries);
}

Value source_to_json(const SkillSource& source) {
    return json::to_value(source);
}

Value sources_to_json(const std::vector<SkillSource>& sources) {
    return list_to_json(sources);
}

Value facet_values_to_json(const std::vector<SkillFacetValue>& values) {
    return list_to_json(values);
}

// Decodes the whole list in one call, so there is no partial result when it throws.
std::vector<DiscoveryItem> discovery_item_from_value(const Value& items) {
    return json::from_value<std::vector<DiscoveryItem>>(items);
}

}  // namespace vx
