/*
 * Turns the JSON replies about skills into plain value structs, one static fromJson per type. Each
 * call builds a fresh struct field by field through the read helpers, and no state is kept between
 * calls. Larger replies reuse the smaller readers: SkillDetail goes through SkillSummary and
 * SkillVersionInfo, and SkillFacets through SkillFacetValue. Several keys are read with the result
 * discarded, so those values never reach the structs.
 */
#include "model/skill.h"

#include "common/json_reader.h"

namespace vx::app {

namespace {

// Runs the list reader over the key for its handling of the input alone. The converter returns 0
// for each element and the resulting list of ints is dropped, so the elements' contents are not
// looked at here.
void checkOptionalArrayOfObjects(const Json& json, std::string_view key) {
    read::objectList<int>(json, key, read::ListRule::orEmpty, [](const Json&) { return 0; });
}

}  // namespace

// Only id and name go through requiredText. The fallbacks for license_code, status and validation
// repeat the member initialisers in the struct, so change both together or a default-constructed
// summary will differ from one read from a sparse reply.
SkillSummary SkillSummary::fromJson(const Json& json) {
    read::requireObject(json, "la skill");
    SkillSummary s;
    s.id = read::requiredText(json, "id");
    s.name = read::requiredText(json, "name");
    s.description = read::textOrEmpty(json, "description");
    s.specialty = read::textOrEmpty(json, "specialty");
    s.licenseCode = read::textOr(json, "license_code", QStringLiteral("unknown"));
    s.licenseName = read::textOrEmpty(json, "license_name");
    s.status = read::textOr(json, "status", QStringLiteral("available"));
    s.validation = read::textOr(json, "validation", QStringLiteral("unvalidated"));
    s.version = read::textOrEmpty(json, "version");
    s.author = read::textOrEmpty(json, "author");
    s.origin = read::textOrEmpty(json, "origin");
    s.provenanceUrl = read::textOrEmpty(json, "provenance_url");
    s.hasContent = read::exactlyTrue(json, "has_content");
    s.updatedAt = read::integerOr(json, "updated_at", 0);
    return s;
}

// Makes no requireObject call of its own; SkillDetail uses it as the element converter for its
// versions list.
SkillVersionInfo SkillVersionInfo::fromJson(const Json& json) {
    SkillVersionInfo v;
    v.id = read::requiredText(json, "id");
    v.version = read::requiredText(json, "version");
    v.changelog = read::textOrEmpty(json, "changelog");
    // These three keys are read but have no member to land in.
    read::textOrNone(json, "content_hash");
    read::textOrNone(json, "license_name");
    read::integerOrNone(json, "created_at");
    return v;
}

SkillDetail SkillDetail::fromJson(const Json& json) {
    SkillDetail d;
    // The summary is read from the same flat object as the detail's own keys, not from a nested
    // one. It also performs the requireObject check for the whole detail, so it has to stay ahead
    // of the other reads.
    d.summary = SkillSummary::fromJson(json);
    d.subSpecialty = read::textOrEmpty(json, "sub_specialty");
    d.copyright = read::textOrEmpty(json, "copyright");
    // Kept as an optional, so a skill without content stays distinct from one whose content is an
    // empty text.
    d.content = read::textOrNone(json, "content");
    d.categories = read::textListOrEmpty(json, "categories");
    d.tags = read::textListOrEmpty(json, "tags");
    d.technologies = read::textListOrEmpty(json, "technologies");
    d.capabilities = read::textListOrEmpty(json, "capabilities");
    d.versions = read::objectList<SkillVersionInfo>(json, "versions", read::ListRule::orEmpty,
                                                    SkillVersionInfo::fromJson);
    d.collections = read::textListOrEmpty(json, "collections");
    // Read and discarded, like created_at and evaluations below; adding a member for one of them
    // means assigning the result here.
    for (const char* key : {"source_id", "license_url", "content_hash", "external_id"})
        read::textOrNone(json, key);
    read::integerOrNone(json, "created_at");
    checkOptionalArrayOfObjects(json, "evaluations");
    return d;
}

SkillSource SkillSource::fromJson(const Json& json) {
    read::requireObject(json, "la fuente");
    SkillSource s;
    s.id = read::requiredText(json, "id");
    s.name = read::requiredText(json, "name");
    s.url = read::requiredText(json, "url");
    s.kind = read::textOr(json, "kind", QStringLiteral("github_repo"));
    s.status = read::textOr(json, "status", QStringLiteral("active"));
    // Stays none when there is no value, so callers need not treat 0 as a special time.
    s.lastCheckedAt = read::integerOrNone(json, "last_checked_at");
    read::textOrNone(json, "origin");
    read::integerOrNone(json, "created_at");
    read::integerOrNone(json, "updated_at");
    return s;
}

// Accepts two shapes. With {"collection": {"id": "a", "name": "B"}, "count": 3} the id and name
// come from the inner object and the count from the outer one; with {"id": "a", "name": "B",
// "count": 3} everything comes from the one object.
SkillCollectionInfo SkillCollectionInfo::fromJson(const Json& json) {
    read::requireObject(json, "la colección");
    const Json* inner = read::find(json, "collection");
    // A "collection" value that is not an object is ignored and the outer object is used, which
    // then has to carry id and name itself.
    const Json& source = inner && inner->is_object() ? *inner : json;
    SkillCollectionInfo c;
    c.id = read::requiredText(source, "id");
    c.name = read::requiredText(source, "name");
    c.description = read::textOrEmpty(source, "description");
    c.builtin = read::exactlyTrue(source, "builtin");
    // Taken from json rather than source, because in the wrapped shape the count sits beside the
    // collection, not inside it.
    c.count = read::integerOr(json, "count", 0);
    return c;
}

SkillActivity SkillActivity::fromJson(const Json& json) {
    SkillActivity a;
    a.id = read::integerOr(json, "id", 0);
    a.kind = read::requiredText(json, "kind");
    a.detail = read::textOrEmpty(json, "detail");
    a.createdAt = read::integerOr(json, "created_at", 0);
    read::textOrNone(json, "skill_id");
    read::textOrNone(json, "source_id");
    return a;
}

SkillUsage SkillUsage::fromJson(const Json& json) {
    read::requireObject(json, "el uso de skills");
    SkillUsage u;
    u.id = read::requiredText(json, "id");
    // The task is demanded even though the struct does not keep it, so it counts as part of a
    // well-formed usage just like the id.
    read::requiredText(json, "task");
    read::textOrNone(json, "agent_role");
    read::textOrNone(json, "status");
    checkOptionalArrayOfObjects(json, "skills");
    u.brief = read::textOrEmpty(json, "brief");
    read::integerOrNone(json, "created_at");
    return u;
}

SkillRecommendation SkillRecommendation::fromJson(const Json& json) {
    SkillRecommendation r;
    r.skillId = read::requiredText(json, "skill_id");
    r.name = read::requiredText(json, "name");
    r.specialty = read::textOrEmpty(json, "specialty");
    r.status = read::textOr(json, "status", QStringLiteral("available"));
    read::textOrNone(json, "license_code");
    read::integerOrNone(json, "score");
    read::textListOrEmpty(json, "reasons");
    return r;
}

SkillFacetValue SkillFacetValue::fromJson(const Json& json) {
    SkillFacetValue v;
    v.value = read::textOrEmpty(json, "value");
    // The count is read but not stored; only the value text is kept.
    read::numberOrNone(json, "count");
    return v;
}

SkillFacets SkillFacets::fromJson(const Json& json) {
    read::requireObject(json, "las facetas");
    SkillFacets f;
    // All three facet lists use the lenient rule, unlike the orEmpty rule used for a skill's
    // versions.
    f.technologies = read::objectList<SkillFacetValue>(json, "technologies", read::ListRule::lenient,
                                                       SkillFacetValue::fromJson);
    f.categories = read::objectList<SkillFacetValue>(json, "categories", read::ListRule::lenient,
                                                     SkillFacetValue::fromJson);
    f.tags =
        read::objectList<SkillFacetValue>(json, "tags", read::ListRule::lenient, SkillFacetValue::fromJson);
    return f;
}

}  // namespace vx::app
