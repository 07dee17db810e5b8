/*
 * Carries a change set from JSON to an edited blueprint. Each change is matched by its "op"
 * against a table and handed to one rule, which edits the nodes or connections of a blueprint held
 * in memory. The rules look only at their own change, so the graph as a whole is validated after
 * the last one has run. Storing and previewing share these rules: the first refuses repeated ids
 * and saves, the second reports the validation result. A rule that throws leaves earlier edits in
 * place, so both work on a blueprint freshly loaded for the call.
 */
#include "domain/blueprint/changeset.h"

#include <algorithm>
#include <utility>

#include "domain/blueprint/blueprint_store.h"
#include "domain/common/payload.h"
#include "domain/common/text.h"

namespace vx {

// ---- records ----

ChangeSet read_changeset_value(const json::Value& value) {
    return json::from_value<ChangeSet>(value);
}

ChangeSet read_changeset_text(std::string_view text) {
    return json::from_text<ChangeSet>(text);
}

ChangeSet read_changeset_param(const json::Value& payload) {
    const json::Value* member = nullptr;
    if (payload.is_object()) {
        const auto found = payload.find("changeset");
        if (found != payload.end()) member = &*found;
    }
    // A payload that is not an object ends here too, with the same error as an object lacking the
    // member.
    if (member == nullptr) throw missing_changeset_error();
    try {
        return read_changeset_value(*member);
    } catch (const json::DecodeError& error) {
        throw invalid_changeset_error(error.what());
    }
}

json::Value changeset_to_value(const ChangeSet& changeset) {
    return json::to_value(changeset);
}

std::string write_changeset_text(const ChangeSet& changeset) {
    return json::to_compact(changeset);
}

// ---- applying ----

namespace {

// A member holding JSON null still counts as present, which lets the update rules tell "clear
// this" from "leave this alone". The pointer refers into the change and is good only as long as
// the change is.
const json::Value* member_of(const json::Value& change, std::string_view key) {
    const auto found = change.find(key);
    return found == change.end() ? nullptr : &*found;
}

std::string decode_text(const json::DecodeError& error) {
    return error.what();
}

// The pointer refers into the connections vector, so adding or erasing a connection may invalidate
// it.
Connection* find_connection(Blueprint& blueprint, std::string_view id) {
    for (Connection& connection : blueprint.connections) {
        if (connection.id == id) return &connection;
    }
    return nullptr;
}

CoreError connection_not_found(std::string_view id) {
    return CoreError::not_found("Connection not found: " + std::string(id));
}

// The new id is not compared with those present. Repeats are looked for once the whole set has
// run, so a set may pass through one if a later change removes it.
void add_node(Blueprint& blueprint, const json::Value& change) {
    const json::Value* node = member_of(change, "node");
    if (node == nullptr) throw CoreError::invalid_argument("add_node requires 'node'");
    try {
        blueprint.nodes.push_back(read_node_value(*node));
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument("invalid node: " + decode_text(error));
    }
}

// Absent members keep their stored value. Fields are written one by one, so a bad "position"
// throws after a new name is already in place.
void update_node(Blueprint& blueprint, const json::Value& change) {
    const std::string id = require_change_field(change, "node_id");
    Node* node = find_node(blueprint, id);
    if (node == nullptr) throw node_not_found(id);
    // A name that is not a string is ignored, while such a description empties the field: {"name":
    // null, "description": null} keeps the name and clears the description.
    if (const json::Value* name = member_of(change, "name"); name != nullptr && name->is_string()) {
        node->name = name->get<std::string>();
    }
    if (const json::Value* description = member_of(change, "description")) {
        node->description = description->is_string() ? description->get<std::string>() : std::string();
    }
    if (const json::Value* kind = member_of(change, "kind")) {
        try {
            node->kind = read_node_kind(*kind);
        } catch (const json::DecodeError&) {
            throw CoreError::invalid_argument("invalid kind");
        }
    }
    // Replaced whole, not merged: {"a": 1, "b": 2} updated with {"b": 3} ends as {"b": 3}.
    if (const json::Value* properties = member_of(change, "properties")) {
        if (!properties->is_object()) throw CoreError::invalid_argument("invalid properties");
        node->properties = *properties;
    }
    if (const json::Value* position = member_of(change, "position")) {
        try {
            node->position = read_position_value(*position);
        } catch (const json::DecodeError&) {
            throw CoreError::invalid_argument("invalid position");
        }
    }
    // Null, or any other non-string, detaches the node from its parent. Whether a given parent
    // exists is not checked at this point.
    if (const json::Value* parent = member_of(change, "parent_id")) {
        if (parent->is_string()) {
            node->parent_id = parent->get<std::string>();
        } else {
            node->parent_id.reset();
        }
    }
}

void remove_node(Blueprint& blueprint, const json::Value& change) {
    const std::string id = require_change_field(change, "node_id");
    const Node* node = find_node(blueprint, id);
    if (node == nullptr) throw node_not_found(id);
    // Copied before the erase, which leaves the node pointer unusable. With A holding B and B
    // holding C, removing B puts C under A; removing A leaves B without a parent.
    const std::optional<std::string> lifted_to = node->parent_id;
    std::erase_if(blueprint.nodes, [&](const Node& each) { return each.id == id; });
    // Only direct children move; deeper descendants keep their own parents.
    for (Node& each : blueprint.nodes) {
        if (each.parent_id && *each.parent_id == id) each.parent_id = lifted_to;
    }
    // Connections at either end go with the node, else they would name an id that is no longer
    // there.
    std::erase_if(blueprint.connections,
                  [&](const Connection& each) { return each.source == id || each.target == id; });
}

void add_connection(Blueprint& blueprint, const json::Value& change) {
    const json::Value* connection = member_of(change, "connection");
    if (connection == nullptr) throw CoreError::invalid_argument("add_connection requires 'connection'");
    try {
        blueprint.connections.push_back(read_connection_value(*connection));
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument("invalid connection: " + decode_text(error));
    }
}

// The ends of a connection are not read from the change; moving one takes a remove_connection and
// an add_connection. A null label resets it, whereas a null description becomes an empty string.
void update_connection(Blueprint& blueprint, const json::Value& change) {
    const std::string id = require_change_field(change, "connection_id");
    Connection* connection = find_connection(blueprint, id);
    if (connection == nullptr) throw connection_not_found(id);
    if (const json::Value* kind = member_of(change, "kind")) {
        try {
            connection->kind = read_connection_kind(*kind);
        } catch (const json::DecodeError&) {
            throw CoreError::invalid_argument("invalid kind");
        }
    }
    if (const json::Value* label = member_of(change, "label")) {
        if (label->is_string()) {
            connection->label = label->get<std::string>();
        } else {
            connection->label.reset();
        }
    }
    if (const json::Value* description = member_of(change, "description")) {
        connection->description = description->is_string() ? description->get<std::string>() : std::string();
    }
}

void remove_connection(Blueprint& blueprint, const json::Value& change) {
    const std::string id = require_change_field(change, "connection_id");
    // Checked first because erase_if would quietly remove nothing for an unknown id.
    if (find_connection(blueprint, id) == nullptr) throw connection_not_found(id);
    std::erase_if(blueprint.connections, [&](const Connection& each) { return each.id == id; });
}

using ChangeRule = void (*)(Blueprint&, const json::Value&);

struct ChangeKind {
    std::string_view op;
    ChangeRule apply;
};

// A new op needs a rule and a row here. Names are compared exactly, case included, and row order
// does not matter as no name repeats.
constexpr ChangeKind kChangeKinds[] = {
    {"add_node", add_node},
    {"update_node", update_node},
    {"remove_node", remove_node},
    {"add_connection", add_connection},
    {"update_connection", update_connection},
    {"remove_connection", remove_connection},
};

// Matches on the code text, so these strings must stay equal to the codes validate_blueprint
// gives.
bool is_duplicate_id_issue(const ValidationIssue& issue) {
    return issue.code == "duplicate_node_id" || issue.code == "duplicate_connection_id";
}

}  // namespace

// A member of another type fails with the same message as an absent one. An empty string passes.
std::string require_change_field(const json::Value& change, std::string_view key) {
    if (change.is_object()) {
        const json::Value* member = member_of(change, key);
        if (member != nullptr && member->is_string()) return member->get<std::string>();
    }
    throw CoreError::invalid_argument("Change requires the field '" + std::string(key) + "'");
}

void apply_changes_to_blueprint(Blueprint& blueprint, const ChangeSet& changeset) {
    for (const json::Value& change : changeset.changes) {
        // A change that is not an object is treated like one without "op", so the rules can count
        // on getting an object.
        const json::Value* op = change.is_object() ? member_of(change, "op") : nullptr;
        if (op == nullptr || !op->is_string()) throw CoreError::invalid_argument("Change without 'op' field");
        const std::string& name = op->get_ref<const std::string&>();
        const auto* kind = std::ranges::find(kChangeKinds, std::string_view(name), &ChangeKind::op);
        // The search returns a pointer into the table, and its end means no row has this name.
        if (kind == std::end(kChangeKinds)) throw CoreError::invalid_argument("unknown change op: " + name);
        kind->apply(blueprint, change);
    }
}

// Only repeated ids stop the set here; other validation errors are dropped with the report, and
// apply_changeset then forces the save.
void apply_changes_for_store(Blueprint& blueprint, const ChangeSet& changeset) {
    apply_changes_to_blueprint(blueprint, changeset);
    ValidationReport report = validate_blueprint(blueprint.nodes, blueprint.connections);
    std::vector<ValidationIssue> repeats;
    for (ValidationIssue& issue : report.errors) {
        if (is_duplicate_id_issue(issue)) repeats.push_back(std::move(issue));
    }
    if (!repeats.empty()) throw CoreError::validation_failed(std::move(repeats));
}

// Blankness only decides which text is used; the chosen one is returned untrimmed.
std::string changeset_summary(std::string_view summary, const ChangeSet& changeset) {
    if (!is_blank_text(summary)) return std::string(summary);
    if (!is_blank_text(changeset.rationale)) return changeset.rationale;
    return "ChangeSet applied";
}

Blueprint apply_changeset(Storage& storage, std::string_view blueprint_id, const ChangeSet& changeset,
                          std::string_view summary) {
    // Taken before the load, so that the blueprint being edited and the revision saved from it
    // fall under one lock.
    WriteLock lock(storage);
    Blueprint changed = load_blueprint(storage, blueprint_id);
    apply_changes_for_store(changed, changeset);
    // Name and description stay as stored.
    Blueprint saved = std::move(
        save_loaded_revision(storage, std::move(changed), changeset_summary(summary, changeset), true)
            .blueprint);
    // Reached only when the changes and the save went through; a throw skips it and leaves the
    // lock to its destructor.
    lock.release();
    return saved;
}

json::Value preview_changeset(Storage& storage, std::string_view blueprint_id, const ChangeSet& changeset) {
    Blueprint blueprint = load_blueprint(storage, blueprint_id);
    // The plain variant is used so that repeated ids show up among the errors instead of throwing.
    // A change that cannot be applied still throws, and no reply is built.
    apply_changes_to_blueprint(blueprint, changeset);
    const ValidationReport report = validate_blueprint(blueprint.nodes, blueprint.connections);
    json::Value reply = json::Value::object();
    // Warnings do not count: no errors and two warnings give "ok" true with "warning_count" 2. A
    // false value does not mean apply_changeset would refuse the set, as that stops only for
    // repeated ids.
    reply["ok"] = report.errors.empty();
    reply["errors"] = listed_issues_to_value(report.errors);
    reply["warnings"] = listed_issues_to_value(report.warnings);
    reply["error_count"] = report.errors.size();
    reply["warning_count"] = report.warnings.size();
    // Totals after the changes, not the number changed: three nodes and one add_node give 4.
    reply["nodes"] = static_cast<std::int64_t>(blueprint.nodes.size());
    reply["connections"] = static_cast<std::int64_t>(blueprint.connections.size());
    return reply;
}

}  // namespace vx
