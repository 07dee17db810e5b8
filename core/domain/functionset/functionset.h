// Function sets: named groups of a blueprint's nodes that an assistant may be
// asked to adjust alone, their proposals and reply forms, the node and scope
// checks and the assistant context.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/changeset.h"
#include "domain/common/error.h"
#include "domain/common/list_routines.h"
#include "domain/store/storage.h"
#include "json/json.h"
#include "json/record.h"

namespace vx {

struct FunctionSet {
    std::string id;
    std::string blueprint_id;
    std::string name;
    std::string description;
    std::vector<std::string> node_ids;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
    bool operator==(const FunctionSet&) const = default;
};

struct FunctionSetSummary {
    std::string id;
    std::string name;
    std::string description;
    std::int64_t node_count = 0;
    std::int64_t updated_at = 0;
    bool operator==(const FunctionSetSummary&) const = default;
};

enum class ProposalStatus { Pending, Applied, Rejected };

struct FunctionSetProposal {
    std::string id;
    std::string functionset_id;
    std::string blueprint_id;
    std::string instruction;
    std::string author;
    std::string rationale;
    std::int64_t base_revision = 0;
    ChangeSet changeset;
    ProposalStatus status = ProposalStatus::Pending;
    std::optional<std::int64_t> applied_revision;
    std::int64_t created_at = 0;
    // Cleared when the stored change set or status did not read back and a
    // stand-in was taken; such a proposal is listed but never applied.
    bool read_cleanly = true;
    bool operator==(const FunctionSetProposal&) const = default;
};

// ---- records and replies ----

// "pending", "applied" or "rejected".
json::Value proposal_status_to_value(ProposalStatus status);
std::string_view proposal_status_text(ProposalStatus status) noexcept;
// Exactly one of the three words, else the unknown-variant message
// (json::DecodeError).
ProposalStatus proposal_status_visitor(std::string_view text);

json::Value function_set_to_value(const FunctionSet& set);
json::Value function_set_reply_to_value(const FunctionSet& set);
json::Value function_set_summary_to_value(const std::vector<FunctionSetSummary>& summaries);
json::Value function_set_proposal_to_value(const FunctionSetProposal& proposal);
json::Value function_set_proposal_reply_to_value(const FunctionSetProposal& proposal);
json::Value function_set_proposals_to_value(const std::vector<FunctionSetProposal>& proposals);

ValidationIssue function_set_issue(std::string_view code, std::string message,
                                   std::optional<std::string> node_id = std::nullopt);

// ---- checks ----

// The chosen ids with every node below them, each once, in the blueprint's node
// order: "Select at least one node for the set", "Node not found: {}".
std::vector<std::string> check_function_set_nodes(const Blueprint& blueprint,
                                                  const std::vector<std::string>& chosen);

// Nothing when every change stays inside the set; else ValidationFailed with
// every scope issue found.
void check_set_changes(const Blueprint& blueprint, const std::vector<std::string>& set_node_ids,
                       const ChangeSet& changeset);

// ---- context ----

struct BoundaryEntry {
    const Connection* connection = nullptr;
    bool outgoing = false;
    // The first node whose id is the outside end, if any.
    const Node* external_node = nullptr;
};

// The connections with exactly one end in the set, in connection order.
std::vector<BoundaryEntry> set_boundary_connections(const std::vector<Connection>& connections,
                                                    const IdSet& set_ids, const Blueprint& blueprint);

// The "vermilux.functionset.context" document; never fails.
json::Value build_function_set_context(const Blueprint& blueprint, const FunctionSet& set,
                                       std::string_view project_name);

}  // namespace vx

namespace vx::json {

template <>
struct Enum<ProposalStatus> {
    static constexpr std::array<EnumName<ProposalStatus>, 3> names = {{
        {"pending", ProposalStatus::Pending},
        {"applied", ProposalStatus::Applied},
        {"rejected", ProposalStatus::Rejected},
    }};
};

template <>
struct Record<FunctionSet> {
    static constexpr std::string_view name = "FunctionSet";
    static constexpr auto fields = std::tuple{
        required("id", &FunctionSet::id),
        required("blueprint_id", &FunctionSet::blueprint_id),
        required("name", &FunctionSet::name),
        required("description", &FunctionSet::description),
        required("node_ids", &FunctionSet::node_ids),
        required("created_at", &FunctionSet::created_at),
        required("updated_at", &FunctionSet::updated_at),
    };
};

template <>
struct Record<FunctionSetSummary> {
    static constexpr std::string_view name = "FunctionSetSummary";
    static constexpr auto fields = std::tuple{
        required("id", &FunctionSetSummary::id),
        required("name", &FunctionSetSummary::name),
        required("description", &FunctionSetSummary::description),
        required("node_count", &FunctionSetSummary::node_count),
        required("updated_at", &FunctionSetSummary::updated_at),
    };
};

// read_cleanly is the store's note on the row and never written.
template <>
struct Record<FunctionSetProposal> {
    static constexpr std::string_view name = "FunctionSetProposal";
    static constexpr auto fields = std::tuple{
        required("id", &FunctionSetProposal::id),
        required("functionset_id", &FunctionSetProposal::functionset_id),
        required("blueprint_id", &FunctionSetProposal::blueprint_id),
        required("instruction", &FunctionSetProposal::instruction),
        required("author", &FunctionSetProposal::author),
        required("rationale", &FunctionSetProposal::rationale),
        required("base_revision", &FunctionSetProposal::base_revision),
        required("changeset", &FunctionSetProposal::changeset),
        required("status", &FunctionSetProposal::status),
        optional("applied_revision", &FunctionSetProposal::applied_revision),
        required("created_at", &FunctionSetProposal::created_at),
    };
};

}  // namespace vx::json
