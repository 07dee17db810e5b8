// The app library's one entry point, which the runner resolves by name after
// loading data/app.so. The QApplication exists already (the runner owns it).
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vx::app {
class Host;
}

// Builds the app's root view and starts it. Returns the root widget, which the
// caller embeds and owns, or null with *error set when the app cannot start.
extern "C" typedef QWidget* (*VermiluxAppEntry)(vx::app::Host* host, const QStringList* arguments,
                                                QString* error);

#define VERMILUX_APP_ENTRY_NAME "vermilux_app_entry"
