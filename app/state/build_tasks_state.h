// The build-tasks panel's state, without widgets: the document's tasks in
// dependency layers, the selected task, the core's task seed and component
// derivation as proposals, the impact of a task, the export of one task as a
// package and the panel's error line.
// The screen keeps it across rebuilds of the module page (a save, a discard,
// a merge, a re-import) and resets it when the module changes or another
// prompt project opens; every document change goes through the screen's edit
// step.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "common/wire_enum.h"
#include "l10n/app_localizations.h"
#include "l10n/localized_text.h"

namespace vx::app {

class PromptProjectViewState;

// The tasks in display order: layer by layer (every task whose dependencies
// are placed or unknown, sorted by id), then whatever waits on a cycle, by id.
QList<const Json*> _ordered(const QList<const Json*>& tasks);

// One affected element of an impact reply: "{id} · {reason} (vía {via},
// distancia {depth})".
QString impactLine(const Json& affected);

// A deterministic proposal of the core for the list under `key` ("tasks" or
// "components"), offered for acceptance.
struct BuildProposal {
    QString key;
    QList<Json> items;
    Text title;
};

// The impact card: known, the target and the element lines.
struct ImpactCard {
    bool known = false;
    QString target;
    QStringList lines;
};

class BuildTasksState {
public:
    explicit BuildTasksState(PromptProjectViewState* screen) : screen_(screen) {}

    std::optional<QString> selectedTaskId;
    std::optional<Json> impact;
    QString impactTarget;
    bool exporting = false;
    std::optional<LocalizedText> error;

    // The document's lists (live maps, read only here).
    QList<const Json*> _tasks() const;
    QList<const Json*> _components() const;
    QList<const Json*> ordered() const { return _ordered(_tasks()); }
    // The task with the selected id, or null.
    const Json* selectedTask() const;

    // Back to no selection, no impact, no error; an export waiting on its
    // dialog stops.
    void reset();

    // Tapping a row: selects it and clears the impact.
    void select(const QString& taskId);
    // nullopt with the error line set when the core gives nothing or fails.
    std::optional<BuildProposal> _seed();
    std::optional<BuildProposal> _derive();
    // "Accept proposal": replaces the whole list, clears selection and impact.
    void accept(const BuildProposal& proposal);
    void newTask();
    void addComponent();
    void setTaskText(const QString& taskId, const QString& key, const QString& text);
    void setTaskList(const QString& taskId, const QString& key, const QStringList& values);
    void deleteTask(const QString& taskId);
    void setComponentText(const QString& componentId, const QString& key, const QString& text);
    void removeComponent(const QString& componentId);
    // The impact of "task:" + id (or any graph node id).
    void _showImpact(const QString& nodeId);
    ImpactCard impactCard() const;
    // "Export task .vpp": the task alone as a package, checked and written
    // where the user chooses; failures go to the error line. `exporting` is
    // on meanwhile.
    void _exportTask(const QString& taskId);

private:
    PromptProjectViewState* screen_;
    // Expires with the panel state: an export waiting on its dialog stops.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace vx::app
