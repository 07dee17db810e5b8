// Addresses of the outside servers the app talks to, in one place so that
// tests can point them at loopback fakes.
#pragma once

#include <QString>

namespace vx::app {

struct RemoteHosts {
    // The maker's catalogue server (https, no trailing slash): version file
    // and catalogues live under its /datos/.
    QString catalogueServer = QStringLiteral("https://vermilux.studio");
};

// The addresses in force for the process; tests assign to it, and
// `remoteHosts() = RemoteHosts{}` restores the shipped ones.
RemoteHosts& remoteHosts();

}  // namespace vx::app
