// The one application state that every screen reads: the project list, the
// open project and its blueprints, the editor controller of the open
// blueprint and the workspace view. Listeners hear `changed` once per
// notifying operation, after all of its changes.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "model/blueprint.h"
#include "state/app_view.h"

namespace vx::app {

class VermiluxCore;
class AiController;
class EnvironmentStore;
class OnboardingStore;
class EditorController;
template <typename T>
struct WorkerResult;

// A blueprint whose open did not come through: which one, and why.
struct EditorFailure {
    QString blueprintId;
    // Empty when the blueprint is not one of the open project's.
    QString blueprintName;
    // As the core or the client gave it.
    QString reason;
};

// A blueprint as stored at one revision, read for a screen that only shows it.
struct StoredBlueprint {
    qint64 revision = 0;
    // Null when it could not be read at that revision.
    std::shared_ptr<const Blueprint> blueprint;
};

// The application folder, the database file and the settings file; computed
// anew at every call.
QString _appDir();
QString _dbPath();
QString _settingsPath();

class AppState : public QObject {
    Q_OBJECT
public:
    // None of the arguments is owned. `core` may be null when the core library
    // could not be loaded; init then ends with `coreLoadError` as its error.
    AppState(VermiluxCore* core, AiController* ai, EnvironmentStore* environments,
             OnboardingStore* onboarding, QObject* parent = nullptr);
    ~AppState() override;

    VermiluxCore* core() const { return core_; }
    AiController* ai() const { return ai_; }
    EnvironmentStore* environments() const { return environments_; }
    OnboardingStore* onboarding() const { return onboarding_; }

    // Public: the mockup the mockups screen selects when it is next shown.
    std::optional<QString> selectedMockupId;
    // Set by main when the core library could not be loaded.
    QString coreLoadError;

    const std::optional<CoreInfo>& coreInfo() const { return coreInfo_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& startupError() const { return startupError_; }
    const QList<Project>& projects() const { return projects_; }
    const std::optional<Project>& project() const { return project_; }
    const QList<BlueprintSummary>& blueprints() const { return blueprints_; }
    // The controller of the open blueprint, owned here; null when none is open.
    EditorController* editor() const { return editor_.get(); }
    // The blueprint being read and validated for the editor, off the window.
    const std::optional<BlueprintSummary>& openingBlueprint() const { return opening_; }
    bool opening() const { return opening_.has_value(); }
    // Why the last blueprint opened is not in the editor; cleared by the next open.
    const std::optional<EditorFailure>& editorFailure() const { return editorFailure_; }
    // The open project's blueprint as stored at `revision`, when it was read
    // at that revision; null otherwise.
    const StoredBlueprint* storedBlueprint(const QString& blueprintId, qint64 revision) const;
    // Reads, off the window, those of `wanted` not held at their revision;
    // storedBlueprintsRead follows once they are in.
    void readStoredBlueprints(const QList<BlueprintSummary>& wanted);
    bool readingStoredBlueprints() const { return !storedReading_.isEmpty(); }
    AppView view() const { return view_; }
    const QString& designSection() const { return designSection_; }
    qint64 designRequest() const { return designRequest_; }
    const std::optional<QString>& pendingIdea() const { return pendingIdea_; }

    // Start-up; never throws (a failure ends up in startupError).
    void init(const QString& databasePath);
    // These pass a failing core op on to the caller as CoreException. The
    // project opens here, with its list and its design; its newest blueprint,
    // like the one openBlueprint names, is read and validated off the window
    // and put in the editor when that ends (editorOpened). A newer open, or
    // the project closed, drops an earlier one's result; a failure is kept
    // in editorFailure.
    void openProject(const QString& id);
    void openBlueprint(const QString& blueprintId);
    // Calls `then` once the open running ends, or at once when none runs;
    // not when `context` is gone by then. `then` sees whichever blueprint
    // ended up in the editor.
    void afterOpen(QObject* context, std::function<void()> then);
    void createBlueprint(const QString& name);
    void deleteProject(const QString& projectId);
    void refreshProjects();
    // The open project's list with the editor's blueprint as the core has
    // just stored or imported it.
    void listStoredBlueprint();
    void setView(AppView view);
    void showDesign(const QString& section);
    // The design section as the prompt-project screen moves between modules,
    // without a notification, so later rebuilds carry the module shown.
    void setDesignSectionQuietly(const QString& section) { designSection_ = section; }
    void consumePendingIdea();

signals:
    void changed();
    // The controller is about to be disposed; screens drop their pointers to it.
    void editorAboutToChange();
    // An open of a blueprint has ended, in the editor or in editorFailure;
    // after the `changed` that shows it.
    void editorOpened();
    void storedBlueprintsRead();

private:
    void notify();
    void disposeEditor();
    struct OpenedBlueprint {
        Blueprint blueprint;
        std::optional<ValidationReport> report;
        // Why the validation gave no report.
        QString validationError;
    };
    static OpenedBlueprint readForEditor(VermiluxCore& core, const QString& blueprintId);
    // openProject; `onWindow`: its blueprint read here and now.
    void openProjectWith(const QString& id, bool onWindow);
    // Starts reading the blueprint for the editor, off the window unless
    // `onWindow`, without changing the view.
    void loadEditor(const QString& blueprintId, bool onWindow);
    // The editor on what was read, or the failure kept.
    void putInEditor(const BlueprintSummary& which, WorkerResult<OpenedBlueprint> result);
    // Drops any open running and its failure.
    void dropOpen();
    // Drops the stored blueprints read for the project closed, and the reads
    // of them still running.
    void forgetStoredBlueprints();

    VermiluxCore* core_;
    AiController* ai_;
    EnvironmentStore* environments_;
    OnboardingStore* onboarding_;
    std::optional<CoreInfo> coreInfo_;
    bool loading_ = true;
    std::optional<QString> startupError_;
    QList<Project> projects_;
    std::optional<Project> project_;
    QList<BlueprintSummary> blueprints_;
    std::unique_ptr<EditorController> editor_;
    std::optional<BlueprintSummary> opening_;
    std::optional<EditorFailure> editorFailure_;
    // Raised by each open and each close of a project: a result read for an
    // earlier one is dropped.
    quint64 openRequests_ = 0;
    // The stored blueprints read for the open project, by id.
    QHash<QString, StoredBlueprint> stored_;
    // The revision asked of each read running.
    QHash<QString, qint64> storedReading_;
    // Raised when the open project changes: reads for the one before are dropped.
    quint64 storedGeneration_ = 0;
    AppView view_ = AppView::projects;
    QString designSection_ = QStringLiteral("overview");
    qint64 designRequest_ = 0;
    std::optional<QString> pendingIdea_;
};

}  // namespace vx::app
