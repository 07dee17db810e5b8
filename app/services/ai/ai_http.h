// The HTTP exchange under the AI client: one connection pool, our own time
// limits, a size cap on every reply, no redirects (the key goes only to the
// host the user chose), and the mapping of failures to the user's messages.
#pragma once

#include <QByteArray>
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
    void send(bool isPost, const QString& url, const AiHeaders& headers, const QByteArray& body,
              const QString& secret, Done done);

    QNetworkAccessManager* network_;
    AiTimeouts timeouts_;
};

}  // namespace vx::app
