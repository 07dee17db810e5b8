// The runner's engine: the app library data/app.so, loaded from the folder of
// the executable, started through its one entry point with the runner's host,
// and the root view it returns.
#pragma once

#include <QLibrary>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runner_host.h"

namespace vx::runner {

inline constexpr char kDataFolder[] = "data";

// What the engine is started from. The paths may be relative; they are
// resolved against the executable's folder, never the current one.
struct EngineProject {
    QString asset_folder_path;
    QString icu_data_path;
    QString app_library_path;
    std::string entry_point_name;  // empty: the app's default entry point
    std::vector<std::string> entry_point_arguments;
    std::array<std::int32_t, 3> engine_options{};

    // The project for a data folder, its paths relative as given.
    static EngineProject for_data_folder(const QString& data_folder);
};

// A project path against the executable's folder; an absolute one stays.
QString resolve_project_path(const QString& path, const QString& executable_folder);

// Loads the project's app library on a worker, so that it is read and linked
// while the toolkit starts; Engine::start then finds it loaded. Needs no
// application object. A library that fails to load here fails again there,
// with its reason. The worker is joined when the object goes.
class AppLibraryPreload {
public:
    AppLibraryPreload(const EngineProject& project, const QString& executable_folder);
    ~AppLibraryPreload();
    AppLibraryPreload(const AppLibraryPreload&) = delete;
    AppLibraryPreload& operator=(const AppLibraryPreload&) = delete;

private:
    std::thread worker_;
};

class Engine {
public:
    // Loads the app library and runs its entry point. Null, with the reason in
    // *error, when the library is missing or unloadable, lacks the entry
    // point, or the app returns no view.
    static std::unique_ptr<Engine> start(const EngineProject& project, const QString& executable_folder,
                                         QString* error);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The app's root view; the engine owns it until it is destroyed.
    QWidget* view() const { return view_; }
    app::Messenger& messenger() { return host_.messenger(); }
    // Runs the callback once the app has drawn its next frame.
    void on_next_frame(std::function<void()> callback);
    void force_redraw();

private:
    Engine() = default;

    // The host outlives the view: the app keeps a pointer to it.
    RunnerHost host_;
    QLibrary library_;
    QPointer<QWidget> view_;
};

}  // namespace vx::runner
