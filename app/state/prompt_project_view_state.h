// The state of the prompt-project screen, without widgets: which prompt
// project is open, the draft in its document editor and whether it is dirty,
// the drafts kept for prompt projects the user left, the report, the error and
// status texts, the module shown, the finding being followed, the assistant's
// draft, and every operation the screen performs (load, open, save with its
// merge of a newer stored revision, discard, module changes, edits, findings,
// the megaprompt, the exports (project folder, packages) and the re-import, the
// pseudocode apply, the diagram layout). One instance lives for the run and
// follows the open project itself. Listeners hear `changed` after every
// operation that changes what the screen shows ("a rebuild").
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "common/wire_enum.h"
#include "l10n/localized_text.h"
#include "model/mockup.h"
#include "model/prompt_project.h"
#include "model/skill.h"
#include "services/host.h"
#include "services/prompt_project_assistant.h"
#include "services/prompt_project_editor.h"
#include "services/vpp_package/formats.h"
#include "services/vpp_package/validation.h"

namespace vx::app {

class AppState;
class BuildTasksState;
class PlanningAssistant;
class VermiluxCore;

// The draft of a prompt project the user left, kept for when it is opened
// again. The editor is the live object, not a copy.
struct DesignBuffer {
    PromptProject promptProject;
    std::shared_ptr<PromptProjectEditor> editor;
    QMap<QString, QString> pendingPseudocode;
    QMap<QString, QString> pseudocodeErrors;
    QString selectedModule;
    QMap<QString, QString> assistantTexts;
};

// What an assistant request was made for; an answer counts only while all of
// it still holds.
struct AssistantBinding {
    const PromptProjectEditor* editor = nullptr;
    QString promptProjectId;
    QString module;
    QString documentText;
};

// One assistant request: the generation it took, its binding, the snapshot
// and the instruction text handed to the assistant.
struct AssistantTicket {
    qint64 generation = 0;
    AssistantBinding binding;
    Json snapshot = Json::object();
    QString instruction;
};

// The deferred part of following a finding: after the next frame the view
// opens these expandable sections (expansion keys), then after one more frame
// scrolls to the anchor and focuses its first text input; both steps stop
// when navigationGeneration() is no longer `generation`.
struct FollowRequest {
    qint64 generation = 0;
    QString module;
    QString anchor;
    QStringList sectionsToOpen;
};

// The megaprompt page: the master prompt of the draft, or the failure that
// replaces the whole page.
struct MegapromptPage {
    QString text;
    std::optional<QString> failure;
    // Pseudocode typed but not applied is not in the text.
    bool pendingPseudocode = false;
};

// The requirement impact dialog's content.
struct RequirementImpact {
    QString key;         // the code when not blank, else the id
    bool known = false;  // false: "«{key}» does not exist in the blueprint graph."
    QStringList lines;   // "{id} · {reason} (vía {via}, distancia {depth})"
};

// A process's pseudocode block: the pending text, else the stored program
// rendered with Spanish keywords; a program that cannot be read or rendered
// gives its failure (shown under the block) and an empty text.
struct PseudocodeBlock {
    QString text;
    bool pending = false;
    std::optional<QString> renderFailure;
};

// The dialogs the operations ask for; the screen supplies them, tests answer
// them. Without an implementation every question is answered no.
class PromptProjectDialogs {
public:
    virtual ~PromptProjectDialogs() = default;
    // Re-import with unsaved changes: true for "Save and reimport".
    virtual bool confirmReimport() = 0;
    // The read-only package view; returns when it is closed.
    virtual void showPackage(const QList<ExportFile>& files, qint64 revision, bool dirty) = 0;
    // Where to write a package: the platform's save-file dialog with this
    // file type, confirm text and suggested name; nothing when cancelled.
    virtual std::optional<QString> savePackageLocation(const FileTypeGroup& type, const QString& confirmText,
                                                       const QString& suggestedName) {
        (void)type, (void)confirmText, (void)suggestedName;
        return std::nullopt;
    }
    // The planning wizard over `document` with `assistant`, shown as a
    // modal dialog that a tap outside does not close; `done` hears the
    // planned document, or nothing when the user left it another way. It
    // may be called after this returns; without a wizard it hears nothing.
    // The assistant and `done` are taken by value: a wizard keeps both past
    // the call.
    // NOLINTBEGIN(performance-unnecessary-value-param)
    virtual void openPlanningWizard(std::shared_ptr<PlanningAssistant> assistant, const Json& document,
                                    const QString& language, std::function<void(std::optional<Json>)> done) {
        (void)assistant, (void)document, (void)language;
        done(std::nullopt);
    }
    // NOLINTEND(performance-unnecessary-value-param)
};

// What a planning run was started for; its result is taken only while all
// of it still holds.
struct PlanningTicket {
    const PromptProjectEditor* editor = nullptr;
    QString promptProjectId;
    qint64 revision = 0;
    QString projectId;
    Json snapshot = Json::object();
    QString documentText;
};

class PromptProjectViewState : public QObject {
    Q_OBJECT
public:
    // Creation: the module from the application state's design section, the
    // open project's id, then _load(). Follows every change notification of
    // `app` (the screen's inputs). `app` is not owned and must outlive this.
    explicit PromptProjectViewState(AppState* app, QObject* parent = nullptr);
    ~PromptProjectViewState() override;

    AppState* app() const { return app_; }
    VermiluxCore* core() const;
    // What the pickers offer and show, read from the core; each throws when
    // it cannot be read. The mockups are those of the prompt project's
    // project, else of the open project.
    QList<MockupSummary> projectMockups() const;
    Mockup mockup(const QString& mockupId) const;
    QList<SkillSummary> skillCatalogue() const;
    void setDialogs(PromptProjectDialogs* dialogs) { dialogs_ = dialogs; }
    // Where the package exports read the schemas ("schemas/…" below the
    // package assets); the app's assets when unset.
    void setAssetLoader(VppAssetLoader loader) { assetLoader_ = std::move(loader); }
    VppAssetLoader assetLoader() const;

    // Members.
    const QList<PromptProjectSummary>& summaries() const { return summaries_; }
    const std::optional<PromptProject>& promptProject() const { return promptProject_; }
    PromptProjectEditor* editor() const { return editor_.get(); }
    const EvaluationReport& report() const { return report_; }
    const std::optional<LocalizedText>& errorText() const { return errorText_; }
    const std::optional<LocalizedText>& statusText() const { return statusText_; }
    bool busy() const { return busy_; }
    const QString& selectedModule() const { return selectedModule_; }
    const QString& loadedProjectId() const { return loadedProjectId_; }
    const QMap<QString, DesignBuffer>& buffers() const { return buffers_; }
    const QMap<QString, QString>& assistantTexts() const { return assistantTexts_; }
    const QMap<QString, QString>& pendingPseudocode() const { return pendingPseudocode_; }
    const QMap<QString, QString>& pseudocodeErrors() const { return pseudocodeErrors_; }
    const std::optional<QString>& focusAnchor() const { return focusAnchor_; }
    const std::optional<Finding>& focusFinding() const { return focusFinding_; }
    qint64 navigationGeneration() const { return navigationGeneration_; }
    // Raised whenever the working document is taken anew (open, save,
    // discard, merge, replaceDocument): fields then show the document's
    // values afresh instead of keeping what is being typed.
    quint64 replacements() const { return replacements_; }
    // The prompt-project id the views key their contents by ("" when none).
    QString promptProjectId() const;

    // Expanded flags, key prompt-project id + "-" + section or record id.
    bool isExpanded(const QString& key, bool byDefault) const;
    void setExpanded(const QString& key, bool open);
    // prompt-project id + "-" + section or record id.
    QString expansionKey(const QString& sectionOrRecord) const;
    // prompt-project id + "/" + selected module + "/" + anchor.
    QString anchorKey(const QString& anchor) const;

    // The assistant field's text (the view writes every change here).
    const QString& assistantNote() const { return assistantNote_; }
    void setAssistantNote(const QString& text) { assistantNote_ = text; }

    // The assistant's members.
    qint64 assistantGeneration() const { return assistantGeneration_; }
    bool assistantBusy() const { return assistantBusy_; }
    const std::optional<LocalizedText>& assistantMessage() const { return assistantMessage_; }
    const std::optional<ProposalDraft>& draft() const { return draft_; }
    const std::optional<AssistantBinding>& binding() const { return binding_; }
    bool planning() const { return planning_; }

    // Enlarged diagram canvases (diagram ids).
    QSet<QString> enlargedDiagrams;

    // The build-tasks panel's selection, impact and error line: they outlive
    // the module page, which is built anew on every save, discard or merge,
    // and are reset on a module change or when another prompt project opens.
    BuildTasksState& buildTasks() const { return *buildTasks_; }

    // Dirty: the editor's changed flag or pending pseudocode.
    bool _dirty() const;
    // The open draft or any buffered one is dirty.
    bool anyDirty() const;

    // Lifecycle.
    void _load();
    void _open(const QString& promptProjectId);
    void _switchTo(const QString& promptProjectId);
    void _createEmpty();
    void _import();
    bool _save();
    // Saves the open draft and every dirty buffered one; true when all were
    // stored (the window close's Save). A save that cannot run raises a
    // StateError with the reason, so the close can say why it stopped.
    bool _saveAll();
    void _reloadList();
    // Throws on a merge conflict (StateError) or a core failure.
    void _refreshFromStorage();
    void _remember();
    void _discard();
    void _selectModule(const QString& module);
    // Runs the change on the editor inside a rebuild and resets the
    // assistant; it does not evaluate. Nothing happens without an editor.
    void _edit(const std::function<void(PromptProjectEditor&)>& change);
    // The screen's inputs changed (the application state notified).
    void _inputsChanged();

    // Findings.
    void _followFinding(const Finding& finding);
    // Set by _followFinding until the view takes it.
    std::optional<FollowRequest> takeFollowRequest();
    void _reevaluate();

    // Megaprompt: built only when the document differs from the last build.
    MegapromptPage _megaprompt();
    // The cached text, what "Copy MEGAPROMPT" copies.
    const QString& megapromptText() const { return megapromptText_; }

    // Exports and re-import.
    QString _projectFolder() const;
    QList<ExportFile> _exportFiles(const QString& promptProjectId);
    void _showPackage();
    // The working document as a project package (saved first when dirty),
    // checked with the design's own review and written where the user
    // chooses; a package with errors is not written.
    void _exportVpp();
    void _writeToDisk();
    void _reimport();

    // What the project and the task package exports share.
    // The four schema files in their order, from the asset loader; raises
    // when one cannot be read.
    std::vector<std::pair<QString, QString>> _schemaFiles() const;
    // The package profile of the document's architecture.platform.
    static QString _profileOf(const Json& document);
    static FileTypeGroup _packageFileType();
    // The chosen path; nothing when the user cancels or no dialogs are set.
    std::optional<QString> _askPackagePath(const QString& suggestedName) const;
    // Writes the package as one ZIP file replacing any file there; the
    // failure's text when it could not (nothing is left then).
    static std::optional<LocalizedText> _writePackage(const QString& path, const vpp::PackageMap& files);
    // A failure of an editor's own core call (a catalogue or mockup listing)
    // goes to the error band, as every failure of the screen does.
    void _showFailure(const std::exception& error);

    // Assistant bar.
    bool _assistantAvailable() const;
    void _invalidateAssistant();
    bool _canApplyDraft() const;
    void _applyDraft();
    // "Reject": drops the draft.
    void _rejectDraft();
    // The instruction text of a request: the argument, the followed
    // finding's message and suggestion, the assistant field, joined by an
    // empty line.
    QString _assistantInstruction(const QString& instruction) const;
    // Starts a request (busy, message and draft cleared); nullopt when there
    // is no editor, a request runs, pseudocode is pending (message set) or
    // no AI is configured (message set).
    std::optional<AssistantTicket> _startAssistant(const QString& instruction = QString());
    bool _matchesAssistant(const AssistantTicket& ticket) const;
    // An answer of the request: stored as the draft while the request still
    // matches, dropped otherwise.
    void _assistantAnswered(const AssistantTicket& ticket, const std::optional<ProposalDraft>& draft);
    void _assistantFailed(const AssistantTicket& ticket, const LocalizedText& failure);
    // Asks the assistant for a proposal on the selected module (the chips
    // pass their instruction); the answer arrives later.
    void _askAssistant(const QString& instruction = QString());
    // The chips' instructions in the interface language.
    static QString findGapsInstruction();
    static QString clarifyLogicInstruction();

    // "Complete planning": the wizard over the up-to-date draft; the planned
    // document is taken when nothing changed meanwhile.
    void _completePlanning();
    // The wizard closed with `planned` (nothing when it was cancelled).
    void _planningClosed(const PlanningTicket& ticket, const std::optional<Json>& planned);
    // The completion handed to the assistants.
    AiCompletionFn _completion() const;
    // "es" or "en", the interface language.
    static QString languageCode();

    // Requirements: the impact of changing one (record = the requirement map);
    // nullopt on failure (error text set).
    std::optional<RequirementImpact> _requirementImpact(const Json& record);

    // Processes: typed pseudocode stays pending until applied.
    void _setPendingPseudocode(const QString& processId, const QString& text);
    void _applyPseudocode(const QString& processId, const QString& text);
    PseudocodeBlock _pseudocodeBlock(const QString& processId);
    // Removes the process and its pending text in one edit step.
    void _removeProcess(const QString& processId);

    // Mockups: mockup id -> {"document", "resolved"} for the references of
    // the document; references that cannot be read or resolved are left out.
    Json _mockupDocumentsFor(const Json& document);

    // Diagrams.
    void _autoLayout(const QString& diagramId, bool silent = false);
    void _moveNode(const QString& diagramId, const QString& nodeId, double dx, double dy);

signals:
    void changed();
    // A short notice at the bottom of the window.
    void notice(const LocalizedText& text);

private:
    void rebuild();
    void setError(const std::optional<LocalizedText>& text);
    // Renews the report from the working document; a document evaluated
    // already keeps its report.
    void evaluateInto();
    // The report now comes from elsewhere than evaluateInto.
    void setReport(const EvaluationReport& report);
    void newEditorOn(const Json& document);
    // Whether the report still holds the finding being followed.
    bool focusStillOpen() const;
    // No prompt project open: the draft and everything that belongs to it
    // (pending pseudocode, its messages, the assistant texts, the build panel)
    // go together, so nothing is left dirty without an editor.
    void closeDraft();
    void placeUnplacedDiagrams();
    bool saveBuffer(const QString& promptProjectId);
    // The start of an export: busy on, error cleared, unsaved changes saved
    // first; false (busy off) when the save fails or another prompt project
    // is open by then.
    bool startExport(const QString& promptProjectId);
    // A revision stored elsewhere was merged: a package refusal still shown
    // goes once the document's package passes its check.
    void dropSettledRefusal();

    AppState* app_;
    PromptProjectDialogs* dialogs_ = nullptr;
    VppAssetLoader assetLoader_;
    int unsavedHandle_ = -1;

    QList<PromptProjectSummary> summaries_;
    std::optional<PromptProject> promptProject_;
    std::shared_ptr<PromptProjectEditor> editor_;
    std::unique_ptr<BuildTasksState> buildTasks_;
    EvaluationReport report_;
    // The working document the report was made from by evaluateInto, while
    // the report still is that one.
    std::optional<Json> evaluated_;
    std::optional<LocalizedText> errorText_;
    // The package export's refusal as it was set, so a merge can tell the
    // error band still shows it and not some other failure.
    std::optional<LocalizedText> packageRefusal_;
    std::optional<LocalizedText> statusText_;
    bool busy_ = false;
    QString selectedModule_ = QStringLiteral("identity");
    QString loadedProjectId_;
    QMap<QString, DesignBuffer> buffers_;
    QMap<QString, QString> assistantTexts_;
    QMap<QString, QString> pendingPseudocode_;
    QMap<QString, QString> pseudocodeErrors_;
    QMap<QString, bool> expanded_;
    std::optional<QString> focusAnchor_;
    std::optional<Finding> focusFinding_;
    qint64 navigationGeneration_ = 0;
    quint64 replacements_ = 0;
    std::optional<FollowRequest> followRequest_;
    QString assistantNote_;

    qint64 assistantGeneration_ = 0;
    bool assistantBusy_ = false;
    std::optional<LocalizedText> assistantMessage_;
    std::optional<ProposalDraft> draft_;
    std::optional<AssistantBinding> binding_;
    bool planning_ = false;

    QString megapromptKey_;
    QString megapromptText_;

    QString lastSection_;
    qint64 lastRequest_ = 0;
};

}  // namespace vx::app
