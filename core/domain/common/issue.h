// The validation-issue records that ride in error replies and check reports.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"
#include "json/record.h"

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

// A reply lists at most this many issues of a list, and stops before the one
// whose text would take the list past kListedIssueBytes (ids are whole and may
// be long): with the totals beside them, any blueprint's report fits a reply.
inline constexpr std::size_t kListedIssuesMax = 1000;
inline constexpr std::size_t kListedIssueBytes = std::size_t{8} << 20;
// The first of `items` as `to_value` writes them, within the bounds above,
// in list order: what a reply lists of one item per issue.
template <class Item, class ToValue>
Value listed_values(const std::vector<Item>& items, ToValue to_value) {
    Value list = Value::array();
    std::size_t bytes = 2;
    for (const Item& item : items) {
        if (list.size() == kListedIssuesMax) break;
        Value value = to_value(item);
        // The comma before it counts too.
        bytes += json::write_compact_sorted(value).size() + 1;
        if (bytes > kListedIssueBytes) break;
        list.push_back(std::move(value));
    }
    return list;
}
// The first issues of `issues` within the bounds above, in list order.
Value listed_issues_to_value(const std::vector<ValidationIssue>& issues);
// The most bytes of a user's text (a node name, an id) an issue message quotes.
inline constexpr std::size_t kQuotedIssueTextBytes = 200;
// `text` as an issue message quotes it: cut past kQuotedIssueTextBytes.
std::string quoted_issue_text(std::string_view text);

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

}  // namespace vx

namespace vx::json {

template <>
struct Enum<IssueSeverity> {
    static constexpr std::array<EnumName<IssueSeverity>, 2> names = {{
        {"error", IssueSeverity::Error},
        {"warning", IssueSeverity::Warning},
    }};
};

template <>
struct Record<ValidationIssue> {
    static constexpr std::string_view name = "ValidationIssue";
    static constexpr auto fields = std::tuple{
        required("code", &ValidationIssue::code),
        required("message", &ValidationIssue::message),
        required("severity", &ValidationIssue::severity),
        optional("node_id", &ValidationIssue::node_id),
        optional("connection_id", &ValidationIssue::connection_id),
    };
};

}  // namespace vx::json
