/*
 * Keeps one conversation with the AI provider. Sending checks the provider and the chosen skills,
 * has the core record the task, then hands the resulting brief and the recent turns to a chat call
 * whose callback adds the answer or the failure. The same entry list feeds the screen and the
 * history sent to the provider, and the kind of an entry decides whether it is sent. Role and
 * skills are read at each send, so they can change between two messages.
 */
#include "state/agent_chat_state.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "core/vermilux_core.h"
#include "services/ai/ai_controller.h"
#include "services/ai/ai_replies.h"
#include "state/app_state.h"
#include "state/core_not_open.h"

namespace vx::app {
namespace {

constexpr Text kConnectFirst{"Connect an AI provider first (AI connection section).",
                             "Conecte primero un proveedor de IA (sección Conexión IA)."};
constexpr Text kPickSkill{"Pick at least one context skill.", "Elija al menos una skill de contexto."};
constexpr Text kTooManySkills{"Up to 4 skills per conversation.", "Máximo 4 skills por conversación."};
constexpr Text kMapSystem{"1 · Map the whole system", "1 · Mapa del sistema completo"};
constexpr Text kPlanPiece{"2 · Plan one piece", "2 · Plan de una pieza"};
constexpr Text kBuildCode{"3 · Build the approved code", "3 · Código de lo aprobado"};
constexpr Text kEmptyReply{"The AI answered nothing; you can send the task again.",
                           "La IA no respondió nada; puede enviar la tarea de nuevo."};

// One excluding value is enough to drop a skill; any other value of the three fields, even an
// unknown one, lets it through.
bool usable(const SkillSummary& skill) {
    return skill.validation != QLatin1String("rejected") &&
           skill.licenseCode != QLatin1String("incompatible") && skill.status != QLatin1String("removed");
}

}  // namespace

// Without a core the lists stay empty and no entry is added. Skills are read before roles, so a
// failure in the second read still leaves the skills filled.
AgentChatState::AgentChatState(AppState* app, QObject* parent) : QObject(parent), app_(app) {
    if (!app_->core()) return;
    try {
        availableSkills_ = usableSkills();
        roles_ = app_->core()->agentRoles();
    } catch (const AppException& error) {
        // The screen still opens; the conversation says why its lists are empty.
        entries_.append(ChatEntry{ChatEntry::Kind::error, shownFailure(error)});
    }
}

// Dereferences the core unchecked, so callers test it first; an AppException from the listing is
// theirs to catch.
QList<SkillSummary> AgentChatState::usableSkills() const {
    QList<SkillSummary> skills;
    for (const SkillSummary& skill : app_->core()->listSkills())
        if (usable(skill)) skills.append(skill);
    return skills;
}

void AgentChatState::reloadSkills() {
    if (!app_->core()) return;
    QList<SkillSummary> skills;
    try {
        // Read into a local list, so that a failure part-way leaves the shown one untouched.
        skills = usableSkills();
    } catch (const AppException&) {
        return;  // the strip keeps what it shows
    }
    // What the strip shows of a skill: the chip rebuilds only for a change.
    const auto sameShown = [](const SkillSummary& a, const SkillSummary& b) {
        return a.id == b.id && a.name == b.name && a.specialty == b.specialty;
    };
    // With both ends given, std::equal also compares the lengths, and it compares by position: a
    // skill added, removed or moved counts as a change. A difference in other fields alone keeps
    // the old summaries.
    if (std::equal(skills.cbegin(), skills.cend(), availableSkills_.cbegin(), availableSkills_.cend(),
                   sameShown))
        return;
    availableSkills_ = std::move(skills);
    emit changed();
}

bool AgentChatState::isConfigured() const {
    return app_->ai() && app_->ai()->isConfigured();
}

void AgentChatState::setSearch(const QString& text) {
    if (search_ == text) return;
    search_ = text;
    emit changed();
}

void AgentChatState::setRole(const QString& id) {
    if (role_ == id) return;
    role_ = id;
    emit changed();
}

// Matches the trimmed search text in name or specialty, ignoring case: " Qt " finds a skill whose
// specialty is "qt widgets". A blank search gives the whole list, chosen skills included.
QList<SkillSummary> AgentChatState::candidates() const {
    const QString needle = search_.trimmed().toLower();
    if (needle.isEmpty()) return availableSkills_;
    QList<SkillSummary> result;
    for (const SkillSummary& skill : availableSkills_)
        if (skill.name.toLower().contains(needle) || skill.specialty.toLower().contains(needle))
            result.append(skill);
    return result;
}

bool AgentChatState::isChosen(const QString& skillId) const {
    for (const SkillSummary& skill : contextSkills_)
        if (skill.id == skillId) return true;
    return false;
}

// Compares ids, not names; a role with another id shows its own name in both languages.
LocalizedText AgentChatState::roleLabel(const AgentRole& role) {
    if (role.id == QLatin1String("arquitecto")) return LocalizedText::of(kMapSystem);
    if (role.id == QLatin1String("ingeniero")) return LocalizedText::of(kPlanPiece);
    if (role.id == QLatin1String("implementador")) return LocalizedText::of(kBuildCode);
    return LocalizedText::same(role.name);
}

// Removal is tried before the limit is looked at, so a chosen skill can still be dropped when four
// are chosen. A fifth one leaves the choice as it is and adds an error entry.
void AgentChatState::_toggleSkill(const SkillSummary& skill) {
    for (qsizetype i = 0; i < contextSkills_.size(); ++i) {
        if (contextSkills_[i].id == skill.id) {
            contextSkills_.removeAt(i);
            emit changed();
            return;
        }
    }
    if (contextSkills_.size() < kMaxSkills) {
        contextSkills_.append(skill);
        emit changed();
        return;
    }
    addEntry(ChatEntry::Kind::error, LocalizedText::of(kTooManySkills));
    emit changed();
    emit scrollToEnd();
}

void AgentChatState::addEntry(ChatEntry::Kind kind, LocalizedText text) {
    entries_.append(ChatEntry{kind, std::move(text)});
}

void AgentChatState::_send() {
    const QString text = task_.trimmed();
    if (text.isEmpty() || busy_) return;
    // Passing this check also means that the AI controller exists, which the chat call below
    // relies on.
    if (!isConfigured()) {
        addEntry(ChatEntry::Kind::error, LocalizedText::of(kConnectFirst));
        addEntry(ChatEntry::Kind::user, LocalizedText::same(text));
        task_.clear();
        emit changed();
        emit scrollToEnd();
        return;
    }
    // The task stays in its field here, so it can be sent as it is once a skill is picked.
    if (contextSkills_.isEmpty()) {
        addEntry(ChatEntry::Kind::error, LocalizedText::of(kPickSkill));
        emit changed();
        emit scrollToEnd();
        return;
    }
    addEntry(ChatEntry::Kind::user, LocalizedText::same(text));
    // Set before the signals go out, so a slot that calls _send again is turned away.
    busy_ = true;
    task_.clear();
    emit changed();
    emit scrollToEnd();

    SkillUsage usage;
    QList<AiMessage> history;
    try {
        QStringList skillIds;
        for (const SkillSummary& skill : std::as_const(contextSkills_))
            skillIds.append(skill.id);
        if (!app_->core()) refuseWithoutCore();
        usage = app_->core()->createSkillUsage(text, role_, skillIds);
    } catch (const AppException& error) {
        // The user's entry stays in the conversation, and no call to the provider is made for this
        // task.
        addEntry(ChatEntry::Kind::error, shownFailure(error));
        finish();
        return;
    }
    // Error entries match neither kind, so notices and failures are not sent to the provider.
    for (const ChatEntry& entry : std::as_const(entries_)) {
        if (entry.kind == ChatEntry::Kind::user)
            history.append(AiMessage{QStringLiteral("user"), entry.text.en});
        if (entry.kind == ChatEntry::Kind::agent)
            history.append(AiMessage{QStringLiteral("assistant"), entry.text.en});
    }
    // The task was added to the entries above, so it is the last user turn here. It is taken out
    // so that the limit counts earlier turns only, and put back after the cut.
    if (!history.isEmpty() && history.last().role == QLatin1String("user")) history.removeLast();
    // Keeps the newest turns: of 15 earlier ones, mid(3) leaves the last 12, and with the task 13
    // messages are sent.
    if (history.size() > kHistoryLimit) history = history.mid(history.size() - kHistoryLimit);
    history.append(AiMessage{QStringLiteral("user"), text});

    // The reply may arrive after this object is destroyed. The callback therefore holds a guarded
    // pointer, and its own copies of what it needs to record the usage without the object.
    QPointer<AgentChatState> self(this);
    AppState* app = app_;
    const QString usageId = usage.id;
    app_->ai()->client().completeChat(
        usage.brief, history, 2000, false, [self, app, usageId](const AiOutcome<QString>& outcome) {
            LocalizedText result;
            ChatEntry::Kind kind = ChatEntry::Kind::agent;
            if (!outcome.ok()) {
                kind = ChatEntry::Kind::error;
                result = shownFailure(outcome.error());
            } else {
                try {
                    if (!app->core()) refuseWithoutCore();
                    // Recorded before the reply is looked at, so a blank reply counts as executed
                    // too.
                    app->core()->setSkillUsageStatus(usageId, QStringLiteral("executed"));
                    // A reply that shows nothing is a notice, not an empty
                    // bubble, and as an error entry it never goes back as an
                    // assistant turn.
                    if (showsNothing(outcome.value())) {
                        kind = ChatEntry::Kind::error;
                        result = LocalizedText::of(kEmptyReply);
                    } else {
                        result = LocalizedText::same(outcome.value());
                    }
                } catch (const AppException& error) {
                    kind = ChatEntry::Kind::error;
                    result = shownFailure(error);
                }
            }
            if (!self) return;
            self->addEntry(kind, std::move(result));
            self->finish();
        });
}

// Both outcomes of a started send, failure to record and reply, end here; if one did not, busy_
// would stay set and _send would refuse every later task.
void AgentChatState::finish() {
    busy_ = false;
    emit changed();
    emit scrollToEnd();
}

}  // namespace vx::app
