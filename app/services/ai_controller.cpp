/*
 * Reads the two AI objects from the settings file once and hands them to a controller that holds
 * them as raw JSON. Both start as empty objects, so a missing or mistyped member still leaves
 * valid JSON to query.
 */
#include "services/ai_controller.h"

#include "services/settings_file.h"

namespace vx::app {

std::unique_ptr<AiController> AiController::load(const QString& settingsPath) {
    const SettingsRead read = readSettings(settingsPath);
    Json settings = Json::object();
    Json usage = Json::object();
    if (const Json* ai = read.member("ai"); ai && ai->is_object()) settings = *ai;
    if (const Json* ledger = read.member("ai_usage"); ledger && ledger->is_object()) usage = *ledger;
    return std::make_unique<AiController>(settingsPath, std::move(settings), std::move(usage));
}

AiController::AiController(QString settingsPath, Json settings, Json usage)
    : settingsPath_(std::move(settingsPath)), settings_(std::move(settings)), usage_(std::move(usage)) {}

}  // namespace vx::app
