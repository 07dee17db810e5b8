// The saved connections, kept as the list "entornos" in the settings file.
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "common/wire_enum.h"  // Json

namespace vx::app {

class EnvironmentStore {
public:
    // Never fails: a missing or unreadable file gives an empty store; entries
    // that are not objects are skipped.
    static std::unique_ptr<EnvironmentStore> load(const QString& settingsPath);

    EnvironmentStore(QString settingsPath, QList<Json> connections);

    const QString& settingsPath() const { return settingsPath_; }
    const QList<Json>& connections() const { return connections_; }

private:
    QString settingsPath_;
    QList<Json> connections_;
};

}  // namespace vx::app
