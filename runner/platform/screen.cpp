// Screen geometry comes from Qt on every system: its coordinates are the
// logical ones the window is placed in.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/platform.h"

namespace vx::runner::platform {

std::optional<QRect> nearest_screen_geometry(const QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    return screen->geometry();
}

}  // namespace vx::runner::platform
