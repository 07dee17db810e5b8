// The demo project in a temporary database, opened through the application
// state, with the editor screen shown on it: what the panel tests start from.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "ui/editor/editor_view.h"

namespace vx::app::testing {

struct DemoEditor {
    // Opens a new database with the demo seeded; false (with the reason in
    // `failure`) when it could not. `withView` also shows the editor screen.
    bool start(VermiluxCore* core, bool withView = true);
    void stop();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<EditorView> view;
    QString failure;
};

}  // namespace vx::app::testing
