/*
 * Builds the JSON request bodies of the two completion dialects and chooses the extra members that
 * ask a model for a thinking depth. The members from reasoningPayload fit the extras argument of
 * either body builder, which merges them last, so an extra wins over a standard member. The raised
 * token limit is not among those members: it takes effect only when it is passed on as maxTokens.
 * isParameterRejection judges the answer to such a request.
 */
#include "services/ai/ai_request.h"

#include <algorithm>

namespace vx::app {
namespace {

Json messageList(const QList<AiMessage>& messages) {
    Json list = Json::array();
    for (const AiMessage& message : messages)
        list.push_back({{"role", message.role.toStdString()}, {"content", message.content.toStdString()}});
    return list;
}

void addExtras(Json& body, const Json& extras) {
    for (const auto& [key, value] : extras.items())
        body[key] = value;
}

}  // namespace

// Only the start of the trimmed id counts: " O3-mini" matches, while an id with a prefix such as
// "openai/o3" does not.
bool isReasoningModel(const QString& model) {
    const QString id = model.trimmed().toLower();
    return id.startsWith(QLatin1String("o1")) || id.startsWith(QLatin1String("o3")) ||
           id.startsWith(QLatin1String("o4")) || id.startsWith(QLatin1String("gpt-5"));
}

ReasoningPayload reasoningPayload(ReasoningLevel level, int maxTokens, const QString& model,
                                  const QString& kind) {
    ReasoningPayload payload;
    if (kind == QLatin1String("dashscope")) {
        // Indexed by the enum's value, off = 0 to high = 3. There is no entry for max, so max must
        // be ruled out before the lookup; it sends neither member.
        static constexpr int kBudgets[] = {0, 1024, 8192, 32768};
        if (level == ReasoningLevel::off) {
            payload.members["enable_thinking"] = false;
        } else if (level != ReasoningLevel::max) {
            payload.members["enable_thinking"] = true;
            payload.members["thinking_budget"] = kBudgets[static_cast<int>(level)];
        }
    } else if (kind == QLatin1String("anthropic")) {
        static constexpr int kBudgets[] = {0, 1024, 4096, 16384};
        if (level != ReasoningLevel::off && level != ReasoningLevel::max) {
            const int budget = kBudgets[static_cast<int>(level)];
            // With medium the budget is 4096, so a maxTokens of 4000 is raised to 6144, while 8000
            // stays 8000.
            payload.members["thinking"] = {{"type", "enabled"}, {"budget_tokens", budget}};
            // Thinking counts against max_tokens; leave room for the answer.
            payload.raisedTokenLimit = std::max(maxTokens, budget + 2048);
        }
    } else if (isReasoningModel(model) && level != ReasoningLevel::off) {
        // This table does have an entry for max, which asks for the same effort as high. A new
        // level in the enum needs an entry here, in the same order.
        static constexpr const char* kEfforts[] = {"", "low", "medium", "high", "high"};
        payload.members["reasoning_effort"] = kEfforts[static_cast<int>(level)];
    }
    return payload;
}

Json openAiBody(const QString& model, const QString& system, const QList<AiMessage>& messages, int maxTokens,
                const Json& extras) {
    Json list = Json::array();
    list.push_back({{"role", "system"}, {"content", system.toStdString()}});
    for (Json& message : messageList(messages))
        list.push_back(std::move(message));
    Json body = Json::object();
    body["model"] = model.toStdString();
    body["messages"] = std::move(list);
    body["temperature"] = 0.3;
    body["max_tokens"] = maxTokens;
    addExtras(body, extras);
    return body;
}

Json anthropicBody(const QString& model, const QString& system, const QList<AiMessage>& messages,
                   int maxTokens, const Json& extras) {
    Json body = Json::object();
    body["model"] = model.toStdString();
    body["system"] = system.toStdString();
    body["max_tokens"] = maxTokens;
    body["messages"] = messageList(messages);
    addExtras(body, extras);
    return body;
}

// An empty status compares unequal to 400 and so gives false. One of the words anywhere in the
// message is enough, in any letter case.
bool isParameterRejection(std::optional<int> status, const QString& message) {
    if (status != 400) return false;
    const QString lower = message.toLower();
    for (const char* word : {"parameter", "thinking", "reasoning", "unsupported", "invalid"}) {
        if (lower.contains(QLatin1String(word))) return true;
    }
    return false;
}

}  // namespace vx::app
