// The ways into the blueprint editor from outside it: the rail's Blueprint
// entry and the design screen's "Structure and logic" button.
#pragma once

class QWidget;

namespace vx::app {

class AppState;

// Shows the editor on the open blueprint, edits and all; with none open, the
// open project's first blueprint is opened first. A project without
// blueprints shows the editor's offer of a new one.
void showBlueprintEditor(QWidget* from, AppState& state);

// Shows the editor on the open project's first blueprint: kept as it is when
// it is the open one, else opened once the unsaved-edits guard lets it.
void openFirstBlueprint(QWidget* from, AppState& state);

// Once the open running ends, says in a snack bar on `from`'s window why its
// blueprint is not in the editor, when it is not; for opens that may land
// on another screen than the editor, whose own page says it too.
void sayOpenFailure(QWidget* from, AppState& state);

}  // namespace vx::app
