// What the update flow asks of the operating system: the trust check of a
// downloaded installer and its detached start. Each system has its own
// implementation under platform/<system>/; tests install fakes.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "l10n/localized_text.h"

namespace vx::app {

// An installer that passed the trust check. Where the system allows it, the
// file stays open against writes for as long as this lives, so the file that
// is started is the file that was checked.
class VerifiedInstaller {
public:
    virtual ~VerifiedInstaller() = default;
    virtual QString path() const = 0;
};

struct Verification {
    std::unique_ptr<VerifiedInstaller> installer;  // null when the check failed
    LocalizedText failure;
};

class InstallerVerifier {
public:
    virtual ~InstallerVerifier() = default;
    // Never throws; a file that fails is left for the caller to delete.
    virtual Verification verify(const QString& path) = 0;
};

class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Starts the verified file detached; the failure's text, or none.
    virtual std::optional<LocalizedText> start(const VerifiedInstaller& installer,
                                               const QStringList& arguments) = 0;
};

// The system's own; tests install theirs (not owned), null restores it.
InstallerVerifier& installerVerifier();
void setInstallerVerifier(InstallerVerifier* verifier);
InstallerLauncher& installerLauncher();
void setInstallerLauncher(InstallerLauncher* launcher);

// Ends the app with an exit code once the installer runs; tests replace it,
// an empty function restores QCoreApplication::exit.
void exitApp(int code);
void setAppExit(std::function<void(int)> exit);

}  // namespace vx::app
