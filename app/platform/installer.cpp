/*
 * Picks, at each call, between a replacement set earlier and the system's own verifier, launcher
 * or exit. The replacements are plain globals with no lock around them.
 */
#include "platform/installer.h"

#include <QCoreApplication>

#include "platform/system_installer.h"

namespace vx::app {
namespace {

InstallerVerifier* gVerifier = nullptr;
InstallerLauncher* gLauncher = nullptr;

// Built on first use, so it is ready even for a caller that runs during static initialisation.
std::function<void(int)>& exitHook() {
    static std::function<void(int)> hook;
    return hook;
}

}  // namespace

InstallerVerifier& installerVerifier() {
    return gVerifier ? *gVerifier : systemInstallerVerifier();
}

void setInstallerVerifier(InstallerVerifier* verifier) {
    gVerifier = verifier;
}

InstallerLauncher& installerLauncher() {
    return gLauncher ? *gLauncher : systemInstallerLauncher();
}

void setInstallerLauncher(InstallerLauncher* launcher) {
    gLauncher = launcher;
}

void exitApp(int code) {
    if (const auto& hook = exitHook()) {
        hook(code);
        return;
    }
    QCoreApplication::exit(code);
}

void setAppExit(std::function<void(int)> exit) {
    exitHook() = std::move(exit);
}

}  // namespace vx::app
