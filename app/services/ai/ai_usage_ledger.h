// Usage totals since the last reset and the most recent calls, stored under
// "ai_usage" in the settings file.
#pragma once

#include <QList>

#include "services/ai/ai_usage.h"

namespace vx::app {

class AiUsageLedger {
public:
    static constexpr int kMaxCalls = 40;

    // Oldest first.
    const QList<AiUsage>& calls() const { return calls_; }
    qint64 prompt() const { return prompt_; }
    qint64 completion() const { return completion_; }
    qint64 cached() const { return cached_; }
    qint64 reasoning() const { return reasoning_; }
    qint64 total() const { return total_; }
    double cost() const { return cost_; }

    // Appends the call, drops the oldest beyond the limit and adds the call to
    // the totals, which saturate instead of overflowing.
    void add(const AiUsage& call);
    void reset();
    // Every call stored is kept; the limit applies at the next addition.
    void loadFrom(const Json& object);
    Json toJson() const;

private:
    QList<AiUsage> calls_;
    qint64 prompt_ = 0;
    qint64 completion_ = 0;
    qint64 cached_ = 0;
    qint64 reasoning_ = 0;
    qint64 total_ = 0;
    double cost_ = 0;
};

}  // namespace vx::app
