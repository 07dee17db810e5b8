/*
 * Keeps running usage totals beside a short list of recent calls and stores both. The totals are
 * independent of the list: dropping an old call does not lower them, and loadFrom takes them as
 * stored instead of summing the calls.
 */
#include "services/ai/ai_usage_ledger.h"

#include "services/ai/ai_json_read.h"

#include <cmath>
#include <limits>

namespace vx::app {

void AiUsageLedger::add(const AiUsage& call) {
    calls_.append(call);
    // A loop, since loadFrom may have left more than the limit: with 55 loaded calls the addition
    // makes 56 and 16 are dropped.
    while (calls_.size() > kMaxCalls)
        calls_.removeFirst();
    prompt_ = saturatingAdd(prompt_, call.prompt);
    completion_ = saturatingAdd(completion_, call.completion);
    cached_ = saturatingAdd(cached_, call.cached);
    reasoning_ = saturatingAdd(reasoning_, call.reasoning);
    total_ = saturatingAdd(total_, call.total);
    cost_ += call.cost.value_or(0);
    // Keeps the sum finite, as JSON has no number for infinity.
    if (!std::isfinite(cost_))
        cost_ = cost_ < 0 ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
}

void AiUsageLedger::reset() {
    *this = AiUsageLedger();
}

void AiUsageLedger::loadFrom(const Json& object) {
    // Clears the old calls first, because the loop below appends and an absent list returns early.
    reset();
    prompt_ = readInteger(jsonAt(object, {"prompt"})).value_or(0);
    completion_ = readInteger(jsonAt(object, {"completion"})).value_or(0);
    cached_ = readInteger(jsonAt(object, {"cached"})).value_or(0);
    reasoning_ = readInteger(jsonAt(object, {"reasoning"})).value_or(0);
    total_ = readInteger(jsonAt(object, {"total"})).value_or(0);
    cost_ = readNumber(jsonAt(object, {"cost"})).value_or(0);
    const Json* calls = jsonAt(object, {"calls"});
    if (!calls || !calls->is_array()) return;
    for (const Json& entry : *calls) {
        if (!entry.is_object()) continue;
        if (auto call = AiUsage::fromJson(entry)) calls_.append(std::move(*call));
    }
}

Json AiUsageLedger::toJson() const {
    Json calls = Json::array();
    for (const AiUsage& call : calls_)
        calls.push_back(call.toJson());
    Json object = Json::object();
    object["prompt"] = prompt_;
    object["completion"] = completion_;
    object["cached"] = cached_;
    object["reasoning"] = reasoning_;
    object["total"] = total_;
    object["cost"] = cost_;
    object["calls"] = std::move(calls);
    return object;
}

}  // namespace vx::app
