// What a failed GET is called, for the services that show it: each caller
// names its own failures (its server, its file, its size limit), the mapping
// from HttpGet's failures to those names is kept once here.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "services/http_get.h"

namespace vx::app {

// One caller's texts. A protocol break reads "Connection error: " and the
// toolkit's text for every caller; any other failure the toolkit names reads
// as the toolkit's text.
struct HttpFailureTexts {
    QString insecure{};
    QString connectTimeout{};
    QString responseTimeout{};
    QString bodyTimeout{};
    QString tooLarge{};
    QString noConnection{};  // the prefix of the toolkit's text
    QString unnamed{};       // a failure the toolkit gave no text for
};

// The caller's text of the response's failure; "" when there was none.
QString httpFailureText(const HttpResponse& response, const HttpFailureTexts& texts);

// The body of a 200 that arrived without a failure; none otherwise, for the
// callers that fall back without saying why.
std::optional<QByteArray> servedBody(const HttpResponse& response);

}  // namespace vx::app
