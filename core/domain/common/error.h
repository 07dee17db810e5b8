// The core's error type: every op failure is a CoreError, turned into the
// reply's error object at one place.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "domain/common/issue.h"
#include "json/json.h"

namespace vx {

enum class ErrorKind {
    NoSuchOp,
    InvalidArgument,
    NotFound,
    AlreadyExists,
    ValidationFailed,
    UnsupportedSchema,
    StorageError,
    SerializationError,
    Internal,
};

// The reply code of a kind; two kinds share "invalid_argument".
const char* error_code(ErrorKind kind) noexcept;

// The error of every core operation. Text kinds carry their text (for NoSuchOp
// the op name, for StorageError the database's own description, for
// SerializationError the JSON error's description); ValidationFailed carries
// its issues and UnsupportedSchema the version met.
class CoreError : public std::exception {
public:
    CoreError(ErrorKind kind, std::string text);

    static CoreError no_such_op(std::string_view op);
    static CoreError invalid_argument(std::string message);
    static CoreError not_found(std::string message);
    static CoreError already_exists(std::string message);
    static CoreError validation_failed(std::vector<ValidationIssue> issues);
    static CoreError unsupported_schema(std::int64_t version);
    static CoreError storage(std::string description);
    static CoreError serialization(std::string description);
    static CoreError internal(std::string message);

    ErrorKind kind() const noexcept { return kind_; }
    const std::string& text() const noexcept { return text_; }
    const std::vector<ValidationIssue>& issues() const noexcept { return issues_; }
    std::int64_t version() const noexcept { return version_; }
    // The display message (core_error_display).
    const char* what() const noexcept override { return display_.c_str(); }

private:
    CoreError(ErrorKind kind, std::string text, std::vector<ValidationIssue> issues, std::int64_t version);

    ErrorKind kind_;
    std::string text_;
    std::vector<ValidationIssue> issues_;
    std::int64_t version_ = 0;
    std::string display_;
};

// The reply message of an error, also the last-error text of a failed open.
std::string core_error_display(const CoreError& error);

// The reply's error object: "code", "message" and, for ValidationFailed only,
// "issues" (the first ones, listed_issues_to_value) and "issue_count" (all).
Value error_to_value(const CoreError& error);

}  // namespace vx
