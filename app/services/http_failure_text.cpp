/*
 * Turns the outcome of a GET into the text to show for it, or into the body to use.
 */
#include "services/http_failure_text.h"

namespace vx::app {

QString httpFailureText(const HttpResponse& response, const HttpFailureTexts& texts) {
    switch (response.failure) {
    case HttpFailure::none:
        return {};
    case HttpFailure::insecure:
        return texts.insecure;
    case HttpFailure::connectTimeout:
        return texts.connectTimeout;
    case HttpFailure::responseTimeout:
        return texts.responseTimeout;
    case HttpFailure::bodyTimeout:
        return texts.bodyTimeout;
    case HttpFailure::tooLarge:
        return texts.tooLarge;
    case HttpFailure::noConnection:
        // Joined without a separator, so the caller's prefix must end with its own spacing.
        return texts.noConnection + response.errorText;
    case HttpFailure::protocol:
        return QStringLiteral("Connection error: ") + response.errorText;
    // Leaves the switch to share the fallback below with values no case names.
    case HttpFailure::other:
        break;
    }
    return response.errorText.isEmpty() ? texts.unnamed : response.errorText;
}

std::optional<QByteArray> servedBody(const HttpResponse& response) {
    // HttpGet delivers a 404 with its status and body, not through fail(), so the status needs its
    // own check.
    if (!response.ok() || response.status != 200) return std::nullopt;
    return response.body;
}

}  // namespace vx::app
