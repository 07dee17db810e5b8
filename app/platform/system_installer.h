// The running system's installer check and start, one implementation per
// system (platform/linux, platform/windows).
#pragma once

#include "platform/installer.h"

namespace vx::app {

InstallerVerifier& systemInstallerVerifier();
InstallerLauncher& systemInstallerLauncher();

}  // namespace vx::app
