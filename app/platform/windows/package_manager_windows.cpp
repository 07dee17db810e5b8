// Windows installs through winget.
#include "platform/package_manager.h"

namespace vx::app {

const PackageManager& systemPackageManager() {
    return wingetPackageManager();
}

}  // namespace vx::app
