// The 69 rules of the prompt-project evaluation, run in their fixed order; the
// evaluation frame scores what they find.
#pragma once

#include <cstddef>
#include <vector>

#include "domain/promptproject/promptproject_evaluation.h"

namespace vx {

struct RuleFindings {
    // In the order the rules appended them.
    std::vector<Finding> findings;
    // Size of the covered-process set the build-task rules collect; 0 without tasks.
    std::size_t covered_processes = 0;
};

RuleFindings run_evaluation_rules(const PromptProject& document, bool check_read_order,
                                  PackagePathsFn package_paths);

}  // namespace vx
