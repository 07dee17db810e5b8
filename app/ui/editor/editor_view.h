// The workspace screen of the blueprint editor: the top bar, the legacy
// banner, the open-issues notice, palette | canvas | inspector, the console
// area and the status bar, the editor keys and the issues sheet. It keeps no
// state of its own: everything is read from the application state and its
// editor controller at each refresh.
#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

#include "services/ai/ai_client.h"
#include "state/editor_controller.h"

class QKeyEvent;

namespace vx::app {

class AppState;

class EditorView : public QWidget {
    Q_OBJECT
public:
    explicit EditorView(AppState* state, QWidget* parent = nullptr);
    ~EditorView() override;

    // The controller shown; null while no blueprint is open.
    EditorController* controller() const { return controller_; }

    // The modal list of the issues that the report holds now.
    void openIssuesSheet();
    // The model repair dialog, through the unsaved-edits guard.
    void openResolveModel();
    // Tests stand a scripted completion in for the AI client's.
    void setResolveCompletion(AiCompletionFn completion) { resolveCompletion_ = std::move(completion); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Ui;

    void buildUi();
    void bindController(EditorController* controller);
    void unbindController();
    void refresh();
    void refreshNotice();
    void syncConsole(bool open);
    void syncController();
    void scheduleValidation();
    bool handleEditorKey(const QKeyEvent& event);

    void save();
    void validate();
    void importJson();
    // `editsAsked`: the controller's edit count when its unsaved edits were
    // last asked about.
    void finishImport(EditorController::ImportOutcome outcome, quint64 request, EditorController* asked,
                      quint64 editsAsked, const VermiluxCore::Place& place);
    // Ends any import running: its result is not opened, and what it stored
    // is removed again; `screenGone`: by the window, if it still runs then.
    void dropImport(bool screenGone = false);
    void exportJson();
    // The work running off the window, for the status bar; empty: none.
    QString busyText() const;
    void createBlueprintWhenWritable(const QString& name);
    void chooseBlueprint(const QString& blueprintId);
    void newBlueprint();
    void showMessage(const QString& message);

    AppState* state_;
    EditorController* controller_ = nullptr;
    std::unique_ptr<Ui> ui_;
    bool validationQueued_ = false;
    bool editorShown_ = false;
    // Raised by each import and each change of controller: a file read for
    // an earlier one is dropped.
    quint64 importRequests_ = 0;
    // Set for the running import once it is dropped.
    std::shared_ptr<EditorController::ImportDrop> importDropped_;
    // The file name of the running import; empty: none.
    QString importingFile_;
    // The file name of the last export started, while any runs.
    QString exportingFile_;
    int exportsRunning_ = 0;
    bool validating_ = false;
    // A new blueprint asked for while an import is being stored.
    std::optional<QString> heldNewBlueprint_;
    AiCompletionFn resolveCompletion_;
};

}  // namespace vx::app
