// A scripted HTTP server on loopback that stands in for an AI provider: it
// answers each request with the next scripted reply and records what it got.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace vx::app::testing {

struct FakeRequest {
    QByteArray method;
    QByteArray target;                      // path and query
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct FakeReply {
    enum class Mode { answer, silent, close };
    Mode mode = Mode::answer;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static FakeReply json(QByteArray body, int status = 200) {
        return {Mode::answer, status, std::move(body), {}};
    }
    static FakeReply silent() { return {Mode::silent, 0, {}, {}}; }
    static FakeReply closed() { return {Mode::close, 0, {}, {}}; }
};

class FakeProvider : public QObject {
    Q_OBJECT
public:
    FakeProvider();
    ~FakeProvider() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString& path = QString()) const;

    // Replies in order; a request beyond the script gets a 500.
    void script(QList<FakeReply> replies) { replies_ = std::move(replies); }
    // Or every reply made from its request.
    void respond(std::function<FakeReply(const FakeRequest&)> responder) {
        responder_ = std::move(responder);
    }
    const QList<FakeRequest>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer* server_;
    QList<FakeReply> replies_;
    std::function<FakeReply(const FakeRequest&)> responder_;
    QList<FakeRequest> requests_;
};

}  // namespace vx::app::testing
