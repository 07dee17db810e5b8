// The rule-based evaluation of a prompt-project document: 69 rules in a fixed
// running order, fifteen area scores, counts per severity, a summary and an
// overall score from 0 to 100. A pure function of the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_replies.h"

namespace vx {

// The file paths of the export package built for a document without mockup
// records; the read-order rule checks against them.
using PackagePathsFn = std::vector<std::string> (*)(const PromptProject& document);

// Never fails. `check_read_order` switches the read-order rule on; it asks
// `package_paths` for the package once, and only when the instructions name
// something to read. Without a path source the rule has nothing to check.
EvaluationReport evaluate_prompt_project(const PromptProject& document, bool check_read_order,
                                         PackagePathsFn package_paths = nullptr);

// round(area sum / 15 - 0.35 x penalty) within 0..100; the penalty weighs
// critical 40, inconsistency 25 and missing findings 12.
std::int32_t overall_score(double area_sum, const SeverityCounts& counts);

// Reference lists of the link check, in document order, duplicates kept.
// Per requirement its code, then its id, each when not empty.
std::vector<std::string> collect_requirement_codes(const PromptProject& document);
// Entity names, process ids and diagram ids that are not empty.
std::vector<std::string> collect_entity_names(const PromptProject& document);
std::vector<std::string> collect_process_ids(const PromptProject& document);
std::vector<std::string> collect_diagram_ids(const PromptProject& document);

// Appends the target of every consultar and guardar statement, depth first
// through the nested bodies, as stored.
void collect_statement_stores(const StatementList& statements, std::vector<std::string>& stores);

// The entries of a read order that name no file or folder of a package whose
// files are `paths`, as stored and in order. An entry is trimmed, loses its
// leading "./" and trailing "/"; an entry that comes out empty is skipped.
std::vector<std::string> missing_read_order_entries(const std::vector<std::string>& entries,
                                                    const std::vector<std::string>& paths);

}  // namespace vx
