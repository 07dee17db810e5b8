/*
 * Merges an assistant's proposal for one module into a prompt-project document, or previews that
 * merge. Applying checks the module name, turns the document into a JSON value, lets the module's
 * merge edit that value while it collects changes and findings, and reads the result back into a
 * record. Reading back is the final check that the merged value still forms a document. The
 * preview runs the very same path and drops the document, so it reports what an apply would do,
 * and the caller's document stays unchanged in both.
 */
#include "domain/promptproject/promptproject_assist.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <utility>

#include "domain/common/error.h"
#include "domain/common/text.h"
#include "domain/promptproject/promptproject_merge.h"
#include "domain/promptproject/promptproject_text.h"

namespace vx {

namespace {

// For the object modules, member names are split by the shape of their value: a `Text` table holds
// single texts, a `Lists` table holds lists. Both go to `merge_proposed_fields`, so a new member
// has to be entered in the table that matches its type in the record.
constexpr std::string_view kIdentityText[] = {"name", "description", "problem", "vision"};
constexpr std::string_view kIdentityLists[] = {"goals", "specific_goals", "users",       "use_cases",
                                               "scope", "out_of_scope",   "constraints", "success_metrics"};
constexpr std::string_view kArchitectureText[] = {"platform",       "language",    "framework",      "style",
                                                  "database",       "data_access", "api_style",      "auth",
                                                  "infrastructure", "hosting",     "deploy_strategy"};
constexpr std::string_view kArchitectureLists[] = {"external_services", "dependencies", "environments"};
constexpr std::string_view kVisualText[] = {"identity", "style", "navigation", "responsive_notes"};
constexpr std::string_view kVisualLists[] = {"typography", "components", "asset_sources", "references"};
constexpr std::string_view kInstructionsText[] = {"autonomy", "notes"};
constexpr std::string_view kInstructionsLists[] = {"must_read_order", "forbidden", "workflow",
                                                   "verification"};

// The list modules merged by plain appending name their members here; the other list modules have
// merge functions of their own.
constexpr std::string_view kContextMembers[] = {"kind", "title", "summary", "source_note"};
constexpr std::string_view kSkillMembers[] = {"name", "purpose", "when"};
constexpr std::string_view kDeliverableMembers[] = {"title", "kind", "format", "audience"};
constexpr std::string_view kNoteMembers[] = {"kind", "text"};

CoreError unknown_module_error(std::string_view module) {
    std::string names;
    for (std::string_view name : kAssistModules) {
        // The separator goes before each name but the first, giving "identity, requirements, …"
        // with no trailing comma.
        if (!names.empty()) names += ", ";
        names += name;
    }
    return CoreError::invalid_argument(
        fill_template("Módulo desconocido «{}». Válidos: {}.", {module, names}));
}

// The merge of the module's row with its inputs.
void run_module_merge(json::Value& document, const Proposal& proposal, ChangeList& changes,
                      FindingList& findings) {
    // Object modules take their input from `proposal.fields`, list modules from `proposal.items`;
    // whichever of the two a module does not use is ignored without a finding. The literals here
    // have to match the names in `kAssistModules`.
    const std::string& module = proposal.module;
    const auto& items = proposal.items;
    if (module == "identity") {
        merge_proposed_fields(document, module, proposal.fields, kIdentityText, kIdentityLists, changes,
                              findings);
    } else if (module == "requirements") {
        merge_proposed_requirements(document, items, changes, findings);
    } else if (module == "contexts") {
        append_proposed_items(document, module, items, kContextMembers, "contexto", changes);
    } else if (module == "architecture") {
        merge_proposed_fields(document, module, proposal.fields, kArchitectureText, kArchitectureLists,
                              changes, findings);
    } else if (module == "data_model") {
        merge_proposed_entities(document, items, changes, findings);
    } else if (module == "processes") {
        merge_proposed_processes(document, items, changes, findings);
    } else if (module == "diagrams") {
        merge_proposed_diagrams(document, items, changes, findings);
    } else if (module == "visual") {
        merge_proposed_fields(document, module, proposal.fields, kVisualText, kVisualLists, changes,
                              findings);
    } else if (module == "skills") {
        append_proposed_items(document, module, items, kSkillMembers, "skill", changes);
    } else if (module == "testing") {
        merge_proposed_test_cases(document, items, changes, findings);
    } else if (module == "deliverables") {
        append_proposed_items(document, module, items, kDeliverableMembers, "entregable", changes);
    } else if (module == "instructions") {
        merge_proposed_fields(document, module, proposal.fields, kInstructionsText, kInstructionsLists,
                              changes, findings);
    } else if (module == "notes") {
        append_proposed_items(document, module, items, kNoteMembers, "nota", changes);
    } else if (module == "mockups") {
        merge_proposed_mockups(document, items, changes, findings);
    } else {
        // `apply_assist_proposal` has already refused names outside `kAssistModules`, so this is
        // reached only if a name is added to that list without a branch above.
        throw unknown_module_error(module);
    }
}

}  // namespace

Proposal read_prompt_project_proposal(const json::Value& value) {
    return json::from_request_value<Proposal>(value);
}

AppliedProposal apply_assist_proposal(const PromptProject& document, const Proposal& proposal) {
    // The module is judged before any work, so an unknown one costs nothing.
    bool known = false;
    for (std::string_view name : kAssistModules)
        known = known || name == proposal.module;
    if (!known) throw unknown_module_error(proposal.module);

    // The merges edit this separate value, so one that throws halfway leaves no trace in
    // `document`.
    json::Value working = prompt_project_to_value(document);
    AppliedProposal result;
    run_module_merge(working, proposal, result.changes, result.findings);
    try {
        // The merges work on loose JSON, where a proposed value of the wrong type can still sit.
        // Turning it back into a record catches that, and the decoding error becomes a
        // `CoreError`, the one type the preview handles.
        result.document = read_prompt_project_value(working);
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument(std::string("La propuesta dejaría un documento inválido: ") +
                                          error.what());
    }
    return result;
}

ProposalPreview preview_assist_proposal(const PromptProject& document, const Proposal& proposal) {
    ProposalPreview preview;
    try {
        // `valid` and `changes` are set only after the apply has returned, so a failed preview
        // keeps `valid` false, no changes and the error text as its single finding.
        AppliedProposal applied = apply_assist_proposal(document, proposal);
        preview.valid = true;
        preview.changes = std::move(applied.changes);
        preview.findings = std::move(applied.findings);
    } catch (const CoreError& error) {
        preview.findings.push_back(core_error_display(error));
    }
    return preview;
}

json::Value proposal_changes_to_value(const std::vector<ProposalChange>& changes) {
    return json::to_value(changes);
}

json::Value proposal_preview_to_value(const ProposalPreview& preview) {
    return json::to_value(preview);
}

std::string change_excerpt(std::string_view text) {
    std::string trimmed = trim_white_space(text);
    constexpr std::size_t kLimit = 90;
    // The limit counts characters, not bytes, and includes the ellipsis: 90 characters return
    // whole, 91 become 89 plus "…", which is 90 again.
    if (utf8_length(trimmed) <= kLimit) return trimmed;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(trimmed.data());
    const auto length = static_cast<std::int32_t>(trimmed.size());
    std::int32_t end = 0;
    // Moves `end` over 89 whole code points, so the cut never splits a multi-byte character. For
    // 91 times "ñ", two bytes each, `end` stops at 178 of 182 bytes.
    U8_FWD_N(bytes, end, length, kLimit - 1);
    trimmed.resize(static_cast<std::size_t>(end));
    trimmed += "…";
    return trimmed;
}

}  // namespace vx
