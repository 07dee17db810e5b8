// The loopback provider as an OpenAI-compatible endpoint behind the real AI
// controller: its reply body for a text, and the settings that point at it.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "services/ai/ai_controller.h"
#include "support/fake_provider.h"

namespace vx::app::testing {

inline QByteArray openAiReplyBody(const std::string& text) {
    Json message = Json::object();
    message["role"] = "assistant";
    message["content"] = text;
    Json choice = Json::object();
    choice["message"] = std::move(message);
    Json body = Json::object();
    body["choices"] = Json::array({std::move(choice)});
    body["usage"] = Json{{"prompt_tokens", 3}, {"completion_tokens", 2}};
    return QByteArray::fromStdString(body.dump());
}

inline void connectOpenAi(AiController& ai, const FakeProvider& provider) {
    ai.selectProvider(QStringLiteral("openai"));
    AiController::Update update;
    update.apiKey = QStringLiteral("KEY");
    update.model = QStringLiteral("m");
    update.baseUrl = provider.url(QStringLiteral("/v1"));
    ai.update(update);
}

}  // namespace vx::app::testing
