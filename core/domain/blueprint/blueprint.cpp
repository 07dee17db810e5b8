/*
 * Checks a blueprint graph for structural faults and converts its records between C++ values and
 * JSON. Validation collects the node ids first, since the connection, parent and call checks look
 * ids up in that set, and it gathers errors and warnings in one report instead of stopping at the
 * first. The readers and most writers delegate to the JSON layer, which works from the field lists
 * declared with the records. The snapshot writer also has a form that copies spec and properties
 * texts prepared beforehand; those texts are matched to nodes by position, so both lists must
 * follow the order of the blueprint's nodes.
 */
#include "domain/blueprint/blueprint.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "domain/common/flat_set.h"
#include "domain/common/text.h"
#include "domain/pseudocode/pseudocode.h"

namespace vx {

namespace {

using TextSet = std::unordered_set<std::string_view>;

// Takes the issue by value, so a check can build it, tag it and append it in one expression. Nodes
// that share an id get issues naming the same id, so an issue does not tell which of them it was
// raised for.
ValidationIssue node_issue(ValidationIssue issue, const Node& node) {
    issue.node_id = node.id;
    return issue;
}

ValidationIssue connection_issue(ValidationIssue issue, const Connection& connection) {
    issue.connection_id = connection.id;
    return issue;
}

// One key per (source, target, kind), viewing the connection's own ids.
struct ConnectionTriple {
    // The views are valid only while the connections they were taken from exist, so a set of
    // triples must not outlive that list.
    std::string_view source, target;
    ConnectionKind kind;
    bool operator==(const ConnectionTriple&) const = default;
};

// Mixes the two ids unevenly, because a plain XOR would give A to B and B to A the same hash, and
// every self-connection the hash of its kind alone. Collisions cost only time: the defaulted
// comparison above decides whether two triples are equal.
struct ConnectionTripleHash {
    std::size_t operator()(const ConnectionTriple& triple) const noexcept {
        const std::hash<std::string_view> hash;
        const std::size_t source = hash(triple.source);
        const std::size_t target = hash(triple.target);
        return source ^ (target + 0x9e3779b97f4a7c15ULL + (source << 6) + (source >> 2)) ^
               static_cast<std::size_t>(triple.kind);
    }
};

}  // namespace

// Runs its passes in this order: nodes, connections, parents, containment cycles, branches and
// isolation, then calls. Issues are appended as they are found, so moving a pass reorders the
// report. One element can collect several issues; a connection from a missing node to itself is
// reported both as a self-connection and as dangling. The sets and maps below hold views into the
// two arguments, which must stay unchanged during the call.
ValidationReport validate_blueprint(const std::vector<Node>& nodes,
                                    const std::vector<Connection>& connections) {
    ValidationReport report;
    auto& errors = report.errors;
    auto& warnings = report.warnings;

    // Flat sets of the ids: a blueprint of thousands of nodes is checked
    // without an allocation per id.
    FlatSet<std::string_view> node_ids(nodes.size());
    for (const auto& node : nodes) {
        // The insertion is also the test: with ids a, b, a only the third node is reported, and
        // the set still holds both distinct ids for the later passes.
        if (!node_ids.insert(node.id)) {
            errors.push_back(
                node_issue(blueprint_error_issue("duplicate_node_id",
                                                 "Duplicate node id: " + quoted_issue_text(node.id)),
                           node));
        }
        if (is_blank_text(node.name)) {
            errors.push_back(
                node_issue(blueprint_error_issue("empty_node_name", "The node has no name"), node));
        }
    }

    FlatSet<std::string_view> connection_ids(connections.size());
    FlatSet<ConnectionTriple, ConnectionTripleHash> triples(connections.size());
    FlatSet<std::string_view> connected(nodes.size());
    // Each flow by its source, in the order of the connections: only a
    // decision's branches are looked up, so without one none are kept.
    const bool any_decision = std::any_of(nodes.begin(), nodes.end(),
                                          [](const Node& node) { return node.kind == NodeKind::Decision; });
    std::vector<std::pair<std::string_view, const Connection*>> flow_branches;
    for (const auto& connection : connections) {
        if (!connection_ids.insert(connection.id)) {
            errors.push_back(connection_issue(
                blueprint_error_issue("duplicate_connection_id",
                                      "Duplicate connection id: " + quoted_issue_text(connection.id)),
                connection));
        }
        if (connection.source == connection.target) {
            errors.push_back(connection_issue(
                blueprint_error_issue("self_connection", "A connection cannot point to the same node"),
                connection));
        }
        // Relies on the node pass being finished: checked in the same loop, a connection could be
        // called dangling merely because its node comes later. One issue covers the connection
        // even if both ends are missing.
        if (!node_ids.contains(connection.source) || !node_ids.contains(connection.target)) {
            errors.push_back(connection_issue(
                blueprint_error_issue("dangling_connection", "The connection references a missing node"),
                connection));
        }
        // The label is not part of the key, so two flows from A to B labeled Yes and No still give
        // a warning on the second. Both count as branches of A further down.
        if (!triples.insert({connection.source, connection.target, connection.kind})) {
            warnings.push_back(connection_issue(
                blueprint_warning_issue("duplicate_connection",
                                        "A connection with the same source, target and kind already exists"),
                connection));
        }
        // Both ends are recorded even for self-connections and dangling ones, so a node whose only
        // connection is faulty gets that error without an isolation warning as well. Ids of
        // missing nodes do no harm here, as the set is only asked about existing nodes.
        connected.insert(connection.source);
        connected.insert(connection.target);
        if (any_decision && connection.kind == ConnectionKind::Flow)
            flow_branches.emplace_back(connection.source, &connection);
    }
    // Sorting brings the branches of one source together for the binary search below. It has to be
    // stable so that unlabeled branches of a decision are reported in the order of the
    // connections.
    std::stable_sort(flow_branches.begin(), flow_branches.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // A later node with a repeated id replaces an earlier one's entry.
    std::unordered_map<std::string_view, std::string_view> parent_of;
    for (const auto& node : nodes) {
        if (node.parent_id) parent_of[node.id] = *node.parent_id;
    }
    FlatSet<std::string_view> with_children;
    for (const auto& node : nodes) {
        // Only an absent parent_id makes a root. An empty string counts as a parent and is looked
        // up like any other id.
        if (!node.parent_id) continue;
        const std::string& parent = *node.parent_id;
        // Recorded before the parent is checked, so a node that names itself as parent counts as
        // having a child and is not reported as isolated too.
        with_children.insert(parent);
        if (parent == node.id) {
            errors.push_back(
                node_issue(blueprint_error_issue("invalid_parent", "A node cannot be its own parent"), node));
        } else if (!node_ids.contains(parent)) {
            errors.push_back(
                node_issue(blueprint_error_issue("invalid_parent",
                                                 "Parent '" + quoted_issue_text(parent) + "' does not exist"),
                           node));
        }
    }

    // Walks up from each node until an id has no parent entry or comes up a second time. With A
    // under B and B under A, the walk from A visits B, meets A again and reports A; the walk from
    // B reports B. A node that merely hangs below a cycle is reported too, and a node that is its
    // own parent gets this error besides invalid_parent. A missing parent has no entry, so it just
    // ends the walk.
    if (!parent_of.empty()) {
        for (const auto& node : nodes) {
            // The visited set grows at every step, so the walk ends.
            TextSet visited{node.id};
            std::string_view current = node.id;
            for (;;) {
                auto entry = parent_of.find(current);
                if (entry == parent_of.end()) break;
                if (!visited.insert(entry->second).second) {
                    errors.push_back(node_issue(
                        blueprint_error_issue("parent_cycle", "Cycle in the containment hierarchy"), node));
                    break;
                }
                current = entry->second;
            }
        }
    }

    for (const auto& node : nodes) {
        if (node.kind == NodeKind::Decision) {
            // The comparison looks only at the source, so the null pointer in the search key is
            // never read. The range holds this decision's flows; data flows and dependencies were
            // not collected and do not count as branches.
            const auto [first, last] =
                std::equal_range(flow_branches.begin(), flow_branches.end(),
                                 std::pair<std::string_view, const Connection*>{node.id, nullptr},
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            if (last - first < 2) {
                warnings.push_back(node_issue(
                    blueprint_warning_issue("decision_missing_branches",
                                            "A decision should have at least two outgoing flow branches"),
                    node));
            }
            // A missing label and a blank one are treated alike here, although the record keeps
            // them apart. The issue names the connection, not the decision.
            for (auto at = first; at != last; ++at) {
                const Connection* branch = at->second;
                if (!branch->label || is_blank_text(*branch->label)) {
                    warnings.push_back(connection_issue(
                        blueprint_warning_issue("decision_branch_unlabeled",
                                                "A decision branch should be labeled (for example Yes/No)"),
                        *branch));
                }
            }
        }
        // Having a parent is not enough: a child without connections or children of its own is
        // still reported. Only being named as a parent or as an end of a connection counts.
        if (!connected.contains(node.id) && !with_children.contains(node.id)) {
            warnings.push_back(node_issue(
                blueprint_warning_issue("isolated_node", "The node has no connections or children"), node));
        }
    }

    // A call may name its target by id or by name, so the names are gathered from all nodes before
    // the first call is checked. That lets a call refer to a node later in the list.
    FlatSet<std::string_view> node_names(nodes.size());
    for (const auto& node : nodes)
        node_names.insert(node.name);
    std::vector<std::string> called;
    for (const auto& node : nodes) {
        if (!node.spec) continue;
        // The buffer is reused between nodes to save allocations; without the clear, calls of
        // earlier nodes would be reported again on this one.
        called.clear();
        collect_called_processes(node.spec->content.pseudocode.statements, called);
        for (const auto& name : called) {
            if (node_ids.contains(name) || node_names.contains(name)) continue;
            warnings.push_back(node_issue(
                blueprint_warning_issue("call_unknown_target",
                                        "CALL to '" + quoted_issue_text(name) + "' does not match any node"),
                node));
        }
    }
    return report;
}

Blueprint read_blueprint_value(const json::Value& value) {
    return json::from_value<Blueprint>(value);
}

Blueprint read_blueprint_text(json::TextReader& reader) {
    return json::read_text<Blueprint>(reader);
}

Blueprint read_blueprint_snapshot(std::string_view text) {
    return json::from_text<Blueprint>(text);
}

Document read_blueprint_document_value(const json::Value& value) {
    return json::from_value<Document>(value);
}

json::Value blueprint_to_value(const Blueprint& blueprint) {
    return json::to_value(blueprint);
}

json::Value blueprint_reply_to_value(const Blueprint& blueprint) {
    return blueprint_to_value(blueprint);
}

void write_blueprint_reply(std::string& out, const Blueprint& blueprint) {
    json::write_sorted(out, blueprint);
}

std::string write_blueprint_document(const Blueprint& blueprint) {
    std::string out;
    out.reserve(128);
    json::write_compact(out, blueprint);
    return out;
}

// Entry i belongs to nodes[i]. Nodes without a spec get an empty optional instead of being
// skipped, which keeps the positions aligned for write_document_with_texts.
SpecTexts write_node_spec_texts(const std::vector<Node>& nodes) {
    SpecTexts texts;
    texts.reserve(nodes.size());
    for (const Node& node : nodes) {
        if (node.spec) {
            texts.emplace_back(write_component_spec(*node.spec));
        } else {
            texts.emplace_back();
        }
    }
    return texts;
}

namespace {

// One node as Codec<Node>::write lays it out, its spec taken as written, and
// its properties too when their text is given.
void write_node_with_spec(json::TextWriter& writer, const Node& node, const std::optional<std::string>& spec,
                          const std::string* properties) {
    writer.begin_object();
    // The callback picks members by type, not by name: true means the value has been written here,
    // false leaves it to the record's usual writer. This works because Node has one spec member
    // and one json::Value member; a second member of either type would be given the same text. Raw
    // texts go in as they are, so they must already be complete JSON values.
    json::write_record_fields(writer, node, [&](json::TextWriter& w, const auto& member) {
        using M = std::remove_cvref_t<decltype(member)>;
        if constexpr (std::is_same_v<M, std::optional<ComponentSpec>>) {
            if (spec) {
                w.raw(*spec);
            } else {
                w.null();
            }
            return true;
        } else if constexpr (std::is_same_v<M, json::Value>) {
            if (properties == nullptr) return false;
            w.raw(*properties);
            return true;
        } else {
            return false;
        }
    });
    writer.end_object();
}

std::string write_document_with_texts(const Blueprint& blueprint, const SpecTexts& spec_texts,
                                      const std::vector<std::string>* properties_texts) {
    // The texts are indexed by node position below, so a list of another length would read out of
    // bounds or pair a text with the wrong node.
    if (spec_texts.size() != blueprint.nodes.size()) throw CoreError::internal("one spec text per node");
    if (properties_texts != nullptr && properties_texts->size() != blueprint.nodes.size())
        throw CoreError::internal("one properties text per node");
    // Room for every node's and connection's texts and the keys around them,
    // so that the copy of a large blueprint is not moved each time it
    // outgrows its buffer.
    std::size_t size = 256 + blueprint.name.size() + blueprint.description.size();
    for (std::size_t i = 0; i < blueprint.nodes.size(); ++i) {
        const Node& node = blueprint.nodes[i];
        // An estimate, not a limit: too small a sum only costs another allocation. The 4 is the
        // length of null, written for a node without a spec. A node with an 8-character id, a
        // 10-character name and no description, parent, spec or properties text adds 192 + 18 + 4
        // + 64 = 278.
        size += 192 + node.id.size() + node.name.size() + node.description.size() +
                (node.parent_id ? node.parent_id->size() : 0) + (spec_texts[i] ? spec_texts[i]->size() : 4) +
                (properties_texts != nullptr ? (*properties_texts)[i].size() : 64);
    }
    for (const Connection& connection : blueprint.connections)
        size += 96 + connection.id.size() + connection.source.size() + connection.target.size() +
                connection.description.size() + (connection.label ? connection.label->size() : 0);
    std::string out;
    out.reserve(size);
    json::TextWriter writer(out);
    writer.begin_object();
    json::write_record_fields(writer, blueprint, [&](json::TextWriter& w, const auto& member) {
        // Only the node list is written by hand; the other members, metadata included, go through
        // their usual writers, which keeps the layout in step with the plain snapshot.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::vector<Node>>) {
            w.begin_array();
            for (std::size_t i = 0; i < blueprint.nodes.size(); ++i) {
                w.element();
                write_node_with_spec(w, blueprint.nodes[i], spec_texts[i],
                                     properties_texts != nullptr ? &(*properties_texts)[i] : nullptr);
            }
            w.end_array();
            return true;
        } else {
            return false;
        }
    });
    writer.end_object();
    return out;
}

}  // namespace

std::string write_blueprint_document(const Blueprint& blueprint, const SpecTexts& spec_texts) {
    // Without properties texts, each node's properties are written from their value.
    return write_document_with_texts(blueprint, spec_texts, nullptr);
}

std::string write_blueprint_document(const Blueprint& blueprint, const SpecTexts& spec_texts,
                                     const std::vector<std::string>& properties_texts) {
    return write_document_with_texts(blueprint, spec_texts, &properties_texts);
}

Node read_node_value(const json::Value& value) {
    return json::from_value<Node>(value);
}

// Reads a whole array of nodes, despite the singular name; read_connection_text does the same for
// connections.
std::vector<Node> read_node_text(json::TextReader& reader) {
    return json::read_text<std::vector<Node>>(reader);
}

NodeKind read_node_kind(const json::Value& value) {
    return json::from_value<NodeKind>(value);
}

Position read_position_value(const json::Value& value) {
    return json::from_value<Position>(value);
}

Position read_position_text(json::TextReader& reader) {
    return json::read_text<Position>(reader);
}

json::Value node_to_value(const Node& node) {
    return json::to_value(node);
}

json::Value node_kind_to_value(NodeKind kind) {
    return json::to_value(kind);
}

// Assigns the member, so a position already in the object is replaced.
void position_to_value(json::Value& node, const Position& position) {
    node["position"] = json::to_value(position);
}

Connection read_connection_value(const json::Value& value) {
    return json::from_value<Connection>(value);
}

ConnectionKind read_connection_kind(const json::Value& value) {
    return json::from_value<ConnectionKind>(value);
}

std::vector<Connection> read_connection_text(json::TextReader& reader) {
    return json::read_text<std::vector<Connection>>(reader);
}

ConnectionKind read_connection_kind_text(json::TextReader& reader) {
    return json::read_text<ConnectionKind>(reader);
}

json::Value connection_to_value(const Connection& connection) {
    return json::to_value(connection);
}

json::Value connection_kind_to_value(ConnectionKind kind) {
    return json::to_value(kind);
}

json::Value validation_report_to_value(const ValidationReport& report) {
    json::Value out = json::Value::object();
    out["errors"] = listed_issues_to_value(report.errors);
    out["warnings"] = listed_issues_to_value(report.warnings);
    out["error_count"] = report.errors.size();
    out["warning_count"] = report.warnings.size();
    return out;
}

// Builds the error without throwing it; that is left to the caller. The id is copied into a string
// because a view cannot be appended with + here.
CoreError node_not_found(std::string_view id) {
    return CoreError::not_found("Node not found: " + std::string(id));
}

}  // namespace vx
