// The runner's one window: starts the engine, embeds the app's root view,
// shows itself maximised after the app's first frame, and answers the window
// channel, on which the app asks for full screen.
#pragma once

#include <QCoreApplication>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "engine.h"
#include "window_base.h"

namespace vx::runner {

inline constexpr char kWindowChannel[] = "vermilux/window";
inline constexpr char kToggleFullscreen[] = "toggle_fullscreen";

class MainWindow : public WindowBase {
public:
    using ScreenGeometry = std::function<std::optional<QRect>(const QWidget&)>;

    // The project's relative paths are resolved against executable_folder.
    explicit MainWindow(EngineProject project,
                        QString executable_folder = QCoreApplication::applicationDirPath());
    ~MainWindow() override;

    // The window channel's handler: "toggle_fullscreen" switches between the
    // saved normal placement and a frameless window over the nearest screen
    // and replies the new state; any other method is not implemented.
    void handle_window_channel_call(const QString& method, const QVariant& arguments,
                                    const app::MethodReply& reply);

    bool full_screen() const { return full_screen_; }
    // Why the window could not be created; empty otherwise.
    const QString& creation_error() const { return creation_error_; }
    // How the nearest screen is found (tests stand in for a system without
    // screen information).
    void set_screen_geometry(ScreenGeometry screen_geometry) {
        screen_geometry_ = std::move(screen_geometry);
    }

protected:
    bool on_create() override;
    void on_destroy() override;

private:
    bool create_engine_view();
    void destroy_engine_view();

    EngineProject project_;
    QString executable_folder_;
    std::unique_ptr<Engine> engine_;
    bool full_screen_ = false;
    QRect saved_rectangle_;
    QString creation_error_;
    ScreenGeometry screen_geometry_;
};

}  // namespace vx::runner
