/*
 * Keeps a copy of one skill, or of one collection's members, read from the core for a dialog to
 * show. An action that changes the copy's subject writes to the core first and then calls load(),
 * so the copy holds what was stored. An exception from the core skips the assignment and reaches
 * the caller with the old copy intact. The line splitter at the end works on plain text and needs
 * no core.
 */
#include "state/skill_detail_state.h"

#include <QSet>
#include <cmath>

#include "core/vermilux_core.h"

namespace vx::app {

SkillDetailState::SkillDetailState(VermiluxCore* core, QString skillId)
    : core_(core), skillId_(std::move(skillId)) {
    load();
}

void SkillDetailState::load() {
    _detail = core_->getSkill(skillId_);
}

// The content test comes first, so a "removed" skill that has content is offered install, not
// select. Without content, "available" and "removed" lead to select. Everything else leads back to
// available: "installed" with or without content, and "selected" without it.
SkillStatusAction SkillDetailState::statusActionFor(const QString& status, bool hasContent) {
    if (status != QLatin1String("installed") && hasContent)
        return {SkillStatusAction::Kind::install, QStringLiteral("installed"), true};
    if (status == QLatin1String("available") || status == QLatin1String("removed"))
        return {SkillStatusAction::Kind::select, QStringLiteral("selected"), false};
    return {SkillStatusAction::Kind::makeAvailable, QStringLiteral("available"), false};
}

void SkillDetailState::_setStatus(const QString& status) {
    // The reply is not the record shown: the full record is read again.
    core_->setSkillStatus(skillId_, status);
    load();
}

void SkillDetailState::_evaluate(const SkillReview& review) {
    // lround takes halves away from zero, so 3.5 is sent as 4; no range is enforced here.
    core_->evaluateSkill(skillId_, review.decision, review.notes.trimmed(),
                         qint64(std::lround(review.score)));
    load();
}

bool SkillDetailState::_addToCollection(
    const std::function<std::optional<QString>(const QList<SkillCollectionInfo>&)>& choose) {
    const QList<SkillCollectionInfo> collections = core_->listSkillCollections();
    // With nothing to offer, `choose` is not called at all.
    if (collections.isEmpty()) return false;
    const std::optional<QString> chosen = choose(collections);
    if (!chosen) return false;
    core_->collectionAddSkill(*chosen, skillId_);
    load();
    return true;
}

void SkillDetailState::_remove() {
    // No reload follows, so detail() keeps the last record read.
    core_->deleteSkill(skillId_);
}

CollectionMembersState::CollectionMembersState(VermiluxCore* core, SkillCollectionInfo collection)
    : core_(core), collection_(std::move(collection)) {
    load();
}

void CollectionMembersState::load() {
    SkillListFilter filter;
    filter.collectionId = collection_.id;
    _members = core_->listSkills(filter);
}

bool CollectionMembersState::_addMember(
    const std::function<std::optional<QString>(const QList<SkillSummary>&)>& choose) {
    // Membership is tested by id against the members last loaded, while the candidates are listed
    // afresh without a filter.
    QSet<QString> members;
    for (const SkillSummary& member : _members)
        members.insert(member.id);
    QList<SkillSummary> others;
    for (const SkillSummary& skill : core_->listSkills())
        if (!members.contains(skill.id)) others.append(skill);
    if (others.isEmpty()) return false;
    const std::optional<QString> chosen = choose(others);
    if (!chosen) return false;
    core_->collectionAddSkill(collection_.id, *chosen);
    load();
    return true;
}

void CollectionMembersState::removeMember(const QString& skillId) {
    core_->collectionRemoveSkill(collection_.id, skillId);
    load();
}

// Trimming comes before the prefix tests, so indentation is lost and a bare "- " becomes the
// paragraph "-". The checkbox test must precede the bullet test, which would also match it; "- [x]
// done" is a bullet reading "[x] done". "### Notes" matches no heading prefix and stays a
// paragraph. Empty content gives a single gap.
QList<SkillContentLine> skillContentLines(const QString& content) {
    using Kind = SkillContentLine::Kind;
    QList<SkillContentLine> lines;
    for (const QString& raw : content.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            lines.append({Kind::gap, QString()});
        } else if (line.startsWith(QLatin1String("## "))) {
            lines.append({Kind::section, line.mid(3)});
        } else if (line.startsWith(QLatin1String("# "))) {
            lines.append({Kind::title, line.mid(2)});
        } else if (line.startsWith(QLatin1String("- [ ]"))) {
            lines.append({Kind::checkbox, line.mid(5).trimmed()});
        } else if (line.startsWith(QLatin1String("- "))) {
            lines.append({Kind::bullet, line.mid(2).trimmed()});
        } else {
            lines.append({Kind::paragraph, line});
        }
    }
    return lines;
}

}  // namespace vx::app
