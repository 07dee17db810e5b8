// The Markdown documents of the export package: the two entry documents, the
// requirement, architecture and visual documents, the skills, context,
// testing and environment documents and the three agent documents. Each
// writer builds one whole file from the document alone (plus what is named)
// and never fails; whether a file belongs in the package is the assembly's
// decision.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_replies.h"

namespace vx {

// PROMPTPROJECT.md: folder table, reading order, contract, score, the
// serious findings and the master prompt. `stored_mockups` is the number of
// stored mockups handed to the package.
std::string render_entry_document(const PromptProject& document, std::size_t stored_mockups,
                                  const EvaluationReport& report, std::string_view master_prompt);
// README.md.
std::string render_readme_document(const PromptProject& document, const EvaluationReport& report);

// 01-requerimientos/
std::string render_vision_document(const PromptProject& document);
std::string render_scope_document(const PromptProject& document);
std::string render_requirements_document(std::string_view title,
                                         const std::vector<const Requirement*>& requirements);
std::string render_acceptance_matrix(const PromptProject& document);

// 02-arquitectura/; `diagram_stems` are the file stems of the document's diagrams.
std::string render_architecture_document(const PromptProject& document,
                                         const std::vector<std::string>& diagram_stems);
std::string render_decisions_document(const PromptProject& document);
// One process: shared by the package and the master prompt.
std::string render_process_document(const Process& process);

// 04-diseno/guia-visual.md
std::string render_visual_guide(const PromptProject& document);

// 05-skills/ to 08-entornos/
std::string render_skills_document(const PromptProject& document);
std::string render_context_sheet(const ContextDoc& context);
std::string render_test_strategy(const PromptProject& document);
std::string render_test_cases(const PromptProject& document);
std::string render_definition_of_done(const PromptProject& document);
std::string render_environments_document(const PromptProject& document);
std::string render_dependencies_document(const PromptProject& document);
std::string render_deployment_document(const PromptProject& document);

// 09-instrucciones/
std::string render_agent_document(const PromptProject& document, std::string_view master_prompt);
std::string render_implementation_plan(const PromptProject& document);
std::string render_delivery_checklist(const PromptProject& document);

}  // namespace vx
