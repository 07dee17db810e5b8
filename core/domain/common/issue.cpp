/*
 * Builds issue records from a code and a message and turns them into JSON values. The makers fix
 * the severity, so a caller chooses it by the function it calls; blueprint issues start with both
 * ids absent. Of the two list writers, one writes the whole list and the other stops at the bounds
 * of listed_values.
 */
#include "domain/common/issue.h"

#include <utility>

#include "domain/common/text.h"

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

Value validation_issue_to_value(const ValidationIssue& issue) {
    return json::to_value(issue);
}

Value validation_issues_to_value(const std::vector<ValidationIssue>& issues) {
    return json::to_value(issues);
}

Value listed_issues_to_value(const std::vector<ValidationIssue>& issues) {
    return listed_values(issues, validation_issue_to_value);
}

// A text of 200 bytes comes back whole. A longer one keeps at most 200 bytes, and the ellipsis
// adds three more.
std::string quoted_issue_text(std::string_view text) {
    return cut_text(std::string(text), kQuotedIssueTextBytes);
}

MockupIssue mockup_issue(std::string_view code, std::string message, std::string_view component_id) {
    return MockupIssue{std::string(code), std::move(message), IssueSeverity::Error,
                       std::string(component_id)};
}

// An absent id stays absent, while an empty one that is present is kept as an empty text.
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
