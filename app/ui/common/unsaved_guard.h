// One guard on every path that would drop the open blueprint's unsaved edits
// (choosing another blueprint or the open one again, a new blueprint, an
// import, opening from an explorer, switching or deleting the project,
// closing the window).
#pragma once

#include <functional>

class QWidget;

namespace vx::app {

class AppState;

enum class UnsavedChoice { save, discard, cancel };

// True when the caller may go on: nothing unsaved, the user chose Discard, or
// chose Save and the save succeeded. False on Cancel or a failed save (its
// message then shows in the editor's status bar). Never throws.
bool guardUnsavedEdits(QWidget* parent, AppState& state);

// Tests answer the question without a dialog; an empty function restores it.
void setUnsavedChoiceProvider(std::function<UnsavedChoice()> provider);

}  // namespace vx::app
