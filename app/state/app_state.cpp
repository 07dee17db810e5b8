#include "state/app_state.h"

#include <QDir>
#include <QFileInfo>

#include "core/vermilux_core.h"
#include "services/vpp_package/project_io.h"
#include "state/editor_controller.h"

namespace vx::app {
namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The folder under which the app keeps its own folder.
QString dataHome() {
    QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty()) return appData;
#ifndef Q_OS_WIN
    // Relative values are ignored, as the base-directory convention asks.
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QFileInfo(home).isDir()) return home + QStringLiteral("/.local/share");
#endif
    return QDir::tempPath();
}

// Every operation but init needs the core; without one it fails like a closed core.
VermiluxCore& requireCore(VermiluxCore* core) {
    if (!core) throw StateError(QStringLiteral("El núcleo no está abierto"));
    return *core;
}

// Whether the project has a prompt project; a failed listing counts as none,
// since the design document is optional for opening a project.
bool hasPromptProject(VermiluxCore& core, const QString& projectId) {
    try {
        return !core.listPromptProjects(projectId).isEmpty();
    } catch (const AppException&) {
        return false;
    }
}

}  // namespace

QString _appDir() {
    return nativePath(dataHome() + QStringLiteral("/Vermilux"));
}
QString _dbPath() {
    return nativePath(_appDir() + QStringLiteral("/vermilux.db"));
}
QString _settingsPath() {
    return nativePath(_appDir() + QStringLiteral("/settings.json"));
}

AppState::AppState(VermiluxCore* core, AiController* ai, EnvironmentStore* environments,
                   OnboardingStore* onboarding, QObject* parent)
    : QObject(parent), core_(core), ai_(ai), environments_(environments), onboarding_(onboarding) {}

AppState::~AppState() {
    if (!editor_) return;
    emit editorAboutToChange();
    editor_->dispose();
}

void AppState::notify() {
    emit changed();
}

void AppState::disposeEditor() {
    if (!editor_) return;
    // Screens drop their pointers before the controller goes.
    emit editorAboutToChange();
    EditorController* editor = editor_.release();
    editor->dispose();
    // Later, not now: the call may have started inside one of its own signals.
    editor->deleteLater();
}

void AppState::init(const QString& databasePath) {
    if (!core_) {
        startupError_ = coreLoadError;
    } else {
        try {
            core_->open(databasePath);
            VppProjectIo::removeUnfinished(*core_);
            coreInfo_ = core_->coreInfo();
            projects_ = core_->listProjects();
            if (projects_.isEmpty()) {
                const DemoSeed seed = core_->demoSeed();
                projects_ = core_->listProjects();
                openProject(seed.project.id);
            }
        } catch (const std::exception& error) {
            startupError_ = errorText(error);
        }
    }
    loading_ = false;
    notify();
}

void AppState::openProject(const QString& id) {
    // A copy: the id may be one of projects_, which is read anew below.
    const QString projectId = id;  // NOLINT(performance-unnecessary-copy-initialization)
    VermiluxCore& core = requireCore(core_);
    const ProjectDetail detail = core.getProject(projectId);
    projects_ = core.listProjects();
    project_ = detail.project;
    designSection_ = QStringLiteral("overview");
    selectedMockupId.reset();
    blueprints_ = detail.blueprints;

    try {
        if (core.listPromptProjects(projectId).isEmpty()) core.promptProjectFromProject(projectId);
    } catch (const AppException&) {
        // The project still opens, in the editor.
    }

    if (!blueprints_.isEmpty()) {
        // One change, to the view that opens: a passing editor view would have
        // its screen built for nothing.
        loadEditor(blueprints_.first().id);
        view_ = hasPromptProject(core, projectId) ? AppView::promptproject : AppView::editor;
        notify();
        return;
    }
    disposeEditor();
    view_ = hasPromptProject(core, projectId) ? AppView::promptproject : AppView::editor;
    notify();
}

void AppState::openBlueprint(const QString& blueprintId) {
    loadEditor(blueprintId);
    view_ = AppView::editor;
    notify();
}

void AppState::loadEditor(const QString& blueprintId) {
    VermiluxCore& core = requireCore(core_);
    Blueprint blueprint = core.getBlueprint(blueprintId);
    disposeEditor();
    editor_ = std::make_unique<EditorController>(&core, std::move(blueprint));
    editor_->runValidation();
}

void AppState::createBlueprint(const QString& name) {
    if (!project_) return;
    VermiluxCore& core = requireCore(core_);
    const Blueprint created = core.createBlueprint(project_->id, name);
    blueprints_ = core.getProject(project_->id).blueprints;
    openBlueprint(created.id);
}

void AppState::deleteProject(const QString& projectId) {
    VermiluxCore& core = requireCore(core_);
    core.deleteProject(projectId);
    if (project_ && project_->id == projectId) {
        disposeEditor();
        project_.reset();
        blueprints_.clear();
        view_ = AppView::projects;
    }
    projects_ = core.listProjects();
    notify();
}

void AppState::refreshProjects() {
    projects_ = requireCore(core_).listProjects();
    notify();
}

void AppState::setView(AppView view) {
    view_ = view;
    notify();
}

void AppState::showDesign(const QString& section) {
    designSection_ = section;
    designRequest_ += 1;
    view_ = AppView::promptproject;
    notify();
}

void AppState::consumePendingIdea() {
    pendingIdea_.reset();
}

}  // namespace vx::app
