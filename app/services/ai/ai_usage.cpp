/*
 * Converts the usage record of one AI call to and from its stored JSON. Reading is lenient except
 * for the model: an unusable count becomes 0 and an unusable time becomes now, so one bad member
 * does not lose the call.
 */
#include "services/ai/ai_usage.h"

#include "services/ai/ai_json_read.h"

namespace vx::app {
namespace {

// About 270,000 years either side of the epoch: beyond any date worth showing.
constexpr std::int64_t kMaxInstant = 8'640'000'000'000'000;

// The stored instant when it is an integer within that range.
std::optional<QDateTime> instant(const Json* at) {
    if (!at || !at->is_number_integer()) return std::nullopt;
    // Checked before the signed read, because a huge unsigned value would wrap:
    // 18446744073709551615 would become -1 and pass the range check below.
    if (at->is_number_unsigned() && at->get<std::uint64_t>() > std::uint64_t(kMaxInstant))
        return std::nullopt;
    const std::int64_t msecs = at->get<std::int64_t>();
    if (msecs < -kMaxInstant || msecs > kMaxInstant) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

}  // namespace

std::optional<AiUsage> AiUsage::fromJson(const Json& object) {
    const auto model = readText(jsonAt(object, {"model"}));
    if (!model) return std::nullopt;
    AiUsage usage;
    usage.model = *model;
    usage.prompt = readInteger(jsonAt(object, {"prompt"})).value_or(0);
    usage.completion = readInteger(jsonAt(object, {"completion"})).value_or(0);
    usage.cached = readInteger(jsonAt(object, {"cached"})).value_or(0);
    usage.reasoning = readInteger(jsonAt(object, {"reasoning"})).value_or(0);
    usage.total = readInteger(jsonAt(object, {"total"})).value_or(0);
    usage.time = instant(jsonAt(object, {"at"})).value_or(QDateTime::currentDateTime());
    // Left without a value when absent, not set to 0, so an unpriced call stays distinct from a
    // free one and toJson leaves the member out again.
    usage.cost = readNumber(jsonAt(object, {"cost"}));
    return usage;
}

Json AiUsage::toJson() const {
    Json object = Json::object();
    object["model"] = model.toStdString();
    object["prompt"] = prompt;
    object["completion"] = completion;
    object["cached"] = cached;
    object["reasoning"] = reasoning;
    object["total"] = total;
    object["at"] = time.toMSecsSinceEpoch();
    if (cost) object["cost"] = *cost;
    return object;
}

AiUsage AiUsage::withCost(double value) const {
    AiUsage copy = *this;
    copy.cost = value;
    return copy;
}

}  // namespace vx::app
