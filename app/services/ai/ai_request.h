// The request bodies of the two completion dialects and the extra members
// that ask a model for a thinking depth.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "common/wire_enum.h"  // Json
#include "services/ai/ai_settings.h"

namespace vx::app {

// One turn of a conversation; role "user" or "assistant".
struct AiMessage {
    QString role;
    QString content;
};

struct ReasoningPayload {
    Json members = Json::object();        // extra request members, possibly none
    std::optional<int> raisedTokenLimit;  // replaces the caller's limit
};

// Kind "openai": ids starting with o1, o3, o4 or gpt-5, in any case.
bool isReasoningModel(const QString& model);

ReasoningPayload reasoningPayload(ReasoningLevel level, int maxTokens, const QString& model,
                                  const QString& kind);

// POST .../chat/completions: model, messages (system first), temperature,
// max_tokens, then the extras, an extra replacing a member of its name.
Json openAiBody(const QString& model, const QString& system, const QList<AiMessage>& messages, int maxTokens,
                const Json& extras);

// POST .../messages: model, system, max_tokens, messages, then the extras.
Json anthropicBody(const QString& model, const QString& system, const QList<AiMessage>& messages,
                   int maxTokens, const Json& extras);

// A 400 whose message says the provider refused a request member.
bool isParameterRejection(std::optional<int> status, const QString& message);

}  // namespace vx::app
