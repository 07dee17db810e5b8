#include "domain/common/issue.h"

#include <utility>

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

}  // namespace vx
