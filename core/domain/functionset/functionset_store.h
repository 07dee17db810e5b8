// The function-set store and the function-set proposal store: rows of
// function_sets and functionset_proposals, each write in one transaction with
// its change-history entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/functionset/functionset.h"
#include "domain/store/storage.h"

namespace vx {

// ---- sets ----

// "id,blueprint_id,name,description,node_ids_json,created_at,updated_at"; an
// unreadable id list reads as empty.
FunctionSet function_set_from_row(const Row& row);

// NotFound "Function set not found".
FunctionSet load_function_set(Storage& storage, std::string_view set_id);

// Latest update first; an unknown blueprint lists nothing.
std::vector<FunctionSetSummary> list_function_sets(Storage& storage, std::string_view blueprint_id);

FunctionSet create_function_set(Storage& storage, std::string_view blueprint_id, std::string_view name,
                                std::string_view description, const std::vector<std::string>& node_ids);

// An absent value keeps the stored one.
FunctionSet update_function_set(Storage& storage, std::string_view set_id,
                                const std::optional<std::string>& name,
                                const std::optional<std::string>& description,
                                const std::optional<std::vector<std::string>>& node_ids);

void delete_function_set(Storage& storage, std::string_view set_id);

// Writes the row of a built set and its history entry inside the caller's
// transaction.
void insert_function_set_row(Storage& storage, const FunctionSet& set, const Blueprint& blueprint,
                             std::string_view summary);

// ---- proposals ----

// The eleven columns by position; the change set and the status are read
// leniently (an empty change set, pending) and the record says so.
FunctionSetProposal function_set_proposal_from_row(const Row& row);

// NotFound "Proposal not found".
FunctionSetProposal load_function_set_proposal(Storage& storage, std::string_view proposal_id);

// Newest first; a negative limit lists everything.
std::vector<FunctionSetProposal> list_function_set_proposals(Storage& storage, std::string_view set_id,
                                                             std::int64_t limit);

// The row and its "functionset.propose" entry in one transaction.
void insert_function_set_proposal(Storage& storage, const FunctionSetProposal& proposal);

// One UPDATE inside the caller's transaction, if any; an unknown id changes
// nothing.
void set_function_set_proposal_status(Storage& storage, std::string_view proposal_id, ProposalStatus status,
                                      std::optional<std::int64_t> applied_revision);

}  // namespace vx
