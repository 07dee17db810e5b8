// The runner's QApplication and what the entry point does once it exists.
#pragma once

#include <QApplication>
#include <QString>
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

}  // namespace vx::runner
