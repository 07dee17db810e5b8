// The runner's QApplication and what the entry point does once it exists.
#pragma once

#include <QApplication>
#include <QString>
#include <chrono>
#include <functional>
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
// the window cannot be created. `on_close` runs as the window's close goes
// through, before its content is torn down.
int run_main_window(std::vector<std::string> arguments, const QString& executable_folder,
                    std::function<void()> on_close = {});

// How long the toolkit's own teardown may take once the window has closed
// and the app's work is done.
inline constexpr std::chrono::milliseconds kExitGrace{1000};

// Ends the process with `exit_code` after `grace`, from a thread of its own,
// unless it has ended by then. The toolkit's teardown waits for every name
// lookup it started, and a resolver that never answers would keep a closed
// app alive for as long as its retries last.
void end_process_after(std::chrono::milliseconds grace, int exit_code);

// The whole quit, from the window's close to the process's end, whatever the
// app still runs.
inline constexpr std::chrono::milliseconds kQuitBudget{2000};
// How long, counted from the close, the app's teardown (its screens, the
// database's last checkpoint) and its work left on the shared pool (an
// import, an export being written) may still run at quit: what the toolkit's
// grace leaves.
inline constexpr std::chrono::milliseconds kPoolGrace = kQuitBudget - kExitGrace;

// Starts the quit's clock as the window's close goes through: from then on
// the process ends within kQuitBudget, even when the app's own teardown in
// the close never returns (with 0, the code of a closed window, unless
// end_process_within_budget has given another by then). Only the first call
// counts.
void start_quit_clock();

// The teardown's grace once the wait for the shared pool took `spent`:
// kExitGrace, cut to what is left of kQuitBudget; none when a task still
// runs, as the toolkit's teardown would wait for it without end.
std::chrono::milliseconds teardown_grace(bool pool_done, std::chrono::milliseconds spent);

// Once the window has closed: waits for the shared pool until kPoolGrace has
// passed since the quit's clock started (since now when it has not), then
// guards the teardown as end_process_after does, so the process ends with
// `exit_code` within kQuitBudget of the close.
void end_process_within_budget(int exit_code);

}  // namespace vx::runner
