// A project package imported off the UI thread: read, checked and written on
// a worker, the outcome handed back on the UI loop. The projects screen
// starts it and shows how it ended.
//
// Why the worker and its own core connection are safe: the worker touches
// only the file, the asset loader and a core connection of its own, never a
// widget, the app state or its core. Every core write runs in one transaction
// or savepoint, so a failure leaves nothing half written and the window's own
// connection, which stays live meanwhile, never sees a half-written project.
// Waits in the app are asynchronous on the UI loop: the outcome arrives there,
// and a late result checks that its screen is still there (QPointer). An
// import whose screen went while its package was read writes nothing; one
// whose screen went while it was written still gets the new project listed.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "services/vpp_package/project_io.h"
#include "services/vpp_package/validation.h"

namespace vx::app {

class AppState;

// The import's outcome, or why the file could not be read or the core not
// reached.
struct ProjectImportOutcome {
    std::optional<VppProjectImport> result;
    QString error;
};

class ProjectImport : public QObject {
    Q_OBJECT
public:
    // `state` is not owned and outlives this object.
    explicit ProjectImport(AppState* state, QObject* parent = nullptr);
    // Drops an import still reading: it writes nothing.
    ~ProjectImport() override;

    // Where the package check reads its schemas; the app's assets by default.
    void setAssetLoader(VppAssetLoader loader) { loadAsset_ = std::move(loader); }
    bool running() const { return running_; }

    // Starts importing the package file into the database open now; false,
    // and nothing done, while an import runs. `finished` follows on the UI
    // loop (at once when the core is not open); the project list is
    // refreshed before it when a project was made.
    bool start(const QString& file);

signals:
    void finished(const vx::app::ProjectImportOutcome& outcome);

private:
    void end(const ProjectImportOutcome& outcome);

    AppState* state_;
    VppAssetLoader loadAsset_;
    bool running_ = false;
    // Set when this object goes, for an import still reading.
    std::shared_ptr<std::atomic<bool>> dropped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vx::app
