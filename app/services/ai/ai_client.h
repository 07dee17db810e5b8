// The app's one road to an AI provider: chat completions in the OpenAI and
// Anthropic dialects, the providers' model lists, the user's messages for
// every failure, and the usage of each successful completion.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "services/ai/ai_exception.h"
#include "services/ai/ai_http.h"
#include "services/ai/ai_models.h"
#include "services/ai/ai_request.h"
#include "services/ai/ai_settings.h"
#include "services/ai/ai_usage.h"

namespace vx::app {

using AiTextDone = std::function<void(AiOutcome<QString>)>;
using AiModelsDone = std::function<void(AiOutcome<QList<AiModelInfo>>)>;

// `complete` as a value, for the assistants that screens build.
using AiCompletionFn = std::function<void(const QString& system, const QString& user, int maxTokens,
                                          bool json, AiTextDone done)>;

class AiClient : public QObject {
    Q_OBJECT
public:
    using UsageCallback = std::function<void(const AiUsage&)>;

    // `settings` is read anew at every call and must outlive the client.
    AiClient(const AiSettings* settings, UsageCallback onUsage, QObject* parent = nullptr);

    void setTimeouts(const AiTimeouts& timeouts) { http_->setTimeouts(timeouts); }

    // Every callback runs later on the event loop, never inside the call; a
    // call keeps the settings it started with.
    void complete(const QString& system, const QString& user, int maxTokens, bool json, AiTextDone done);
    void completeChat(const QString& system, const QList<AiMessage>& messages, int maxTokens, bool json,
                      AiTextDone done);
    void listModels(AiModelsDone done);

    AiCompletionFn completionFn();

    // The settings' base URL trimmed without one trailing "/", else the
    // provider's default.
    static QString baseUrl(const AiSettings& settings);

private:
    void send(const AiSettings& settings, const QString& system, const QList<AiMessage>& messages, int limit,
              const Json& extras, AiTextDone done);
    void listDashScope(const AiSettings& settings, AiModelsDone done);
    template <class T>
    void failLater(std::function<void(AiOutcome<T>)> done, std::exception_ptr error);

    const AiSettings* settings_;
    UsageCallback onUsage_;
    AiHttp* http_;
};

}  // namespace vx::app
