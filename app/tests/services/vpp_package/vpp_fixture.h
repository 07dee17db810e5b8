// What the package tests share: the design fixture, the shipped schemas and
// a Python helper run on files the tests write.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include "services/vpp_package/vpp.h"
#include "support/vpp_schemas.h"

namespace vx::app::testing {

inline Json vppDesign() {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_design.json"));
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    return Json::parse(file.readAll().toStdString());
}

inline std::vector<std::pair<QString, QString>> schemaCopies() {
    std::vector<std::pair<QString, QString>> out;
    for (const QString& name : vpp::schemaNames())
        out.emplace_back(name, shippedSchema(QStringLiteral("schemas/") + name));
    return out;
}

inline QStringList codesOf(const VppValidationReport& report) {
    QStringList out;
    for (const VppFinding& f : report.findings)
        out << f.code;
    return out;
}

// Runs python3 with the script and arguments; its standard output, or the
// failure text with its error output.
inline QString runPython(const QString& script, const QStringList& arguments = {}) {
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!python.waitForFinished(120000)) return QStringLiteral("python did not finish");
    if (python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

}  // namespace vx::app::testing
