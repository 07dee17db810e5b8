// The shared GET against a loopback HTTPS server: what arrives for each
// answer, each phase's time limit, the body cap, the https-only rule and
// what a caller that goes away hears (nothing).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <optional>

#include "services/http_get.h"
#include "support/https_fake.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// Pairs a local HTTPS server with the network manager under test. The manager is declared after
// the server and so is destroyed first, while the server is still there.
class HttpGetTest : public ::testing::Test {
protected:
    // A server that could not start would make the tests fail for misleading reasons, so the
    // fixture stops here with its error text.
    void SetUp() override { ASSERT_EQ(fake.error(), QString()); }

    // Runs one GET to its end and returns the response, or a default one when 20 seconds pass.
    HttpResponse get(const QString& url, const HttpLimits& limits = {}, const HttpHeaders& headers = {}) {
        std::optional<HttpResponse> result;
        QObject context;
        HttpGet::start(
            &network, QUrl(url), "Vermilux-Test/1", headers, limits,
            [&](const HttpResponse& response) { result = response; }, &context);
        // The callback must come from the event loop and not from inside start(), so callers can
        // finish their own set-up first.
        EXPECT_FALSE(result) << "called back inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        return result.value_or(HttpResponse{});
    }
    QString at(const char* path) const { return fake.base() + QLatin1String(path); }

    HttpsFake fake;
    QNetworkAccessManager network;
};

TEST_F(HttpGetTest, StatusAndBodyAsTheServerSentThem) {
    struct Case {
        int status;
        QByteArray body;
    };
    // An error status is still an answer: `failure` stays none and the body is delivered. Only
    // trouble in getting the answer counts as a failure.
    for (const Case& c : {Case{200, "hello"}, Case{404, "gone"}, Case{403, "{}"}, Case{500, "oops"}}) {
        SCOPED_TRACE(c.status);
        fake.route("/f", {c.status, c.body});
        const HttpResponse response = get(at("/f"), {}, {{"Accept", "application/x-test"}});
        EXPECT_EQ(response.failure, HttpFailure::none);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
    const HttpsFake::Request& sent = fake.requests().last();
    EXPECT_EQ(sent.method, QByteArray("GET"));
    EXPECT_EQ(sent.headers.value("user-agent"), QByteArray("Vermilux-Test/1"));
    EXPECT_EQ(sent.headers.value("accept"), QByteArray("application/x-test"));
}

TEST_F(HttpGetTest, RedirectsOnlyToHttps) {
    fake.route("/moved", {200, "here"});
    fake.route("/to-https", {302, {}, {{"Location", at("/moved").toUtf8()}}});
    // The https rule applies to the target of a redirect too, not only to the address the caller
    // gave.
    fake.route("/to-http", {302, {}, {{"Location", "http://127.0.0.1:9/moved"}}});
    const HttpResponse followed = get(at("/to-https"));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, QByteArray("here"));
    EXPECT_EQ(get(at("/to-http")).failure, HttpFailure::insecure);

    // The unchanged count shows that both addresses below are turned down before a request reaches
    // the server.
    const qsizetype before = fake.requests().size();
    EXPECT_EQ(get(QString(at("/moved")).replace("https:", "http:")).failure, HttpFailure::insecure);
    EXPECT_EQ(get(QStringLiteral("not an address")).failure, HttpFailure::insecure);
    EXPECT_EQ(fake.requests().size(), before);
}

TEST_F(HttpGetTest, EachPhaseHasItsLimitAndTheBodyItsCap) {
    HttpLimits limits;
    limits.connectMillis = 300;
    limits.responseMillis = 300;
    limits.bodyMillis = 300;
    // Small enough for the 80-byte body to pass it, while a body of exactly 64 bytes is still
    // accepted.
    limits.maxBodyBytes = 64;
    const QByteArray big(80, 'a');
    struct Case {
        const char* name;
        HttpsFake::Response response;
        HttpFailure expected;
    };
    // The declared size of 1 << 20 comes with a single byte sent, so it must fail on the length
    // header alone: waiting for the rest would end in bodyTimeout. The body without a length has
    // to be counted as it arrives. The cap holds for error pages too.
    const Case cases[] = {
        {"never answers", {200, {}, {}, true, {}, -1, true}, HttpFailure::responseTimeout},
        {"body stalls", {200, "0123456789", {}, true, {}, 5}, HttpFailure::bodyTimeout},
        {"declared too large", {200, "x", {}, true, 1 << 20, 1}, HttpFailure::tooLarge},
        {"larger than the cap", {200, big}, HttpFailure::tooLarge},
        {"larger, without a length", {200, big, {}, false}, HttpFailure::tooLarge},
        {"a large error page", {404, big}, HttpFailure::tooLarge},
        {"exactly the cap", {200, QByteArray(64, 'a')}, HttpFailure::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.route("/f", c.response);
        EXPECT_EQ(get(at("/f"), limits).failure, c.expected);
    }
}

TEST_F(HttpGetTest, AHeadLimitCountsFromTheStart) {
    HttpLimits limits;
    limits.connectMillis = 10000;
    limits.responseMillis = 10000;
    // The other two limits are 10 seconds, so only this one can end the request early. It reports
    // the same failure as the response limit, which is why the clock is needed to tell them apart.
    limits.headMillis = 300;
    fake.route("/f", {200, {}, {}, true, {}, -1, true});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(get(at("/f"), limits).failure, HttpFailure::responseTimeout);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(HttpGetTest, AHostThatNeverShakesHandsPassesTheConnectLimit) {
    // Accepts the connection and says nothing: the request is never sent.
    QTcpServer mute;
    // The system completes the TCP connection by itself, but the TLS handshake gets no reply. The
    // connect limit therefore has to cover the handshake too.
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    HttpLimits limits;
    limits.connectMillis = 300;
    const HttpResponse response =
        get(QStringLiteral("https://127.0.0.1:%1/f").arg(mute.serverPort()), limits);
    EXPECT_EQ(response.failure, HttpFailure::connectTimeout);
}

TEST_F(HttpGetTest, AClosedPortIsNoConnection) {
    QTcpServer closed;
    // Listening and closing again yields a port number on which nothing answers, so the connection
    // is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const HttpResponse response = get(QStringLiteral("https://127.0.0.1:%1/f").arg(port));
    EXPECT_EQ(response.failure, HttpFailure::noConnection);
    // 0 means that no status line ever arrived.
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.errorText.isEmpty());
}

// Covers both ways of losing interest: the context object is destroyed while the answer is under
// way, and the request is cancelled through the returned pointer.
TEST_F(HttpGetTest, ACallerThatGoesAwayHearsNothing) {
    fake.route("/slow", {200, "0123456789", {}, true, {}, 2});
    bool called = false;
    {
        auto owner = std::make_unique<QObject>();
        HttpGet::start(
            &network, QUrl(at("/slow")), {}, {}, {}, [&](const HttpResponse&) { called = true; },
            owner.get());
        // Waits until the server has seen the request, so that the owner goes away in mid-transfer
        // and not before anything was sent.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.requests().isEmpty(); }, 20000));
    }
    QObject context;
    HttpGet* cancelled = HttpGet::start(
        &network, QUrl(at("/slow")), {}, {}, {}, [&](const HttpResponse&) { called = true; }, &context);
    cancelled->cancel();
    // Keeps the event loop running for a while, so a callback that was wrongly left pending would
    // still fire and be noticed.
    QTest::qWait(200);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vx::app
