// The token usage of one AI call and its estimated cost.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "common/wire_enum.h"  // Json

namespace vx::app {

struct AiUsage {
    QString model;
    qint64 prompt = 0;
    qint64 completion = 0;
    qint64 cached = 0;
    qint64 reasoning = 0;
    qint64 total = 0;
    QDateTime time;
    std::optional<double> cost;  // set by the controller when the model is priced

    // None when `model` is not a text; missing counts read as 0 and a
    // missing `at` as now.
    static std::optional<AiUsage> fromJson(const Json& object);
    Json toJson() const;
    AiUsage withCost(double value) const;
};

}  // namespace vx::app
