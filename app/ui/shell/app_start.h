// Start-up of the app: the core client, the settings owners, the application
// state and the root view, in their fixed order.
#pragma once

class QWidget;

namespace vx::app {

// Builds the root view, which owns everything built here, and queues the
// state's initialisation on the event loop. Throws only what the toolkit
// throws; a missing core library ends up as the start-up error.
QWidget* startVermiluxApp();

}  // namespace vx::app
