/*
 * Proposes, resolves and reports the spec of a single blueprint node. Both writers take the write
 * lock, load the blueprint, alter the node's spec in that copy and save the whole blueprint as a
 * revision before releasing the lock. The context builder only reads: under one snapshot it joins
 * the node, its spec, its neighbours and the project into a reply.
 */
#include "domain/blueprint/component.h"

#include <utility>

#include "domain/blueprint/blueprint_store.h"
#include "domain/project/project_store.h"
#include "domain/pseudocode/pseudocode.h"

namespace vx {

// Unlike apply_changeset, this passes false and so does not force the save. The callers here hold
// the write lock from before their load. The reply is built from the blueprint the save returns,
// not from the argument.
json::Value save_node_spec_revision(Storage& storage, const Blueprint& blueprint, std::string_view summary) {
    // Name and description stay as stored.
    return blueprint_reply_to_value(save_loaded_revision(storage, blueprint, summary, false).blueprint);
}

json::Value propose_component_spec(Storage& storage, std::string_view blueprint_id, std::string_view node_id,
                                   std::string_view summary, SpecProposal proposal) {
    WriteLock lock(storage);
    Blueprint blueprint = load_blueprint(storage, blueprint_id);
    Node* node = find_node(blueprint, node_id);
    if (node == nullptr) throw node_not_found(node_id);
    // A node without a spec gets an empty Draft one to carry the proposal.
    if (!node->spec) node->spec.emplace();
    // Replaces a proposal still pending; the current content and status stay untouched until it is
    // resolved.
    node->spec->proposal = std::move(proposal);
    json::Value saved = save_node_spec_revision(storage, blueprint, summary);
    lock.release();
    return saved;
}

// Approval and rejection both drop the proposal and store a revision, so resolving again without a
// new proposal ends in not found. Rejection leaves content and status as they were.
json::Value resolve_spec_proposal(Storage& storage, std::string_view blueprint_id, std::string_view node_id,
                                  bool approve) {
    WriteLock lock(storage);
    Blueprint blueprint = load_blueprint(storage, blueprint_id);
    Node* node = find_node(blueprint, node_id);
    if (node == nullptr) throw node_not_found(node_id);
    if (!node->spec) throw CoreError::not_found("The node has no specification");
    ComponentSpec& spec = *node->spec;
    if (!spec.proposal) throw CoreError::not_found("No hay propuesta pendiente");
    // Moved out first, since the reset destroys what the spec holds.
    SpecProposal proposal = std::move(*spec.proposal);
    spec.proposal.reset();
    if (approve) {
        // The content is replaced whole: a proposal carrying only an objective leaves the ports
        // and rules empty. Its author and rationale are not kept, and even a Validated spec goes
        // back to Accepted.
        spec.content = std::move(proposal.content);
        spec.status = SpecStatus::Accepted;
    }
    json::Value saved =
        save_node_spec_revision(storage, blueprint, approve ? "Propuesta aprobada" : "Propuesta rechazada");
    lock.release();
    return saved;
}

json::Value build_component_context(Storage& storage, std::string_view blueprint_id,
                                    std::string_view node_id) {
    // The blueprint and its project as one committed state.
    const ReadSnapshot snapshot(storage);
    Blueprint blueprint = load_blueprint(storage, blueprint_id);
    const Node* node = find_node(blueprint, node_id);
    if (node == nullptr) throw CoreError::not_found("Nodo no encontrado: " + std::string(node_id));
    // A node without a spec is reported as an empty Draft, so the reply has the same keys either
    // way. The statements below refer into this copy.
    const ComponentSpec spec = node->spec ? *node->spec : ComponentSpec{};
    const StatementList& statements = spec.content.pseudocode.statements;

    const std::string pseudocode_text = render_pseudocode(statements, "en");
    std::vector<std::string> called;
    collect_called_processes(statements, called);

    json::Value dependencies = json::Value::array();
    json::Value dependents = json::Value::array();
    // Dependencies come from outgoing connections and from calls in the pseudocode, without
    // merging: a node both connected and called is listed twice, told apart by "via".
    for (const Connection& connection : blueprint.connections) {
        if (connection.source == node->id) {
            dependencies.push_back(json::Value{{"kind", connection_kind_to_value(connection.kind)},
                                               {"node_id", connection.target},
                                               {"via", "conexion"}});
        }
    }
    for (const std::string& name : called) {
        for (const Node& each : blueprint.nodes) {
            // A call may name a node by id or by name. The first match in node order wins, so one
            // name adds at most one entry, and a name matching no node is left out.
            if (each.id == name || each.name == name) {
                dependencies.push_back(json::Value{{"node_id", each.id}, {"via", "llamar"}});
                break;
            }
        }
    }
    // Built from incoming connections alone; the pseudocode of other nodes is not searched for
    // calls to this one.
    for (const Connection& connection : blueprint.connections) {
        if (connection.target == node->id) {
            dependents.push_back(json::Value{{"kind", connection_kind_to_value(connection.kind)},
                                             {"node_id", connection.source}});
        }
    }

    const Project project = load_project(storage, blueprint.project_id);

    json::Value reply = json::Value::object();
    reply["node"] = json::Value{{"description", node->description},
                                {"id", node->id},
                                {"kind", node_kind_to_value(node->kind)},
                                {"name", node->name}};
    reply["spec"] = spec_content_to_value(spec.content);
    reply["status"] = spec_status_to_value(spec.status);
    reply["proposal"] = spec_proposal_to_value(spec.proposal);
    reply["pseudocode_text"] = pseudocode_text;
    // The same ports also stand inside "spec"; both are written from one content, so they agree.
    reply["interfaces"] = json::Value{{"inputs", data_ports_to_value(spec.content.inputs)},
                                      {"outputs", data_ports_to_value(spec.content.outputs)}};
    reply["dependencies"] = std::move(dependencies);
    reply["dependents"] = std::move(dependents);
    reply["global"] = json::Value{{"architecture", blueprint.metadata},
                                  {"blueprint_id", blueprint.id},
                                  {"blueprint_name", blueprint.name},
                                  {"project_id", project.id},
                                  {"project_name", project.name}};
    return reply;
}

}  // namespace vx
