/*
 * Checks how a finished HTTP response is turned into what a caller shows or uses. One test runs
 * the failure kinds through httpFailureText with a set of recognisable texts, so a mixed-up
 * mapping shows at once. The other checks that servedBody hands out a body only for status 200
 * without a failure.
 */
#include "services/http_failure_text.h"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

TEST(HttpFailureText, EachFailureTakesItsCallersText) {
    const HttpFailureTexts texts{
        .insecure = QStringLiteral("insecure"),
        .connectTimeout = QStringLiteral("connect"),
        .responseTimeout = QStringLiteral("response"),
        .bodyTimeout = QStringLiteral("body"),
        .tooLarge = QStringLiteral("large"),
        .noConnection = QStringLiteral("no connection: "),
        .unnamed = QStringLiteral("unnamed"),
    };
    // `errorText` is "ignored" where it must not reach the result. It is appended for
    // noConnection, follows a fixed prefix for protocol, and stands alone for other, where an
    // empty one gives way to `unnamed`.
    struct Case {
        HttpFailure failure;
        const char* errorText;
        const char* text;
    } cases[] = {
        {HttpFailure::none, "ignored", ""},
        {HttpFailure::insecure, "ignored", "insecure"},
        {HttpFailure::connectTimeout, "", "connect"},
        {HttpFailure::responseTimeout, "", "response"},
        {HttpFailure::bodyTimeout, "", "body"},
        {HttpFailure::tooLarge, "", "large"},
        {HttpFailure::noConnection, "refused", "no connection: refused"},
        {HttpFailure::protocol, "broken", "Connection error: broken"},
        {HttpFailure::other, "TLS", "TLS"},
        {HttpFailure::other, "", "unnamed"},
    };
    for (const Case& c : cases) {
        HttpResponse response;
        response.failure = c.failure;
        response.errorText = QString::fromUtf8(c.errorText);
        EXPECT_EQ(httpFailureText(response, texts), QString::fromUtf8(c.text)) << int(c.failure);
    }
}

TEST(HttpFailureText, OnlyAWhole200IsServed) {
    HttpResponse response;
    response.status = 200;
    response.body = "{}";
    EXPECT_EQ(servedBody(response), QByteArray("{}"));
    response.status = 404;
    EXPECT_EQ(servedBody(response), std::nullopt);
    // Status 200 arrives with the headers, so a body cut off later still carries it. The failure
    // has to be checked as well.
    response.status = 200;
    response.failure = HttpFailure::bodyTimeout;
    EXPECT_EQ(servedBody(response), std::nullopt);
}

}  // namespace
}  // namespace vx::app
