// The AI settings and usage ledger, kept under "ai" and "ai_usage" in the
// settings file.
#pragma once

#include <QString>
#include <memory>

#include "core/wire_enum.h"  // Json

namespace vx::app {

class AiController {
public:
    // Never fails: a member that is missing or not an object stays empty.
    static std::unique_ptr<AiController> load(const QString& settingsPath);

    AiController(QString settingsPath, Json settings, Json usage);

    const QString& settingsPath() const { return settingsPath_; }
    // The "ai" object as read (empty object when absent).
    const Json& settings() const { return settings_; }
    // The "ai_usage" object as read (empty object when absent).
    const Json& usage() const { return usage_; }

private:
    QString settingsPath_;
    Json settings_;
    Json usage_;
};

}  // namespace vx::app
