/*
 * Runs one GET over https, reports its outcome at most once through a callback and then deletes
 * itself. start() hands over to send(), whose reply signals carry the request through connect,
 * response and body phases, each with its own timer, while an optional timer spans the wait for
 * the final head. take() gathers bytes under the size limit and finish() sorts the ending into a
 * response or a failure. Outcomes meet in end(); cancel() and destruction report nothing. over_
 * marks a settled request, and later signals stop at it.
 */
#include "services/http_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <utility>

namespace vx::app {
namespace {

QTimer* singleShotTimer(QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    return timer;
}

int statusOf(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// A 3xx without a Location header, such as a 304, counts as a final answer.
bool isRedirect(const QNetworkReply* reply) {
    const int status = statusOf(reply);
    return status >= 300 && status < 400 && reply->hasRawHeader("location");
}

}  // namespace

bool isHttpsAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

HttpGet* HttpGet::start(QNetworkAccessManager* network, const QUrl& url, const QByteArray& userAgent,
                        const HttpHeaders& headers, const HttpLimits& limits, Done done, QObject* parent) {
    auto* get = new HttpGet(limits, std::move(done), parent);
    if (!isHttpsAddress(url)) {
        // Nothing is sent; the caller hears of it on the loop all the same.
        QTimer::singleShot(0, get, [get] { get->fail(HttpFailure::insecure); });
    } else {
        get->send(network, url, userAgent, headers);
    }
    return get;
}

HttpGet::HttpGet(const HttpLimits& limits, Done done, QObject* parent)
    : QObject(parent),
      limits_(limits),
      done_(std::move(done)),
      connect_(singleShotTimer(this)),
      response_(singleShotTimer(this)),
      body_(singleShotTimer(this)),
      head_(singleShotTimer(this)) {
    connect(connect_, &QTimer::timeout, this, [this] { fail(HttpFailure::connectTimeout); });
    connect(response_, &QTimer::timeout, this, [this] { fail(HttpFailure::responseTimeout); });
    connect(body_, &QTimer::timeout, this, [this] { fail(HttpFailure::bodyTimeout); });
    // Names the phase it interrupts: while connect_ still runs it is a connect timeout, after
    // requestSent has stopped connect_ a response timeout.
    connect(head_, &QTimer::timeout, this, [this] {
        fail(connect_->isActive() ? HttpFailure::connectTimeout : HttpFailure::responseTimeout);
    });
}

// Deletion before the end, for instance by the parent, aborts the reply without calling done_.
HttpGet::~HttpGet() {
    over_ = true;
    release();
}

void HttpGet::cancel() {
    if (over_) return;
    over_ = true;
    done_ = nullptr;
    release();
    deleteLater();
}

void HttpGet::send(QNetworkAccessManager* network, const QUrl& url, const QByteArray& userAgent,
                   const HttpHeaders& headers) {
    QNetworkRequest request(url);
    // Under this policy Qt holds a redirect until redirectAllowed() is emitted, which lets the
    // handler below check the target first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    if (!userAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    reply_ = network->get(request);

    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (over_ || !reply_) return;
        if (!isHttpsAddress(target)) return fail(HttpFailure::insecure);
        // The next hop starts its phases afresh; the redirect's own body is not the answer.
        received_.clear();
        // Lets requestSent start the response timer again for the next hop. head_ is not
        // restarted, so its limit covers all hops together.
        headArrived_ = false;
        body_->stop();
        response_->stop();
        connect_->start(limits_.connectMillis);
        emit reply_->redirectAllowed();
    });
    connect(reply_, &QNetworkReply::requestSent, this, [this] {
        // If the head came first, starting response_ now could time out a body already arriving.
        if (over_ || headArrived_) return;
        connect_->stop();
        response_->start(limits_.responseMillis);
    });
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        if (over_ || !reply_ || isRedirect(reply_)) return;
        headArrived_ = true;
        connect_->stop();
        response_->stop();
        head_->stop();
        bool number = false;
        const qint64 length = reply_->rawHeader("content-length").trimmed().toLongLong(&number);
        // Refuses before the download: with a limit of 1000, a declared 1000 passes and 1001
        // fails. A missing or malformed length leaves the check to take().
        if (number && length > limits_.maxBodyBytes) return fail(HttpFailure::tooLarge);
        // take() does not restart this timer, so it limits the whole body, not the pause between
        // chunks.
        body_->start(limits_.bodyMillis);
    });
    connect(reply_, &QNetworkReply::readyRead, this, &HttpGet::take);
    connect(reply_, &QNetworkReply::finished, this, &HttpGet::finish);

    connect_->start(limits_.connectMillis);
    if (limits_.headMillis > 0) head_->start(limits_.headMillis);
}

void HttpGet::take() {
    if (over_ || !reply_ || !reply_->isOpen()) return;
    received_ += reply_->readAll();
    if (received_.size() > limits_.maxBodyBytes) fail(HttpFailure::tooLarge);
}

void HttpGet::finish() {
    if (over_ || !reply_) return;
    // Picks up bytes still buffered; this may itself end the request as too large, hence the
    // second check of over_.
    take();
    if (over_) return;
    const QNetworkReply::NetworkError error = reply_->error();
    const QString text = reply_->errorString();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors of the transport win over a status already read: the body may be cut short.
    const bool transport =
        error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    // Qt reports a 404 as an error too, but with a code above the transport range, so it still
    // ends as a response with status 404 and its body.
    if (status.isValid() && !transport) {
        HttpResponse response;
        response.status = status.toInt();
        response.body = std::exchange(received_, {});
        return end(response);
    }
    // These codes lie inside the transport range, so they must be picked out before the general
    // test below calls them noConnection.
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return fail(HttpFailure::other, text);
    case QNetworkReply::InsecureRedirectError:
        return fail(HttpFailure::insecure);
    case QNetworkReply::TooManyRedirectsError:
        return fail(HttpFailure::protocol, text);
    default:
        break;
    }
    if (transport) return fail(HttpFailure::noConnection, text);
    if (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure) {
        return fail(HttpFailure::protocol, text);
    }
    fail(HttpFailure::other, text);
}

void HttpGet::fail(HttpFailure failure, const QString& text) {
    HttpResponse response;
    response.failure = failure;
    response.errorText = text;
    end(response);
}

void HttpGet::end(const HttpResponse& response) {
    if (over_) return;
    over_ = true;
    release();
    // Moved to a local before the call, and no member is touched afterwards, so the callback may
    // cancel or even delete this object.
    Done done = std::exchange(done_, nullptr);
    deleteLater();
    if (done) done(response);
}

void HttpGet::release() {
    connect_->stop();
    response_->stop();
    body_->stop();
    head_->stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply) return;
    // abort() emits finished at once; without the disconnect and the cleared reply_ it would
    // re-enter finish().
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    // Deferred, since this can run inside one of the reply's own signals.
    reply->deleteLater();
}

}  // namespace vx::app
