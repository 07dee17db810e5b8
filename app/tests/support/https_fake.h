// A loopback HTTPS server for the network tests. Its certificate is made
// with `openssl req` when it starts and trusted by this test process only.
// Each path answers as its route says: a status, headers and a body, sent
// whole, cut short and held open, or never answered at all.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <optional>

class QSslServer;
class QSslSocket;

namespace vx::app::testing {

class HttpsFake : public QObject {
    Q_OBJECT
public:
    struct Response {
        using Headers = QList<QPair<QByteArray, QByteArray>>;
        Response(int status = 200, QByteArray body = {}, Headers headers = {}, bool sendLength = true,
                 std::optional<qint64> declaredLength = {}, qint64 holdAfter = -1, bool silent = false)
            : status(status),
              body(std::move(body)),
              headers(std::move(headers)),
              sendLength(sendLength),
              declaredLength(declaredLength),
              holdAfter(holdAfter),
              silent(silent) {}

        int status;
        QByteArray body;
        Headers headers;                       // besides Content-Length
        bool sendLength;                       // Content-Length of the body
        std::optional<qint64> declaredLength;  // a Content-Length other than the body's
        qint64 holdAfter;    // send this much of the body, then nothing more (connection kept)
        bool silent;         // read the request, never answer
        QByteArray interim;  // a whole interim head (1xx) sent first, the answer `interimMs` later
        int interimMs = 0;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
    };

    HttpsFake();
    ~HttpsFake() override;

    // Empty when the server listens; else why not.
    const QString& error() const { return error_; }
    // "https://127.0.0.1:<port>"
    QString base() const;

    void route(const QByteArray& path, const Response& response);
    const QList<Request>& requests() const { return requests_; }

private:
    void accept();
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket, const Response& response);

    QTemporaryDir folder_;
    QSslServer* server_ = nullptr;
    QString error_;
    QHash<QByteArray, Response> routes_;
    QList<Request> requests_;
};

}  // namespace vx::app::testing
