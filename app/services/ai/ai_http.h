// The HTTP exchange under the AI client: one connection pool, our own time
// limits, a size cap on every reply, no redirects (the key goes only to the
// host the user chose), and the mapping of failures to the user's messages.
//
// The pool is a set of lanes, each a network manager that carries one
// request at a time, so that its connections are kept for the next request
// yet a connection that may still hold another request's answer is dropped
// with its lane before anything else is sent on it. At most six requests to
// a host are in flight; the rest wait here, where no time limit runs.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <functional>

#include "common/wire_enum.h"  // Json
#include "services/ai/ai_exception.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vx::app {

struct AiTimeouts {
    int connectMs = 20'000;   // until the connection is made
    int postMs = 180'000;     // until the response head of a POST, the upload included
    int getMs = 25'000;       // until the response head of a GET
    int bodyIdleMs = 60'000;  // from the head on, without a new byte of the body
    int bodyMs = 180'000;     // from the head to the body's last byte
};

inline constexpr qint64 kMaxReplyBytes = qint64(16) * 1024 * 1024;

using AiHeaders = QList<QPair<QByteArray, QByteArray>>;

// The text form of a URL we may send a key to: https anywhere, plain http
// only to this machine. Raises AiException "The base URL must use https"
// otherwise, and the non-JSON message for a URL that does not parse.
QUrl checkedProviderUrl(const QString& url);

class AiHttp : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(AiOutcome<Json>)>;

    // Requests in flight to one host at most; the rest wait their turn.
    static constexpr int kConnectionsPerHost = 6;

    explicit AiHttp(QObject* parent = nullptr);

    void setTimeouts(const AiTimeouts& timeouts) { timeouts_ = timeouts; }
    const AiTimeouts& timeouts() const { return timeouts_; }

    // A reply of status 200 holding a JSON object gives that object; every
    // failure arrives as the outcome's error. `secret` never appears in a
    // message. `done` runs later on the event loop, never inside the call.
    void post(const QString& url, const AiHeaders& headers, const Json& body, const QString& secret,
              Done done);
    void get(const QString& url, const AiHeaders& headers, const QString& secret, Done done);

private:
    // Puts a request on the lane it is given.
    using Start = std::function<void(QNetworkAccessManager*)>;
    struct Host {
        int inFlight = 0;
        QList<Start> waiting;
    };
    struct IdleLane {
        QString host;  // the last it served, whose connection it may keep
        QNetworkAccessManager* lane;
    };

    void send(bool isPost, const QString& url, const AiHeaders& headers, const QByteArray& body,
              const QString& secret, Done done);
    void startWaiting(const QString& host);
    QNetworkAccessManager* takeLane(const QString& host);
    void release(const QString& host, QNetworkAccessManager* lane, bool reusable);

    QHash<QString, Host> hosts_;
    QList<IdleLane> idle_;  // the last released first
    AiTimeouts timeouts_;
};

}  // namespace vx::app
