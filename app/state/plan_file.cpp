#include "state/plan_file.h"

#include "core/core_exception.h"

namespace vx::app {
namespace {

constexpr int kMaxPlanDepth = 128;

struct TooDeep {};

}  // namespace

Json readPlanFile(const QString& text) {
    const std::string bytes = text.toStdString();
    const auto limit = [](int depth, Json::parse_event_t event, Json&) {
        if (depth >= kMaxPlanDepth &&
            (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(bytes, limit);
    } catch (const TooDeep&) {
        throw FormatError(QStringLiteral("the plan file nests deeper than %1 levels").arg(kMaxPlanDepth));
    } catch (const Json::exception& error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

}  // namespace vx::app
