#include "services/environment_store.h"

#include "services/settings_file.h"

namespace vx::app {

std::unique_ptr<EnvironmentStore> EnvironmentStore::load(const QString& settingsPath) {
    const SettingsRead read = readSettings(settingsPath);
    QList<Json> connections;
    if (const Json* list = read.member("entornos"); list && list->is_array()) {
        for (const Json& entry : *list)
            if (entry.is_object()) connections.append(entry);
    }
    return std::make_unique<EnvironmentStore>(settingsPath, std::move(connections));
}

EnvironmentStore::EnvironmentStore(QString settingsPath, QList<Json> connections)
    : settingsPath_(std::move(settingsPath)), connections_(std::move(connections)) {}

}  // namespace vx::app
