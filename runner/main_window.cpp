/*
 * Ties the engine's life to the window's: creation starts the engine and embeds its view,
 * destruction takes the engine down before the window. Nothing is shown until the engine reports
 * the app's first frame. The app's calls come back through a channel handler set once the engine
 * runs. A failed start leaves its reason in creation_error_ and makes on_create return false.
 */
#include "main_window.h"

#include <QWidget>

#include "platform/platform.h"

namespace vx::runner {

MainWindow::MainWindow(EngineProject project, QString executable_folder)
    : project_(std::move(project)),
      executable_folder_(std::move(executable_folder)),
      screen_geometry_(platform::nearest_screen_geometry) {}

MainWindow::~MainWindow() {
    // Here, not in the base destructor, so that this class's hook still runs.
    destroy();
}

bool MainWindow::on_create() {
    if (!WindowBase::on_create()) return false;
    return create_engine_view();
}

void MainWindow::on_destroy() {
    // The engine's view goes before the base takes down the window that holds it.
    destroy_engine_view();
    WindowBase::on_destroy();
}

bool MainWindow::create_engine_view() {
    creation_error_.clear();
    engine_.reset();
    engine_ = Engine::start(project_, executable_folder_, &creation_error_);
    if (engine_ == nullptr) return false;

    set_child_content(engine_->view());
    engine_->messenger().setMethodCallHandler(
        QString::fromLatin1(kWindowChannel),
        [this](const QString& method, const QVariant& arguments, const app::MethodReply& reply) {
            handle_window_channel_call(method, arguments, reply);
        });
    engine_->on_next_frame([this] { show_maximised(); });
    engine_->force_redraw();
    return true;
}

void MainWindow::destroy_engine_view() {
    if (engine_ == nullptr) return;
    // Moved out first, so a call that comes back in during the teardown finds engine_ null and
    // returns at once.
    std::unique_ptr<Engine> engine = std::move(engine_);
    // The handler captures this window, so it is dropped before the app is torn down.
    engine->messenger().setMethodCallHandler(QString::fromLatin1(kWindowChannel), {});
    engine.reset();
}

void MainWindow::handle_window_channel_call(const QString& method, const QVariant&,
                                            const app::MethodReply& reply) {
    if (method != QLatin1String(kToggleFullscreen)) {
        if (reply) reply(app::MethodResult::notImplemented());
        return;
    }
    if (QWidget* window = window_handle()) {
        if (!full_screen_) {
            saved_rectangle_ = window->geometry();
            const std::optional<QRect> screen = screen_geometry_ ? screen_geometry_(*window) : std::nullopt;
            if (screen) {
                // A maximised state would win over the geometry.
                window->setWindowState(Qt::WindowNoState);
                window->setWindowFlag(Qt::FramelessWindowHint, true);
                window->setGeometry(*screen);
                // Changing a window flag hides the window, so it has to be shown again.
                window->show();
                full_screen_ = true;
            }
        } else {
            window->setWindowFlag(Qt::FramelessWindowHint, false);
            window->setWindowState(Qt::WindowNoState);
            window->setGeometry(saved_rectangle_);
            window->show();
            window->showMaximized();
            full_screen_ = false;
        }
    }
    // With no window or no screen found, nothing has changed and the reply carries the old state.
    if (reply) reply(app::MethodResult::success(full_screen_));
}

}  // namespace vx::runner
