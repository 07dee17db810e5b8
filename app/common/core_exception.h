// The app's exception family. Every failure that a screen may meet while
// talking to the core (the core's own errors, a closed core, a reply of the
// wrong shape) derives from AppException, so one catch keeps the app alive.
#pragma once

#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "common/wire_enum.h"

namespace vx::app {

class AppException : public std::exception {
public:
    explicit AppException(QString message);
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }
    virtual QString toString() const { return message_; }

private:
    QString message_;
    std::string utf8_;
};

// Using the core before it is open, or no core library to load.
class StateError : public AppException {
public:
    using AppException::AppException;
};

// The core library exists but cannot be loaded or lacks an export.
class LibraryLoadError : public AppException {
public:
    using AppException::AppException;
};

// Text that is not JSON, or a wire value outside its enum.
class FormatError : public AppException {
public:
    using AppException::AppException;
};

// A JSON value of the wrong shape: missing key, wrong type.
class TypeError : public AppException {
public:
    using AppException::AppException;
};

// A value outside the range that the app can represent.
class RangeError : public AppException {
public:
    using AppException::AppException;
};

enum class IssueSeverity { error, warning };

template <>
struct WireEnumTraits<IssueSeverity> {
    static constexpr const char* typeName = "IssueSeverity";
    static constexpr std::array<WireEntry<IssueSeverity>, 2> entries{{
        {IssueSeverity::error, "error", "error"},
        {IssueSeverity::warning, "warning", "warning"},
    }};
    [[noreturn]] static IssueSeverity unknown(const QString& text);
};

// One issue that the core attached to a refused blueprint or a validation report.
struct ValidationIssue {
    QString code;
    QString message;
    IssueSeverity severity = IssueSeverity::error;
    std::optional<QString> nodeId;
    std::optional<QString> connectionId;

    static ValidationIssue fromJson(const nlohmann::ordered_json& json);
};

// A failed op: the core's error code and message, or the client's own
// "open_failed" and "internal".
class CoreException : public AppException {
public:
    // `issueCount`: how many issues there are when the core listed only the
    // first of them; none: as many as `issues` holds.
    CoreException(QString code, QString message, QList<ValidationIssue> issues = {},
                  std::optional<qint64> issueCount = std::nullopt);
    const QString& code() const noexcept { return code_; }
    const QList<ValidationIssue>& issues() const noexcept { return issues_; }
    const std::optional<qint64>& issueCount() const noexcept { return issueCount_; }
    bool isValidation() const { return code_ == QLatin1String("validation_failed"); }
    QString toString() const override;

private:
    QString code_;
    QList<ValidationIssue> issues_;
    std::optional<qint64> issueCount_;
};

// The text of any caught error: an app exception's full form
// ("CoreException(code): message" for a failed op), else what() as UTF-8.
QString errorText(const std::exception& error);
// The same with an app exception's message alone.
QString errorMessage(const std::exception& error);

}  // namespace vx::app
