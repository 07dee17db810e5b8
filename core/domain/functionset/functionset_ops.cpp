/*
 * Turns JSON payloads into calls on the function-set store and its results into reply values. The
 * set ops are thin: they read members and leave the checks to the store. A proposal has a longer
 * path: propose checks a change set against its set and stores it pending, then approve or reject
 * settles it, both through load_pending_proposal. Those three take the write lock before their
 * first read, so what they check is still true when they write. Approve and reject commit the
 * status with its history entry before they release the lock.
 */
#include "domain/functionset/functionset_ops.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/blueprint/blueprint_store.h"
#include "domain/blueprint/changeset.h"
#include "domain/common/payload.h"
#include "domain/common/text.h"
#include "domain/functionset/functionset.h"
#include "domain/functionset/functionset_store.h"
#include "domain/project/project_store.h"
#include "domain/store/history.h"

namespace vx {

// ---- sets ----

json::Value op_functionset_create(Storage& storage, const json::Value& payload) {
    // Only the shape of the payload is read here. create_function_set trims the name, refuses a
    // blank one and checks the ids against the blueprint under its own lock.
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const std::string name = read_required_string(payload, "name");
    const std::string description = read_optional_string(payload, "description");
    const std::vector<std::string> node_ids = read_string_list(payload, "node_ids");
    return function_set_reply_to_value(
        create_function_set(storage, blueprint_id, name, description, node_ids));
}

json::Value op_functionset_delete(Storage& storage, const json::Value& payload) {
    delete_function_set(storage, read_required_string(payload, "functionset_id"));
    // Nothing is left to show after a delete, so the reply data is JSON null.
    return nullptr;
}

json::Value op_functionset_get(Storage& storage, const json::Value& payload) {
    return function_set_reply_to_value(
        load_function_set(storage, read_required_string(payload, "functionset_id")));
}

json::Value op_functionset_list(Storage& storage, const json::Value& payload) {
    // The reply carries summaries, with a node count in place of the ids; functionset.get gives
    // the ids of one set.
    return function_set_summary_to_value(
        list_function_sets(storage, read_required_string(payload, "blueprint_id")));
}

json::Value op_functionset_list_proposals(Storage& storage, const json::Value& payload) {
    const std::string set_id = read_required_string(payload, "functionset_id");
    // 50 is the fallback when the payload gives no limit. The value goes on to the query
    // unclamped.
    const std::int64_t limit = read_integer_param(payload, "limit", 50);
    return function_set_proposals_to_value(list_function_set_proposals(storage, set_id, limit));
}

json::Value op_functionset_update(Storage& storage, const json::Value& payload) {
    const std::string set_id = read_required_string(payload, "functionset_id");
    // Absent and given are kept apart up to the store, which leaves the stored value alone only
    // for an absent one.
    const std::optional<std::string> name = read_string_or_absent(payload, "name");
    const std::optional<std::string> description = read_string_or_absent(payload, "description");
    std::optional<std::vector<std::string>> node_ids;
    if (payload.is_object()) {
        const auto found = payload.find("node_ids");
        // Only an array counts as a new node list. With null or a string here node_ids stays unset
        // and the set keeps its nodes, while an empty array is passed on and meets the node check.
        if (found != payload.end() && found->is_array()) node_ids = read_string_list(payload, "node_ids");
    }
    return function_set_reply_to_value(update_function_set(storage, set_id, name, description, node_ids));
}

// ---- proposals ----

namespace {

// Puts the name in double quotes after the head: "Proposal approved for " and Login give Proposal
// approved for "Login".
std::string quoted(std::string_view head, std::string_view name) {
    std::string text(head);
    text += '"';
    text += name;
    text += '"';
    return text;
}

// Only a pending proposal may be approved or rejected.
FunctionSetProposal load_pending_proposal(Storage& storage, const std::string& proposal_id) {
    FunctionSetProposal proposal = load_function_set_proposal(storage, proposal_id);
    if (proposal.status != ProposalStatus::Pending) {
        throw CoreError::invalid_argument("The proposal was already resolved");
    }
    return proposal;
}

}  // namespace

json::Value op_functionset_context(Storage& storage, const json::Value& payload) {
    const std::string set_id = read_required_string(payload, "functionset_id");
    // The set, its blueprint and their project as one committed state.
    const ReadSnapshot snapshot(storage);
    // Each load takes its key from the record before it: the set names the blueprint, the
    // blueprint names the project.
    const FunctionSet set = load_function_set(storage, set_id);
    const Blueprint blueprint = load_blueprint(storage, set.blueprint_id);
    const Project project = load_project(storage, blueprint.project_id);
    return build_function_set_context(blueprint, set, project.name);
}

json::Value op_functionset_propose(Storage& storage, const json::Value& payload) {
    const std::string set_id = read_required_string(payload, "functionset_id");
    // The proposal's base revision must still be the blueprint's when it is stored.
    WriteLock lock(storage);
    const FunctionSet set = load_function_set(storage, set_id);
    const Blueprint blueprint = load_blueprint(storage, set.blueprint_id);
    ChangeSet changeset = read_changeset_param(payload);
    // Throws with every scope issue before anything is stored, so a change set that reaches
    // outside its set never becomes a proposal.
    check_set_changes(blueprint, set.node_ids, changeset);

    FunctionSetProposal proposal;
    proposal.author = read_optional_string(payload, "author");
    // The author also goes into the history summary, so a blank one is replaced before the insert.
    if (is_blank_text(proposal.author)) proposal.author = "agent";
    const std::optional<std::string> rationale = read_string_or_absent(payload, "rationale");
    // A rationale in the payload wins over the one inside the change set. This has to come before
    // the change set is moved into the proposal below.
    proposal.rationale = rationale ? *rationale : changeset.rationale;
    proposal.instruction = read_optional_string(payload, "instruction");
    proposal.id = new_id();
    proposal.functionset_id = set.id;
    proposal.blueprint_id = blueprint.id;
    // Taken from the same loaded blueprint the changes were checked against; approval compares it
    // with the revision current at that time.
    proposal.base_revision = blueprint.revision;
    proposal.changeset = std::move(changeset);
    proposal.status = ProposalStatus::Pending;
    proposal.created_at = now_millis();
    // Takes the write lock again inside the one held here, so the lock must allow nesting.
    insert_function_set_proposal(storage, proposal);
    lock.release();
    return function_set_proposal_reply_to_value(proposal);
}

json::Value op_functionset_approve_proposal(Storage& storage, const json::Value& payload) {
    const std::string proposal_id = read_required_string(payload, "proposal_id");
    // Held from the pending check to the status change: a proposal is applied once.
    WriteLock lock(storage);
    const FunctionSetProposal proposal = load_pending_proposal(storage, proposal_id);
    // Its stored change set or status was replaced by a stand-in on reading;
    // applying the stand-in would record an adjustment nobody proposed.
    if (!proposal.read_cleanly) {
        throw CoreError::invalid_argument(
            "The stored proposal could not be read back; it cannot be approved");
    }
    const FunctionSet set = load_function_set(storage, proposal.functionset_id);
    Blueprint blueprint = load_blueprint(storage, proposal.blueprint_id);
    // A proposal made on revision 7 is refused once the blueprint is on 8. Nothing has been
    // written at this point, so it stays pending.
    if (blueprint.revision != proposal.base_revision) {
        throw CoreError::invalid_argument("Stale proposal: it was generated on revision " +
                                          std::to_string(proposal.base_revision) +
                                          " and the Blueprint is on " + std::to_string(blueprint.revision) +
                                          ". Prepare the context again.");
    }
    // Checked again because the set may have been given other nodes since the proposal.
    // update_function_set does not save the blueprint, so the revision test above would not
    // notice.
    check_set_changes(blueprint, set.node_ids, proposal.changeset);
    // Works on the loaded copy ahead of the transaction, so a failure here leaves the store as it
    // was.
    apply_changes_for_store(blueprint, proposal.changeset);

    // The revision, the status and the history entry stand or fall together.
    Transaction transaction(storage);
    // The loaded blueprint is moved away here; from this line on only saved may be used.
    const Blueprint saved =
        save_loaded_revision(storage, std::move(blueprint),
                             changeset_summary("Assisted adjustment \u00b7 " + set.name, proposal.changeset),
                             true)
            .blueprint;
    // The revision stored with the status is the one the save returned, not the base revision, so
    // the proposal points at its result.
    set_function_set_proposal_status(storage, proposal.id, ProposalStatus::Applied, saved.revision);
    record_history(storage, saved.project_id, saved.id, saved.revision, "functionset.apply",
                   quoted("Proposal approved for ", set.name));
    transaction.commit();
    lock.release();

    json::Value reply = json::Value::object();
    reply["blueprint"] = blueprint_to_value(saved);
    // Read again because the copy loaded above still says pending and has no applied revision.
    reply["proposal"] = function_set_proposal_to_value(load_function_set_proposal(storage, proposal.id));
    return reply;
}

json::Value op_functionset_reject_proposal(Storage& storage, const json::Value& payload) {
    const std::string proposal_id = read_required_string(payload, "proposal_id");
    WriteLock lock(storage);
    const FunctionSetProposal proposal = load_pending_proposal(storage, proposal_id);
    // The set and blueprint serve only the history entry. Neither the base revision nor
    // read_cleanly is tested, so a stale or unreadable proposal can still be rejected.
    const FunctionSet set = load_function_set(storage, proposal.functionset_id);
    const Blueprint blueprint = load_blueprint(storage, proposal.blueprint_id);

    Transaction transaction(storage);
    // No revision came of it, so applied_revision is written as null.
    set_function_set_proposal_status(storage, proposal.id, ProposalStatus::Rejected, std::nullopt);
    record_history(storage, blueprint.project_id, blueprint.id, blueprint.revision, "functionset.reject",
                   quoted("Proposal rejected for ", set.name));
    transaction.commit();
    lock.release();
    return function_set_proposal_reply_to_value(load_function_set_proposal(storage, proposal.id));
}

}  // namespace vx
