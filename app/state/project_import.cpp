#include "state/project_import.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "services/saved_file.h"
#include "state/app_state.h"

namespace vx::app {
namespace {

// Runs on the worker. Nothing is written once `dropped` is set.
ProjectImportOutcome importPackageFile(const QString& file, const VppAssetLoader& loadAsset,
                                       const VermiluxCore::Place& place, const std::atomic<bool>& dropped) {
    try {
        VppProjectRead read = VppProjectIo::readPackage(readWholeFile(file), loadAsset);
        if (dropped) return {};
        const std::unique_ptr<VermiluxCore> core = VermiluxCore::connectTo(place);
        return {VppProjectIo::importRead(*core, std::move(read)), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, errorText(error)};
    }
}

bool madeProject(const ProjectImportOutcome& outcome) {
    return outcome.result && !outcome.result->report;
}

}  // namespace

ProjectImport::ProjectImport(AppState* state, QObject* parent)
    : QObject(parent), state_(state), loadAsset_(vppAssetLoader()) {}

ProjectImport::~ProjectImport() {
    *dropped_ = true;
}

bool ProjectImport::start(const QString& file) {
    if (running_) return false;
    running_ = true;
    // Reading, checking and writing a large package takes seconds, its
    // mockups most of them: the window stays live behind the spinner.
    VermiluxCore::Place place;
    try {
        if (!state_->core()) throw StateError(QStringLiteral("core not available"));
        place = state_->core()->place();
    } catch (const std::exception& error) {
        end({std::nullopt, errorText(error)});
        return true;
    }
    // The watcher goes with the app state, which outlives the screen: a
    // screen closed while the package is written still gets the new project
    // listed.
    auto* watcher = new QFutureWatcher<ProjectImportOutcome>(state_);
    QPointer<ProjectImport> self(this);
    AppState* state = state_;
    connect(watcher, &QFutureWatcherBase::finished, state_, [self, state, watcher] {
        watcher->deleteLater();
        const ProjectImportOutcome outcome = watcher->future().takeResult();
        if (self) {
            self->end(outcome);
        } else if (madeProject(outcome)) {
            state->refreshProjects();
        }
    });
    watcher->setFuture(QtConcurrent::run([file, loadAsset = loadAsset_, place, dropped = dropped_] {
        return importPackageFile(file, loadAsset, place, *dropped);
    }));
    return true;
}

void ProjectImport::end(const ProjectImportOutcome& outcome) {
    running_ = false;
    if (madeProject(outcome)) state_->refreshProjects();
    emit finished(outcome);
}

}  // namespace vx::app
