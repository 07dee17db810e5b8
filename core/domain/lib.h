// The core's error type, the validation-issue records that ride in error
// replies, and request execution with its reply envelope.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

struct CoreHandle;

namespace vx {

using Value = json::Value;

enum class IssueSeverity { Error, Warning };

// "error" or "warning".
const char* severity_text(IssueSeverity severity) noexcept;

// One finding of the blueprint checks. Both ids are always written, as null
// when the issue concerns no node or connection.
struct ValidationIssue {
    std::string code;
    std::string message;
    IssueSeverity severity = IssueSeverity::Error;
    std::optional<std::string> node_id;
    std::optional<std::string> connection_id;
};

ValidationIssue blueprint_error_issue(std::string_view code, std::string_view message);
ValidationIssue blueprint_warning_issue(std::string_view code, std::string_view message);

// {"code","connection_id","message","node_id","severity"}.
Value validation_issue_to_value(const ValidationIssue& issue);
// The issues as an array, in list order.
Value validation_issues_to_value(const std::vector<ValidationIssue>& issues);

// One finding of the mockup checks: tied to a component instead of a node.
struct MockupIssue {
    std::string code;
    std::string message;
    IssueSeverity severity = IssueSeverity::Error;
    std::optional<std::string> component_id;
};

MockupIssue mockup_issue(std::string_view code, std::string message, std::string_view component_id);
MockupIssue mockup_error_issue(std::string_view code, std::string_view message,
                               std::optional<std::string_view> component_id);
MockupIssue mockup_warning_issue(std::string_view code, std::string message, std::string_view component_id);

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
// "issues".
Value error_to_value(const CoreError& error);

// Parses one request, runs its op under the handle's lock and writes the reply.
// Op failures become failure replies; anything else that is thrown is a fault
// and leaves to the caller's barrier.
std::string execute_request(CoreHandle& handle, std::string_view request);

}  // namespace vx
