/*
 * Loads the agent roles and the open project's history from the core, and carries the user's
 * verdict on a proposal to the editor. load() fills both lists; approve() and reject() meet in
 * decide(), which reloads the history afterwards. In these calls an AppException comes back as
 * text, and changed() tells listeners to read the state again. The static helpers at the end turn
 * stored ids into bilingual labels, colours and icons.
 */
#include "state/agent_center_state.h"

#include <QDateTime>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "state/editor_controller.h"

namespace vx::app {
namespace {

struct ActionLabel {
    const char* action;
    Text label;
};

// _actionLabel compares the whole id; an action without a row here shows the generic kOperation
// text.
constexpr ActionLabel kActionLabels[] = {
    {"project.create", {"Project created", "Proyecto creado"}},
    {"project.delete", {"Project deleted", "Proyecto eliminado"}},
    {"blueprint.create", {"Blueprint created", "Blueprint creado"}},
    {"blueprint.save", {"Blueprint saved", "Blueprint guardado"}},
    {"blueprint.delete", {"Blueprint deleted", "Blueprint eliminado"}},
    {"functionset.create", {"Function set created", "Conjunto funcional creado"}},
    {"functionset.update", {"Function set updated", "Conjunto funcional actualizado"}},
    {"functionset.delete", {"Function set deleted", "Conjunto funcional eliminado"}},
    {"functionset.propose", {"Proposal received", "Propuesta recibida"}},
    {"functionset.apply", {"Proposal approved", "Propuesta aprobada"}},
    {"functionset.reject", {"Proposal rejected", "Propuesta rechazada"}},
};
constexpr Text kOperation{"Operation", "Operación"};

// Rows follow the order of `known` in _roleText; the columns are title, when to use the role and
// what it does. Moving a row without its id would give a role another role's text.
constexpr Text kRoleTexts[3][3] = {
    {{"1 · Map the whole system", "1 · Mapa del sistema completo"},
     {"Use when the question is about the entire product: what exists, how it relates, what is missing.",
      "Úsalo cuando la duda es del producto entero: qué existe, cómo se relaciona y qué falta."},
     {"Reads and proposes systems, subsystems and connections. Answers like: 'your app has 3 subsystems and "
      "the "
      "payments one has no error path'.",
      "Lee y propone sistemas, subsistemas y conexiones. Responde cosas como: «tu app tiene 3 subsistemas y "
      "al de "
      "pagos le falta el camino de error»."}},
    {{"2 · Plan one piece", "2 · Plan de una pieza"},
     {"Use to design or review ONE part (screen, process, module) before any code exists.",
      "Úsalo para diseñar o revisar UNA parte (pantalla, proceso, módulo) antes de que exista código."},
     {"Writes the pseudocode and the local spec with acceptance criteria. Answers like: 'this decision needs "
      "a "
      "third branch and two fields'.",
      "Escribe el pseudocódigo y la spec local con criterios de aceptación. Responde cosas como: «esta "
      "decisión "
      "necesita una tercera rama y dos campos»."}},
    {{"3 · Build the approved code", "3 · Código de lo aprobado"},
     {"Use when the piece is ALREADY approved and what remains is writing or fixing its real code.",
      "Úsalo cuando la pieza YA está aprobada y queda escribir o corregir su código real."},
     {"Implements exactly the bounded context unit: respects interfaces, constraints and criteria. Never "
      "redesigns "
      "on its own.",
      "Implementa exactamente la unidad de contexto: respeta interfaces, restricciones y criterios. No "
      "rediseña "
      "por su cuenta."}},
};

}  // namespace

AgentCenterState::AgentCenterState(AppState* app, QObject* parent) : QObject(parent), app_(app) {}

std::optional<QString> AgentCenterState::load() {
    // Set before any call, so a load that fails also counts as done.
    loaded_ = true;
    std::optional<QString> failure;
    try {
        // If agentRoles() throws, the assignment doesn't happen and the roles of an earlier load
        // stay.
        if (app_->core()) roles_ = app_->core()->agentRoles();
    } catch (const AppException& error) {
        failure = errorText(error);
    }
    // Runs even after a role failure, since it also emits changed() for both lists. When both
    // fail, the role error is the one returned.
    const std::optional<QString> historyFailure = _loadHistory();
    return failure ? failure : historyFailure;
}

std::optional<QString> AgentCenterState::_loadHistory() {
    std::optional<QString> failure;
    // Emptied before asking, so a failure or a missing project leaves no entries from the project
    // shown before.
    history_.clear();
    try {
        if (app_->core() && app_->project()) history_ = app_->core()->listHistory(app_->project()->id);
    } catch (const AppException& error) {
        failure = errorText(error);
    }
    emit changed();
    return failure;
}

// The pointers lead into the editor's own node list, so they hold only until that blueprint is
// changed or replaced, as a decision does.
QList<const BlueprintNode*> AgentCenterState::pendingProposals() const {
    QList<const BlueprintNode*> result;
    if (EditorController* editor = app_->editor())
        for (const BlueprintNode& node : editor->blueprint.nodes)
            if (node.spec && node.spec->proposal) result.append(&node);
    return result;
}

const BlueprintNode* AgentCenterState::selectedNode() const {
    EditorController* editor = app_->editor();
    return editor ? editor->selectedNode() : nullptr;
}

std::optional<QString> AgentCenterState::approve(const QString& nodeId) {
    return decide(nodeId, true);
}

std::optional<QString> AgentCenterState::reject(const QString& nodeId) {
    return decide(nodeId, false);
}

// nullopt means there is no error to show, which also covers a missing editor and a refusal by the
// guard.
std::optional<QString> AgentCenterState::decide(const QString& nodeId, bool approve) {
    EditorController* editor = app_->editor();
    if (!editor) return std::nullopt;
    // The stored blueprint replaces the editor's: unsaved edits are asked about first.
    const bool mayGo = guardEdits ? guardEdits() : !editor->dirty;
    // The guard is a callback that could close or swap the editor, so the pointer fetched above is
    // not reused and the editor is asked for again.
    if (!mayGo || !app_->editor()) return std::nullopt;
    try {
        if (approve)
            app_->editor()->approveProposal(nodeId);
        else
            app_->editor()->rejectProposal(nodeId);
    } catch (const AppException& error) {
        // This path skips _loadHistory(), which would otherwise send the signal.
        emit changed();
        return errorText(error);
    }
    return _loadHistory();
}

QString AgentCenterState::contextText() const {
    EditorController* editor = app_->editor();
    const BlueprintNode* node = selectedNode();
    if (!editor || !node || !app_->core()) return QString();
    const Json context = app_->core()->componentContext(editor->blueprint.id, node->id);
    // Indents by two spaces and keeps accented letters unescaped; invalid UTF-8 is replaced
    // instead of making dump() throw.
    return toQString(context.dump(2, ' ', false, Json::error_handler_t::replace));
}

// "ingeniero" has index 1 and gets the second row. A role with an id outside `known` shows its own
// name, scope and responsibility, the same in both languages.
RoleText AgentCenterState::_roleText(const AgentRole& role) {
    const char* known[] = {"arquitecto", "ingeniero", "implementador"};
    for (int i = 0; i < 3; ++i) {
        if (role.id == QLatin1String(known[i]))
            return RoleText{LocalizedText::of(kRoleTexts[i][0]), LocalizedText::of(kRoleTexts[i][1]),
                            LocalizedText::of(kRoleTexts[i][2])};
    }
    return RoleText{LocalizedText::same(role.name), LocalizedText::same(role.scope),
                    LocalizedText::same(role.responsibility)};
}

LocalizedText AgentCenterState::_levelName(const QString& level) {
    if (level == QLatin1String("sistema")) return {QStringLiteral("system"), QStringLiteral("sistema")};
    if (level == QLatin1String("subsistema"))
        return {QStringLiteral("subsystem"), QStringLiteral("subsistema")};
    if (level == QLatin1String("componente"))
        return {QStringLiteral("component"), QStringLiteral("componente")};
    return LocalizedText::same(level);
}

// "componente" has no test of its own: it shares the last colour with unknown levels.
quint32 AgentCenterState::_levelColor(const QString& level) {
    if (level == QLatin1String("sistema")) return 0x8B5CF6;
    if (level == QLatin1String("subsistema")) return 0x3E7CA6;
    return 0x2DD4BF;
}

LocalizedText AgentCenterState::_actionLabel(const QString& action) {
    for (const ActionLabel& entry : kActionLabels)
        if (action == QLatin1String(entry.action)) return LocalizedText::of(entry.label);
    return LocalizedText::of(kOperation);
}

// Case-sensitive substring tests where the first match wins: "blueprint.save" gives the save icon,
// while "functionset.update" matches none and falls to history.
QString AgentCenterState::_actionIcon(const QString& action) {
    if (action.contains(QLatin1String("proposal")) || action.contains(QLatin1String("Propuesta")))
        return QStringLiteral("pending_actions");
    if (action.contains(QLatin1String("save"))) return QStringLiteral("save");
    if (action.contains(QLatin1String("create"))) return QStringLiteral("add");
    if (action.contains(QLatin1String("delete"))) return QStringLiteral("delete");
    return QStringLiteral("history");
}

// The hour shown is UTC, not local time: 14:05:09 at UTC+2 becomes 12:05:09. The date is dropped.
QString AgentCenterState::_time(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace vx::app
