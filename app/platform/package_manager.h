// The system's package manager as the toolchain installer uses it: which
// member of a catalogue entry names its packages, the names it accepts, the
// command it runs and the words of its dialogs and messages. Each system has
// its own under platform/<system>/; both are built everywhere so that tests
// can run either with fakes on the search path.
#pragma once

#include <QString>
#include <QStringList>

#include "l10n/app_localizations.h"

namespace vx::app {

// One program with its arguments, started directly (never through a shell).
struct PackageCommand {
    QString program;  // looked up on the search path
    QStringList arguments;

    // The command as the user is shown it: every part joined by spaces.
    QString shown() const;
};

class PackageManager {
public:
    enum class Member { winget, apt };

    virtual ~PackageManager() = default;
    // The catalogue member that names this manager's packages.
    virtual Member member() const = 0;
    // The tool as messages name it.
    virtual QString name() const = 0;
    // Whether a package name may reach the command.
    virtual bool acceptsName(const QString& name) const = 0;
    // The install of these packages, each of them accepted.
    virtual PackageCommand command(const QStringList& packages) const = 0;
    // Every program the command needs; the manager is available when all
    // are on the search path.
    virtual QStringList programs() const = 0;

    virtual Text unavailable() const = 0;     // "… is not available on this system."
    virtual Text confirmTitle() const = 0;    // "Install %1 with …"
    virtual Text confirmExplain() const = 0;  // what the command does and what the system asks
    virtual Text exitedWith() const = 0;      // "… exited with code %1. …"

    // Whether every program the command needs is on the search path.
    bool available() const;
};

const PackageManager& wingetPackageManager();
const PackageManager& aptPackageManager();
// The running system's: APT on Linux, winget on Windows.
const PackageManager& systemPackageManager();

// The one in force; tests choose another (not owned), null restores the
// system's.
const PackageManager& packageManager();
void setPackageManager(const PackageManager* manager);

}  // namespace vx::app
