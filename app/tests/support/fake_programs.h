// Fake programs for the process tests: shell scripts in a fresh folder put
// first on PATH for as long as this lives. Each can log its arguments, one a
// line, to "<name>.args" in the folder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vx::app::testing {

class FakePrograms {
public:
    explicit FakePrograms(bool keepPath = true) : previous_(qgetenv("PATH")) {
        // Without the system folders the fakes still find sh, sleep and printf.
        const QByteArray rest = keepPath ? QByteArray(":") + previous_ : QByteArray(":/usr/bin:/bin");
        qputenv("PATH", folder_.path().toLocal8Bit() + rest);
    }
    ~FakePrograms() { qputenv("PATH", previous_); }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

    // A script named `name` whose body is `body` (sh); returns its path.
    QString add(const QString& name, const QByteArray& body, bool logArguments = true) {
        QByteArray text = "#!/bin/sh\n";
        if (logArguments)
            text += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                    filePath(name + ".args").toLocal8Bit() + "'\n";
        text += body + "\n";
        QFile file(filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return filePath(name);
    }

    // The arguments the fake last ran with; empty when it never ran.
    QStringList arguments(const QString& name) const {
        QFile file(filePath(name + ".args"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    bool ran(const QString& name) const { return QFile::exists(filePath(name + ".args")); }

private:
    QTemporaryDir folder_;
    QByteArray previous_;
};

}  // namespace vx::app::testing
