#include "engine.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <exception>

#include "services/app_entry.h"

namespace vx::runner {
namespace {

// The asset folder's name inside the data folder, as the app expects it.
constexpr char kAssetFolderName[] = "assets";

}  // namespace

EngineProject EngineProject::for_data_folder(const QString& data_folder) {
    EngineProject project;
    project.asset_folder_path = data_folder + QLatin1Char('/') + QLatin1String(kAssetFolderName);
    project.icu_data_path = data_folder + QStringLiteral("/icudtl.dat");
    project.app_library_path = data_folder + QStringLiteral("/app.so");
    return project;
}

QString resolve_project_path(const QString& path, const QString& executable_folder) {
    if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(executable_folder).absoluteFilePath(path));
}

AppLibraryPreload::AppLibraryPreload(const EngineProject& project, const QString& executable_folder)
    : worker_([path = resolve_project_path(project.app_library_path, executable_folder)] {
          // Not unloaded when this handle goes: the engine's own load takes it over.
          QLibrary library(path);
          (void)library.load();
      }) {}

AppLibraryPreload::~AppLibraryPreload() {
    worker_.join();
}

std::unique_ptr<Engine> Engine::start(const EngineProject& project, const QString& executable_folder,
                                      QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error != nullptr) *error = reason;
        return std::unique_ptr<Engine>();
    };

    const QString path = resolve_project_path(project.app_library_path, executable_folder);
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("The app library is missing: ") + path);

    std::unique_ptr<Engine> engine(new Engine);
    engine->library_.setFileName(path);
    if (!engine->library_.load())
        return fail(QStringLiteral("The app library could not be loaded: ") + engine->library_.errorString());

    const QByteArray entry_name = project.entry_point_name.empty()
                                      ? QByteArray(VERMILUX_APP_ENTRY_NAME)
                                      : QByteArray::fromStdString(project.entry_point_name);
    const auto entry = reinterpret_cast<VermiluxAppEntry>(engine->library_.resolve(entry_name.constData()));
    if (entry == nullptr) {
        engine->library_.unload();
        return fail(QStringLiteral("The app library %1 has no entry point %2")
                        .arg(path, QString::fromLatin1(entry_name)));
    }

    QStringList arguments;
    for (const std::string& argument : project.entry_point_arguments)
        arguments << QString::fromStdString(argument);

    QString app_error;
    QWidget* view = nullptr;
    // The entry point is C++ behind a C name: nothing it throws may unwind
    // further than here.
    try {
        view = entry(&engine->host_, &arguments, &app_error);
    } catch (const std::exception& exception) {
        app_error = QString::fromUtf8(exception.what());
    } catch (...) {
        app_error = QStringLiteral("unknown error");
    }
    if (view == nullptr) {
        if (app_error.isEmpty()) app_error = QStringLiteral("no reason given");
        return fail(QStringLiteral("The app did not start: ") + app_error);
    }
    engine->view_ = view;
    return engine;
}

Engine::~Engine() {
    // The library stays loaded: Qt may still hold types and statics of the app.
    delete view_.data();
}

void Engine::on_next_frame(std::function<void()> callback) {
    QWidget* view = view_;
    if (view == nullptr) return;
    // A hidden view draws nothing, so its first frame is due on the next pass
    // of the event loop, after the layout the app queued; the app's own
    // start-up work waits for that frame.
    view->ensurePolished();
    QTimer::singleShot(0, view, std::move(callback));
}

void Engine::force_redraw() {
    if (view_ != nullptr) view_->update();
}

}  // namespace vx::runner
