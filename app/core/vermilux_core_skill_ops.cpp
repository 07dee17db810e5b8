// Op wrappers of the skill catalogue: skills, sources, collections, usages.
#include "core/payload.h"
#include "core/vermilux_core.h"

namespace vx::app {

using payload::text;

QList<SkillSummary> VermiluxCore::listSkills(const SkillListFilter& filter) {
    // The single-value filters are always sent empty; filtering goes through the lists.
    Json p = {{"query", text(filter.query)},
              {"specialty", text(filter.specialty)},
              {"technology", ""},
              {"tag", ""},
              {"category", ""},
              {"collection_id", text(filter.collectionId)},
              {"license", text(filter.license)},
              {"status", ""},
              {"source_id", ""}};
    // The list keys are added only when they hold something. A filter with two tags and no
    // technologies or categories sends the nine keys above plus "tags", and the two other lists
    // stay out of the payload.
    if (!filter.technologies.isEmpty()) p["technologies"] = payload::texts(filter.technologies);
    if (!filter.categories.isEmpty()) p["categories"] = payload::texts(filter.categories);
    if (!filter.tags.isEmpty()) p["tags"] = payload::texts(filter.tags);
    return read::eachObject<SkillSummary>(_list(QStringLiteral("skill.list"), p), SkillSummary::fromJson);
}

SkillDetail VermiluxCore::getSkill(const QString& skillId) {
    return SkillDetail::fromJson(_map(QStringLiteral("skill.get"), {{"skill_id", text(skillId)}}));
}

// The limit of 10 is fixed here, so a caller that wants more recommendations needs a change of
// this signature.
QList<SkillRecommendation> VermiluxCore::recommendSkills(const QString& task) {
    return read::eachObject<SkillRecommendation>(
        _list(QStringLiteral("skill.recommend"), {{"task", text(task)}, {"limit", 10}}),
        SkillRecommendation::fromJson);
}

SkillFacets VermiluxCore::skillFacets() {
    return SkillFacets::fromJson(_map(QStringLiteral("skill.facets")));
}

// There are no parameters: the limit of 120 and the other filters are set here, so a view of one
// skill has to pick its entries from the returned list.
QList<SkillActivity> VermiluxCore::listSkillActivity() {
    return read::eachObject<SkillActivity>(
        _list(QStringLiteral("skill.activity"), {{"limit", 120}, {"kind", ""}, {"skill_id", ""}}),
        SkillActivity::fromJson);
}

// The reply holds two numbers, and both are required.
SkillSeedResult VermiluxCore::skillSeed() {
    const Json data = _map(QStringLiteral("skill.seed"));
    const qint64 created = read::requiredInteger(data, "created");
    const qint64 existing = read::requiredInteger(data, "existing");
    // Both fields are qint64 and are filled by position, so swapping them here or in the struct
    // would compile and silently exchange the counts.
    return SkillSeedResult{created, existing};
}

// The status is passed on as plain text with no check against known values here. The refreshed
// SkillDetail comes from the reply, so there is no need to call getSkill afterwards.
SkillDetail VermiluxCore::setSkillStatus(const QString& skillId, const QString& status) {
    return SkillDetail::fromJson(
        _map(QStringLiteral("skill.set_status"), {{"skill_id", text(skillId)}, {"status", text(status)}}));
}

void VermiluxCore::deleteSkill(const QString& skillId) {
    call(QStringLiteral("skill.delete"), {{"skill_id", text(skillId)}});
}

// decision and notes are neighbouring QString parameters, so a swap compiles. The payload is keyed
// by name, so its different order does not matter. The score is sent unchanged, with no range
// check here.
SkillDetail VermiluxCore::evaluateSkill(const QString& skillId, const QString& decision, const QString& notes,
                                        qint64 score) {
    return SkillDetail::fromJson(_map(QStringLiteral("skill.evaluate"), {{"skill_id", text(skillId)},
                                                                         {"score", score},
                                                                         {"notes", text(notes)},
                                                                         {"decision", text(decision)}}));
}

// The items are raw Json objects collected by the caller and packed by payload::objects. This
// method does no fetching; complete is the caller's own statement about the items and is passed on
// as given.
Json VermiluxCore::skillDiscover(const QString& sourceId, const QList<Json>& items, bool complete) {
    return _map(QStringLiteral("skill.discover"),
                {{"source_id", text(sourceId)}, {"items", payload::objects(items)}, {"complete", complete}});
}

QList<SkillSource> VermiluxCore::listSkillSources() {
    return read::eachObject<SkillSource>(_list(QStringLiteral("source.list")), SkillSource::fromJson);
}

// The kind is fixed to "github_repo", so sources of another kind cannot be created through this
// method. The three parameters are all QString, and their order must be watched at the call.
SkillSource VermiluxCore::createSkillSource(const QString& name, const QString& url, const QString& origin) {
    return SkillSource::fromJson(
        _map(QStringLiteral("source.create"),
             {{"name", text(name)}, {"url", text(url)}, {"kind", "github_repo"}, {"origin", text(origin)}}));
}

void VermiluxCore::deleteSkillSource(const QString& sourceId) {
    call(QStringLiteral("source.delete"), {{"source_id", text(sourceId)}});
}

// Does not contact the source itself: ok is the outcome the caller has already found, and the
// method only reports it and returns the source from the reply.
SkillSource VermiluxCore::checkSkillSource(const QString& sourceId, bool ok) {
    return SkillSource::fromJson(
        _map(QStringLiteral("source.check"), {{"source_id", text(sourceId)}, {"ok", ok}}));
}

QList<SkillCollectionInfo> VermiluxCore::listSkillCollections() {
    return read::eachObject<SkillCollectionInfo>(_list(QStringLiteral("collection.list")),
                                                 SkillCollectionInfo::fromJson);
}

SkillCollectionInfo VermiluxCore::createSkillCollection(const QString& name, const QString& description) {
    return SkillCollectionInfo::fromJson(_map(QStringLiteral("collection.create"),
                                              {{"name", text(name)}, {"description", text(description)}}));
}

// Both fields are always sent, unlike the optional ones of updateProject. To change only the name,
// pass the current description along with it.
SkillCollectionInfo VermiluxCore::updateSkillCollection(const QString& collectionId, const QString& name,
                                                        const QString& description) {
    return SkillCollectionInfo::fromJson(_map(
        QStringLiteral("collection.update"),
        {{"collection_id", text(collectionId)}, {"name", text(name)}, {"description", text(description)}}));
}

void VermiluxCore::deleteSkillCollection(const QString& collectionId) {
    call(QStringLiteral("collection.delete"), {{"collection_id", text(collectionId)}});
}

// Goes through call and returns nothing, so the caller does not get the changed collection back.
// Use listSkillCollections to read it again; the same holds for collectionRemoveSkill.
void VermiluxCore::collectionAddSkill(const QString& collectionId, const QString& skillId) {
    call(QStringLiteral("collection.add_skill"),
         {{"collection_id", text(collectionId)}, {"skill_id", text(skillId)}});
}

void VermiluxCore::collectionRemoveSkill(const QString& collectionId, const QString& skillId) {
    call(QStringLiteral("collection.remove_skill"),
         {{"collection_id", text(collectionId)}, {"skill_id", text(skillId)}});
}

// The skill ids go out as one list, so a single usage covers all the skills of the task. The
// SkillUsage in the reply is the source of the id that setSkillUsageStatus needs.
SkillUsage VermiluxCore::createSkillUsage(const QString& task, const QString& agentRole,
                                          const QStringList& skillIds) {
    return SkillUsage::fromJson(_map(
        QStringLiteral("usage.create"),
        {{"task", text(task)}, {"agent_role", text(agentRole)}, {"skill_ids", payload::texts(skillIds)}}));
}

SkillUsage VermiluxCore::setSkillUsageStatus(const QString& usageId, const QString& status) {
    return SkillUsage::fromJson(
        _map(QStringLiteral("usage.set_status"), {{"usage_id", text(usageId)}, {"status", text(status)}}));
}

}  // namespace vx::app
