/*
 * Runs the function-sets dialog against the core: it lists the open blueprint's sets, shows one
 * with its proposals, and creates, deletes, imports, approves or rejects on request. An operation
 * checks what it needs, calls the core, reloads through _loadSets and then sets its notice.
 * Exceptions caught on the way become the error line, and `changed` tells the dialog to redraw.
 * The shown set is also handed to the EditorController as its assist set, so the two must change
 * together. The controller is held by a QPointer and may be gone, above all after a question put
 * to the host.
 */
#include "state/function_sets_state.h"

#include <exception>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "services/function_set_answer.h"
#include "state/editor_controller.h"

namespace vx::app {
namespace {

constexpr Text kSelectFirst{"Select at least one block to create a function set",
                            "Selecciona al menos un bloque para crear un conjunto funcional"};
constexpr Text kCreated{"Function set “%1” created", "Conjunto «%1» creado"};
constexpr Text kCopied{"Context copied to the clipboard", "Contexto copiado al portapapeles"};
constexpr Text kSaveFirst{
    "Save the Blueprint before importing or approving proposals: applying would replace unsaved changes.",
    "Guarda el Blueprint antes de importar o aprobar propuestas: aplicarlas reemplazaría los cambios sin "
    "guardar."};
constexpr Text kImported{"Proposal imported; review it before approving",
                         "Propuesta importada; revísala antes de aprobar"};
constexpr Text kNotValid{"The proposal JSON is not valid", "El JSON de la propuesta no es válido"};
constexpr Text kApproved{"Proposal approved · revision %1", "Propuesta aprobada · revisión %1"};
constexpr Text kRejected{"Proposal rejected", "Propuesta rechazada"};

// Pairs the "op" text of a proposed change with its label. changeLabel scans the table, so the
// order of the entries does not matter.
struct OpLabel {
    const char* op;
    Text label;
};
constexpr OpLabel kOpLabels[] = {
    {"add_node", {"Add block", "Añadir bloque"}},
    {"update_node", {"Update block", "Modificar bloque"}},
    {"remove_node", {"Remove block", "Quitar bloque"}},
    {"add_connection", {"Add connection", "Añadir conexión"}},
    {"update_connection", {"Update connection", "Modificar conexión"}},
    {"remove_connection", {"Remove connection", "Quitar conexión"}},
};

using read::objectIfObject;
using read::textIfText;

}  // namespace

FunctionSetsState::FunctionSetsState(EditorController* controller, FunctionSetsHost* host, QObject* parent)
    : QObject(parent), controller_(controller), host_(host) {}

void FunctionSetsState::fail(const std::exception& error) {
    // errorMessage gives one text, which therefore serves for both languages.
    _error = LocalizedText::same(errorMessage(error));
}

// Fills locals of the caller rather than the fields. When the second read throws, the set and
// proposals on show still belong together.
void FunctionSetsState::readSet(const QString& id, FunctionSet& set, QList<FunctionSetProposal>& proposals) {
    VermiluxCore& core = *controller_->core();
    set = core.getFunctionSet(id);
    proposals = core.listFunctionSetProposals(id);
}

// Reloads the list and picks the set to show: selectId if given, else the one shown now, else the
// first listed. It catches core failures itself and turns them into the error line, so callers do
// not see them as exceptions.
void FunctionSetsState::_loadSets(const std::optional<QString>& selectId) {
    if (!controller_) return;
    try {
        QList<FunctionSetSummary> sets = controller_->core()->listFunctionSets(controller_->blueprint.id);
        std::optional<QString> wanted = selectId;
        if (!wanted && _set) wanted = _set->id;
        const auto listed = [&sets](const QString& id) {
            for (const FunctionSetSummary& summary : sets)
                if (summary.id == id) return true;
            return false;
        };
        // A wanted set that is no longer listed gives way to the first one. With sets a and b,
        // wanting c shows a; with no sets at all nothing is wanted.
        if (!wanted || !listed(*wanted))
            wanted = sets.isEmpty() ? std::nullopt : std::optional<QString>(sets.first().id);
        // Without sets there is nothing to read, so the set, its proposals and the canvas marking
        // are cleared together.
        if (!wanted) {
            _sets = std::move(sets);
            _set.reset();
            _proposals.clear();
            _error.reset();
            controller_->setAssistSet(std::nullopt);
            notify();
            return;
        }
        FunctionSet set;
        QList<FunctionSetProposal> proposals;
        readSet(*wanted, set, proposals);
        // The fields are assigned only after all reads have succeeded; a failure leaves the former
        // list and set on show beside the error. The set is copied into _set first because the
        // local is moved into the controller below.
        _sets = std::move(sets);
        _set = set;
        _proposals = std::move(proposals);
        _error.reset();
        controller_->setAssistSet(std::move(set));
    } catch (const std::exception& error) {
        fail(error);
    }
    notify();
}

void FunctionSetsState::_selectSet(const QString& id) {
    if (!controller_) return;
    try {
        FunctionSet set;
        QList<FunctionSetProposal> proposals;
        readSet(id, set, proposals);
        _set = set;
        _proposals = std::move(proposals);
        // The notice spoke of an earlier action, so it goes when the user picks another set.
        // _loadSets leaves it alone, since its callers set their own notice after the reload.
        _notice.reset();
        _error.reset();
        controller_->setAssistSet(std::move(set));
    } catch (const std::exception& error) {
        fail(error);
    }
    notify();
}

void FunctionSetsState::_createSet() {
    if (!controller_) return;
    const QStringList nodeIds = controller_->selectedNodeIds();
    // Checked before the name is asked for, so the user is not prompted for a set that could not
    // be made.
    if (nodeIds.isEmpty()) {
        _notice = LocalizedText::of(kSelectFirst);
        notify();
        return;
    }
    const std::optional<QString> name = host_->askSetName();
    // The prompt may have stayed open for a while: the dialog can be closed or the controller
    // destroyed by the time it returns. A name of blanks counts as a cancel.
    if (!name || name->trimmed().isEmpty() || !host_->shown() || !controller_) return;
    try {
        const FunctionSet created =
            controller_->core()->createFunctionSet(controller_->blueprint.id, *name, nodeIds);
        _instruction.clear();
        _proposalJson.clear();
        // Selects the new set by its id, which would otherwise lose to the set shown before.
        _loadSets(created.id);
        _notice = LocalizedText::filled(kCreated, *name);
    } catch (const std::exception& error) {
        fail(error);
    }
    notify();
}

void FunctionSetsState::_deleteSet() {
    if (!controller_ || !_set) return;
    // A copy, so that the set deleted is the one whose name was confirmed, whatever _set holds
    // once the question is answered.
    const FunctionSet shown = *_set;
    if (!host_->confirmDelete(shown.name) || !host_->shown() || !controller_) return;
    try {
        controller_->core()->deleteFunctionSet(shown.id);
        controller_->setAssistSet(std::nullopt);
        // Reset before the reload, because _loadSets keeps _set when its reads fail and would
        // leave the deleted set on show.
        _set.reset();
        _loadSets();
    } catch (const std::exception& error) {
        fail(error);
        // Needed only on this path; after a deletion _loadSets has already notified.
        notify();
    }
}

Json FunctionSetsState::_context() {
    if (!controller_ || !_set) throw StateError(QStringLiteral("No hay conjunto seleccionado"));
    return controller_->core()->functionSetContext(_set->id);
}

QString FunctionSetsState::contextText(const Json& context) {
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw instead.
    return QString::fromStdString(context.dump(2, ' ', false, Json::error_handler_t::replace));
}

void FunctionSetsState::_copyContext() {
    try {
        const QString text = contextText(_context());
        host_->copyToClipboard(text);
        _notice = LocalizedText::of(kCopied);
    } catch (const std::exception& error) {
        // A failed read is shown where the action started.
        fail(error);
    }
    notify();
}

void FunctionSetsState::_viewContext() {
    QString text;
    try {
        text = contextText(_context());
    } catch (const std::exception& error) {
        fail(error);
        notify();
        return;
    }
    host_->showContext(text);
}

void FunctionSetsState::_importProposal() {
    if (!controller_ || !_set) return;
    if (controller_->dirty) {
        _error = LocalizedText::of(kSaveFirst);
        notify();
        return;
    }
    // Text that gives no proposal is reported and stays in the field, so the user can correct it.
    const std::optional<Json> proposal = readFunctionSetAnswer(_proposalJson, _instruction);
    if (!proposal) {
        _error = LocalizedText::of(kNotValid);
        notify();
        return;
    }
    const QString setId = _set->id;
    try {
        controller_->core()->proposeFunctionSet(setId, *proposal);
        // Cleared only once the core has taken the proposal; when it refuses, the text stays for
        // another try.
        _proposalJson.clear();
        _loadSets(setId);
        _error.reset();
        _notice = LocalizedText::of(kImported);
    } catch (const std::exception& error) {
        fail(error);
    }
    notify();
}

// Refused while the blueprint has unsaved edits, because the approved blueprint replaces the one
// in memory. `proposal` may refer into _proposals, which _loadSets replaces, so its fields must
// not be read after that call.
void FunctionSetsState::_approve(const FunctionSetProposal& proposal) {
    if (!controller_) return;
    if (controller_->dirty) {
        _error = LocalizedText::of(kSaveFirst);
        notify();
        return;
    }
    _busy = true;
    _error.reset();
    notify();
    try {
        FunctionSetApproval approval = controller_->core()->approveFunctionSetProposal(proposal.id);
        // Read before the blueprint is moved away on the next line, as the notice still needs it.
        const qint64 revision = approval.blueprint.revision;
        controller_->replaceDocument(std::move(approval.blueprint));
        _loadSets(proposal.functionsetId);
        _notice = LocalizedText::filled(kApproved, revision);
    } catch (const std::exception& error) {
        fail(error);
    }
    if (host_->shown()) _busy = false;
    notify();
}

// Needs no check for unsaved edits, unlike _approve, since the open blueprint is not replaced.
void FunctionSetsState::_reject(const FunctionSetProposal& proposal) {
    if (!controller_) return;
    _busy = true;
    _error.reset();
    notify();
    try {
        controller_->core()->rejectFunctionSetProposal(proposal.id);
        _loadSets(proposal.functionsetId);
        _notice = LocalizedText::of(kRejected);
    } catch (const std::exception& error) {
        fail(error);
    }
    if (host_->shown()) _busy = false;
    notify();
}

void FunctionSetsState::close() {
    if (controller_) controller_->setAssistSet(std::nullopt);
}

// An op outside the table is shown as it stands, and a change without a textual "op" gets an empty
// label.
LocalizedText FunctionSetsState::changeLabel(const Json& change) {
    const QString op = textIfText(change, "op").value_or(QString());
    for (const OpLabel& entry : kOpLabels)
        if (op == QLatin1String(entry.op)) return LocalizedText::of(entry.label);
    return LocalizedText::same(op);
}

// Looks for a node object, then a connection object, then the bare ids. A node is named by its
// name before its id. A connection with only the source "a" reads "a → ?".
QString FunctionSetsState::changeTarget(const Json& change) {
    if (const Json* node = objectIfObject(change, "node")) {
        if (const auto name = textIfText(*node, "name")) return *name;
        return textIfText(*node, "id").value_or(QString());
    }
    if (const Json* connection = objectIfObject(change, "connection")) {
        return textIfText(*connection, "source").value_or(QStringLiteral("?")) + QStringLiteral(" → ") +
               textIfText(*connection, "target").value_or(QStringLiteral("?"));
    }
    if (const auto nodeId = textIfText(change, "node_id")) return *nodeId;
    return textIfText(change, "connection_id").value_or(QString());
}

}  // namespace vx::app
