/*
 * Turns a failure kind and its data into an exception, and that exception into a reply object. The
 * factories pick the kind and pass through one private constructor, which builds the display
 * message once. error_to_value later reads the kind for the code and the stored message for the
 * text, so the two are chosen by separate switches that must both be considered when a kind is
 * added.
 */
#include "domain/common/error.h"

#include <utility>

namespace vx {

const char* error_code(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::NoSuchOp:
        return "unknown_op";
    case ErrorKind::InvalidArgument:
    case ErrorKind::SerializationError:
        return "invalid_argument";
    case ErrorKind::NotFound:
        return "not_found";
    case ErrorKind::AlreadyExists:
        return "already_exists";
    case ErrorKind::ValidationFailed:
        return "validation_failed";
    case ErrorKind::UnsupportedSchema:
        return "unsupported_schema";
    case ErrorKind::StorageError:
        return "storage_error";
    case ErrorKind::Internal:
        return "internal";
    }
    // Reached only by a value outside the enumerators. With no default above, a compiler can warn
    // when a new kind lacks a case.
    return "internal";
}

namespace {

std::string display_of(ErrorKind kind, const std::string& text, std::int64_t version) {
    switch (kind) {
    case ErrorKind::NoSuchOp:
        return "Unknown operation: " + text;
    case ErrorKind::ValidationFailed:
        return "The Blueprint failed structural validation";
    case ErrorKind::UnsupportedSchema:
        return "Unsupported schema version: " + std::to_string(version);
    case ErrorKind::StorageError:
        return "Storage error: " + text;
    case ErrorKind::SerializationError:
        return "Serialization error: " + text;
    // Kinds without a prefix show their text unchanged; a new kind lands here silently.
    default:
        return text;
    }
}

}  // namespace

// Leaves issues empty and version 0, so UnsupportedSchema built this way would read "Unsupported
// schema version: 0".
CoreError::CoreError(ErrorKind kind, std::string text) : CoreError(kind, std::move(text), {}, 0) {}

CoreError::CoreError(ErrorKind kind, std::string text, std::vector<ValidationIssue> issues,
                     std::int64_t version)
    : kind_(kind), text_(std::move(text)), issues_(std::move(issues)), version_(version) {
    // Reads the members, since the parameters have been moved from. Storing the result keeps the
    // pointer from what() valid while the error lives.
    display_ = display_of(kind_, text_, version_);
}

CoreError CoreError::no_such_op(std::string_view op) {
    return CoreError(ErrorKind::NoSuchOp, std::string(op));
}
CoreError CoreError::invalid_argument(std::string message) {
    return CoreError(ErrorKind::InvalidArgument, std::move(message));
}
CoreError CoreError::not_found(std::string message) {
    return CoreError(ErrorKind::NotFound, std::move(message));
}
CoreError CoreError::already_exists(std::string message) {
    return CoreError(ErrorKind::AlreadyExists, std::move(message));
}
CoreError CoreError::validation_failed(std::vector<ValidationIssue> issues) {
    return CoreError(ErrorKind::ValidationFailed, std::string(), std::move(issues), 0);
}
CoreError CoreError::unsupported_schema(std::int64_t version) {
    // Version 7 gives the message "Unsupported schema version: 7", while text() stays empty.
    return CoreError(ErrorKind::UnsupportedSchema, std::string(), {}, version);
}
CoreError CoreError::storage(std::string description) {
    return CoreError(ErrorKind::StorageError, std::move(description));
}
CoreError CoreError::serialization(std::string description) {
    return CoreError(ErrorKind::SerializationError, std::move(description));
}
CoreError CoreError::internal(std::string message) {
    return CoreError(ErrorKind::Internal, std::move(message));
}

std::string core_error_display(const CoreError& error) {
    return error.what();
}

Value error_to_value(const CoreError& error) {
    Value value = Value::object();
    value["code"] = error_code(error.kind());
    value["message"] = core_error_display(error);
    // Tests the kind, not the list, so a validation failure with no issues still reports
    // issue_count 0.
    if (error.kind() == ErrorKind::ValidationFailed) {
        value["issues"] = listed_issues_to_value(error.issues());
        value["issue_count"] = error.issues().size();
    }
    return value;
}

}  // namespace vx
