// An assistant's proposal for one module of a prompt-project document: its
// reading, the apply that merges it into a document by the module's rules, and
// the preview that keeps only the apply's changes and notes. Nothing is stored.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "domain/promptproject/promptproject.h"
#include "json/json.h"
#include "json/object.h"
#include "json/record.h"

namespace vx {

struct Proposal {
    std::string module;
    std::string summary;
    // Records for a list module, judged by its merge one by one.
    std::vector<json::Value> items;
    // Member values for an object module, in key order.
    json::Value fields = json::Value::object();
};

// One change an apply made: the part of the document, the record or member,
// the old value and the new one (or a short description of it).
struct ProposalChange {
    std::string area;
    std::string target;
    std::string before;
    std::string after;
    bool operator==(const ProposalChange&) const = default;
};

struct ProposalPreview {
    bool valid = false;
    std::vector<ProposalChange> changes;
    std::vector<std::string> findings;
};

struct AppliedProposal {
    PromptProject document;
    std::vector<ProposalChange> changes;
    // Spanish notes on what the merge ignored, defaulted or found missing.
    std::vector<std::string> findings;
};

// The modules a proposal may name, in the order the unknown-module message
// lists them.
inline constexpr std::array<std::string_view, 14> kAssistModules = {
    "identity", "requirements", "contexts", "architecture", "data_model",   "processes", "diagrams",
    "visual",   "skills",       "testing",  "deliverables", "instructions", "notes",     "mockups"};

// The diagram kinds a proposed diagram may have, in the order the assistant
// is shown them.
inline constexpr std::array<std::string_view, 11> kDiagramKinds = {
    "architecture",    "components",     "process_flow", "activity",         "sequence",   "navigation",
    "entity_relation", "infrastructure", "auth_flow",    "business_process", "integration"};

// A proposal from a payload member: object by key or array by position; a key
// the request repeated is refused. Throws json::DecodeError.
Proposal read_prompt_project_proposal(const json::Value& value);

// The merged document with its changes and notes, or one CoreError: the
// unknown module, a merge's own error, or a merged document that no longer
// reads.
AppliedProposal apply_assist_proposal(const PromptProject& document, const Proposal& proposal);
// The same apply with its document dropped; a failed apply is `valid` false
// with the error's text as the one finding.
ProposalPreview preview_assist_proposal(const PromptProject& document, const Proposal& proposal);

json::Value proposal_changes_to_value(const std::vector<ProposalChange>& changes);
json::Value proposal_preview_to_value(const ProposalPreview& preview);

// The text trimmed of White_Space; past 90 characters, its first 89 and "…".
std::string change_excerpt(std::string_view text);

}  // namespace vx

namespace vx::json {

template <>
struct Record<Proposal> {
    static constexpr std::string_view name = "Proposal";
    static constexpr auto fields = std::tuple{
        defaulted("module", &Proposal::module),
        defaulted("summary", &Proposal::summary),
        defaulted("items", &Proposal::items),
        defaulted<ObjectCodec>("fields", &Proposal::fields),
    };
};

template <>
struct Record<ProposalChange> {
    static constexpr std::string_view name = "ProposalChange";
    static constexpr auto fields = std::tuple{
        required("area", &ProposalChange::area),
        required("target", &ProposalChange::target),
        required("before", &ProposalChange::before),
        required("after", &ProposalChange::after),
    };
};

template <>
struct Record<ProposalPreview> {
    static constexpr std::string_view name = "ProposalPreview";
    static constexpr auto fields = std::tuple{
        required("valid", &ProposalPreview::valid),
        required("changes", &ProposalPreview::changes),
        required("findings", &ProposalPreview::findings),
    };
};

}  // namespace vx::json
