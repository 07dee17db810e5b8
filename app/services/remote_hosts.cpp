#include "services/remote_hosts.h"

namespace vx::app {
namespace {

RemoteHosts& current() {
    static RemoteHosts hosts;
    return hosts;
}

}  // namespace

const RemoteHosts& remoteHosts() {
    return current();
}

void setRemoteHosts(const RemoteHosts& hosts) {
    current() = hosts;
}

}  // namespace vx::app
