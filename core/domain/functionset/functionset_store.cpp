/*
 * Keeps function sets and their proposals in two tables, with id lists and change sets held as
 * JSON text. Each table has one SELECT text and one row mapper that reads by position, shared by
 * its load and list functions. Create, update, delete and the proposal insert take the write lock,
 * load the blueprint for the history entry, then write row and entry in one transaction. The set
 * row insert and the proposal status change open no transaction themselves, so a caller can join
 * them with other writes.
 */
#include "domain/functionset/functionset_store.h"

#include <utility>

#include "domain/blueprint/blueprint_store.h"
#include "domain/common/reply.h"
#include "domain/common/text.h"
#include "domain/store/history.h"
#include "json/record.h"

namespace vx {

// ---- sets ----

namespace {

// function_set_from_row reads these columns by position, node_ids_json being 4, so a column added
// or moved here must be matched there. The text ends without a space, so each clause appended to
// it starts with a space or newline.
constexpr std::string_view kSelectSet =
    "SELECT id,blueprint_id,name,description,node_ids_json,created_at,updated_at FROM function_sets";

// The name Login and the verb created give: Function set "Login" created.
std::string set_summary(std::string_view name, std::string_view verb) {
    std::string summary = "Function set \"";
    summary += name;
    summary += "\" ";
    summary += verb;
    return summary;
}

// Returns the trimmed name, which is what gets stored and shown in the history. A name of nothing
// but white space counts as missing.
std::string required_set_name(std::string_view name) {
    std::string trimmed = trim_white_space(name);
    if (trimmed.empty()) throw CoreError::invalid_argument("The function set needs a name");
    return trimmed;
}

}  // namespace

FunctionSet function_set_from_row(const Row& row) {
    FunctionSet set;
    const std::string node_ids = row.text(4);
    // Only the decoding is guarded. One row with a bad id list then still loads, with a node count
    // of 0, instead of failing the whole listing of its blueprint.
    try {
        set.node_ids = json::from_text<std::vector<std::string>>(node_ids);
    } catch (const json::DecodeError&) {
        set.node_ids.clear();
    }
    set.id = row.text(0);
    set.blueprint_id = row.text(1);
    set.name = row.text(2);
    set.description = row.text(3);
    set.created_at = row.int64(5);
    set.updated_at = row.int64(6);
    return set;
}

FunctionSet load_function_set(Storage& storage, std::string_view set_id) {
    std::string sql(kSelectSet);
    sql += " WHERE id=?1";
    auto set = storage.query_optional(sql, function_set_from_row, set_id);
    // Throwing here means the functions and ops that build on this load need no check of their own
    // for a missing set.
    if (!set) throw CoreError::not_found("Function set not found");
    return std::move(*set);
}

std::vector<FunctionSetSummary> list_function_sets(Storage& storage, std::string_view blueprint_id) {
    std::string sql(kSelectSet);
    sql += "\nWHERE blueprint_id=?1 ORDER BY updated_at DESC";
    std::vector<FunctionSetSummary> summaries;
    for (FunctionSet& set : storage.query_all(sql, function_set_from_row, blueprint_id)) {
        // The ids are decoded just to be counted: a stored list of three gives node_count 3.
        summaries.push_back({std::move(set.id), std::move(set.name), std::move(set.description),
                             static_cast<std::int64_t>(set.node_ids.size()), set.updated_at});
    }
    return summaries;
}

// The blueprint must be the one the set belongs to, since the history entry takes its project, id
// and revision from it. The caller opens the transaction; without one, the row could be stored and
// its entry lost.
void insert_function_set_row(Storage& storage, const FunctionSet& set, const Blueprint& blueprint,
                             std::string_view summary) {
    storage.execute(
        "INSERT INTO function_sets(id,blueprint_id,name,description,node_ids_json,created_at,updated_at) "
        "VALUES(?1,?2,?3,?4,?5,?6,?7)",
        set.id, set.blueprint_id, set.name, set.description, write_string_list_json(set.node_ids),
        set.created_at, set.updated_at);
    record_history(storage, blueprint.project_id, blueprint.id, blueprint.revision, "functionset.create",
                   summary);
}

FunctionSet create_function_set(Storage& storage, std::string_view blueprint_id, std::string_view name,
                                std::string_view description, const std::vector<std::string>& node_ids) {
    // Held from the load to the commit, so the nodes checked below are still in the blueprint when
    // the row is written.
    WriteLock lock(storage);
    const Blueprint blueprint = load_blueprint(storage, blueprint_id);
    FunctionSet set;
    set.name = required_set_name(name);
    // The stored list can be longer than the given one, because nodes below a chosen node are
    // added: choosing a parent of two leaves stores three ids.
    set.node_ids = check_function_set_nodes(blueprint, node_ids);
    set.created_at = now_millis();
    // Copied rather than read from the clock again, so a set never updated has equal times.
    set.updated_at = set.created_at;
    set.id = new_id();
    set.blueprint_id = blueprint.id;
    set.description = description;

    Transaction transaction(storage);
    insert_function_set_row(storage, set, blueprint, set_summary(set.name, "created"));
    transaction.commit();
    lock.release();
    return set;
}

FunctionSet update_function_set(Storage& storage, std::string_view set_id,
                                const std::optional<std::string>& name,
                                const std::optional<std::string>& description,
                                const std::optional<std::vector<std::string>>& node_ids) {
    // The UPDATE below rewrites every editable column from the loaded set. Without the lock, a
    // change made by another writer between the load and the write would be overwritten with old
    // values.
    WriteLock lock(storage);
    FunctionSet set = load_function_set(storage, set_id);
    // A given name must not be blank, but a given description may be empty and then clears the
    // stored one.
    if (name) set.name = required_set_name(*name);
    if (description) set.description = *description;
    std::optional<Blueprint> blueprint;
    if (node_ids) {
        blueprint = load_blueprint(storage, set.blueprint_id);
        set.node_ids = check_function_set_nodes(*blueprint, *node_ids);
    }
    // Moved on even when no value was given, which brings the set to the front of
    // list_function_sets.
    set.updated_at = now_millis();
    // The history entry needs the project and revision even when the nodes stay the same. The test
    // avoids a second load when the node check already fetched the blueprint.
    if (!blueprint) blueprint = load_blueprint(storage, set.blueprint_id);

    Transaction transaction(storage);
    // The id is bound first, as ?1, though it stands last in the statement; the numbered places
    // decide, not their order in the text.
    storage.execute(
        "UPDATE function_sets SET name=?2,description=?3,node_ids_json=?4,updated_at=?5 WHERE id=?1", set.id,
        set.name, set.description, write_string_list_json(set.node_ids), set.updated_at);
    record_history(storage, blueprint->project_id, blueprint->id, blueprint->revision, "functionset.update",
                   set_summary(set.name, "updated"));
    transaction.commit();
    lock.release();
    return set;
}

void delete_function_set(Storage& storage, std::string_view set_id) {
    WriteLock lock(storage);
    // Loaded before the delete because the history summary needs the name and the entry needs the
    // blueprint. It also makes an unknown id an error instead of a delete that matches nothing.
    const FunctionSet set = load_function_set(storage, set_id);
    const Blueprint blueprint = load_blueprint(storage, set.blueprint_id);

    Transaction transaction(storage);
    storage.execute("DELETE FROM function_sets WHERE id=?1", set.id);
    // Unlike create and update, a deletion is recorded without a blueprint revision.
    record_history(storage, blueprint.project_id, blueprint.id, std::nullopt, "functionset.delete",
                   set_summary(set.name, "deleted"));
    transaction.commit();
    lock.release();
}

// ---- proposals ----

namespace {

// function_set_proposal_from_row depends on this order, with the change set at 7 and the status at
// 8.
constexpr std::string_view kSelectProposal =
    "SELECT id,functionset_id,blueprint_id,instruction,author,rationale,base_revision,changeset_json,status,"
    "applied_revision,created_at\nFROM functionset_proposals";

}  // namespace

FunctionSetProposal function_set_proposal_from_row(const Row& row) {
    FunctionSetProposal proposal;
    const std::string changeset = row.text(7);
    // The change set and the status are decoded in separate guards, so a bad status does not cost
    // a readable change set, and either failure alone clears read_cleanly.
    try {
        proposal.changeset = read_changeset_text(changeset);
    } catch (const json::DecodeError&) {
        proposal.changeset = ChangeSet{};
        proposal.read_cleanly = false;
    }
    const std::string status = row.text(8);
    try {
        proposal.status = proposal_status_visitor(status);
    } catch (const json::DecodeError&) {
        proposal.status = ProposalStatus::Pending;
        proposal.read_cleanly = false;
    }
    proposal.id = row.text(0);
    proposal.functionset_id = row.text(1);
    proposal.blueprint_id = row.text(2);
    proposal.instruction = row.text(3);
    proposal.author = row.text(4);
    proposal.rationale = row.text(5);
    proposal.base_revision = row.int64(6);
    // Null unless the proposal was applied; a pending or rejected one has no resulting revision.
    proposal.applied_revision = row.optional_int64(9);
    proposal.created_at = row.int64(10);
    return proposal;
}

FunctionSetProposal load_function_set_proposal(Storage& storage, std::string_view proposal_id) {
    std::string sql(kSelectProposal);
    sql += " WHERE id=?1";
    auto proposal = storage.query_optional(sql, function_set_proposal_from_row, proposal_id);
    if (!proposal) throw CoreError::not_found("Proposal not found");
    return std::move(*proposal);
}

std::vector<FunctionSetProposal> list_function_set_proposals(Storage& storage, std::string_view set_id,
                                                             std::int64_t limit) {
    std::string sql(kSelectProposal);
    // The id settles the order of proposals created in the same millisecond, so a limit cuts the
    // list at the same place each time.
    sql += " WHERE functionset_id=?1 ORDER BY created_at DESC, id DESC LIMIT ?2";
    return storage.query_all(sql, function_set_proposal_from_row, set_id, limit);
}

void insert_function_set_proposal(Storage& storage, const FunctionSetProposal& proposal) {
    // op_functionset_propose already holds the lock when it calls this; taking it here as well
    // covers a caller that does not.
    WriteLock lock(storage);
    // Loaded for the history entry alone. The proposal is written as given, so its scope and base
    // revision must have been checked by the caller.
    const Blueprint blueprint = load_blueprint(storage, proposal.blueprint_id);

    Transaction transaction(storage);
    storage.execute(
        "INSERT INTO functionset_proposals(id,functionset_id,blueprint_id,instruction,author,rationale,"
        "base_revision,changeset_json,status,applied_revision,created_at)\n"
        "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)",
        proposal.id, proposal.functionset_id, proposal.blueprint_id, proposal.instruction, proposal.author,
        proposal.rationale, proposal.base_revision, write_changeset_text(proposal.changeset),
        proposal_status_text(proposal.status), proposal.applied_revision, proposal.created_at);
    record_history(storage, blueprint.project_id, blueprint.id, blueprint.revision, "functionset.propose",
                   "Proposal from " + proposal.author + " for the function set");
    transaction.commit();
    lock.release();
}

// Does not look at the earlier status, so the caller must have found the proposal pending under
// the write lock. applied_revision is overwritten on each call, and std::nullopt clears it.
void set_function_set_proposal_status(Storage& storage, std::string_view proposal_id, ProposalStatus status,
                                      std::optional<std::int64_t> applied_revision) {
    storage.execute("UPDATE functionset_proposals SET status=?2, applied_revision=?3 WHERE id=?1",
                    proposal_id, proposal_status_text(status), applied_revision);
}

}  // namespace vx
