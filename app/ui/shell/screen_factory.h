// Builds the screen that the workspace shows for one view.
#pragma once

#include <QString>

#include "state/app_view.h"

class QWidget;

namespace vx::app {

class AppState;

// A new screen for the view, owned by `parent`.
QWidget* buildWorkspaceScreen(AppView view, AppState* state, QWidget* parent);

// A stable name of the view ("projects", "codePieces", ...), used for object names.
QString appViewKey(AppView view);

}  // namespace vx::app
