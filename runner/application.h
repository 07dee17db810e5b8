// The runner's QApplication and what the entry point does once it exists.
#pragma once

#include <QApplication>
#include <QString>
#include <chrono>
#include <string>
#include <vector>

namespace vx::runner {

inline constexpr char kWindowTitle[] = "Vermilux Studio";

class RunnerApplication : public QApplication {
public:
    RunnerApplication(int& argc, char** argv);

    // The last resort: an exception that escaped an event handler is printed
    // to standard error and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Builds the engine project for the data folder beside the executable, creates
// the main window with the app's arguments and runs the event loop until the
// window closes. Returns 0 then, or 1 (with the reason on standard error) when
// the window cannot be created.
int run_main_window(std::vector<std::string> arguments, const QString& executable_folder);

// How long the toolkit's own teardown may take once the window has closed
// and the app's work is done.
inline constexpr std::chrono::milliseconds kExitGrace{1000};

// Ends the process with `exit_code` after `grace`, from a thread of its own,
// unless it has ended by then. The toolkit's teardown waits for every name
// lookup it started, and a resolver that never answers would keep a closed
// app alive for as long as its retries last.
void end_process_after(std::chrono::milliseconds grace, int exit_code);

}  // namespace vx::runner
