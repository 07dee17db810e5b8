#include "application.h"

#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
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

int run_main_window(std::vector<std::string> arguments, const QString& executable_folder) {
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

void end_process_within_budget(int exit_code) {
    const auto started = std::chrono::steady_clock::now();
    const bool pool_done = QThreadPool::globalInstance()->waitForDone(int(kPoolGrace.count()));
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    end_process_after(teardown_grace(pool_done, spent), exit_code);
}

}  // namespace vx::runner
