// The runner executable: the console and the UI thread's set-up, the app's
// arguments, then the main window and its event loop.
#include <QCoreApplication>

#include "application.h"
#include "platform/platform.h"
#include "utils.h"

int main(int argc, char** argv) {
    using namespace vx::runner;

    platform::attach_parent_console();
    platform::initialise_ui_thread();
    // Read before QApplication, which takes its own options out of argv.
    std::vector<std::string> arguments = command_line_arguments(platform::process_command_line(argc, argv));

    int exit_code = 0;
    {
        RunnerApplication application(argc, argv);
        exit_code = run_main_window(std::move(arguments), QCoreApplication::applicationDirPath());
    }
    platform::release_ui_thread();
    return exit_code;
}
