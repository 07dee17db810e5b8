// Linux has no trust check for a Windows installer, so nothing downloaded is
// ever started here: the user is sent to the download page instead.
#include "platform/system_installer.h"

namespace vx::app {
namespace {

constexpr Text kCannotVerify{
    "This update can't be verified on this system. Use the download page.",
    "Esta actualización no se puede verificar en este sistema. Use la página de descarga."};

class LinuxVerifier : public InstallerVerifier {
public:
    Verification verify(const QString&) override { return {nullptr, LocalizedText::of(kCannotVerify)}; }
};

class LinuxLauncher : public InstallerLauncher {
public:
    std::optional<LocalizedText> start(const VerifiedInstaller&, const QStringList&) override {
        return LocalizedText::of(kCannotVerify);
    }
};

}  // namespace

InstallerVerifier& systemInstallerVerifier() {
    static LinuxVerifier verifier;
    return verifier;
}

InstallerLauncher& systemInstallerLauncher() {
    static LinuxLauncher launcher;
    return launcher;
}

}  // namespace vx::app
