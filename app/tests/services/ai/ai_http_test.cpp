// The exchange's time limits and its cut of error bodies against loopback
// servers that misbehave on purpose: a reply that stalls after its head, one
// that trickles, a huge error body, and a server that reads the request
// slowly. The limits are shortened; the defaults are checked on their own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

#include "services/ai/ai_http.h"
#include "support/await_outcome.h"

namespace vx::app {
namespace {

using testing::awaitOutcome;
using testing::failureOf;

// Hands each connection to the test's own script.
class RawServer {
public:
    explicit RawServer(std::function<void(QTcpSocket*)> serve) : serve_(std::move(serve)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                serve_(socket);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    std::function<void(QTcpSocket*)> serve_;
};

// Calls `then` once the request's head and its whole body are in; `read` is
// what was read of it already.
void onRequest(QTcpSocket* socket, std::function<void(QTcpSocket*)> then, const QByteArray& read = {}) {
    auto buffer = std::make_shared<QByteArray>(read);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, then = std::move(then)] {
        *buffer += socket->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        const qsizetype lengthAt = buffer->left(headEnd).toLower().indexOf("content-length:");
        const qsizetype length =
            lengthAt < 0 ? 0
                         : buffer->mid(lengthAt + 15, buffer->indexOf('\r', lengthAt) - lengthAt - 15)
                               .trimmed()
                               .toLongLong();
        if (buffer->size() < headEnd + 4 + length) return;
        buffer->clear();
        then(socket);
    });
}

QByteArray head(int status, qsizetype length) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Scripted\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(length) +
           "\r\nConnection: close\r\n\r\n";
}

struct Settled {
    AiOutcome<Json> outcome;
    qint64 ms;
};

Settled post(AiHttp& http, const QString& url, const Json& body = Json::object()) {
    QElapsedTimer clock;
    clock.start();
    auto outcome = awaitOutcome<Json>(
        [&](AiHttp::Done done) {
            http.post(url + QStringLiteral("/chat/completions"), {}, body, {}, std::move(done));
        },
        60'000);
    return {std::move(outcome), clock.elapsed()};
}

TEST(AiHttp, DefaultLimits) {
    const AiTimeouts defaults;
    EXPECT_EQ(defaults.connectMs, 20'000);
    EXPECT_EQ(defaults.postMs, 180'000);
    EXPECT_EQ(defaults.getMs, 25'000);
    EXPECT_EQ(defaults.bodyIdleMs, 60'000);
    EXPECT_EQ(defaults.bodyMs, 180'000);
    EXPECT_EQ(AiHttp().timeouts().bodyIdleMs, 60'000);
}

// The body's two limits, with a server that sends its head and then the
// body one byte per interval.
TEST(AiHttp, BodyLimits) {
    struct Case {
        const char* name;
        QByteArray body;
        qsizetype bytesSent;
        int intervalMs;
        int idleMs;
        int wholeMs;
        const char* failure;  // empty: the reply is read whole
        qint64 atLeastMs;
        qint64 belowMs;
    };
    const QByteArray ok = R"({"ok":true})";
    // The lower bounds allow a coarse timer its 5% early start.
    const Case cases[] = {
        // The pause limit ends it long before the whole-body limit could.
        {"head then nothing", ok, 0, 100, 300, 20'000, "The provider did not respond in time", 280, 10'000},
        // Every byte comes well within the pause limit: only the whole-body limit ends it.
        {"a byte now and then", QByteArray(1000, ' '), 1000, 100, 1'500, 2'500,
         "The provider did not respond in time", 2'350, 20'000},
        // Each byte restarts the pause limit, so a slow reply in time is read.
        {"slow but in time", ok, ok.size(), 100, 600, 20'000, "", 1'000, 20'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server([&c](QTcpSocket* socket) {
            onRequest(socket, [&c](QTcpSocket* peer) {
                peer->write(head(200, c.body.size()));
                auto* ticks = new QTimer(peer);
                auto sent = std::make_shared<qsizetype>(0);
                QObject::connect(ticks, &QTimer::timeout, peer, [&c, peer, ticks, sent] {
                    if (*sent == c.bytesSent) return ticks->stop();
                    peer->write(c.body.mid((*sent)++, 1));
                });
                ticks->start(c.intervalMs);
            });
        });
        AiHttp http;
        http.setTimeouts({.connectMs = 10'000,
                          .postMs = 20'000,
                          .getMs = 20'000,
                          .bodyIdleMs = c.idleMs,
                          .bodyMs = c.wholeMs});
        const Settled settled = post(http, server.url());
        ::testing::Test::RecordProperty(c.name, static_cast<int>(settled.ms));
        EXPECT_EQ(failureOf(settled.outcome).toStdString(), c.failure);
        if (settled.outcome.ok()) {
            EXPECT_EQ(settled.outcome.value().dump(), ok.toStdString());
        }
        EXPECT_GE(settled.ms, c.atLeastMs);
        EXPECT_LT(settled.ms, c.belowMs);
    }
}

// A 15 MB error body gives a message of its first 300 characters; the cut
// falls after a character that a plain cut of code units would split.
TEST(AiHttp, HugeErrorBodyIsCut) {
    const QByteArray kept = QByteArray(299, 'x') + "\xF0\x9F\x98\x80";  // 300 characters, 301 code units
    const QByteArray body =
        R"({"error":{"message":")" + kept + QByteArray(qsizetype{15} << 20, 'y') + R"("}})";
    RawServer server([&body](QTcpSocket* socket) {
        onRequest(socket, [&body](QTcpSocket* peer) {
            peer->write(head(500, body.size()) + body);
            peer->disconnectFromHost();
        });
    });
    AiHttp http;
    http.setTimeouts({.connectMs = 10'000, .postMs = 30'000, .getMs = 30'000, .bodyIdleMs = 30'000});
    const Settled settled = post(http, server.url());
    ::testing::Test::RecordProperty("settled", static_cast<int>(settled.ms));
    ASSERT_FALSE(settled.outcome.ok());
    const QString expected = QStringLiteral("The provider responded 500: ") + QString::fromUtf8(kept) + u'…';
    EXPECT_EQ(failureOf(settled.outcome).toStdString(), expected.toStdString());
    try {
        std::rethrow_exception(settled.outcome.error());
    } catch (const AiException& error) {
        EXPECT_EQ(error.status(), 500);
    } catch (...) {
        ADD_FAILURE() << "not an AiException";
    }
}

// A server that takes the request a byte at a time: the upload outlasts the
// connect limit, which ended when the connection was made.
TEST(AiHttp, SlowUploadIsNotAConnectFailure) {
    RawServer server([](QTcpSocket* socket) {
        // No buffer on this side beyond the system's, so that the client's
        // writes wait for our reads.
        socket->setReadBufferSize(1);
        auto* ticks = new QTimer(socket);
        auto read = std::make_shared<QByteArray>();
        QObject::connect(ticks, &QTimer::timeout, socket, [socket, ticks, read] {
            // One byte every 100 ms for a second, then the rest as it comes.
            if (read->size() < 10) {
                *read += socket->read(1);
                return;
            }
            ticks->stop();
            socket->setReadBufferSize(0);
            onRequest(
                socket,
                [](QTcpSocket* peer) {
                    peer->write(head(200, 11) + R"({"ok":true})");
                    peer->disconnectFromHost();
                },
                *read);
        });
        ticks->start(100);
    });
    AiHttp http;
    http.setTimeouts({.connectMs = 300, .postMs = 30'000, .getMs = 30'000});
    // Far more than the system's buffers between the two ends hold.
    const Json body = {{"prompt", std::string(std::size_t{12} << 20, 'p')}};
    const Settled settled = post(http, server.url(), body);
    ::testing::Test::RecordProperty("settled", static_cast<int>(settled.ms));
    ASSERT_TRUE(settled.outcome.ok()) << failureOf(settled.outcome).toStdString();
    EXPECT_EQ(settled.outcome.value().dump(), R"({"ok":true})");
    EXPECT_GE(settled.ms, 900);
}

}  // namespace
}  // namespace vx::app
