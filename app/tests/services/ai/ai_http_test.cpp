// The exchange's time limits and its cut of error bodies against loopback
// servers that misbehave on purpose: a reply that stalls after its head, one
// that trickles, a huge error body, and a server that reads the request
// slowly. The limits are shortened; the defaults are checked on their own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "services/ai/ai_http.h"
#include "support/await_outcome.h"
#include "support/https_fake.h"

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
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    QString url() const { return base() + QStringLiteral("/v1"); }

private:
    QTcpServer server_;
    std::function<void(QTcpSocket*)> serve_;
};

// Calls `then` with the request's head once the head and its whole body are
// in, for each request the connection carries; `read` is what was read of
// it already.
void onRequestHead(QTcpSocket* socket, std::function<void(QTcpSocket*, const QByteArray&)> then,
                   const QByteArray& read = {}) {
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
        const QByteArray head = buffer->left(headEnd);
        buffer->clear();
        then(socket, head);
    });
}

void onRequest(QTcpSocket* socket, std::function<void(QTcpSocket*)> then, const QByteArray& read = {}) {
    onRequestHead(
        socket, [then = std::move(then)](QTcpSocket* peer, const QByteArray&) { then(peer); }, read);
}

QByteArray head(int status, qsizetype length, bool keepAlive = false) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Scripted\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(length) +
           (keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
}

// Runs the event loop for a while.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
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

// Sends a POST to each base URL at once; each outcome with the time from the
// first call to its end.
std::vector<Settled> postAll(AiHttp& http, const QStringList& urls, int timeoutMs = 30'000) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::optional<Settled>> ended(static_cast<std::size_t>(urls.size()));
    qsizetype left = urls.size();
    QEventLoop loop;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        http.post(urls[i] + QStringLiteral("/chat/completions"), {}, Json::object(), {},
                  [&, i](AiOutcome<Json> outcome) {
                      ended[static_cast<std::size_t>(i)] = Settled{std::move(outcome), clock.elapsed()};
                      if (--left == 0) loop.quit();
                  });
    }
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (left > 0) loop.exec();
    std::vector<Settled> settled;
    settled.reserve(ended.size());
    for (auto& one : ended) {
        settled.push_back(one ? std::move(*one)
                              : Settled{AiOutcome<Json>::failure(std::make_exception_ptr(
                                            std::runtime_error("no outcome in time"))),
                                        -1});
    }
    return settled;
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

// A server in front of the provider may send interim heads before the
// answer. The toolkit cannot read past them, so the call fails plainly and
// its connection, which still has the answer to come, serves nothing else:
// the next call gets the reply that was sent for it.
TEST(AiHttp, InterimResponseNeverShiftsReplies) {
    const QByteArray forA = R"({"for":"a"})";
    const QByteArray forB = R"({"for":"b"})";
    for (const bool secure : {false, true}) {
        for (const int interim : {102, 103}) {
            SCOPED_TRACE(std::string(secure ? "https " : "http ") + std::to_string(interim));
            const QByteArray interimHead =
                "HTTP/1.1 " + QByteArray::number(interim) + " Interim\r\nLink: </s.css>; rel=preload\r\n\r\n";
            // Both serve /a with the interim head and, a moment later, its
            // answer on a connection kept open; /b at once.
            RawServer plain([&](QTcpSocket* socket) {
                onRequestHead(socket, [&](QTcpSocket* peer, const QByteArray& request) {
                    if (!request.startsWith("POST /a/")) {
                        peer->write(head(200, forB.size(), true) + forB);
                        return;
                    }
                    peer->write(interimHead);
                    QTimer::singleShot(150, peer,
                                       [&forA, peer] { peer->write(head(200, forA.size(), true) + forA); });
                });
            });
            testing::HttpsFake tls;
            ASSERT_TRUE(tls.error().isEmpty()) << tls.error().toStdString();
            testing::HttpsFake::Response delayed(200, forA);
            delayed.interim = interimHead;
            delayed.interimMs = 150;
            tls.route("/a/chat/completions", delayed);
            tls.route("/b/chat/completions", testing::HttpsFake::Response(200, forB));
            const QString base = secure ? tls.base() : plain.base();

            AiHttp http;
            http.setTimeouts({.connectMs = 5'000, .postMs = 10'000, .getMs = 10'000});
            const Settled first = post(http, base + QStringLiteral("/a"));
            EXPECT_EQ(failureOf(first.outcome).toStdString(), "The provider sent an interim response (" +
                                                                  std::to_string(interim) +
                                                                  "), which is not supported");
            // The answer to /a has reached the connection by now.
            pause(400);
            for (int round = 0; round < 2; ++round) {
                const Settled next = post(http, base + QStringLiteral("/b"));
                ASSERT_TRUE(next.outcome.ok()) << failureOf(next.outcome).toStdString();
                EXPECT_EQ(next.outcome.value().dump(), forB.toStdString());
            }
        }
    }
}

// Six slow but healthy answers take the six connections a host gets; the
// seventh call waits for one of them, its connect limit not yet running.
TEST(AiHttp, CallsBeyondSixToAHostWait) {
    int open = 0;
    int most = 0;
    RawServer server([&](QTcpSocket* socket) {
        onRequest(socket, [&](QTcpSocket* peer) {
            most = std::max(most, ++open);
            QTimer::singleShot(600, peer, [&open, peer] {
                --open;
                peer->write(head(200, 11, true) + R"({"ok":true})");
            });
        });
    });
    AiHttp http;
    http.setTimeouts({.connectMs = 300, .postMs = 10'000, .getMs = 10'000});
    QStringList urls;
    for (int i = 0; i < 7; ++i)
        urls << server.url();
    const std::vector<Settled> settled = postAll(http, urls);
    for (const Settled& one : settled) {
        ASSERT_TRUE(one.outcome.ok()) << failureOf(one.outcome).toStdString();
        EXPECT_EQ(one.outcome.value().dump(), R"({"ok":true})");
    }
    EXPECT_EQ(most, AiHttp::kConnectionsPerHost);
    // The seventh went out once one of the first six was answered.
    EXPECT_GE(settled.back().ms, 1'100);
}

// A provider that takes six calls and then stalls on them: a call to another
// host goes through at once, and a seventh call to it waits for one of the
// six to end by its limits, then ends by its own.
TEST(AiHttp, StalledHostHoldsOnlyItsOwnCalls) {
    struct Case {
        const char* name;
        bool sendsHead;  // the stall comes after the head, in the body
        AiTimeouts timeouts;
    };
    const Case cases[] = {
        {"no head", false, {.connectMs = 300, .postMs = 1'200, .getMs = 1'200}},
        {"no body", true, {.connectMs = 300, .postMs = 10'000, .getMs = 10'000, .bodyIdleMs = 1'200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer stalled([&c](QTcpSocket* socket) {
            onRequest(socket, [&c](QTcpSocket* peer) {
                if (c.sendsHead) peer->write(head(200, 11, true));
            });
        });
        RawServer other([](QTcpSocket* socket) {
            onRequest(socket, [](QTcpSocket* peer) { peer->write(head(200, 11, true) + R"({"ok":true})"); });
        });
        AiHttp http;
        http.setTimeouts(c.timeouts);
        QStringList urls;
        for (int i = 0; i < 7; ++i)
            urls << stalled.url();
        urls << other.url();
        const std::vector<Settled> settled = postAll(http, urls);
        for (std::size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(failureOf(settled[i].outcome).toStdString(), "The provider did not respond in time");
        }
        // Its own limit, started when it went out, after one of the six
        // had ended by the same limit.
        EXPECT_GE(settled[6].ms, 2'280);
        ASSERT_TRUE(settled[7].outcome.ok()) << failureOf(settled[7].outcome).toStdString();
        EXPECT_LT(settled[7].ms, 1'000);
    }
}

}  // namespace
}  // namespace vx::app
