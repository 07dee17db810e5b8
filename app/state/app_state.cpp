#include "state/app_state.h"

#include <QDir>
#include <QFileInfo>

#include <QSet>
#include <exception>
#include <utility>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/vpp_package/project_io.h"
#include "state/core_worker.h"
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

// %1 why the validation failed.
constexpr Text kValidationFailed{"The blueprint opened without a validation: %1",
                                 "El blueprint se abrió sin validación: %1"};

}  // namespace

// The blueprint and its validation; a validation that fails leaves the
// blueprint to open without a report.
AppState::OpenedBlueprint AppState::readForEditor(VermiluxCore& core, const QString& blueprintId) {
    OpenedBlueprint opened{core.getBlueprint(blueprintId), std::nullopt, QString()};
    try {
        opened.report = EditorController::validateOn(core, opened.blueprint.documentPayload());
    } catch (const std::exception& error) {
        opened.validationError = errorMessage(error);
    }
    return opened;
}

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
                // The seed is small and the window not shown yet: read at once.
                openProjectWith(seed.project.id, true);
            }
        } catch (const std::exception& error) {
            startupError_ = errorText(error);
        }
    }
    loading_ = false;
    notify();
}

void AppState::openProject(const QString& id) {
    openProjectWith(id, false);
}

void AppState::openProjectWith(const QString& id, bool onWindow) {
    // A copy: the id may be one of projects_, which is read anew below.
    const QString projectId = id;  // NOLINT(performance-unnecessary-copy-initialization)
    VermiluxCore& core = requireCore(core_);
    const ProjectDetail detail = core.getProject(projectId);
    projects_ = core.listProjects();
    if (!project_ || project_->id != projectId) forgetStoredBlueprints();
    project_ = detail.project;
    designSection_ = QStringLiteral("overview");
    selectedMockupId.reset();
    blueprints_ = detail.blueprints;

    try {
        if (core.listPromptProjects(projectId).isEmpty()) core.promptProjectFromProject(projectId);
    } catch (const AppException&) {
        // The project still opens, in the editor.
    }

    // One change, to the view that opens: a passing editor view would have
    // its screen built for nothing. Whatever becomes of its newest blueprint,
    // the project is open from here on.
    view_ = hasPromptProject(core, projectId) ? AppView::promptproject : AppView::editor;
    if (blueprints_.isEmpty()) {
        dropOpen();
        disposeEditor();
    } else {
        try {
            loadEditor(blueprints_.first().id, onWindow);
        } catch (const std::exception& error) {
            // No editor of the project before stays beside this one.
            dropOpen();
            disposeEditor();
            editorFailure_ =
                EditorFailure{blueprints_.first().id, blueprints_.first().name, errorMessage(error)};
        }
    }
    notify();
}

void AppState::openBlueprint(const QString& blueprintId) {
    loadEditor(blueprintId, false);
    view_ = AppView::editor;
    notify();
}

void AppState::afterOpen(QObject* context, std::function<void()> then) {
    if (!context) return;
    if (!opening_) {
        then();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &AppState::editorOpened, context, [connection, then = std::move(then)] {
        disconnect(*connection);
        then();
    });
}

void AppState::dropOpen() {
    ++openRequests_;
    opening_.reset();
    editorFailure_.reset();
}

void AppState::loadEditor(const QString& blueprintId, bool onWindow) {
    // A copy: the id may be one of blueprints_ or of the editor's blueprint.
    const QString id = blueprintId;  // NOLINT(performance-unnecessary-copy-initialization)
    const VermiluxCore::Place place = requireCore(core_).place();
    BlueprintSummary which{id, QString()};
    for (const BlueprintSummary& summary : std::as_const(blueprints_))
        if (summary.id == id) which = summary;
    dropOpen();
    disposeEditor();
    opening_ = which;
    const quint64 request = openRequests_;
    if (onWindow) {
        WorkerResult<OpenedBlueprint> result;
        try {
            result.value = readForEditor(*core_, id);
        } catch (const std::exception& error) {
            result.error = errorMessage(error);
        }
        putInEditor(which, std::move(result));
        return;
    }
    runOnOwnConnection<OpenedBlueprint>(
        this, place, [id](OwnConnection& connection) { return readForEditor(connection.core(), id); },
        [this, request, which](WorkerResult<OpenedBlueprint> result) {
            if (request != openRequests_) return;
            putInEditor(which, std::move(result));
            notify();
            emit editorOpened();
        });
}

void AppState::putInEditor(const BlueprintSummary& which, WorkerResult<OpenedBlueprint> result) {
    opening_.reset();
    if (!result.value) {
        editorFailure_ = EditorFailure{which.id, which.name, result.error};
        return;
    }
    if (!core_ || !core_->isOpen()) {
        editorFailure_ = EditorFailure{which.id, which.name, QStringLiteral("El núcleo no está abierto")};
        return;
    }
    OpenedBlueprint& opened = *result.value;
    editor_ = std::make_unique<EditorController>(core_, std::move(opened.blueprint));
    connect(editor_.get(), &EditorController::stored, this, &AppState::listStoredBlueprint);
    // A validation that failed counts as run: it is not asked again at each
    // refresh, and the editor says why there is no report.
    const bool validated = opened.report.has_value();
    editor_->takeValidation(editor_->blueprint.id, std::move(opened.report));
    if (!validated)
        editor_->actionError = AppLocalizations::of().text(kValidationFailed).arg(opened.validationError);
}

const StoredBlueprint* AppState::storedBlueprint(const QString& blueprintId, qint64 revision) const {
    const auto found = stored_.constFind(blueprintId);
    return found != stored_.cend() && found->revision == revision ? &*found : nullptr;
}

void AppState::forgetStoredBlueprints() {
    stored_.clear();
    storedReading_.clear();
    ++storedGeneration_;
}

void AppState::readStoredBlueprints(const QList<BlueprintSummary>& wanted) {
    if (!core_ || !core_->isOpen()) return;
    // Only the project's blueprints are kept.
    QSet<QString> ids;
    for (const BlueprintSummary& summary : wanted)
        ids.insert(summary.id);
    for (auto it = stored_.begin(); it != stored_.end();)
        it = ids.contains(it.key()) ? std::next(it) : stored_.erase(it);

    QList<std::pair<QString, qint64>> missing;
    for (const BlueprintSummary& summary : wanted) {
        if (storedBlueprint(summary.id, summary.revision)) continue;
        const auto reading = storedReading_.constFind(summary.id);
        if (reading != storedReading_.cend() && *reading == summary.revision) continue;
        storedReading_.insert(summary.id, summary.revision);
        missing.append({summary.id, summary.revision});
    }
    if (missing.isEmpty()) return;
    const quint64 generation = storedGeneration_;
    using Read = QList<std::pair<QString, StoredBlueprint>>;
    runOnOwnConnection<Read>(
        this, core_->place(),
        [missing](OwnConnection& connection) {
            Read read;
            for (const auto& [id, revision] : missing) {
                StoredBlueprint entry{revision, nullptr};
                // One that does not read is kept as such at its revision, not read again.
                try {
                    // Kept at the revision asked, even when a save came between: a
                    // newer one is asked for, and read, once the list shows it.
                    entry.blueprint = std::make_shared<const Blueprint>(connection.core().getBlueprint(id));
                } catch (const std::exception&) {
                    entry.blueprint = nullptr;
                }
                read.append({id, std::move(entry)});
            }
            return read;
        },
        [this, generation, missing](WorkerResult<Read> result) {
            if (generation != storedGeneration_) return;
            // A read asked since, at another revision, stays under way.
            for (const auto& [id, revision] : missing)
                if (storedReading_.contains(id) && storedReading_.value(id) == revision)
                    storedReading_.remove(id);
            if (result.value) {
                for (auto& [id, entry] : *result.value)
                    stored_.insert(id, entry);
            } else {
                // No connection: kept as unread at their revision, so no screen asks again and again.
                for (const auto& [id, revision] : missing)
                    stored_.insert(id, StoredBlueprint{revision, nullptr});
            }
            emit storedBlueprintsRead();
        });
}

void AppState::createBlueprint(const QString& name) {
    if (!project_) return;
    VermiluxCore& core = requireCore(core_);
    const Blueprint created = core.createBlueprint(project_->id, name);
    blueprints_ = core.getProject(project_->id).blueprints;
    // Just made, so small: read at once.
    loadEditor(created.id, true);
    view_ = AppView::editor;
    notify();
}

void AppState::deleteProject(const QString& projectId) {
    VermiluxCore& core = requireCore(core_);
    core.deleteProject(projectId);
    if (project_ && project_->id == projectId) {
        dropOpen();
        disposeEditor();
        forgetStoredBlueprints();
        project_.reset();
        blueprints_.clear();
        view_ = AppView::projects;
    }
    projects_ = core.listProjects();
    notify();
}

void AppState::listStoredBlueprint() {
    if (!editor_ || !project_ || editor_->blueprint.projectId != project_->id) return;
    const Blueprint& stored = editor_->blueprint;
    // The list runs newest first, and the one just stored is the newest: it
    // is put first as the core would list it, without asking the core.
    BlueprintSummary summary;
    summary.id = stored.id;
    summary.name = stored.name;
    summary.revision = stored.revision;
    blueprints_.removeIf([&](const BlueprintSummary& listed) { return listed.id == summary.id; });
    blueprints_.prepend(std::move(summary));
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
