// The export package of a prompt project: the ordered list of files an AI
// coding agent reads (PROMPTPROJECT.md, README.md, the plan file and the
// numbered folders), built in memory from one document and the stored mockups
// of its project.
#pragma once

#include <string>
#include <vector>

#include "domain/mockup/mockup_store.h"
#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_replies.h"

namespace vx {

// Pure and without a failure result: the same document and mockups give the
// same files in the same order. The entry documents show the evaluation's
// score with the read-order check off, so building a package never asks for
// another package.
std::vector<ExportFile> build_export_package(const PromptProject& document,
                                             const std::vector<Mockup>& mockups);

// The paths of the package of `document` without mockups: what the
// evaluation's read-order check looks for.
std::vector<std::string> export_package_paths(const PromptProject& document);

// The plan file plan.vermilux.json: the document as pretty JSON and "\n";
// "{}\n" when it cannot be written.
std::string render_plan_file(const PromptProject& document);

// One file of 04-diseno/mockups/: the stored mockup as indented JSON.
std::string render_mockup_file(const Mockup& mockup);

}  // namespace vx
