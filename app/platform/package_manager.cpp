/*
 * Describes winget and APT as two stateless objects behind one interface, and decides which of
 * them is in force. A caller takes the manager in force, checks that its programs can be found,
 * filters package names through acceptsName and only then asks for the command. The command
 * builders do not check names themselves, so that order matters. A manager set by the caller goes
 * before the system's own until null is set.
 */
#include "platform/package_manager.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace vx::app {
namespace {

class Winget : public PackageManager {
public:
    Member member() const override { return Member::winget; }
    QString name() const override { return QStringLiteral("winget"); }
    // The first character must be a letter or digit: "Git.Git" passes, while "--all" fails on its
    // first character and "a b" on the space. The empty string fails too.
    bool acceptsName(const QString& name) const override {
        // An id that cannot be read as an option or split into two.
        static const QRegularExpression plain(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._+-]*")));
        return plain.match(name).hasMatch();
    }
    // "-e" with "--id" makes winget match the whole id exactly, not as a search term. The two
    // accept options answer the agreement questions in advance, which would otherwise wait for
    // input.
    PackageCommand command(const QStringList& packages) const override {
        return {
            QStringLiteral("winget"),
            {QStringLiteral("install"), QStringLiteral("-e"), QStringLiteral("--id"), packages.value(0),
             QStringLiteral("--accept-source-agreements"), QStringLiteral("--accept-package-agreements")}};
    }
    QStringList programs() const override { return {QStringLiteral("winget")}; }
    Text unavailable() const override {
        return {"winget is not available on this system.", "winget no está disponible en este sistema."};
    }
    Text confirmTitle() const override { return {"Install %1 with winget", "Instalar %1 con winget"}; }
    Text confirmExplain() const override {
        return {
            "Vermilux will run exactly this command. winget may ask for elevation; it can be cancelled at "
            "any time.",
            "Vermilux ejecutará exactamente este comando. winget puede pedir elevación; puede cancelarse "
            "en cualquier momento."};
    }
    Text exitedWith() const override {
        return {"winget exited with code %1. You can install manually from the official link.",
                "winget terminó con código %1. Puede instalar a mano desde el enlace oficial."};
    }
};

// APT needs the administrator: pkexec asks for the password through the
// desktop's agent and runs apt-get alone, with no shell between.
class Apt : public PackageManager {
public:
    Member member() const override { return Member::apt; }
    QString name() const override { return QStringLiteral("APT"); }
    // The pattern takes 2 to 63 characters: "g++" passes, "x" is too short, and "-y" fails on its
    // first character.
    bool acceptsName(const QString& name) const override {
        // Debian's rule for package names, in lower case only; anchored as a
        // whole, since "$" alone would also take a name before a final newline.
        static const QRegularExpression debian(
            QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9+.-]{1,62}")));
        return debian.match(name).hasMatch();
    }
    // The program is pkexec, so apt-get itself is the first argument. "-y" answers apt-get's own
    // confirmation in advance.
    PackageCommand command(const QStringList& packages) const override {
        // "--" ends the options, so no name is ever read as one.
        QStringList arguments{QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
                              QStringLiteral("--no-install-recommends"), QStringLiteral("--")};
        arguments += packages;
        return {QStringLiteral("pkexec"), arguments};
    }
    QStringList programs() const override { return {QStringLiteral("pkexec"), QStringLiteral("apt-get")}; }
    Text unavailable() const override {
        return {"APT is not available on this system.", "APT no está disponible en este sistema."};
    }
    Text confirmTitle() const override { return {"Install %1 with APT", "Instalar %1 con APT"}; }
    Text confirmExplain() const override {
        return {
            "Vermilux will run exactly this command. The system will ask for the administrator's "
            "password; it can be cancelled at any time.",
            "Vermilux ejecutará exactamente este comando. El sistema pedirá la contraseña del "
            "administrador; puede cancelarse en cualquier momento."};
    }
    Text exitedWith() const override {
        return {"APT exited with code %1. You can install manually from the official link.",
                "APT terminó con código %1. Puede instalar a mano desde el enlace oficial."};
    }
};

// Returns the pointer by reference, so the same function serves for reading the choice and for
// replacing it.
const PackageManager*& chosen() {
    static const PackageManager* manager = nullptr;
    return manager;
}

}  // namespace

// For display only: nothing is quoted, so a part that contains a space can't be told from two
// parts. For APT and the package git it gives "pkexec apt-get install -y --no-install-recommends
// -- git".
QString PackageCommand::shown() const {
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

// Looks the programs up afresh at each call, so a tool installed meanwhile is noticed. The first
// one missing settles the answer.
bool PackageManager::available() const {
    for (const QString& program : programs())
        if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    return true;
}

const PackageManager& wingetPackageManager() {
    static const Winget manager;
    return manager;
}

const PackageManager& aptPackageManager() {
    static const Apt manager;
    return manager;
}

const PackageManager& packageManager() {
    return chosen() ? *chosen() : systemPackageManager();
}

void setPackageManager(const PackageManager* manager) {
    chosen() = manager;
}

}  // namespace vx::app
