// Identifiers for new nodes and connections.
#pragma once

#include <QString>

namespace vx::app {

// A random version-4 UUID in lower-case 8-4-4-4-12 form.
QString newId();

}  // namespace vx::app
