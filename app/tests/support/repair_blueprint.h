// A seven-node blueprint in the open project, stored valid and then made
// invalid by a change set (the core stores what a change set leaves): the
// process n3 loses its name, n2 gets the self-connection c9, and n7 stays
// unconnected. Its autofix plan holds two fixes and one judgment.
#pragma once

#include <QString>

namespace vx::app {
class AppState;
}

namespace vx::app::testing {

// Creates the blueprint and opens it through the application state; the new
// blueprint's id, or an empty text (with the reason in `failure`).
QString openRepairBlueprint(AppState& state, QString* failure = nullptr);

}  // namespace vx::app::testing
