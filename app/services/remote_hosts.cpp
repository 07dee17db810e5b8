/*
 * Keeps one RemoteHosts for the process, built on the first call.
 */
#include "services/remote_hosts.h"

namespace vx::app {

RemoteHosts& remoteHosts() {
    static RemoteHosts hosts;
    return hosts;
}

}  // namespace vx::app
