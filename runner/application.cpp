#include "application.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <thread>

#include "engine.h"
#include "main_window.h"

namespace vx::runner {

RunnerApplication::RunnerApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The installed desktop entry's name: Wayland compositors match the
    // window to its entry and icon by it.
    setDesktopFileName(QStringLiteral("vermilux-studio"));
}

bool RunnerApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& exception) {
        std::cerr << "vermilux: " << exception.what() << std::endl;
    } catch (...) {
        std::cerr << "vermilux: unknown error in an event handler" << std::endl;
    }
    return false;
}

namespace {

// The quit's clock; read and started on the UI thread only.
std::optional<std::chrono::steady_clock::time_point> quit_started;
// The code the process ends with when the quit's deadline comes first.
std::atomic<int> quit_exit_code{0};

}  // namespace

int run_main_window(std::vector<std::string> arguments, const QString& executable_folder,
                    std::function<void()> on_close) {
    EngineProject project = EngineProject::for_data_folder(QString::fromLatin1(kDataFolder));
    project.entry_point_arguments = std::move(arguments);

    MainWindow window(std::move(project), executable_folder);
    if (!window.create_window(QString::fromLatin1(kWindowTitle), QPoint(10, 10), QSize(1440, 900))) {
        std::cerr << "vermilux: " << window.creation_error().toStdString() << std::endl;
        return 1;
    }
    // Only the main window's close ends the loop, not the last of the app's
    // other windows.
    QApplication::setQuitOnLastWindowClosed(false);
    window.set_quit_on_close(true);
    window.set_on_close(std::move(on_close));
    // The window shows on the app's first frame, which is queued: let it
    // through before the loop proper, whose start brings up the toolkit's
    // accessibility first (and with it the session bus).
    QCoreApplication::processEvents();
    // A window closed in that pass has ended the app already.
    if (window.window_handle() != nullptr) QApplication::exec();
    return 0;
}

void end_process_after(std::chrono::milliseconds grace, int exit_code) {
    std::thread([grace, exit_code] {
        std::this_thread::sleep_for(grace);
        std::fflush(nullptr);
        std::_Exit(exit_code);
    }).detach();
}

std::chrono::milliseconds teardown_grace(bool pool_done, std::chrono::milliseconds spent) {
    if (!pool_done) return std::chrono::milliseconds(0);
    return std::clamp(kQuitBudget - spent, std::chrono::milliseconds(0), kExitGrace);
}

void start_quit_clock() {
    if (quit_started) return;
    quit_started = std::chrono::steady_clock::now();
    std::thread([] {
        std::this_thread::sleep_for(kQuitBudget);
        std::fflush(nullptr);
        std::_Exit(quit_exit_code.load());
    }).detach();
}

void end_process_within_budget(int exit_code) {
    quit_exit_code.store(exit_code);
    const auto started = quit_started.value_or(std::chrono::steady_clock::now());
    const auto since_start = [started] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     started);
    };
    // The teardown in the close has used its part of the pool's grace.
    const auto pool_wait = std::clamp(kPoolGrace - since_start(), std::chrono::milliseconds(0), kPoolGrace);
    const bool pool_done = QThreadPool::globalInstance()->waitForDone(int(pool_wait.count()));
    end_process_after(teardown_grace(pool_done, since_start()), exit_code);
}

}  // namespace vx::runner
