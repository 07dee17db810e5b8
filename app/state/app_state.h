// The one application state that every screen reads: the project list, the
// open project and its blueprints, the editor controller of the open
// blueprint and the workspace view. Listeners hear `changed` once per
// notifying operation, after all of its changes.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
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
    AppView view() const { return view_; }
    const QString& designSection() const { return designSection_; }
    qint64 designRequest() const { return designRequest_; }
    const std::optional<QString>& pendingIdea() const { return pendingIdea_; }

    // Start-up; never throws (a failure ends up in startupError).
    void init(const QString& databasePath);
    // These pass a failing core op on to the caller as CoreException.
    void openProject(const QString& id);
    void openBlueprint(const QString& blueprintId);
    void createBlueprint(const QString& name);
    void deleteProject(const QString& projectId);
    void refreshProjects();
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

private:
    void notify();
    void disposeEditor();
    // The editor on the blueprint, without changing the view.
    void loadEditor(const QString& blueprintId);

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
    AppView view_ = AppView::projects;
    QString designSection_ = QStringLiteral("overview");
    qint64 designRequest_ = 0;
    std::optional<QString> pendingIdea_;
};

}  // namespace vx::app
