#include "services/ai/ai_http.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "services/ai/ai_json_read.h"
#include "services/ai/ai_replies.h"

namespace vx::app {
namespace {

const QString kNonJson = QStringLiteral("The provider returned a non-JSON response");
const QString kTooLarge = QStringLiteral("The provider returned a response that is too large");
const QString kNoConnection = QStringLiteral("No connection to the provider: ");

// A reply past this is read on a worker, so that the event loop goes on while
// it is parsed: one of 16 MiB takes about a second.
constexpr qsizetype kWorkerReadBytes = qsizetype{1} << 20;

bool isLoopbackHost(const QString& host) {
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

template <class E>
std::exception_ptr failure(E error) {
    return std::make_exception_ptr(std::move(error));
}

// One request in flight; lives as long as its reply.
struct Exchange : std::enable_shared_from_this<Exchange> {
    QPointer<AiHttp> owner;
    QNetworkReply* reply = nullptr;
    QString secret;
    AiHttp::Done done;
    QByteArray body;
    bool settled = false;

    // Ends the exchange once: stops the reply, then tells the caller.
    void settle(AiOutcome<Json> outcome) {
        if (settled) return;
        settled = true;
        // The pool is going away with its replies: nobody is left to tell.
        if (!owner) return;
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
        done(std::move(outcome));
    }
    void fail(const QString& message, std::optional<int> status = std::nullopt) {
        settle(AiOutcome<Json>::failure(failure(AiException(message, status))));
    }
    // Failures we do not map reach the caller with the toolkit's own text.
    void passThrough(const QString& message) {
        settle(AiOutcome<Json>::failure(failure(AppException(redactSecret(message, secret)))));
    }

    void take() {
        body += reply->readAll();
        if (body.size() > kMaxReplyBytes) fail(kTooLarge);
    }

    void finish() {
        if (settled) return;
        take();
        if (settled) return;
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors of the transport itself win over a status already read.
        const bool transportError =
            error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
        // A failed handshake lies in the transport range but is passed
        // through as the last branch is, not reported as no connection.
        if (status.isValid() && !transportError) {
            answer(status.toInt());
        } else if (error == QNetworkReply::SslHandshakeFailedError) {  // NOLINT(bugprone-branch-clone)
            passThrough(reply->errorString());
        } else if (transportError) {
            fail(kNoConnection + redactSecret(reply->errorString(), secret));
        } else {
            passThrough(reply->errorString());
        }
    }

    void answer(int status) {
        if (!body.isValidUtf8()) return fail(kNonJson);
        if (status != 200) return fail(statusMessage(status, body, secret), status);
        if (body.size() <= kWorkerReadBytes) return answerWith(parseJson(body));
        // Held by the reply: when the pool goes with its replies, the result
        // of the reading is dropped and nobody is told, as in settle.
        auto* reading = new QFutureWatcher<std::optional<Json>>(reply);
        QObject::connect(reading, &QFutureWatcherBase::finished, reply, [self = shared_from_this(), reading] {
            self->answerWith(reading->future().takeResult());
        });
        reading->setFuture(QtConcurrent::run([text = body] { return parseJson(text); }));
    }

    void answerWith(std::optional<Json> parsed) {
        if (!parsed) return fail(kNonJson);
        if (!parsed->is_object()) {
            settle(AiOutcome<Json>::failure(
                failure(TypeError(QStringLiteral("The provider's reply is not a JSON object")))));
            return;
        }
        settle(AiOutcome<Json>::success(std::move(*parsed)));
    }
};

}  // namespace

QUrl checkedProviderUrl(const QString& text) {
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) throw AiException(kNonJson);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) return url;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host())) return url;
    throw AiException(QStringLiteral("The base URL must use https"));
}

AiHttp::AiHttp(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

void AiHttp::post(const QString& url, const AiHeaders& headers, const Json& body, const QString& secret,
                  Done done) {
    const std::string text = body.dump();
    send(true, url, headers, QByteArray(text.data(), static_cast<qsizetype>(text.size())), secret,
         std::move(done));
}

void AiHttp::get(const QString& url, const AiHeaders& headers, const QString& secret, Done done) {
    send(false, url, headers, QByteArray(), secret, std::move(done));
}

void AiHttp::send(bool isPost, const QString& text, const AiHeaders& headers, const QByteArray& body,
                  const QString& secret, Done done) {
    QUrl url;
    try {
        url = checkedProviderUrl(text);
    } catch (const AiException&) {
        // Nothing is sent; the caller still hears of it later, never inside the call.
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), error = std::current_exception()] {
                done(AiOutcome<Json>::failure(error));
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    // A redirect would carry the key to a host the user did not choose.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("VermiluxStudio"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (isPost)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json; charset=utf-8"));

    auto exchange = std::make_shared<Exchange>();
    exchange->owner = this;
    exchange->secret = secret;
    exchange->done = std::move(done);
    QNetworkReply* reply = isPost ? network_->post(request, body) : network_->get(request);
    exchange->reply = reply;

    auto* connectLimit = new QTimer(reply);
    connectLimit->setSingleShot(true);
    connect(connectLimit, &QTimer::timeout, reply,
            [exchange] { exchange->fail(kNoConnection + QStringLiteral("Connection timed out")); });
    connect(reply, &QNetworkReply::requestSent, connectLimit, &QTimer::stop);

    auto* responseLimit = new QTimer(reply);
    responseLimit->setSingleShot(true);
    connect(responseLimit, &QTimer::timeout, reply,
            [exchange] { exchange->fail(QStringLiteral("The provider did not respond in time")); });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [exchange, connectLimit, responseLimit] {
        connectLimit->stop();
        responseLimit->stop();
        const QVariant length = exchange->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxReplyBytes) exchange->fail(kTooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [exchange] { exchange->take(); });
    connect(reply, &QNetworkReply::finished, reply, [exchange] { exchange->finish(); });

    connectLimit->start(timeouts_.connectMs);
    responseLimit->start(isPost ? timeouts_.postMs : timeouts_.getMs);
}

}  // namespace vx::app
