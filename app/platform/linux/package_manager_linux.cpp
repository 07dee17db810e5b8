// Debian and its kin install through APT.
#include "platform/package_manager.h"

namespace vx::app {

const PackageManager& systemPackageManager() {
    return aptPackageManager();
}

}  // namespace vx::app
