// What the runner asks of the operating system. Each system has its own
// implementation under platform/<system>/; everything else calls these.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vx::runner::platform {

// Points the standard streams at the parent's console (or a new one under a
// debugger) when the process has none of its own.
void attach_parent_console();

// Per-thread set-up of the system's component services for the UI thread,
// and its release; results are ignored.
void initialise_ui_thread();
void release_ui_thread();

// Work the toolkit would otherwise do on its first use, on the UI thread, in
// the way of the first frame; started ahead on a worker, the toolkit finds it
// done. Either may still run while the UI thread goes on.
// Reads the system's font configuration; needs no application object.
void load_font_configuration();
// Connects to the session bus, which the toolkit's accessibility bridge asks
// for when the first widget shows; needs no application object either.
void connect_session_bus();

// The folder of the running executable, as the application object would
// give it, known before there is one.
QString executable_folder();

// The process command line split into arguments, program name first.
std::vector<std::u16string> process_command_line(int argc, char** argv);

// Dots per inch that logical window coordinates near this point are given
// in; 96 where the toolkit already places windows in logical pixels.
int logical_dpi_near(QPoint point);

// The user's "apps use the light theme" setting; none when the system keeps
// no such value.
std::optional<std::uint32_t> apps_use_light_theme();

// Gives the window's title bar the dark or the light look.
void set_dark_title_bar(QWidget& window, bool dark);

// Full rectangle (not the work area) of the screen nearest to the window;
// none when there is no screen information.
std::optional<QRect> nearest_screen_geometry(const QWidget& window);

}  // namespace vx::runner::platform
