// The paths shown as examples or defaults in hints, in the form of the
// running system. Each system has its own under platform/<system>/.
#pragma once

#include "l10n/app_localizations.h"

namespace vx::app {

enum class PathExample {
    projectFolder,  // the wizard's folder hint, with its remark
    executable,     // an executable connection's program
    sshKey,         // a server connection's private key
};

Text pathExample(PathExample example);

}  // namespace vx::app
