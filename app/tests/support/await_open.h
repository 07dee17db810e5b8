// Waits for the blueprint open that AppState runs off the window to end.
#pragma once

#include <QtCore/qtestsupport_core.h>

#include "state/app_state.h"

namespace vx::app::testing {

// Spins the event loop until no open runs; whether it ended in time.
inline bool awaitOpen(const AppState& state, int timeoutMs = 60000) {
    return QTest::qWaitFor([&state] { return !state.opening(); }, timeoutMs);
}

}  // namespace vx::app::testing
