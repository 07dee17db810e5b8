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
#include <utility>

#include "services/ai/ai_json_read.h"
#include "services/ai/ai_replies.h"

namespace vx::app {
namespace {

constexpr Text kNonJson{"The provider returned a non-JSON response",
                        "El proveedor devolvió una respuesta que no es JSON"};
constexpr Text kTooLarge{"The provider returned a response that is too large",
                         "El proveedor devolvió una respuesta demasiado grande"};
// Followed by the toolkit's own words for the socket's failure.
constexpr Text kNoConnection{"No connection to the provider: ", "Sin conexión con el proveedor: "};
constexpr Text kConnectTimedOut{"Connection timed out", "Se agotó el tiempo de conexión"};
constexpr Text kNoTime{"The provider did not respond in time", "El proveedor no respondió a tiempo"};
constexpr Text kInterim{"The provider sent an interim response (%1), which is not supported",
                        "El proveedor envió una respuesta provisional (%1), que no se admite"};
constexpr Text kHttpsOnly{"The base URL must use https", "La URL base debe usar https"};
constexpr Text kReplyNotAnObject{"The provider's reply is not a JSON object",
                                 "La respuesta del proveedor no es un objeto JSON"};

// A reply past this is read on a worker, so that the event loop goes on while
// it is parsed: one of 16 MiB takes about a second.
constexpr qsizetype kWorkerReadBytes = qsizetype{1} << 20;

// Idle lanes kept beyond this are let go; a host never holds more at once.
constexpr qsizetype kIdleLanes = AiHttp::kConnectionsPerHost;

// What the toolkit pools connections by.
QString hostKey(const QUrl& url) {
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.scheme() + QLatin1String("://") + url.host() + u':' + QString::number(port);
}

bool isLoopbackHost(const QString& host) {
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

template <class E>
std::exception_ptr failure(E error) {
    return std::make_exception_ptr(std::move(error));
}

// What a whole reply reads as: the parsed object of a 200, the user's message
// for any other status.
struct Reading {
    std::optional<Json> parsed;
    LocalizedText message;
};

Reading readReply(int status, const QByteArray& body, const QString& secret) {
    if (status != 200) return {std::nullopt, statusMessage(status, body, secret)};
    return {parseJson(body), {}};
}

// One request in flight; lives as long as its reply.
struct Exchange : std::enable_shared_from_this<Exchange> {
    QPointer<AiHttp> owner;
    QNetworkReply* reply = nullptr;
    QString secret;
    AiHttp::Done done;
    // Gives the lane back, to carry the next request or, when false, to go.
    std::function<void(bool reusable)> freeLane;
    bool laneSpoilt = false;
    AiTimeouts timeouts;
    QByteArray body;
    bool settled = false;
    bool headRead = false;
    // Owned by the reply.
    QTimer* connectLimit = nullptr;
    QTimer* headLimit = nullptr;
    QTimer* bodyPause = nullptr;
    QTimer* bodyLimit = nullptr;

    // Ends the exchange once: stops the reply, then tells the caller.
    void settle(AiOutcome<Json> outcome) {
        if (settled) return;
        settled = true;
        // The pool is going away with its replies: nobody is left to tell.
        if (!owner) return;
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
        if (const auto free = std::exchange(freeLane, nullptr)) free(!laneSpoilt);
        done(std::move(outcome));
    }
    void fail(const LocalizedText& message, std::optional<int> status = std::nullopt) {
        settle(AiOutcome<Json>::failure(failure(AiException(message, status))));
    }
    void fail(const Text& message) { fail(LocalizedText::of(message)); }
    // Failures we do not map reach the caller with the toolkit's own text.
    void passThrough(const QString& message) {
        settle(AiOutcome<Json>::failure(failure(AppException(redactSecret(message, secret)))));
    }

    QTimer* limit(const LocalizedText& message) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply,
                         [self = shared_from_this(), message] { self->fail(message); });
        return timer;
    }

    void start(bool isPost) {
        connectLimit = limit(LocalizedText::followedBy(kNoConnection, LocalizedText::of(kConnectTimedOut)));
        headLimit = limit(LocalizedText::of(kNoTime));
        bodyPause = limit(LocalizedText::of(kNoTime));
        bodyLimit = limit(LocalizedText::of(kNoTime));
        // The connection is made once TLS is up, the request's head is out or
        // the first bytes of the upload are, whichever is told first; the
        // rest of the upload is the response limit's to time.
        QObject::connect(reply, &QNetworkReply::encrypted, connectLimit, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::requestSent, connectLimit, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::uploadProgress, connectLimit,
                         [timer = connectLimit](qint64 sent, qint64) {
                             if (sent > 0) timer->stop();
                         });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [self = shared_from_this()] { self->head(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [self = shared_from_this()] { self->take(); });
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [self = shared_from_this()] { self->finish(); });
        connectLimit->start(timeouts.connectMs);
        headLimit->start(isPost ? timeouts.postMs : timeouts.getMs);
    }

    // The head is in: from here the body has its own limits, so that one
    // that stalls or trickles cannot hold the request and its connection.
    void head() {
        if (headRead) return;
        headRead = true;
        connectLimit->stop();
        headLimit->stop();
        bodyPause->start(timeouts.bodyIdleMs);
        bodyLimit->start(timeouts.bodyMs);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxReplyBytes) fail(kTooLarge);
    }

    void take() {
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty()) return;
        body += piece;
        if (body.size() > kMaxReplyBytes) return fail(kTooLarge);
        if (headRead && !settled) bodyPause->start(timeouts.bodyIdleMs);
    }

    void finish() {
        if (settled) return;
        take();
        if (settled) return;
        // Whatever is read from here on is not the provider's to delay.
        for (QTimer* timer : {connectLimit, headLimit, bodyPause, bodyLimit})
            timer->stop();
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors of the transport itself win over a status already read.
        const bool transportError =
            error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
        // A failed handshake lies in the transport range but is passed
        // through as the last branch is, not reported as no connection.
        if (status.isValid() && !transportError && status.toInt() / 100 == 1) {
            // The toolkit ends a request at an interim head and leaves the
            // answer that follows on the connection, where the next request
            // would take it for its own.
            laneSpoilt = true;
            fail(LocalizedText::filled(kInterim, status.toInt()));
        } else if (status.isValid() && !transportError) {
            answer(status.toInt());
        } else if (error == QNetworkReply::SslHandshakeFailedError) {  // NOLINT(bugprone-branch-clone)
            passThrough(reply->errorString());
        } else if (transportError) {
            fail(LocalizedText::followedBy(kNoConnection,
                                           LocalizedText::same(redactSecret(reply->errorString(), secret))));
        } else {
            passThrough(reply->errorString());
        }
    }

    void answer(int status) {
        if (!body.isValidUtf8()) return fail(kNonJson);
        if (body.size() <= kWorkerReadBytes) return answerWith(status, readReply(status, body, secret));
        // Held by the reply: when the pool goes with its replies, the result
        // of the reading is dropped and nobody is told, as in settle.
        auto* reading = new QFutureWatcher<Reading>(reply);
        QObject::connect(reading, &QFutureWatcherBase::finished, reply,
                         [self = shared_from_this(), reading, status] {
                             self->answerWith(status, reading->future().takeResult());
                         });
        reading->setFuture(
            QtConcurrent::run([text = body, status, key = secret] { return readReply(status, text, key); }));
    }

    void answerWith(int status, Reading reading) {
        if (status != 200) return fail(reading.message, status);
        if (!reading.parsed) return fail(kNonJson);
        if (!reading.parsed->is_object()) {
            settle(AiOutcome<Json>::failure(failure(Worded<TypeError>(kReplyNotAnObject))));
            return;
        }
        settle(AiOutcome<Json>::success(std::move(*reading.parsed)));
    }
};

}  // namespace

QUrl checkedProviderUrl(const QString& text) {
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) throw AiException(kNonJson);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) return url;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host())) return url;
    throw AiException(kHttpsOnly);
}

AiHttp::AiHttp(QObject* parent) : QObject(parent) {}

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
    exchange->timeouts = timeouts_;
    const QString host = hostKey(url);
    // Its limits start when it is sent, not while it waits for a lane.
    hosts_[host].waiting.append([this, exchange, request, body, isPost, host](QNetworkAccessManager* lane) {
        exchange->freeLane = [this, host, lane](bool reusable) { release(host, lane, reusable); };
        exchange->reply = isPost ? lane->post(request, body) : lane->get(request);
        exchange->start(isPost);
    });
    startWaiting(host);
}

void AiHttp::startWaiting(const QString& host) {
    for (;;) {
        const auto found = hosts_.find(host);
        if (found == hosts_.end()) return;
        if (found->waiting.isEmpty()) {
            if (found->inFlight == 0) hosts_.erase(found);
            return;
        }
        if (found->inFlight >= kConnectionsPerHost) return;
        ++found->inFlight;
        const Start start = found->waiting.takeFirst();
        start(takeLane(host));
    }
}

QNetworkAccessManager* AiHttp::takeLane(const QString& host) {
    if (idle_.isEmpty()) return new QNetworkAccessManager(this);
    // One that served this host may still have a connection to it.
    qsizetype pick = 0;
    for (qsizetype i = 0; i < idle_.size(); ++i) {
        if (idle_[i].host == host) {
            pick = i;
            break;
        }
    }
    return idle_.takeAt(pick).lane;
}

void AiHttp::release(const QString& host, QNetworkAccessManager* lane, bool reusable) {
    const auto found = hosts_.find(host);
    if (found != hosts_.end()) --found->inFlight;
    if (reusable) {
        idle_.prepend({host, lane});
        if (idle_.size() > kIdleLanes) idle_.takeLast().lane->deleteLater();
    } else {
        // Its connections go with it.
        lane->deleteLater();
    }
    startWaiting(host);
}

}  // namespace vx::app
