/*
 * Sends chat requests to the configured AI provider and reads its model list, in Anthropic's form
 * or the OpenAI-compatible one, with a paged list of its own for DashScope. Each call copies the
 * settings first, so edits made while a request runs don't reach it. Results and failures come
 * back through the callback as an AiOutcome. Problems that completeChat and listModels find before
 * sending are queued on the event loop. Callbacks that touch the client after a reply hold it
 * through a QPointer, since it may be gone by then.
 */
#include "services/ai/ai_client.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "services/ai/ai_json_read.h"
#include "services/ai/ai_replies.h"

namespace vx::app {
namespace {

constexpr Text kNotConnected{"No AI provider is connected", "No hay ningún proveedor de IA conectado"};
constexpr Text kUnexpected{"The provider returned an unexpected response",
                           "El proveedor devolvió una respuesta inesperada"};
constexpr Text kSelectProvider{"Select a provider first", "Seleccione primero un proveedor"};
constexpr Text kEnterKey{"Enter the API key", "Introduzca la clave de API"};
constexpr Text kEnterBaseUrl{"Enter the base URL", "Introduzca la URL base"};
constexpr Text kRequestRejected{"The provider rejected the request", "El proveedor rechazó la solicitud"};
constexpr Text kEmptyList{"empty model list", "lista de modelos vacía"};

AiHeaders bearer(const QString& key) {
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key.toUtf8()}};
}

AiHeaders anthropicHeaders(const QString& key) {
    return {{QByteArrayLiteral("x-api-key"), key.toUtf8()},
            {QByteArrayLiteral("anthropic-version"), QByteArrayLiteral("2023-06-01")}};
}

// Needs a chosen provider, since the pointer is not checked here; callers establish that first.
bool isAnthropic(const AiSettings& settings) {
    return settings.provider()->apiKind == QLatin1String("anthropic");
}

// Wraps an error without throwing it, in the form a failed AiOutcome carries.
template <class E>
std::exception_ptr raised(E error) {
    return std::make_exception_ptr(std::move(error));
}

// The AiException inside a failed outcome, else null.
template <class T>
std::optional<AiException> aiFailure(const AiOutcome<T>& outcome) {
    // An exception_ptr can only be inspected by rethrowing it. The outcome must be a failed one,
    // as rethrowing a null pointer is undefined.
    try {
        std::rethrow_exception(outcome.error());
    } catch (const AiException& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

// The settings are not owned and are read again at each call, so they must outlive the client. The
// HTTP object is a child and goes with the client.
AiClient::AiClient(const AiSettings* settings, UsageCallback onUsage, QObject* parent)
    : QObject(parent), settings_(settings), onUsage_(std::move(onUsage)), http_(new AiHttp(this)) {}

// A base URL typed by the user wins over the provider's default. It loses one final slash, so
// "host/v1/" becomes "host/v1" and the paths appended later don't double it. With neither a typed
// URL nor a provider the result is empty.
QString AiClient::baseUrl(const AiSettings& settings) {
    QString base = settings.baseUrl.trimmed();
    if (!base.isEmpty()) {
        if (base.endsWith(QLatin1Char('/'))) base.chop(1);
        return base;
    }
    const AiProvider* provider = settings.provider();
    return provider ? provider->defaultBaseUrl() : QString();
}

// Queued, so the callback runs after the caller has returned and never inside its call. With the
// client as context, Qt drops the callback if the client is destroyed first.
template <class T>
void AiClient::failLater(std::function<void(AiOutcome<T>)> done, std::exception_ptr error) {
    QMetaObject::invokeMethod(
        this, [done = std::move(done), error] { done(AiOutcome<T>::failure(error)); }, Qt::QueuedConnection);
}

void AiClient::complete(const QString& system, const QString& user, int maxTokens, bool json,
                        AiTextDone done) {
    completeChat(system, {AiMessage{QStringLiteral("user"), user}}, maxTokens, json, std::move(done));
}

void AiClient::completeChat(const QString& system, const QList<AiMessage>& messages, int maxTokens, bool json,
                            AiTextDone done) {
    const AiSettings settings = *settings_;
    if (!settings.isConfigured()) return failLater(std::move(done), raised(AiException(kNotConnected)));
    try {
        // Called only for its check: a refused URL throws, and the exception becomes the outcome
        // before the key is sent anywhere.
        checkedProviderUrl(baseUrl(settings));
    } catch (const AiException&) {
        return failLater(std::move(done), std::current_exception());
    }
    const QString kind = settings.provider()->apiKind;
    const ReasoningPayload payload =
        reasoningPayload(settings.reasoning, maxTokens, settings.model.trimmed(), kind);
    Json extras = payload.members;
    // Anthropic's form has no response_format member, so the json flag changes nothing in that
    // request.
    if (json && kind != QLatin1String("anthropic")) extras["response_format"] = {{"type", "json_object"}};
    // Reasoning may need a higher limit than the caller asked for. With maxTokens 1000 and a
    // raised limit of 5000, the first request uses 5000 and the plain retry 1000; with no raised
    // limit both use 1000.
    const int limit = payload.raisedTokenLimit.value_or(maxTokens);

    QPointer<AiClient> self(this);
    // A retry makes sense only when there were extras to leave out; otherwise it would repeat the
    // same request.
    send(settings, system, messages, limit, extras,
         [self, settings, system, messages, maxTokens, retry = !extras.empty(),
          done = std::move(done)](AiOutcome<QString> outcome) {
             // Some providers or models refuse the thinking or format members:
             // ask once more with the plain request.
             if (!outcome.ok() && retry && self) {
                 const auto error = aiFailure(outcome);
                 if (error && isParameterRejection(error->status(), error->message())) {
                     // Passes the caller's callback directly, not this handler, so a second
                     // refusal is final and can't loop.
                     self->send(settings, system, messages, maxTokens, Json::object(), done);
                     return;
                 }
             }
             done(std::move(outcome));
         });
}

// Makes one request without any retry. The provider kind decides the path, headers, body and both
// reply parsers, and these must stay matched. The settings must already have been checked by the
// caller.
void AiClient::send(const AiSettings& settings, const QString& system, const QList<AiMessage>& messages,
                    int limit, const Json& extras, AiTextDone done) {
    const QString key = settings.apiKey.trimmed();
    const QString model = settings.model.trimmed();
    const bool anthropic = isAnthropic(settings);
    const QString base = baseUrl(settings);
    const Json body = anthropic ? anthropicBody(model, system, messages, limit, extras)
                                : openAiBody(model, system, messages, limit, extras);
    const QString url =
        base + (anthropic ? QStringLiteral("/messages") : QStringLiteral("/chat/completions"));
    QPointer<AiClient> self(this);
    http_->post(url, anthropic ? anthropicHeaders(key) : bearer(key), body, key,
                [self, anthropic, model, done = std::move(done)](const AiOutcome<Json>& reply) {
                    if (!reply.ok()) return done(AiOutcome<QString>::failure(reply.error()));
                    const Json& object = reply.value();
                    const std::optional<QString> text =
                        anthropic ? anthropicReplyText(object) : openAiReplyText(object);
                    // A reply without readable text is a failure even though the request
                    // succeeded, and its usage is not reported.
                    if (!text) {
                        return done(AiOutcome<QString>::failure(raised(AiException(kUnexpected))));
                    }
                    std::optional<AiUsage> usage =
                        anthropic ? parseAnthropicUsage(object) : parseOpenAiUsage(object);
                    // Usage is reported before the text is handed over. If the client is gone the
                    // report is skipped, but the text is still delivered.
                    if (usage && self && self->onUsage_) {
                        // The model recorded is the one that was asked for, not a name taken from
                        // the reply.
                        usage->model = model;
                        usage->time = QDateTime::currentDateTime();
                        self->onUsage_(*usage);
                    }
                    done(AiOutcome<QString>::success(*text));
                });
}

// Checks provider, key and base URL one by one, so the user learns which is absent. A model is not
// required, since this list is what one is chosen from.
void AiClient::listModels(AiModelsDone done) {
    const AiSettings settings = *settings_;
    // Moves the callback away, so each use must be followed by a return.
    const auto fail = [&](const Text& message) { failLater(std::move(done), raised(AiException(message))); };
    const AiProvider* provider = settings.provider();
    if (!provider) return fail(kSelectProvider);
    const QString key = settings.apiKey.trimmed();
    if (key.isEmpty()) return fail(kEnterKey);
    const QString base = baseUrl(settings);
    if (base.trimmed().isEmpty()) return fail(kEnterBaseUrl);
    try {
        checkedProviderUrl(base);
    } catch (const AiException&) {
        return failLater(std::move(done), std::current_exception());
    }

    // Builds the reply handler shared by the ordinary list and the DashScope fallback; both are
    // read with the same parser.
    const auto readList = [](AiModelsDone next) {
        return [next = std::move(next)](const AiOutcome<Json>& reply) {
            if (!reply.ok()) return next(AiOutcome<QList<AiModelInfo>>::failure(reply.error()));
            next(AiOutcome<QList<AiModelInfo>>::success(parseOpenAiModels(reply.value())));
        };
    };
    if (provider->apiKind != QLatin1String("dashscope")) {
        http_->get(base + QStringLiteral("/models"),
                   isAnthropic(settings) ? anthropicHeaders(key) : bearer(key), key,
                   readList(std::move(done)));
        return;
    }

    QPointer<AiClient> self(this);
    listDashScope(
        settings, [self, base, key, readList, done = std::move(done)](AiOutcome<QList<AiModelInfo>> pages) {
            // Stays empty for a success and for a failure that is not an AiException; both are
            // passed on unchanged below.
            const auto error = pages.ok() ? std::nullopt : aiFailure(pages);
            // A refused key is the answer; another list would be refused too.
            if (!error || error->message().contains(QLatin1String("(401)")) ||
                error->message().contains(QLatin1String("(403)")) || !self)
                return done(std::move(pages));
            // Some DashScope hosts only offer the compatible list.
            const LocalizedText first = error->words();
            self->http_->get(
                base + QStringLiteral("/models"), bearer(key), key,
                readList([first, done](AiOutcome<QList<AiModelInfo>> fallback) {
                    LocalizedText second;
                    if (fallback.ok()) {
                        // An empty fallback list counts as a failure, so that the reason the first
                        // list failed is not lost.
                        if (!fallback.value().isEmpty()) return done(std::move(fallback));
                        second = LocalizedText::of(kEmptyList);
                    } else if (const auto error = aiFailure(fallback)) {
                        second = error->words();
                    } else {
                        return done(std::move(fallback));
                    }
                    // Joins both reasons in each language: a first failure "A" and an empty
                    // fallback list give "A · empty model list".
                    const LocalizedText both = LocalizedText::followedBy(
                        LocalizedText::followedBy(first, LocalizedText::same(QStringLiteral(" · "))), second);
                    done(AiOutcome<QList<AiModelInfo>>::failure(raised(AiException(both))));
                }));
        });
}

// Reads the pages one after another, each reply starting the next request, and calls back once
// with all models gathered. Three pages of 100 bound it to 300 requested entries.
void AiClient::listDashScope(const AiSettings& settings, AiModelsDone done) {
    constexpr int kPages = 3;
    struct Pages {
        QString url;
        QString key;
        QList<AiModelInfo> models;
        // Counts the raw entries received, not the models parsed from them, because it is compared
        // with the provider's total.
        qint64 running = 0;
        AiModelsDone done;
        std::function<void(int)> read;
    };
    auto pages = std::make_shared<Pages>();
    pages->url = dashScopeModelsUrl(baseUrl(settings));
    pages->key = settings.apiKey.trimmed();
    pages->done = std::move(done);
    QPointer<AiClient> self(this);
    // The page reader holds the state only weakly: the state owns the reader.
    std::weak_ptr<Pages> weak = pages;
    pages->read = [self, weak](int page) {
        // The lock keeps the state alive for this call, and the reply handler's copy then carries
        // it until the answer arrives, after listDashScope has returned.
        const auto state = weak.lock();
        if (!state || !self) return;
        const QString url = state->url + QStringLiteral("?page_size=100&page_no=%1&language=en-US").arg(page);
        self->http_->get(url, bearer(state->key), state->key, [state, page](const AiOutcome<Json>& reply) {
            // Must be the last step of a reply: it takes the callback out of the state and drops
            // the reader, so no further page can follow.
            const auto finish = [&](AiOutcome<QList<AiModelInfo>> outcome) {
                const AiModelsDone done = std::move(state->done);
                state->read = nullptr;  // ends the cycle
                done(std::move(outcome));
            };
            if (!reply.ok()) return finish(AiOutcome<QList<AiModelInfo>>::failure(reply.error()));
            const Json& object = reply.value();
            // The body can report a refusal although the HTTP request succeeded. A reply without a
            // boolean "success" is read as usual.
            if (const Json* success = jsonAt(object, {"success"});
                success && success->is_boolean() && !success->get<bool>()) {
                const QString detail = shownErrorDetail(object, state->key);
                return finish(AiOutcome<QList<AiModelInfo>>::failure(raised(AiException(
                    detail.isEmpty() ? LocalizedText::of(kRequestRejected) : LocalizedText::same(detail)))));
            }
            const Json* list = jsonAt(object, {"output", "models"});
            const qint64 count = list && list->is_array() ? static_cast<qint64>(list->size()) : 0;
            state->models.append(parseDashScopeModels(object));
            // With a total of 250, pages of 100, 100 and 50 bring the count to 100, 200 and 250,
            // and reading stops at the third. Without a total, the count including this page
            // stands in for it, so reading stops here. The additions saturate, so a huge count
            // can't overflow.
            const qint64 total = readInteger(jsonAt(object, {"output", "total"}))
                                     .value_or(saturatingAdd(state->running, count));
            state->running = saturatingAdd(state->running, count);
            if (count == 0 || state->running >= total || page == kPages) {
                // Finding no models is reported as a failure, which lets listModels try the
                // compatible list.
                if (state->models.isEmpty())
                    return finish(AiOutcome<QList<AiModelInfo>>::failure(raised(AiException(kEmptyList))));
                return finish(AiOutcome<QList<AiModelInfo>>::success(state->models));
            }
            state->read(page + 1);
        });
    };
    pages->read(1);
}

// The returned function may outlive the client. Once the client is gone it answers "not connected"
// at once, inside the call and not through the event loop.
AiCompletionFn AiClient::completionFn() {
    QPointer<AiClient> self(this);
    return [self](const QString& system, const QString& user, int maxTokens, bool json, AiTextDone done) {
        if (!self) {
            done(AiOutcome<QString>::failure(raised(AiException(kNotConnected))));
            return;
        }
        self->complete(system, user, maxTokens, json, std::move(done));
    };
}

}  // namespace vx::app
