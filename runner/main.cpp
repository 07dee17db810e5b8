// The runner executable: the console and the UI thread's set-up, the app's
// arguments, then the main window and its event loop.
#include <QString>
#include <QThread>
#include <thread>

#include "application.h"
#include "engine.h"
#include "platform/platform.h"
#include "utils.h"

int main(int argc, char** argv) {
    using namespace vx::runner;

    // The toolkit takes the first thread that asks for its thread data as its
    // main thread. This one asks before the workers below start: were the
    // session bus's worker first, the toolkit would wake that thread, not this
    // one, for the window's events, and clicks would wait for some later event.
    (void)QThread::currentThread();
    // Done on workers while the toolkit starts, rather than later on this
    // thread, in the way of the first window: the font configuration, which
    // the first text needs, the session bus, which the toolkit's
    // accessibility asks for as the first widget shows, and the app library.
    std::thread fonts(platform::load_font_configuration);
    std::thread session_bus(platform::connect_session_bus);
    const QString executable_folder = platform::executable_folder();
    const AppLibraryPreload app_library(EngineProject::for_data_folder(QString::fromLatin1(kDataFolder)),
                                        executable_folder);
    platform::attach_parent_console();
    platform::initialise_ui_thread();
    // Read before QApplication, which takes its own options out of argv.
    std::vector<std::string> arguments = command_line_arguments(platform::process_command_line(argc, argv));

    int exit_code = 0;
    {
        RunnerApplication application(argc, argv);
        // The quit is counted from the close: the app's teardown there (its
        // screens, the database's last checkpoint), its work left on the
        // shared pool and the toolkit's teardown share one bound.
        exit_code = run_main_window(std::move(arguments), executable_folder, start_quit_clock);
        end_process_within_budget(exit_code);
    }
    platform::release_ui_thread();
    fonts.join();
    session_bus.join();
    return exit_code;
}
