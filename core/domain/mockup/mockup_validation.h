// Mockup validation: document checks, then node checks on a laid-out copy.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "domain/common/issue.h"
#include "domain/mockup/mockup.h"
#include "json/json.h"

namespace vx {

struct MockupValidationReport {
    std::vector<MockupIssue> errors;
    std::vector<MockupIssue> warnings;
    bool valid() const noexcept { return errors.empty(); }
};

// Never fails. The checks of the placement run on the document laid out, so
// it is taken by value: a caller done with its document moves it in. An empty
// set of known ids turns the check of functional links off.
MockupValidationReport validate_mockup(MockupDoc doc, const std::set<std::string>& known_ids);

// Each issue as {"code", "component_id", "message", "severity"}.
json::Value mockup_issue_list_to_value(const std::vector<MockupIssue>& issues);
// {"errors", "valid", "warnings"}.
json::Value mockup_validation_to_value(const MockupValidationReport& report);

}  // namespace vx
