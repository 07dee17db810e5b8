// The agent centre's state: the agent roles, the open project's recent
// history and the pending spec proposals of the open blueprint, which are
// approved or rejected through the editor controller.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "l10n/localized_text.h"
#include "model/blueprint.h"

namespace vx::app {

class AppState;

struct RoleText {
    LocalizedText title;
    LocalizedText line;
    LocalizedText body;
};

class AgentCenterState : public QObject {
    Q_OBJECT
public:
    static constexpr int kLogRows = 20;

    explicit AgentCenterState(AppState* app, QObject* parent = nullptr);

    AppState* app() const { return app_; }
    const QList<AgentRole>& roles() const { return roles_; }
    const QList<HistoryEntry>& history() const { return history_; }
    bool loaded() const { return loaded_; }

    // Asked before an approval or rejection replaces the editor's blueprint;
    // false sends nothing. Without one, unsaved edits are never dropped.
    std::function<bool()> guardEdits;

    // The first showing: the roles, then the history. Returns the failure's
    // text, if any.
    std::optional<QString> load();
    std::optional<QString> _loadHistory();
    // Nodes of the open blueprint whose spec holds a proposal, in node order.
    QList<const BlueprintNode*> pendingProposals() const;
    const BlueprintNode* selectedNode() const;
    // The failure's text, if any; a cancelled guard is no failure.
    std::optional<QString> approve(const QString& nodeId);
    std::optional<QString> reject(const QString& nodeId);
    // The localized context of the selected node as indented JSON.
    QString contextText() const;

    static RoleText _roleText(const AgentRole& role);
    static LocalizedText _levelName(const QString& level);
    // The level's accent as 0xRRGGBB.
    static quint32 _levelColor(const QString& level);
    static LocalizedText _actionLabel(const QString& action);
    static QString _actionIcon(const QString& action);
    static QString _time(const QDateTime& time);

signals:
    void changed();

private:
    std::optional<QString> decide(const QString& nodeId, bool approve);

    AppState* app_;
    QList<AgentRole> roles_;
    QList<HistoryEntry> history_;
    bool loaded_ = false;
};

}  // namespace vx::app
