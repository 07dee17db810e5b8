/*
 * Builds the texts of the app's exceptions, reads validation issues from JSON and turns a caught
 * std::exception into text to show. An AppException holds its message both as a QString and as
 * UTF-8 bytes, since the pointer that what() returns must stay valid as long as the exception
 * does.
 */
#include "common/core_exception.h"

#include <algorithm>

#include "common/json_reader.h"

namespace vx::app {

// utf8_ is made from message_, which is declared before it and so already set; the parameter has
// been moved from by then.
AppException::AppException(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

IssueSeverity WireEnumTraits<IssueSeverity>::unknown(const QString& text) {
    throw FormatError(QStringLiteral("Severidad desconocida: ") + text);
}

ValidationIssue ValidationIssue::fromJson(const Json& json) {
    read::requireObject(json, "la incidencia");
    ValidationIssue issue;
    issue.code = read::requiredText(json, "code");
    issue.message = read::requiredText(json, "message");
    issue.severity = fromWire<IssueSeverity>(read::requiredText(json, "severity"));
    issue.nodeId = read::textOrNone(json, "node_id");
    issue.connectionId = read::textOrNone(json, "connection_id");
    return issue;
}

// The count is compared with issues_, which is set before it, not with the moved-from parameter: 2
// with five issues listed gives 5, 40 stays 40, none stays none.
CoreException::CoreException(QString code, QString message, QList<ValidationIssue> issues,
                             std::optional<qint64> issueCount)
    : AppException(std::move(message)),
      code_(std::move(code)),
      issues_(std::move(issues)),
      // Never fewer than are listed.
      issueCount_(issueCount ? std::optional<qint64>(std::max(*issueCount, qint64(issues_.size())))
                             : std::nullopt) {}

QString CoreException::toString() const {
    return QStringLiteral("CoreException(") + code_ + QStringLiteral("): ") + message();
}

QString errorText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppException*>(&error)) return app->toString();
    return QString::fromUtf8(error.what());
}

QString errorMessage(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppException*>(&error)) return app->message();
    return QString::fromUtf8(error.what());
}

}  // namespace vx::app
