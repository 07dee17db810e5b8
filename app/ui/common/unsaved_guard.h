// One guard on every path that would drop the open blueprint's unsaved edits
// (choosing another blueprint or the open one again, a new blueprint, an
// import, opening from an explorer, switching or deleting the project,
// closing the window), and the same question for the other holders of
// unsaved work (the design document, the mockups).
#pragma once

#include <functional>

#include "l10n/app_localizations.h"
#include "state/unsaved_sources.h"

class QWidget;

namespace vx::app {

class AppState;

enum class UnsavedChoice { save, discard, cancel };

// True when the caller may go on: nothing unsaved, the user chose Discard, or
// chose Save and the save succeeded. False on Cancel or a failed save (its
// message then shows in the editor's status bar). Never throws.
bool guardUnsavedEdits(QWidget* parent, AppState& state);

// The same question with another message, for edits the blueprint guard does
// not see; Save runs `save`, which answers true when everything was stored (it
// shows its own error otherwise). Asks nothing when `dirty` is false.
bool guardUnsaved(QWidget* parent, bool dirty, const Text& message, const std::function<bool()>& save);

// Asks whether to drop work that cannot be saved from here (Discard / Keep
// editing); true on Discard. A provider's Save counts as keeping.
bool confirmDiscard(QWidget* parent, const Text& message);

// The window close: the blueprint's edits, then each registered source in the
// order registered; false as soon as one must stay.
bool guardWindowClose(QWidget* parent, AppState& state);

// Tests answer the question without a dialog; an empty function restores it.
void setUnsavedChoiceProvider(std::function<UnsavedChoice()> provider);

}  // namespace vx::app
