// Points the system temporary folder (TMPDIR) at a fresh folder for as long
// as it lives, so a test sees exactly what the code under test left there.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

namespace vx::app::testing {

class PrivateTemp {
public:
    PrivateTemp() : previous_(qgetenv("TMPDIR")) { qputenv("TMPDIR", folder_.path().toLocal8Bit()); }
    ~PrivateTemp() {
        if (previous_.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", previous_);
        }
    }
    PrivateTemp(const PrivateTemp&) = delete;
    PrivateTemp& operator=(const PrivateTemp&) = delete;

    bool isValid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }
    // Everything left in it, hidden entries too.
    QStringList left() const {
        return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QTemporaryDir folder_;  // made in the real temporary folder, before TMPDIR moves
    QByteArray previous_;
};

}  // namespace vx::app::testing
