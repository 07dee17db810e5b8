/*
 * Drives the prompt-project screen: it loads a project's designs, keeps the working draft in an
 * editor, evaluates and saves it, and applies what the assistants propose. Loading runs from _load
 * through _open to evaluateInto, and leaving a design parks its draft in buffers_, where _open
 * finds it again and _saveAll can still save it. Pseudocode that has not been applied lives
 * outside the editor and blocks saving until it is. Assistant and planning answers arrive later
 * through callbacks, so a ticket records what the request was based on and an answer is used only
 * while that still holds. State setters such as setError stay silent, and rebuild() is what tells
 * listeners to read the state again.
 */
#include "state/prompt_project_view_state.h"

#include <QPointer>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/common_texts.h"
#include "services/ai/ai_controller.h"
#include "services/planning_assistant.h"
#include "state/app_state.h"
#include "state/build_tasks_state.h"
#include "state/prompt_project_findings.h"
#include "state/prompt_project_modules.h"
#include "state/unsaved_sources.h"

namespace vx::app {
namespace {

const Text kUnsaved{"The design has unsaved changes.", "El diseño tiene cambios sin guardar."};
const Text kApplyPending{"Apply pending pseudocode before saving or exporting.",
                         "Aplica el pseudocódigo pendiente antes de guardar o exportar."};
const Text kConflict{
    "The design changed in another tool and edits conflict. Your draft is preserved. Details: ",
    "El diseño cambió en otra herramienta y hay ediciones en conflicto. Su borrador se conserva. "
    "Detalle: "};
// A prefix for withSuffix, so the trailing space matters: revision 7 gives "Saved · revision 7".
const Text kSaved{"Saved · revision ", "Guardado · revisión "};
const Text kPromptProjectViewStateOpenProjectFirst{"Open a project before importing its design.",
                                                   "Abre un proyecto antes de importar su diseño."};
const Text kImported{"PromptProject created from the current project.",
                     "PromptProject creado desde el proyecto actual."};
const Text kAlreadyImported{"This project already has a PromptProject.",
                            "Este proyecto ya tiene PromptProject."};
const Text kFindingRemains{
    "The finding remains open. Review the guidance and apply the field changes.",
    "El hallazgo sigue pendiente. Revise la indicación y aplique los cambios del campo."};
const Text kFindingResolved{"Finding resolved in the draft. Press Save to keep the correction.",
                            "Hallazgo resuelto en el borrador. Pulse Guardar para conservar la corrección."};
const Text kAssistantPending{
    "Apply pending pseudocode first so AI can review your current logic.",
    "Aplica primero el pseudocódigo pendiente para que la IA revise tu lógica actual."};
const Text kNoUsableProposal{"The assistant returned no usable proposal. Nothing was applied.",
                             "El asistente no devolvió una propuesta utilizable. No se aplicó nada."};
// %1 is filled with the number of changes the core reports for the applied proposal.
const Text kPromptProjectViewStateProposalApplied{
    "Proposal applied (%1 change(s)). Save to version it.",
    "Propuesta aplicada (%1 cambio(s)). Guarda para versionarla."};
const Text kPseudoApplied{"Pseudocode applied to the process.", "Pseudocódigo aplicado al proceso."};
const Text kPseudoNotCompiling{"The pseudocode does not compile: ", "El pseudocódigo no compila: "};
const Text kSyntaxError{"syntax error", "error de sintaxis"};
const Text kPlanningPending{"Apply pending pseudocode first.", "Aplique primero el pseudocódigo pendiente."};
const Text kPlanningChanged{
    "The project changed during planning. The proposal was not applied; your changes are preserved. Start "
    "another review.",
    "El proyecto cambió durante la planeación. No se aplicó la propuesta; sus cambios se conservan. Inicie "
    "otra revisión."};
const Text kPlanningApplied{
    "Planning applied to the draft. %1 findings remain to review. Select Save to keep the changes.",
    "Planeación aplicada al borrador. Quedan %1 hallazgos por revisar. Pulse Guardar para conservar los "
    "cambios."};
const Text kFindGaps{"Identify what this module lacks for a verifiable MEGAPROMPT; do not invent decisions.",
                     "Identifica lo que falta en este módulo para un MEGAPROMPT verificable; no inventes "
                     "decisiones."};
const Text kClarifyLogic{
    "Clarify inputs, outputs, decisions and errors. Check consistency with existing data and requirements.",
    "Aclara entradas, salidas, decisiones y errores. Comprueba coherencia con datos y requisitos "
    "existentes."};
const Text kNotSaved{"The design could not be saved.", "No se pudo guardar el diseño."};
const Text kLaidOut{"Diagram auto-laid out by layers.", "Diagrama autoordenado por capas."};

// Used for messages that exist in one language only, such as the text of a core exception.
LocalizedText same(const QString& text) {
    return LocalizedText::same(text);
}

LocalizedText withSuffix(const Text& prefix, const QString& suffix) {
    return {QString::fromUtf8(prefix.en) + suffix, QString::fromUtf8(prefix.es) + suffix};
}

using read::member;
using read::textOf;

// A missing or non-numeric coordinate reads as 0, so a node that was never placed looks the same
// as one at the origin.
double coordinate(const Json& node, const char* key) {
    const Json& value = member(node, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

}  // namespace

// The fields that _load and _inputsChanged depend on are filled before the signals are connected,
// and _load runs last because it lists the designs of loadedProjectId_.
PromptProjectViewState::PromptProjectViewState(AppState* app, QObject* parent)
    : QObject(parent), app_(app), buildTasks_(std::make_unique<BuildTasksState>(this)) {
    // Both callbacks capture this, so the destructor must unregister the handle.
    unsavedHandle_ =
        registerUnsavedSource({kUnsaved, [this] { return anyDirty(); }, [this] { return _saveAll(); }});
    selectedModule_ = _validModule(app_->designSection());
    loadedProjectId_ = app_->project() ? app_->project()->id : QString();
    // Recorded as already seen, so the first change signal from the app is not taken for a request
    // to move to another module.
    lastSection_ = app_->designSection();
    lastRequest_ = app_->designRequest();
    connect(app_, &AppState::changed, this, &PromptProjectViewState::_inputsChanged);
    // The bar and the header follow whether an AI provider is configured.
    if (app_->ai()) connect(app_->ai(), &AiController::changed, this, [this] { rebuild(); });
    _load();
}

PromptProjectViewState::~PromptProjectViewState() {
    // Without this the registry would go on calling lambdas that point to a destroyed object.
    unregisterUnsavedSource(unsavedHandle_);
}

VermiluxCore* PromptProjectViewState::core() const {
    return app_->core();
}

QString PromptProjectViewState::promptProjectId() const {
    return promptProject_ ? promptProject_->id : QString();
}

bool PromptProjectViewState::isExpanded(const QString& key, bool byDefault) const {
    // The default applies only until setExpanded has stored a choice for the key; after that the
    // stored value wins, even when it is false.
    return expanded_.value(key, byDefault);
}

void PromptProjectViewState::setExpanded(const QString& key, bool open) {
    expanded_[key] = open;
}

// The design id comes first so that two designs keep separate open sections: design "p1" and
// section "identity-scope" give "p1-identity-scope".
QString PromptProjectViewState::expansionKey(const QString& sectionOrRecord) const {
    return promptProjectId() + QLatin1Char('-') + sectionOrRecord;
}

// Adds the selected module as well, so the same anchor name on two modules gives two keys:
// "p1/identity/scope" and "p1/contexts/scope".
QString PromptProjectViewState::anchorKey(const QString& anchor) const {
    return promptProjectId() + QLatin1Char('/') + selectedModule_ + QLatin1Char('/') + anchor;
}

void PromptProjectViewState::rebuild() {
    emit changed();
}

// Only stores the text; callers follow with rebuild() to have it shown.
void PromptProjectViewState::setError(const std::optional<LocalizedText>& text) {
    errorText_ = text;
}

// Refreshes report_ for the working document. A core exception passes through to the caller, and
// report_ and evaluated_ then keep their former values, so the next call tries again.
void PromptProjectViewState::evaluateInto() {
    if (!editor_) {
        setReport(EvaluationReport::empty());
        return;
    }
    // The evaluation is a pure function of the document, and a module change
    // asks for it again though nothing was edited: a long document would pay
    // for the same report at every move.
    const Json& working = editor_->workingDocument();
    // evaluated_ is the document that report_ was made from; an equal document means the report
    // still holds.
    if (evaluated_ && *evaluated_ == working) return;
    report_ = core()->evaluatePromptProject(editor_->snapshot());
    evaluated_ = working;
}

// Installs a report that did not come from evaluateInto. Clearing evaluated_ makes the next
// evaluateInto ask the core again instead of trusting a match with an older document.
void PromptProjectViewState::setReport(const EvaluationReport& report) {
    report_ = report;
    evaluated_.reset();
}

// A new editor object is made rather than the old one refilled, because assistant and planning
// bindings compare the editor's address to notice that the draft was replaced. replacements_ goes
// up when a whole document comes in, not for a field edit through _edit.
void PromptProjectViewState::newEditorOn(const Json& document) {
    editor_ = std::make_shared<PromptProjectEditor>(document);
    ++replacements_;
}

// Drops the draft without keeping it, so a caller that may need it again calls _remember first.
// The report is left alone; _load replaces it when the project has no designs.
void PromptProjectViewState::closeDraft() {
    promptProject_.reset();
    editor_.reset();
    pendingPseudocode_.clear();
    pseudocodeErrors_.clear();
    assistantTexts_.clear();
    assistantNote_.clear();
    buildTasks_->reset();
}

// Pending pseudocode counts as unsaved work because the editor does not know of it until
// _applyPseudocode succeeds.
bool PromptProjectViewState::_dirty() const {
    return (editor_ && editor_->changed()) || !pendingPseudocode_.isEmpty();
}

// Covers the open design and the parked ones, including designs of projects the user has since
// left.
bool PromptProjectViewState::anyDirty() const {
    if (_dirty()) return true;
    for (auto it = buffers_.cbegin(); it != buffers_.cend(); ++it) {
        // The entry for the open design dates from the last time it was left, so its pending
        // pseudocode may be out of date; _dirty has already looked at the live state.
        if (promptProject_ && it.key() == promptProject_->id) continue;
        if ((it->editor && it->editor->changed()) || !it->pendingPseudocode.isEmpty()) return true;
    }
    return false;
}

// ---- lifecycle ----

void PromptProjectViewState::_load() {
    // Without a core library the shell shows its start-up error instead.
    if (!core()) return;
    // Filled first and stored only after the call succeeds, so a failed listing leaves the former
    // list and the open draft in place.
    QList<PromptProjectSummary> list;
    try {
        list = core()->listPromptProjects(loadedProjectId_);
    } catch (const AppException& error) {
        setError(same(error.toString()));
        rebuild();
        return;
    }
    summaries_ = list;
    errorText_.reset();
    if (list.isEmpty()) {
        closeDraft();
        setReport(EvaluationReport::empty());
        rebuild();
        return;
    }
    // Stays on the open design while it is still listed and otherwise takes the first one. With
    // designs a and b listed and b open, b is kept and _open returns at once, leaving its unsaved
    // edits untouched; if b has gone, a is opened.
    QString id = list.first().id;
    if (promptProject_) {
        for (const PromptProjectSummary& summary : list)
            if (summary.id == promptProject_->id) id = summary.id;
    }
    try {
        _open(id);
    } catch (const AppException& error) {
        setError(same(error.toString()));
    }
    rebuild();
}

// Lays out the diagrams that nobody has placed yet. A diagram qualifies when it has at least two
// nodes and all of them are at the origin: (0,0) and (0,0) is laid out, (0,0) and (40,0) is not,
// and a single node at the origin is left alone. Needs an editor.
void PromptProjectViewState::placeUnplacedDiagrams() {
    // The ids are gathered before any layout because the records are pointers into the working
    // document, which the placement below changes.
    QStringList unplaced;
    for (const Json* diagram : _moduleRecords(QStringLiteral("diagrams"), editor_->workingDocument())) {
        const Json& nodes = member(*diagram, "nodes");
        if (!nodes.is_array()) continue;
        int count = 0;
        bool allAtOrigin = true;
        for (const Json& node : nodes) {
            if (!node.is_object()) continue;
            ++count;
            if (coordinate(node, "x") != 0 || coordinate(node, "y") != 0) allAtOrigin = false;
        }
        if (count >= 2 && allAtOrigin) unplaced.append(textOf(member(*diagram, "id")));
    }
    // Not an edit: an untouched design opens clean, and the placement goes
    // with the user's next save.
    for (const QString& id : unplaced)
        editor_->placeDocument(core()->promptProjectLayoutDiagram(editor_->snapshot(), id));
}

// Makes a design the current one, from its parked buffer if there is one and otherwise from the
// core. Opening the design that is already open does nothing. Core exceptions go to the caller,
// and _load and _switchTo turn them into the error text.
void PromptProjectViewState::_open(const QString& promptProjectId) {
    if (promptProject_ && promptProject_->id == promptProjectId && editor_) return;
    // The buffer is copied and the stored design fetched before any member changes, so a failed
    // read leaves the current draft as it was.
    std::optional<DesignBuffer> buffer;
    PromptProject taken;
    if (buffers_.contains(promptProjectId)) {
        buffer = buffers_.value(promptProjectId);
        taken = buffer->promptProject;
    } else {
        taken = core()->getPromptProject(promptProjectId);
    }
    // Must run while promptProject_, selectedModule_ and the other members still describe the
    // design being left.
    _remember();
    _invalidateAssistant();
    // A new generation marks the move to another design, and the focus and follow request of the
    // old one are dropped with it.
    ++navigationGeneration_;
    focusAnchor_.reset();
    focusFinding_.reset();
    followRequest_.reset();
    buildTasks_->reset();

    promptProject_ = taken;
    if (buffer) {
        // The buffer shares the editor object instead of copying it, so the unsaved edits come
        // back as they were left.
        editor_ = buffer->editor;
        ++replacements_;
    } else {
        newEditorOn(taken.document);
    }
    placeUnplacedDiagrams();
    evaluateInto();
    // The unapplied texts return with their error messages and the module the user was on. A
    // design opened afresh keeps the module already selected.
    if (buffer) {
        pendingPseudocode_ = buffer->pendingPseudocode;
        pseudocodeErrors_ = buffer->pseudocodeErrors;
        assistantTexts_ = buffer->assistantTexts;
        selectedModule_ = buffer->selectedModule;
    } else {
        pendingPseudocode_.clear();
        pseudocodeErrors_.clear();
        assistantTexts_.clear();
    }
    // Read after selectedModule_ is settled, since the notes are kept per module.
    assistantNote_ = assistantTexts_.value(selectedModule_);
    statusText_.reset();
    errorText_.reset();
}

void PromptProjectViewState::_switchTo(const QString& promptProjectId) {
    try {
        _open(promptProjectId);
    } catch (const AppException& error) {
        setError(same(error.toString()));
    }
    rebuild();
}

// Parks the open draft in buffers_, replacing any earlier entry for the same design. Does nothing
// when no design is open.
void PromptProjectViewState::_remember() {
    if (!promptProject_ || !editor_) return;
    // The note being typed lives in assistantNote_ and has to be put back in the map before the
    // map is copied.
    assistantTexts_[selectedModule_] = assistantNote_;
    buffers_[promptProject_->id] = DesignBuffer{*promptProject_,   editor_,         pendingPseudocode_,
                                                pseudocodeErrors_, selectedModule_, assistantTexts_};
}

// Creates a design named after the current project and reloads the list. Does nothing without a
// project or when the project has no id.
void PromptProjectViewState::_createEmpty() {
    const auto& project = app_->project();
    if (!project || project->id.isEmpty()) return;
    busy_ = true;
    errorText_.reset();
    // Announces the busy state before the core call, which runs synchronously.
    rebuild();
    try {
        core()->createPromptProject(project->name, project->id);
        _load();
    } catch (const AppException& error) {
        setError(same(error.toString()));
    }
    busy_ = false;
    rebuild();
}

void PromptProjectViewState::_import() {
    const auto& project = app_->project();
    if (!project) {
        setError(LocalizedText::of(kPromptProjectViewStateOpenProjectFirst));
        rebuild();
        return;
    }
    busy_ = true;
    errorText_.reset();
    rebuild();
    try {
        // The result says whether a design was created or one was already there; both cases reload
        // the list and differ only in the notice.
        const PromptProjectFromProject result = core()->promptProjectFromProject(project->id);
        _load();
        emit notice(LocalizedText::of(result.created ? kImported : kAlreadyImported));
    } catch (const AppException& error) {
        setError(same(error.toString()));
    }
    busy_ = false;
    rebuild();
}

void PromptProjectViewState::_reloadList() {
    try {
        summaries_ = core()->listPromptProjects(loadedProjectId_);
    } catch (const AppException&) {
        // The list stays as it was.
    }
}

// Brings in a newer stored revision without losing the draft: the user's edits are rebased from
// the document they started on to the stored one. An unchanged revision costs one read and alters
// nothing. Exceptions reach the caller.
void PromptProjectViewState::_refreshFromStorage() {
    if (!promptProject_ || !editor_) return;
    const PromptProject stored = core()->getPromptProject(promptProject_->id);
    if (stored.revision == promptProject_->revision) return;
    editor_->rebaseDocument(promptProject_->document, stored.document);
    // Moves on only after the rebase has gone through. If the rebase throws, the old base and
    // revision remain and the next call attempts it again.
    promptProject_ = stored;
    ++replacements_;
    _invalidateAssistant();
    evaluateInto();
    dropSettledRefusal();
}

// Saves the open draft and returns false with errorText_ set when it is refused, which _saveAll
// relies on for its message. The one silent refusal is having no design open.
bool PromptProjectViewState::_save() {
    if (!promptProject_ || !editor_) return false;
    if (!pendingPseudocode_.isEmpty()) {
        setError(LocalizedText::of(kApplyPending));
        // Takes the user to the module where the pending text can be applied; the error set above
        // survives because _selectModule does not clear errorText_.
        _selectModule(QStringLiteral("processes"));
        rebuild();
        return false;
    }
    _invalidateAssistant();
    busy_ = true;
    errorText_.reset();
    rebuild();
    try {
        // Rebasing comes before the save so that a revision stored by another tool is merged into
        // the draft rather than overwritten by it.
        _refreshFromStorage();
        const PromptProject saved = core()->savePromptProject(promptProject_->id, editor_->snapshot(),
                                                              QStringLiteral("Edición manual"));
        promptProject_ = saved;
        // The editor starts over from the document the core returned, which becomes the base for
        // later edits and rebases.
        newEditorOn(saved.document);
        const LocalizedText status = withSuffix(kSaved, QString::number(saved.revision));
        statusText_ = status;
        _reloadList();
        // Must come before the focus check below, which looks the finding up in report_.
        evaluateInto();
        // A correction saved is done with: the finding no longer waits on screen.
        if (focusFinding_ && !focusStillOpen()) {
            focusFinding_.reset();
            focusAnchor_.reset();
        }
        emit notice(status);
    } catch (const AppException& error) {
        setError(same(error.toString()));
        busy_ = false;
        rebuild();
        return false;
    }
    busy_ = false;
    rebuild();
    return true;
}

// Saves a parked draft without opening it, with the same refusal for pending pseudocode and the
// same rebase as _save. The id must already be a key of buffers_, because operator[] would
// otherwise add an entry with no editor.
bool PromptProjectViewState::saveBuffer(const QString& promptProjectId) {
    DesignBuffer& buffer = buffers_[promptProjectId];
    if (!buffer.pendingPseudocode.isEmpty()) {
        setError(LocalizedText::of(kApplyPending));
        return false;
    }
    try {
        const PromptProject stored = core()->getPromptProject(promptProjectId);
        if (stored.revision != buffer.promptProject.revision) {
            buffer.editor->rebaseDocument(buffer.promptProject.document, stored.document);
            // Base document and revision move together with the rebased editor; if the save then
            // fails, a retry starts from this revision instead of rebasing the same changes twice.
            buffer.promptProject = stored;
        }
        const PromptProject saved = core()->savePromptProject(promptProjectId, buffer.editor->snapshot(),
                                                              QStringLiteral("Edición manual"));
        buffer.promptProject = saved;
        // Gives the parked design a fresh editor, so _saveAll passes over it if it is run again
        // after a later failure.
        buffer.editor = std::make_shared<PromptProjectEditor>(saved.document);
    } catch (const AppException& error) {
        setError(same(error.toString()));
        return false;
    }
    return true;
}

// Saves the open draft first and then each parked one that has changes, stopping at the first
// failure. It reports failure by throwing a StateError with the reason in the current language;
// drafts saved before that point stay saved.
bool PromptProjectViewState::_saveAll() {
    // The close is asked from anywhere in the app: a save that stops says why
    // there, not only in this screen's band.
    const auto refused = [this] {
        const std::optional<LocalizedText> reason = errorText_;
        const LocalizedText text = reason && !reason->isEmpty() ? *reason : LocalizedText::of(kNotSaved);
        return StateError(text.in(AppLocalizations::of()));
    };
    // Cleared so that the reason thrown below comes from this run and not from an older message.
    errorText_.reset();
    if (_dirty() && !_save()) throw refused();
    // keys() returns a copy, so the loop does not iterate over the container that saveBuffer
    // writes to.
    for (const QString& id : buffers_.keys()) {
        if (promptProject_ && id == promptProject_->id) continue;
        const DesignBuffer& buffer = buffers_[id];
        if (!(buffer.editor && buffer.editor->changed()) && buffer.pendingPseudocode.isEmpty()) continue;
        if (!saveBuffer(id)) {
            // Earlier drafts may have been saved before this one failed, so the list is read again
            // before throwing.
            _reloadList();
            rebuild();
            throw refused();
        }
    }
    _reloadList();
    rebuild();
    return true;
}

void PromptProjectViewState::_showFailure(const std::exception& error) {
    setError(shownFailure(error));
    rebuild();
}

// Returns to the document last loaded, merged or saved, without reading storage again. Pending
// pseudocode goes too, as it would otherwise keep the design dirty.
void PromptProjectViewState::_discard() {
    if (!promptProject_) return;
    newEditorOn(promptProject_->document);
    pendingPseudocode_.clear();
    pseudocodeErrors_.clear();
    _invalidateAssistant();
    try {
        evaluateInto();
    } catch (const AppException& error) {
        setError(same(error.toString()));
    }
    statusText_.reset();
    rebuild();
}

// Changes the module within the open design and clears what belonged to the old one: focus, follow
// request, build tasks and any assistant proposal. When the module is already selected it returns
// without a rebuild, so callers that changed something else must rebuild themselves.
void PromptProjectViewState::_selectModule(const QString& module) {
    const QString target = _validModule(module);
    if (target == selectedModule_) return;
    // The note is filed under the old module, so this has to precede the assignment to
    // selectedModule_.
    assistantTexts_[selectedModule_] = assistantNote_;
    selectedModule_ = target;
    focusAnchor_.reset();
    focusFinding_.reset();
    followRequest_.reset();
    buildTasks_->reset();
    ++navigationGeneration_;
    // Passes the new section to the app, because _inputsChanged reads the section from there and
    // hands it back to _selectModule.
    app_->setDesignSectionQuietly(target);
    _invalidateAssistant();
    assistantNote_ = assistantTexts_.value(target);
    if (editor_) {
        try {
            // Cheap when nothing was edited, since evaluateInto keeps the report of an equal
            // document.
            evaluateInto();
        } catch (const AppException& error) {
            setError(same(error.toString()));
        }
    }
    rebuild();
}

// The way field edits reach the document. Each edit drops the current proposal, which was made for
// the earlier text; the report is not recomputed here but in _reevaluate.
void PromptProjectViewState::_edit(const std::function<void(PromptProjectEditor&)>& change) {
    if (!editor_) return;
    change(*editor_);
    _invalidateAssistant();
    rebuild();
}

// Reacts to a change in the app. Within the same project it merges newer stored work and moves to
// another module only if the section or request differs from the last one seen; for another
// project it parks the draft and loads that project's designs.
void PromptProjectViewState::_inputsChanged() {
    const QString projectId = app_->project() ? app_->project()->id : QString();
    const QString section = app_->designSection();
    const qint64 request = app_->designRequest();
    if (projectId == loadedProjectId_) {
        try {
            _refreshFromStorage();
        } catch (const AppException& error) {
            setError(withSuffix(kConflict, error.toString()));
        }
        // The app signals for many reasons, and without this check an unrelated change would ask
        // for the section again.
        if (section == lastSection_ && request == lastRequest_) {
            rebuild();
            return;
        }
        lastSection_ = section;
        lastRequest_ = request;
        _selectModule(section);
        rebuild();
        return;
    }
    // The draft must be parked before closeDraft clears it; returning to the project later brings
    // it back through _open.
    _remember();
    closeDraft();
    // Set before _load, which lists the designs of this project.
    loadedProjectId_ = projectId;
    _invalidateAssistant();
    lastSection_ = section;
    lastRequest_ = request;
    _load();
    // Comes after _load because reopening a parked design restores the module it was left on; the
    // section the app asks for takes precedence.
    _selectModule(section);
    rebuild();
}

// ---- findings ----

void PromptProjectViewState::_followFinding(const Finding& finding) {
    static const Json empty = Json::object();
    // The module is selected first because _selectModule clears the focus and the follow request,
    // which are set below.
    _selectModule(_findingModule(finding, editor_ ? editor_->workingDocument() : empty));
    const Json& document = editor_ ? editor_->workingDocument() : empty;
    _invalidateAssistant();
    focusFinding_ = finding;
    // The anchor is looked up in selectedModule_, not in the raw result of _findingModule, since
    // _validModule may have replaced an unknown key with "identity".
    const QString anchor = _findingAnchor(finding, selectedModule_, document);
    focusAnchor_ = anchor;
    // Raised even if the module stayed the same, so following the same finding twice yields two
    // distinct requests.
    ++navigationGeneration_;
    QStringList toOpen;
    const QString section = _sectionForAnchor(anchor);
    if (!section.isEmpty()) toOpen.append(expansionKey(section));
    for (const QString& id : _recordsToOpen(selectedModule_, anchor, document))
        toOpen.append(expansionKey(id));
    // Opens the section and record cards in the state itself, so they are already expanded when
    // listeners rebuild.
    for (const QString& key : toOpen)
        expanded_[key] = true;
    statusText_ = same(finding.message);
    followRequest_ = FollowRequest{navigationGeneration_, selectedModule_, anchor, toOpen};
    rebuild();
}

// Hands the request out once, so a later rebuild does not repeat the jump. The explicit reset is
// needed because moving from an optional leaves it engaged.
std::optional<FollowRequest> PromptProjectViewState::takeFollowRequest() {
    std::optional<FollowRequest> request = std::move(followRequest_);
    followRequest_.reset();
    return request;
}

// Evaluates the draft again after edits and settles the finding being followed. If the core
// refuses, the last report stays and no error is shown.
void PromptProjectViewState::_reevaluate() {
    if (!editor_) return;
    EvaluationReport fresh;
    try {
        fresh = core()->evaluatePromptProject(editor_->snapshot());
    } catch (const AppException&) {
        return;
    }
    report_ = fresh;
    // Records the document so that evaluateInto can reuse this report while nothing changes.
    evaluated_ = editor_->workingDocument();
    if (focusFinding_) {
        if (focusStillOpen()) {
            statusText_ = LocalizedText::of(kFindingRemains);
        } else {
            // With nothing unsaved (the draft went back to the stored one)
            // there is no correction to save.
            if (_dirty()) {
                statusText_ = LocalizedText::of(kFindingResolved);
            } else {
                statusText_.reset();
            }
            focusFinding_.reset();
            focusAnchor_.reset();
        }
    }
    rebuild();
}

// Compares code and target only, so a finding whose message was reworded by the new evaluation
// still counts as the same one.
bool PromptProjectViewState::focusStillOpen() const {
    if (!focusFinding_) return false;
    for (const Finding& finding : report_.findings)
        if (finding.code == focusFinding_->code && finding.target == focusFinding_->target) return true;
    return false;
}

// ---- megaprompt ----

MegapromptPage PromptProjectViewState::_megaprompt() {
    MegapromptPage page;
    page.pendingPseudocode = !pendingPseudocode_.isEmpty();
    if (!editor_) return page;
    const Json snapshot = editor_->snapshot();
    // The serialised snapshot is the cache key: the master prompt is asked for again only when the
    // document text differs.
    const QString key = QString::fromStdString(snapshot.dump());
    if (key != megapromptKey_) {
        try {
            megapromptText_ = core()->promptProjectMasterPrompt(snapshot);
            // The key is stored only after the text has been produced, so a failed request is
            // repeated on the next call instead of serving an old text as current.
            megapromptKey_ = key;
        } catch (const AppException& error) {
            page.failure = error.toString();
            return page;
        }
    }
    page.text = megapromptText_;
    return page;
}

// ---- assistant ----

bool PromptProjectViewState::_assistantAvailable() const {
    return app_->ai() && app_->ai()->isConfigured();
}

// Cancels whatever the assistant is doing for the current draft. The request itself is not
// stopped; raising the generation makes its late answer count as stale, and clearing the busy flag
// lets a new request start meanwhile.
void PromptProjectViewState::_invalidateAssistant() {
    ++assistantGeneration_;
    draft_.reset();
    binding_.reset();
    assistantBusy_ = false;
    assistantMessage_.reset();
}

// A proposal may be applied only to exactly what it was made for: the same editor, design, module
// and document text. An edit or a module change in between makes this false.
bool PromptProjectViewState::_canApplyDraft() const {
    return draft_ && draft_->preview.valid && binding_ && editor_ && binding_->editor == editor_.get() &&
           promptProjectId() == binding_->promptProjectId && selectedModule_ == binding_->module &&
           editor_->snapshotText() == binding_->documentText;
}

// Replaces the document with the one the core builds from the draft and the proposal. A failure is
// shown in the assistant's message, not in the screen's error text.
void PromptProjectViewState::_applyDraft() {
    if (!draft_ || !editor_ || !_canApplyDraft()) return;
    try {
        const AppliedProposal applied =
            core()->applyPromptProjectProposal(editor_->snapshot(), draft_->proposal);
        editor_->replaceDocument(applied.document);
        ++replacements_;
        // Clears draft_, so the proposal may not be read after this; the lines below use the
        // copied result instead.
        _invalidateAssistant();
        statusText_ = LocalizedText::filled(kPromptProjectViewStateProposalApplied,
                                            QString::number(applied.changes.size()));
        evaluateInto();
        // Runs silently so that neither the layout's status nor a layout failure replaces the
        // message about the applied proposal.
        if (selectedModule_ == QLatin1String("diagrams")) _autoLayout(QString(), true);
    } catch (const AppException& error) {
        assistantMessage_ = same(error.toString());
    }
    rebuild();
}

void PromptProjectViewState::_rejectDraft() {
    draft_.reset();
    rebuild();
}

// Joins the given instruction, the followed finding and the trimmed note with blank lines, leaving
// out the ones that are absent. Instruction "A" with a finding "B", suggestion "C" and no note
// gives A, a blank line, then B and C on consecutive lines.
QString PromptProjectViewState::_assistantInstruction(const QString& instruction) const {
    QStringList parts;
    if (!instruction.isEmpty()) parts.append(instruction);
    if (focusFinding_) parts.append(focusFinding_->message + QLatin1Char('\n') + focusFinding_->suggestion);
    const QString note = assistantNote_.trimmed();
    if (!note.isEmpty()) parts.append(note);
    return parts.join(QStringLiteral("\n\n"));
}

// Checks that a request can start and returns the ticket it must be answered with, or nothing.
// Pending pseudocode and a missing provider leave a message; a request already running or no open
// draft is refused silently.
std::optional<AssistantTicket> PromptProjectViewState::_startAssistant(const QString& instruction) {
    if (!editor_ || assistantBusy_) return std::nullopt;
    if (!pendingPseudocode_.isEmpty()) {
        assistantMessage_ = LocalizedText::of(kAssistantPending);
        rebuild();
        return std::nullopt;
    }
    if (!_assistantAvailable()) {
        assistantMessage_ = LocalizedText::of(kConnectAiProvider);
        rebuild();
        return std::nullopt;
    }
    AssistantTicket ticket;
    ticket.snapshot = editor_->snapshot();
    // The text in the binding is later compared with snapshotText(), so the two must serialise the
    // document in the same way.
    ticket.binding = {editor_.get(), promptProjectId(), selectedModule_,
                      QString::fromStdString(ticket.snapshot.dump())};
    // Taking a new generation also makes tickets from earlier requests stale.
    ticket.generation = ++assistantGeneration_;
    ticket.instruction = _assistantInstruction(instruction);
    assistantBusy_ = true;
    assistantMessage_.reset();
    draft_.reset();
    rebuild();
    return ticket;
}

// Beyond the generation it compares the draft itself, which catches changes that replace the
// document without calling _invalidateAssistant, such as _autoLayout.
bool PromptProjectViewState::_matchesAssistant(const AssistantTicket& ticket) const {
    return assistantGeneration_ == ticket.generation && editor_ && editor_.get() == ticket.binding.editor &&
           promptProjectId() == ticket.binding.promptProjectId && selectedModule_ == ticket.binding.module &&
           editor_->snapshotText() == ticket.binding.documentText;
}

// Stores the answer for the user to apply or reject; the document is not touched here. An answer
// without a draft turns into a message.
void PromptProjectViewState::_assistantAnswered(const AssistantTicket& ticket,
                                                const std::optional<ProposalDraft>& draft) {
    if (_matchesAssistant(ticket)) {
        draft_ = draft;
        binding_ = ticket.binding;
        if (draft)
            assistantMessage_.reset();
        else
            assistantMessage_ = LocalizedText::of(kNoUsableProposal);
    }
    // Looks at the generation alone. An answer dropped because the text changed still ends its own
    // busy state, while one overtaken by a newer request must leave that request's busy flag on.
    if (assistantGeneration_ == ticket.generation) assistantBusy_ = false;
    rebuild();
}

void PromptProjectViewState::_assistantFailed(const AssistantTicket& ticket, const LocalizedText& failure) {
    if (_matchesAssistant(ticket)) assistantMessage_ = failure;
    if (assistantGeneration_ == ticket.generation) assistantBusy_ = false;
    rebuild();
}

QString PromptProjectViewState::languageCode() {
    return AppLocalizations::of().isSpanish() ? QStringLiteral("es") : QStringLiteral("en");
}

QString PromptProjectViewState::findGapsInstruction() {
    return LocalizedText::of(kFindGaps).in(AppLocalizations::of());
}

QString PromptProjectViewState::clarifyLogicInstruction() {
    return LocalizedText::of(kClarifyLogic).in(AppLocalizations::of());
}

// Without a controller the returned function reports a failure through its callback, so callers
// handle a missing provider the same way as a failed request.
AiCompletionFn PromptProjectViewState::_completion() const {
    AiController* ai = app_->ai();
    if (!ai) {
        return [](const QString&, const QString&, int, bool, const AiTextDone& done) {
            done(AiOutcome<QString>::failure(
                std::make_exception_ptr(AiException(QStringLiteral("No AI provider is connected")))));
        };
    }
    return ai->client().completionFn();
}

// Starts a request and routes its outcome to _assistantAnswered or _assistantFailed together with
// the ticket it was started with.
void PromptProjectViewState::_askAssistant(const QString& instruction) {
    std::optional<AssistantTicket> ticket = _startAssistant(instruction);
    if (!ticket) return;
    const PromptProjectAssistant assistant(core(), _completion());
    // The screen state may be destroyed before the answer arrives; the guarded pointer then reads
    // as null and the callback returns.
    QPointer<PromptProjectViewState> self(this);
    const AssistantTicket kept = *ticket;
    assistant.propose(ticket->snapshot, ticket->binding.module, ticket->instruction,
                      [self, kept](const AiOutcome<std::optional<ProposalDraft>>& outcome) {
                          if (!self) return;
                          if (outcome.ok())
                              self->_assistantAnswered(kept, outcome.value());
                          else
                              self->_assistantFailed(kept, shownFailure(outcome.error()));
                      });
}

// Opens the planning wizard on a snapshot of the draft. Only one run is allowed at a time, and
// planning_ stays set until _planningClosed is reached.
void PromptProjectViewState::_completePlanning() {
    if (planning_ || !editor_ || !promptProject_) return;
    if (!_assistantAvailable()) {
        setError(LocalizedText::of(kConnectAiProvider));
        rebuild();
        return;
    }
    if (!pendingPseudocode_.isEmpty()) {
        setError(LocalizedText::of(kPlanningPending));
        rebuild();
        return;
    }
    PlanningTicket ticket;
    std::shared_ptr<PlanningAssistant> assistant;
    try {
        // Merges a newer stored revision first, so the plan starts from current work and the
        // revision on the ticket is the one in storage.
        _refreshFromStorage();
        ticket.editor = editor_.get();
        ticket.promptProjectId = promptProject_->id;
        ticket.revision = promptProject_->revision;
        ticket.projectId = app_->project() ? app_->project()->id : QString();
        ticket.snapshot = editor_->snapshot();
        ticket.documentText = editor_->snapshotText();
        // Held by shared pointer because it is passed on to the wizard, while this method keeps no
        // copy in the state.
        assistant = std::make_shared<PlanningAssistant>(_completion(), core());
    } catch (const AppException& error) {
        setError(same(error.toString()));
        rebuild();
        return;
    }
    planning_ = true;
    errorText_.reset();
    _invalidateAssistant();
    rebuild();
    QPointer<PromptProjectViewState> self(this);
    auto done = [self, ticket](const std::optional<Json>& planned) {
        if (self) self->_planningClosed(ticket, planned);
    };
    if (!dialogs_) {
        // With no dialogs to open, the run is closed as if cancelled; otherwise planning_ would
        // stay set and refuse later runs.
        done(std::nullopt);
        return;
    }
    dialogs_->openPlanningWizard(assistant, ticket.snapshot, languageCode(), std::move(done));
}

// Ends a planning run. No document means that the wizard gave no plan, and the draft stays as it
// is.
void PromptProjectViewState::_planningClosed(const PlanningTicket& ticket,
                                             const std::optional<Json>& planned) {
    if (!planned) {
        planning_ = false;
        rebuild();
        return;
    }
    try {
        const QString projectId = app_->project() ? app_->project()->id : QString();
        // Besides the draft, it checks the project and the revision in storage, so a save made
        // elsewhere during planning also counts as a change. The plan is then dropped and an error
        // tells the user to start again.
        const bool unchanged = editor_ && editor_.get() == ticket.editor &&
                               promptProjectId() == ticket.promptProjectId && projectId == ticket.projectId &&
                               editor_->snapshotText() == ticket.documentText &&
                               core()->getPromptProject(ticket.promptProjectId).revision == ticket.revision;
        if (unchanged) {
            // Evaluated before the draft is replaced, so a plan the core cannot evaluate leaves
            // the user's document untouched.
            const EvaluationReport report = core()->evaluatePromptProject(*planned);
            editor_->replaceDocument(*planned);
            ++replacements_;
            _invalidateAssistant();
            focusFinding_.reset();
            focusAnchor_.reset();
            ++navigationGeneration_;
            setReport(report);
            statusText_ = LocalizedText::filled(kPlanningApplied, QString::number(report.findings.size()));
        } else {
            setError(LocalizedText::of(kPlanningChanged));
        }
    } catch (const AppException& error) {
        setError(same(error.toString()));
    }
    planning_ = false;
    rebuild();
}

// ---- module operations ----

std::optional<RequirementImpact> PromptProjectViewState::_requirementImpact(const Json& record) {
    // Asks the core what depends on a requirement. Nothing is returned when there is no draft or
    // the call fails; a failure also sets the error text.
    if (!editor_) return std::nullopt;
    RequirementImpact impact;
    const QString code = textOf(member(record, "code"));
    // The code identifies the requirement, with the id standing in when the code is blank: code
    // "RF-1" asks for "requirement:RF-1", an empty code with id "r7" asks for "requirement:r7".
    impact.key = code.trimmed().isEmpty() ? textOf(member(record, "id")) : code;
    try {
        const Json reply =
            core()->promptProjectImpact(editor_->snapshot(), QStringLiteral("requirement:") + impact.key);
        // Only a JSON true counts; a missing field or another type reads as unknown.
        impact.known = member(reply, "known") == Json(true);
        const Json& affected = member(reply, "affected");
        if (affected.is_array()) {
            for (const Json& element : affected)
                if (element.is_object()) impact.lines.append(impactLine(element));
        }
    } catch (const AppException& error) {
        setError(same(error.toString()));
        rebuild();
        return std::nullopt;
    }
    return impact;
}

// Keeps the typed text apart from the document, so text that does not parse never reaches the
// editor. From here on the design is dirty and saving is refused until the text is applied,
// discarded or its process removed.
void PromptProjectViewState::_setPendingPseudocode(const QString& processId, const QString& text) {
    pendingPseudocode_[processId] = text;
    _invalidateAssistant();
    rebuild();
}

// Parses the text and, if it is accepted, stores the program in the draft. On failure the program
// and the pending text stay as they were and the reason is kept for that process.
void PromptProjectViewState::_applyPseudocode(const QString& processId, const QString& text) {
    if (!editor_) return;
    QString detail;
    try {
        const Json reply = core()->parsePseudocode(text);
        if (member(reply, "ok") == Json(true)) {
            const Json& program = member(reply, "program");
            editor_->setProcessProgram(processId,
                                       program.is_object() ? program : Json{{"statements", Json::array()}});
            // The text now lives in the document, so its pending entry must go or it would keep
            // blocking the save.
            pendingPseudocode_.remove(processId);
            pseudocodeErrors_.remove(processId);
            _invalidateAssistant();
            statusText_ = LocalizedText::of(kPseudoApplied);
            rebuild();
            return;
        }
        const Json& errors = member(reply, "errors");
        // Only the first error is shown, as its line and message; if the reply names none, the
        // generic syntax error is used.
        if (errors.is_array() && !errors.empty() && errors.front().is_object()) {
            detail = textOf(member(errors.front(), "line")) + QStringLiteral(": ") +
                     textOf(member(errors.front(), "message"));
        }
    } catch (const AppException& error) {
        detail = error.toString();
    }
    const LocalizedText message =
        detail.isEmpty()
            ? LocalizedText{QString::fromUtf8(kPseudoNotCompiling.en) + QString::fromUtf8(kSyntaxError.en),
                            QString::fromUtf8(kPseudoNotCompiling.es) + QString::fromUtf8(kSyntaxError.es)}
            : withSuffix(kPseudoNotCompiling, detail);
    // The error map holds the text of the language in force when it was made.
    pseudocodeErrors_[processId] = AppLocalizations::of().isSpanish() ? message.es : message.en;
    rebuild();
}

// Gives the text to show for a process. Pending text wins over the stored program, so what the
// user typed is not replaced by a rendering of the older version.
PseudocodeBlock PromptProjectViewState::_pseudocodeBlock(const QString& processId) {
    PseudocodeBlock block;
    if (pendingPseudocode_.contains(processId)) {
        block.text = pendingPseudocode_.value(processId);
        block.pending = true;
        return block;
    }
    if (!editor_) return block;
    try {
        // Rendered as "es" whatever the interface language is.
        block.text = core()->renderPseudocode(Program::fromJson(editor_->processProgram(processId)),
                                              QStringLiteral("es"));
    } catch (const std::exception& error) {
        block.renderFailure = QString::fromUtf8(error.what());
    }
    return block;
}

void PromptProjectViewState::_removeProcess(const QString& processId) {
    if (!editor_) return;
    editor_->removeMap(QString(), QStringLiteral("processes"), processId);
    // Pending text for a removed process could no longer be applied, yet it would still make _save
    // refuse.
    pendingPseudocode_.remove(processId);
    pseudocodeErrors_.remove(processId);
    _invalidateAssistant();
    rebuild();
}

// Collects, by mockup id, the stored and resolved documents of the mockups a design refers to. A
// missing or malformed list gives an empty object, and one unreadable mockup does not stop the
// others.
Json PromptProjectViewState::_mockupDocumentsFor(const Json& document) {
    Json out = Json::object();
    const Json& list = member(document, "mockups");
    if (!list.is_array()) return out;
    for (const Json& reference : list) {
        if (!reference.is_object()) continue;
        // "mockup_id" takes precedence whenever the field is present; "id" is used only by
        // references that lack it.
        const QString key = textOf(reference.contains("mockup_id") ? member(reference, "mockup_id")
                                                                   : member(reference, "id"));
        if (key.isEmpty()) continue;
        try {
            const Mockup mockup = core()->getMockup(key);
            const Json stored = mockup.document.toJson();
            // The core's reply passes through MockupDoc and back, so both entries have the form
            // that toJson writes.
            const Json resolved = MockupDoc::fromJson(core()->call(QStringLiteral("mockup.resolve"),
                                                                   Json{{"document", stored}}))
                                      .toJson();
            out[key.toStdString()] = Json{{"document", stored}, {"resolved", resolved}};
        } catch (const std::exception&) {
            // Left out: the reference's mockup cannot be read or resolved.
        }
    }
    return out;
}

// Replaces the draft with the core's layout of it. Silent mode holds back the status and the error
// but still rebuilds, and a failed layout leaves the document unchanged.
void PromptProjectViewState::_autoLayout(const QString& diagramId, bool silent) {
    if (!editor_) return;
    try {
        editor_->replaceDocument(core()->promptProjectLayoutDiagram(editor_->snapshot(), diagramId));
        ++replacements_;
        if (!silent) statusText_ = LocalizedText::of(kLaidOut);
    } catch (const AppException& error) {
        if (!silent) setError(same(error.toString()));
    }
    rebuild();
}

void PromptProjectViewState::_moveNode(const QString& diagramId, const QString& nodeId, double dx,
                                       double dy) {
    // Going through _edit drops a proposal made for the old positions. Capturing by reference is
    // sound because _edit runs the change before it returns.
    _edit([&](PromptProjectEditor& editor) { editor.moveDiagramNode(diagramId, nodeId, dx, dy); });
}

}  // namespace vx::app
