// The state of the skill detail dialog and of the collection members dialog:
// the record each shows and its actions, every one reloading the record from
// the core afterwards. Failures pass on to the dialog, which shows them; the
// record shown stays as it was.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "model/skill.h"

namespace vx::app {

class VermiluxCore;

// The dialog's status button: its label key, the status it sets and whether
// it is the filled one.
struct SkillStatusAction {
    enum class Kind { install, select, makeAvailable };
    Kind kind;
    QString status;
    bool filled;

    bool operator==(const SkillStatusAction&) const = default;
};

struct SkillReview {
    double score = 4;
    QString notes;
    QString decision = QStringLiteral("validated");  // "validated", "rejected" or "none"
};

class SkillDetailState {
public:
    // Loads the skill; the core's failure passes on.
    SkillDetailState(VermiluxCore* core, QString skillId);

    const SkillDetail& detail() const { return _detail; }
    bool hasContent() const { return _detail.content && !_detail.content->isEmpty(); }
    SkillStatusAction statusAction() const { return statusActionFor(_detail.summary.status, hasContent()); }
    static SkillStatusAction statusActionFor(const QString& status, bool hasContent);
    bool canRemove() const { return _detail.summary.status != QLatin1String("removed"); }

    void _setStatus(const QString& status);
    // Sends the review: the score rounded to a whole number, the notes trimmed.
    void _evaluate(const SkillReview& review);
    // Offers every collection through `choose`; false when there was none to
    // offer or none was chosen.
    bool _addToCollection(
        const std::function<std::optional<QString>(const QList<SkillCollectionInfo>&)>& choose);
    // Deletes the skill from the catalogue.
    void _remove();

private:
    void load();

    VermiluxCore* core_;
    QString skillId_;
    SkillDetail _detail;
};

class CollectionMembersState {
public:
    // Loads the members; the core's failure passes on.
    CollectionMembersState(VermiluxCore* core, SkillCollectionInfo collection);

    const SkillCollectionInfo& collection() const { return collection_; }
    const QList<SkillSummary>& members() const { return _members; }

    // Offers the skills that are not members through `choose`; false when
    // every skill is a member already or none was chosen.
    bool _addMember(const std::function<std::optional<QString>(const QList<SkillSummary>&)>& choose);
    void removeMember(const QString& skillId);

private:
    void load();

    VermiluxCore* core_;
    SkillCollectionInfo collection_;
    QList<SkillSummary> _members;
};

// One line of a skill's content as the detail dialog shows it.
struct SkillContentLine {
    enum class Kind { gap, section, title, checkbox, bullet, paragraph };
    Kind kind;
    QString text;

    bool operator==(const SkillContentLine&) const = default;
};
QList<SkillContentLine> skillContentLines(const QString& content);

}  // namespace vx::app
