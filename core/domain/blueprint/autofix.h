// The deterministic repair plan of a blueprint document: mechanical changes
// for the issues that have one, a judgment with options for every other.
#pragma once

#include <string>
#include <vector>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/changeset.h"
#include "domain/store/storage.h"
#include "json/json.h"
#include "json/record.h"

namespace vx {

struct AutofixJudgment {
    std::string code;
    std::string at;
    std::string why;
    std::vector<std::string> options;
};

struct AutofixPlan {
    ChangeSet changeset;
    std::vector<AutofixJudgment> judgments;
};

// Reads only the document's nodes and connections; never fails.
AutofixPlan plan_blueprint_autofix(const Document& document);

// {"at","code","options","why"}.
json::Value autofix_judgment_to_value(const AutofixJudgment& judgment);
// {"changeset","judgment_count","judgments"}: the first judgments, within the
// bounds of a report's issues (listed_issues_to_value), and the count of all.
json::Value autofix_plan_to_value(const AutofixPlan& plan);

}  // namespace vx

namespace vx::json {

template <>
struct Record<AutofixJudgment> {
    static constexpr std::string_view name = "AutofixJudgment";
    static constexpr auto fields = std::tuple{
        required("code", &AutofixJudgment::code),
        required("at", &AutofixJudgment::at),
        required("why", &AutofixJudgment::why),
        required("options", &AutofixJudgment::options),
    };
};

}  // namespace vx::json
