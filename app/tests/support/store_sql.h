// SQL run straight on a database beside the core, for rows that the core
// itself would never write (a damaged or hand-edited store).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vx::app::testing {

// Runs `script` on the database at `path`; empty when it ran, else why not.
inline QString runStoreSql(const QString& path, const QString& script) {
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import sqlite3, sys\n"
                                                            "c = sqlite3.connect(sys.argv[1])\n"
                                                            "c.executescript(sys.argv[2])\n"
                                                            "c.commit()\n"),
                                             path, script});
    if (!python.waitForFinished(30000)) return QStringLiteral("python3 did not finish");
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QString::fromUtf8(python.readAllStandardError());
    return {};
}

}  // namespace vx::app::testing
