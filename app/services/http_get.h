// One HTTPS GET under our own time limits and a body cap, shared by every
// service that reads a remote file (the update check, the skill discovery,
// the catalogues). It only fetches: the caller decides what a status or a
// body means.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace vx::app {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpLimits {
    int connectMillis = 10'000;   // from the start until the request is sent
    int responseMillis = 10'000;  // from then until the response's head
    int bodyMillis = 10'000;      // from the head until the whole body
    int headMillis = 0;           // when above 0: from the start until the head, in all
    qint64 maxBodyBytes = 1 << 20;
};

enum class HttpFailure {
    none,
    insecure,         // not an https address, or a redirect to one that is not
    connectTimeout,   // past connectMillis (or headMillis before the request was sent)
    responseTimeout,  // past responseMillis or headMillis
    bodyTimeout,      // past bodyMillis
    tooLarge,         // the body, or its declared length, passed maxBodyBytes
    noConnection,     // refused, host not found, unreachable, closed early
    protocol,         // the HTTP exchange itself broke
    other,            // TLS and everything else the toolkit reports
};

struct HttpResponse {
    // The response's status; 0 when no head arrived or the request failed.
    int status = 0;
    QByteArray body;
    HttpFailure failure = HttpFailure::none;
    // The toolkit's text for noConnection, protocol and other.
    QString errorText;

    bool ok() const { return failure == HttpFailure::none; }
    bool timedOut() const {
        return failure == HttpFailure::connectTimeout || failure == HttpFailure::responseTimeout ||
               failure == HttpFailure::bodyTimeout;
    }
};

// One GET in flight. Redirects are followed to https addresses only. The
// callback runs once, later on the event loop, never inside the call;
// deleting the object (or its parent) first stops the request silently. It
// deletes itself after calling back.
class HttpGet : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const HttpResponse&)>;

    // `network` is borrowed and must outlive the request; a `userAgent` left
    // empty keeps the toolkit's.
    static HttpGet* start(QNetworkAccessManager* network, const QUrl& url, const QByteArray& userAgent,
                          const HttpHeaders& headers, const HttpLimits& limits, Done done, QObject* parent);
    ~HttpGet() override;

    // Stops without calling back (and deletes itself later).
    void cancel();

private:
    HttpGet(const HttpLimits& limits, Done done, QObject* parent);
    void send(QNetworkAccessManager* network, const QUrl& url, const QByteArray& userAgent,
              const HttpHeaders& headers);
    void take();
    void finish();
    void end(const HttpResponse& response);
    void fail(HttpFailure failure, const QString& text = QString());
    void release();

    HttpLimits limits_;
    Done done_;
    QPointer<QNetworkReply> reply_;
    QTimer* connect_;
    QTimer* response_;
    QTimer* body_;
    QTimer* head_;
    QByteArray received_;
    bool headArrived_ = false;
    bool over_ = false;
};

// The address when it is a valid https address with a host, else none.
bool isHttpsAddress(const QUrl& url);

}  // namespace vx::app
