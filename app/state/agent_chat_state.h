// The agent screen's state: a conversation with the AI provider under one
// agent role and one to four context skills. Every message is first recorded
// in the core as a skill usage, whose brief becomes the system text of the
// call; the conversation itself lives only as long as this object.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "l10n/localized_text.h"
#include "model/blueprint.h"
#include "model/skill.h"

namespace vx::app {

class AppState;

struct ChatEntry {
    enum class Kind { user, agent, error };
    Kind kind = Kind::user;
    LocalizedText text;
};

class AgentChatState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSkills = 4;
    static constexpr int kHistoryLimit = 12;

    // Reads the usable skills and the roles from the core at once.
    explicit AgentChatState(AppState* app, QObject* parent = nullptr);

    AppState* app() const { return app_; }
    const QString& task() const { return task_; }
    void setTask(const QString& text) { task_ = text; }
    const QString& search() const { return search_; }
    void setSearch(const QString& text);

    const QList<ChatEntry>& entries() const { return entries_; }
    const QList<SkillSummary>& contextSkills() const { return contextSkills_; }
    const QList<SkillSummary>& availableSkills() const { return availableSkills_; }
    const QList<AgentRole>& roles() const { return roles_; }
    const QString& role() const { return role_; }
    void setRole(const QString& id);
    bool busy() const { return busy_; }
    bool isConfigured() const;

    // Reads the usable skills again, as the catalogue may have been loaded or
    // changed since; the chosen skills stay. A failure keeps the list.
    void reloadSkills();

    // The strip's candidates for the search text.
    QList<SkillSummary> candidates() const;
    bool isChosen(const QString& skillId) const;
    // The role menu's text for a role.
    static LocalizedText roleLabel(const AgentRole& role);

    void _send();
    void _toggleSkill(const SkillSummary& skill);

signals:
    void changed();
    // The conversation list should scroll to its end.
    void scrollToEnd();

private:
    QList<SkillSummary> usableSkills() const;
    void addEntry(ChatEntry::Kind kind, LocalizedText text);
    void finish();

    AppState* app_;
    QString task_;
    QString search_;
    QList<ChatEntry> entries_;
    QList<SkillSummary> contextSkills_;
    QList<SkillSummary> availableSkills_;
    QList<AgentRole> roles_;
    QString role_ = QStringLiteral("arquitecto");
    bool busy_ = false;
};

}  // namespace vx::app
