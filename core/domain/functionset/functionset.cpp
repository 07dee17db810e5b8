/*
 * Converts function sets and their proposals to JSON, and checks and describes a chosen part of a
 * blueprint. One check expands a selection of nodes to their whole subtrees, and the other refuses
 * a changeset that reaches beyond a set's node ids. The context builder gathers the set, its links
 * and calls to the rest of the blueprint, and written instructions for an assistant into one JSON
 * document. The functions share no mutable state and work on the blueprint passed in; both checks
 * report bad input by throwing CoreError.
 */
#include "domain/functionset/functionset.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "domain/blueprint/blueprint_store.h"
#include "domain/common/reply.h"
#include "domain/common/text.h"
#include "domain/functionset/functionset_store.h"
#include "domain/project/project_store.h"
#include "domain/pseudocode/pseudocode.h"
#include "domain/store/history.h"

namespace vx {

// ---- records and replies ----

std::string_view proposal_status_text(ProposalStatus status) noexcept {
    // The enum value is used directly as an index into the names table, without a bounds check, so
    // the table has to list its entries in the order of the enum's values, starting at zero.
    return json::Enum<ProposalStatus>::names[static_cast<std::size_t>(status)].name;
}

json::Value proposal_status_to_value(ProposalStatus status) {
    return json::to_value(status);
}

ProposalStatus proposal_status_visitor(std::string_view text) {
    using Codec = json::Codec<ProposalStatus>;
    // Compares the text exactly against each name in the table. A text that matches none ends in a
    // DecodeError whose message is built from the codec's name list.
    for (const auto& entry : Codec::names) {
        if (entry.name == text) return entry.value;
    }
    throw json::DecodeError(json::unknown_variant_message(text, Codec::name_list.data(), Codec::count));
}

json::Value function_set_to_value(const FunctionSet& set) {
    return json::to_value(set);
}

json::Value function_set_reply_to_value(const FunctionSet& set) {
    return function_set_to_value(set);
}

json::Value function_set_summary_to_value(const std::vector<FunctionSetSummary>& summaries) {
    return json::to_value(summaries);
}

json::Value function_set_proposal_to_value(const FunctionSetProposal& proposal) {
    return json::to_value(proposal);
}

json::Value function_set_proposal_reply_to_value(const FunctionSetProposal& proposal) {
    return function_set_proposal_to_value(proposal);
}

json::Value function_set_proposals_to_value(const std::vector<FunctionSetProposal>& proposals) {
    return json::to_value(proposals);
}

// Every issue built here has severity Error. The node id stays empty for problems that cannot be
// tied to one node, such as an unknown operation.
ValidationIssue function_set_issue(std::string_view code, std::string message,
                                   std::optional<std::string> node_id) {
    ValidationIssue issue;
    issue.code = code;
    issue.message = std::move(message);
    issue.severity = IssueSeverity::Error;
    issue.node_id = std::move(node_id);
    return issue;
}

// ---- checks ----

std::vector<std::string> check_function_set_nodes(const Blueprint& blueprint,
                                                  const std::vector<std::string>& chosen) {
    if (chosen.empty()) throw CoreError::invalid_argument("Select at least one node for the set");
    // Children by parent id, in blueprint order. Keys and values are views into the strings of the
    // blueprint's nodes, so the map must not outlive them.
    std::unordered_map<std::string_view, std::vector<std::string_view>> children;
    for (const Node& node : blueprint.nodes) {
        if (node.parent_id) children[*node.parent_id].push_back(node.id);
    }
    IdSet taken;
    std::vector<std::string_view> pending;
    for (const std::string& id : chosen) {
        // An id that no blueprint node has aborts the whole call, even when earlier ids were
        // already expanded; no partial set is returned.
        const bool known =
            std::ranges::any_of(blueprint.nodes, [&](const Node& node) { return node.id == id; });
        if (!known) throw CoreError::not_found("Node not found: " + id);
        // The set of ids taken ends the walk, a cycle of parent links included.
        pending.push_back(id);
        while (!pending.empty()) {
            // Copying the view before the pop is enough, because it refers to a string held by the
            // blueprint or by the chosen list, not by the stack.
            const std::string_view current = pending.back();
            pending.pop_back();
            // A node also arrives here twice when both it and one of its ancestors were chosen;
            // its subtree is already covered then.
            if (!taken.insert(std::string(current)).second) continue;
            const auto found = children.find(current);
            if (found == children.end()) continue;
            // Pushing in reverse makes the stack yield children in blueprint order: for A with
            // children B and C it holds C, B, and B is popped first.
            pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
        }
    }
    return filter_set_node_ids(blueprint.nodes, taken);
}

namespace {

// Returns a pointer into the change, valid as long as the change is. Null means a missing key or a
// change that is no object; a member holding JSON null still gives a non-null pointer.
const json::Value* change_member(const json::Value& change, std::string_view key) {
    if (!change.is_object()) return nullptr;
    const auto found = change.find(key);
    return found == change.end() ? nullptr : &*found;
}

// Treats a member of another type like a missing one, so callers need a single null test before
// they use the text.
const std::string* change_text(const json::Value& change, std::string_view key) {
    const json::Value* member = change_member(change, key);
    if (member == nullptr || !member->is_string()) return nullptr;
    return &member->get_ref<const std::string&>();
}

// A missing node and one that fails to decode both give an empty result. Exceptions other than
// DecodeError pass through to the caller.
std::optional<Node> change_node(const json::Value& change) {
    const json::Value* node = change_member(change, "node");
    if (node == nullptr) return std::nullopt;
    try {
        return read_node_value(*node);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

std::optional<Connection> change_connection(const json::Value& change) {
    const json::Value* connection = change_member(change, "connection");
    if (connection == nullptr) return std::nullopt;
    try {
        return read_connection_value(*connection);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// The complete list of accepted operations. The last branch of the second pass in
// check_set_changes relies on it: once the other four are handled, just the two operations on
// existing connections remain. A new entry here needs its own branch there.
constexpr std::array<std::string_view, 6> kChangeOps = {
    "add_node", "update_node", "remove_node", "add_connection", "update_connection", "remove_connection"};

}  // namespace

// Collects every issue before throwing, so the caller learns of all problems at once. Two passes
// let a change refer to a node added later in the list: with a set node S, a connection from S to
// N may come first and the add_node for N second, because N is already in the scope when
// connections are judged.
void check_set_changes(const Blueprint& blueprint, const std::vector<std::string>& set_node_ids,
                       const ChangeSet& changeset) {
    std::vector<ValidationIssue> issues;
    IdSet scope(set_node_ids.begin(), set_node_ids.end());

    // Pass 1: the ids of the nodes the set adds join the scope.
    for (const json::Value& change : changeset.changes) {
        const std::string* op = change_text(change, "op");
        // A change without a text op is passed over here; the second pass reports it as an unknown
        // operation.
        if (op == nullptr || *op != "add_node") continue;
        const std::optional<Node> node = change_node(change);
        // Reported in this pass alone. The second pass skips an add_node whose node cannot be
        // decoded, which avoids a duplicate issue.
        if (!node) {
            issues.push_back(function_set_issue("invalid_add_node", "add_node requires a valid node"));
            continue;
        }
        if (is_blank_text(node->id)) {
            issues.push_back(function_set_issue("empty_new_node_id", "The new node needs an id"));
        }
        const bool exists =
            std::ranges::any_of(blueprint.nodes, [&](const Node& each) { return each.id == node->id; });
        if (exists) {
            issues.push_back(function_set_issue("node_already_exists",
                                                "The new node already exists: " + node->id, node->id));
        }
        // Runs even for a blank or already existing id. That cannot let a bad changeset through,
        // since the issue recorded above makes the function throw at the end; it just spares
        // follow-on scope issues.
        scope.insert(node->id);
    }

    const auto in_scope = [&](const std::string& id) { return scope.count(id) != 0; };

    // Pass 2: everything a change touches must lie in the scope.
    for (const json::Value& change : changeset.changes) {
        const std::string* op_text = change_text(change, "op");
        const std::string op = op_text != nullptr ? *op_text : std::string();
        if (std::ranges::find(kChangeOps, std::string_view(op)) == kChangeOps.end()) {
            issues.push_back(function_set_issue("unknown_change_op", "Unknown operation: " + op));
            continue;
        }
        if (op == "add_node") {
            const std::optional<Node> node = change_node(change);
            // A new node without a parent is accepted. A given parent may be a set node or another
            // node added by the same changeset.
            if (node && node->parent_id && !in_scope(*node->parent_id)) {
                issues.push_back(function_set_issue("outside_set_scope",
                                                    "Node \"" + node->name +
                                                        "\" would end up outside the set (parent " +
                                                        *node->parent_id + ")",
                                                    node->id));
            }
        } else if (op == "update_node" || op == "remove_node") {
            if (const std::string* id = change_text(change, "node_id"); id != nullptr && !in_scope(*id)) {
                issues.push_back(
                    function_set_issue("outside_set_scope", "Node " + *id + " is not part of the set", *id));
            }
            if (op == "update_node") {
                // A parent_id of JSON null is not text, so it is not tested against the scope.
                if (const std::string* parent = change_text(change, "parent_id");
                    parent != nullptr && !in_scope(*parent)) {
                    issues.push_back(function_set_issue(
                        "outside_set_scope", "Node " + *parent + " as new parent is outside the set"));
                }
            }
        } else if (op == "add_connection") {
            const std::optional<Connection> connection = change_connection(change);
            // Both ends must be in scope, so a new connection cannot link the set to the rest of
            // the blueprint.
            if (connection && (!in_scope(connection->source) || !in_scope(connection->target))) {
                issues.push_back(function_set_issue(
                    "outside_set_scope", "Connection " + connection->source + " \u2192 " +
                                             connection->target + " touches nodes outside the set"));
            }
        } else {
            const std::string* id = change_text(change, "connection_id");
            if (id == nullptr) continue;
            // Looks in the blueprint as it stands before the changes. A connection added by the
            // same changeset is therefore not found here and is reported as such.
            const auto found = std::ranges::find(blueprint.connections, *id, &Connection::id);
            if (found == blueprint.connections.end()) {
                issues.push_back(function_set_issue("connection_not_found", "Connection not found: " + *id));
            } else if (!in_scope(found->source) || !in_scope(found->target)) {
                issues.push_back(function_set_issue("outside_set_scope",
                                                    "Connection " + *id + " touches nodes outside the set"));
            }
        }
    }

    if (!issues.empty()) throw CoreError::validation_failed(std::move(issues));
}

// ---- context ----

namespace {

// The first node whose id or name is the called name.
const Node* resolve_call(const Blueprint& blueprint, std::string_view name) {
    // Blueprint order decides between several matches: an earlier node named "x" wins over a later
    // one whose id is "x". The returned pointer refers into the blueprint's nodes.
    for (const Node& node : blueprint.nodes) {
        if (node.id == name || node.name == name) return &node;
    }
    return nullptr;
}

// A node without a spec calls nothing and gives an empty list.
std::vector<std::string> called_processes(const Node& node) {
    std::vector<std::string> names;
    if (node.spec) collect_called_processes(node.spec->content.pseudocode.statements, names);
    return names;
}

// The rules mirror what check_set_changes enforces: the operations in rule 3 are those in
// kChangeOps, and the null parent in rule 2 passes its scope test. Change both places together, or
// the assistant is told to send changes that are then refused.
std::string context_instructions(const FunctionSet& set, const Blueprint& blueprint) {
    std::string text =
        "You are a functional design assistant inside Vermilux. Propose an adjustment for the set \"";
    text += set.name;
    text += "\" of the Blueprint \"";
    text += blueprint.name;
    text += "\" (revision ";
    text += std::to_string(blueprint.revision);
    text += ") only.\n";
    text += "Rules:\n";
    text +=
        "1. Do not modify nodes or connections outside the set; external dependencies are context only.\n";
    text +=
        "2. Use stable ids to modify or remove. New nodes need a unique id (uuid v4) and a parent_id inside "
        "the "
        "set or null.\n";
    text +=
        "3. Allowed operations: add_node, update_node, remove_node, add_connection, update_connection, "
        "remove_connection.\n";
    text +=
        "4. Return only this JSON: "
        "{\"instruction\":\"\u2026\",\"author\":\"\u2026\",\"rationale\":\"\u2026\",\"changeset\":{"
        "\"rationale\":"
        "\"\u2026\",\"changes\":[\u2026]}}.\n";
    text +=
        "5. If the adjustment requires touching logic outside the set, explain it in rationale and do not "
        "include it in changes.";
    return text;
}

}  // namespace

// The entries hold pointers into the given connections and into the blueprint's nodes, so both
// must outlive the result.
std::vector<BoundaryEntry> set_boundary_connections(const std::vector<Connection>& connections,
                                                    const IdSet& set_ids, const Blueprint& blueprint) {
    std::vector<BoundaryEntry> entries;
    if (set_ids.empty()) return entries;
    for (const Connection& connection : connections) {
        const bool source_in = set_ids.count(connection.source) != 0;
        const bool target_in = set_ids.count(connection.target) != 0;
        // Equal flags mean the connection lies wholly inside the set or wholly outside it. With a
        // set of just A, a connection from A to B gives true and false, so B is the outside end
        // and the entry is outgoing.
        if (source_in == target_in) continue;
        const std::string& outside = source_in ? connection.target : connection.source;
        entries.push_back({&connection, source_in, find_node(blueprint, outside)});
    }
    return entries;
}

json::Value build_function_set_context(const Blueprint& blueprint, const FunctionSet& set,
                                       std::string_view project_name) {
    const IdSet ids(set.node_ids.begin(), set.node_ids.end());

    std::vector<const Node*> set_nodes;
    json::Value nodes = json::Value::array();
    // Walking the blueprint rather than the set's id list puts the nodes in blueprint order and
    // drops ids whose node no longer exists.
    for (const Node& node : blueprint.nodes) {
        if (ids.count(node.id) == 0) continue;
        set_nodes.push_back(&node);
        nodes.push_back(node_to_value(node));
    }

    json::Value internal = json::Value::array();
    for (const Connection& connection : filter_strings_next(blueprint.connections, ids))
        internal.push_back(connection_to_value(connection));

    json::Value boundary = json::Value::array();
    for (const BoundaryEntry& entry : set_boundary_connections(blueprint.connections, ids, blueprint)) {
        json::Value item = json::Value::object();
        item["connection"] = connection_to_value(*entry.connection);
        item["direction"] = entry.outgoing ? "outgoing" : "incoming";
        // A connection whose outer end has no node in the blueprint is still listed, with a null
        // external_node.
        if (entry.external_node != nullptr) {
            item["external_node"] = json::Value{{"id", entry.external_node->id},
                                                {"kind", node_kind_to_value(entry.external_node->kind)},
                                                {"name", entry.external_node->name}};
        } else {
            item["external_node"] = nullptr;
        }
        boundary.push_back(std::move(item));
    }

    json::Value external_calls = json::Value::array();
    for (const Node* node : set_nodes) {
        for (const std::string& target : called_processes(*node)) {
            const Node* resolved = resolve_call(blueprint, target);
            // Calls that resolve to a set node are left out, which is why each entry below carries
            // internal as false. A name that resolves to nothing is kept, with a null
            // resolved_node_id.
            if (resolved != nullptr && ids.count(resolved->id) != 0) continue;
            json::Value call = json::Value::object();
            call["from_node_id"] = node->id;
            call["from_node_name"] = node->name;
            call["internal"] = false;
            call["resolved_node_id"] = resolved != nullptr ? json::Value(resolved->id) : json::Value(nullptr);
            call["target"] = target;
            external_calls.push_back(std::move(call));
        }
    }

    // Compares with the set's own nodes instead of using resolve_call, so a name shared with an
    // earlier node outside the set still counts as a call into the set.
    const auto names_a_set_node = [&](const std::string& name) {
        if (ids.count(name) != 0) return true;
        return std::ranges::any_of(set_nodes,
                                   [&](const Node* node) { return node->id == name || node->name == name; });
    };
    json::Value dependents = json::Value::array();
    IdSet listed;
    for (const Node& node : blueprint.nodes) {
        // The listed ids keep a node id that occurs twice in the blueprint from giving two
        // entries.
        if (ids.count(node.id) != 0 || listed.count(node.id) != 0) continue;
        std::optional<std::string> reason;
        // The first matching call supplies the reason, and connections are looked at just when no
        // call matches. A node that calls set node A and is also connected to it is listed once,
        // as calling A.
        for (const std::string& name : called_processes(node)) {
            if (names_a_set_node(name)) {
                reason = "Calls \"" + name + "\" from the set";
                break;
            }
        }
        if (!reason) {
            // Either direction counts, whether the node feeds the set or is fed by it.
            const bool connected =
                std::ranges::any_of(blueprint.connections, [&](const Connection& connection) {
                    return (connection.target == node.id && ids.count(connection.source) != 0) ||
                           (connection.source == node.id && ids.count(connection.target) != 0);
                });
            if (connected) reason = "Has connections with the set";
        }
        if (!reason) continue;
        listed.insert(node.id);
        dependents.push_back(json::Value{{"name", node.name}, {"node_id", node.id}, {"reason", *reason}});
    }

    json::Value document = json::Value::object();
    document["format"] = "vermilux.functionset.context";
    document["version"] = 1;
    document["instructions"] = context_instructions(set, blueprint);
    document["set"] = function_set_to_value(set);
    document["blueprint"] = json::Value{{"id", blueprint.id},
                                        {"name", blueprint.name},
                                        {"revision", blueprint.revision},
                                        {"schema_version", blueprint.schema_version}};
    document["project"] = json::Value{{"name", std::string(project_name)}};
    // The arrays are moved into the document, so they must be complete by now and not be read
    // afterwards.
    document["nodes"] = std::move(nodes);
    document["internal_connections"] = std::move(internal);
    document["boundary_connections"] = std::move(boundary);
    document["external_calls"] = std::move(external_calls);
    document["dependents"] = std::move(dependents);
    document["limits"] = json::Value{{"external_edits", "forbidden; report them in rationale"},
                                     {"scope", "only nodes of the set or new nodes inside it"}};
    return document;
}

}  // namespace vx
