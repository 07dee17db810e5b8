#include "domain/lib.h"

#include <mutex>
#include <utility>

#include "domain/ops.h"
#include "ffi/handle.h"

namespace vx {

const char* severity_text(IssueSeverity severity) noexcept {
    return severity == IssueSeverity::Warning ? "warning" : "error";
}

ValidationIssue blueprint_error_issue(std::string_view code, std::string_view message) {
    return ValidationIssue{std::string(code), std::string(message), IssueSeverity::Error, std::nullopt,
                           std::nullopt};
}

ValidationIssue blueprint_warning_issue(std::string_view code, std::string_view message) {
    return ValidationIssue{std::string(code), std::string(message), IssueSeverity::Warning, std::nullopt,
                           std::nullopt};
}

namespace {

Value optional_text_value(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value(nullptr);
}

}  // namespace

Value validation_issue_to_value(const ValidationIssue& issue) {
    Value value = Value::object();
    value["code"] = issue.code;
    value["message"] = issue.message;
    value["severity"] = severity_text(issue.severity);
    value["node_id"] = optional_text_value(issue.node_id);
    value["connection_id"] = optional_text_value(issue.connection_id);
    return value;
}

Value validation_issues_to_value(const std::vector<ValidationIssue>& issues) {
    Value list = Value::array();
    for (const ValidationIssue& issue : issues)
        list.push_back(validation_issue_to_value(issue));
    return list;
}

MockupIssue mockup_issue(std::string_view code, std::string message, std::string_view component_id) {
    return MockupIssue{std::string(code), std::move(message), IssueSeverity::Error,
                       std::string(component_id)};
}

MockupIssue mockup_error_issue(std::string_view code, std::string_view message,
                               std::optional<std::string_view> component_id) {
    return MockupIssue{std::string(code), std::string(message), IssueSeverity::Error,
                       component_id ? std::optional<std::string>(std::string(*component_id)) : std::nullopt};
}

MockupIssue mockup_warning_issue(std::string_view code, std::string message, std::string_view component_id) {
    return MockupIssue{std::string(code), std::move(message), IssueSeverity::Warning,
                       std::string(component_id)};
}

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
    default:
        return text;
    }
}

}  // namespace

CoreError::CoreError(ErrorKind kind, std::string text) : CoreError(kind, std::move(text), {}, 0) {}

CoreError::CoreError(ErrorKind kind, std::string text, std::vector<ValidationIssue> issues,
                     std::int64_t version)
    : kind_(kind), text_(std::move(text)), issues_(std::move(issues)), version_(version) {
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
    if (error.kind() == ErrorKind::ValidationFailed)
        value["issues"] = validation_issues_to_value(error.issues());
    return value;
}

namespace {

// Steps 1-3 run before the lock, so a malformed request never waits for it.
Value run_request(CoreHandle& handle, std::string_view text) {
    Value request;
    try {
        request = json::parse_text(text);
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument(std::string("JSON de solicitud inválido: ") + error.what());
    }
    const auto op = request.is_object() ? request.find("op") : request.end();
    if (op == request.end() || !op->is_string()) throw CoreError::invalid_argument("Falta el campo 'op'");
    const std::string op_name = op->get<std::string>();

    const auto found = request.find("payload");
    const Value payload = found != request.end() ? std::move(*found) : Value::object();

    const std::lock_guard<std::mutex> guard(handle.lock);
    return dispatch_op(handle.storage, op_name, payload);
}

}  // namespace

std::string execute_request(CoreHandle& handle, std::string_view request) {
    Value reply = Value::object();
    try {
        Value data = run_request(handle, request);
        reply["ok"] = true;
        reply["data"] = std::move(data);
    } catch (const CoreError& error) {
        reply["ok"] = false;
        reply["error"] = error_to_value(error);
    }
    return json::write_compact_sorted(reply);
}

}  // namespace vx
