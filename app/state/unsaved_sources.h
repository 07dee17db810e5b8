// The holders of unsaved work that the window close must ask about (the design
// document, the mockups, the new-project wizard), each as long as it is
// registered. The question itself is the views' (ui/common/unsaved_guard.h).
#pragma once

#include <functional>
#include <map>

#include "l10n/app_localizations.h"

namespace vx::app {

// A holder of unsaved work that the window close must ask about, as long as it
// is registered.
struct UnsavedSource {
    Text message;
    std::function<bool()> dirty;
    std::function<bool()> save;
    // Work that cannot be saved from the question: only Discard or Keep editing.
    bool discardOnly = false;
};
// The handle to unregister it with.
int registerUnsavedSource(UnsavedSource source);
void unregisterUnsavedSource(int handle);

// The registered sources by handle, in the order registered.
const std::map<int, UnsavedSource>& unsavedSources();

}  // namespace vx::app
