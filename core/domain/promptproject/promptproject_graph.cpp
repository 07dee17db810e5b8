/*
 * Turns a prompt project into a directed graph of its artifacts and answers which of them a change
 * to one artifact reaches. GraphBuilder collects nodes under "kind:key" ids and edges as pairs of
 * node positions, and add_document fills it from the document. For the graph reply, take() sorts
 * the nodes by id and renumbers the edges; impact_of skips that step and walks the builder's own
 * tables. An edge runs from the artifact that refers to the one referred to, so impact is followed
 * against the edges. Both replies exist as a JSON value and as text written directly, and the two
 * forms must stay in step.
 */
#include "domain/promptproject/promptproject_graph.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "domain/common/list_routines.h"
#include "domain/common/text.h"
#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_text.h"

namespace vx {
namespace {

// Holds the graph while it grows. A position stays valid as long as nodes are only added; take()
// moves the nodes and edges out, so it must be the last call and positions obtained before it do
// not apply to the sorted graph.
class GraphBuilder {
public:
    // The position of the node "kind:key"; its first insertion fixes its kind
    // and label.
    std::size_t node(std::string_view kind, std::string_view key, std::string_view label) {
        // One buffer serves every lookup, so finding a known node does not need a fresh string
        // each time.
        id_.assign(kind).append(":").append(key);
        const auto found = positions_.find(id_);
        // A node may exist before its own list is reached. A requirement linking to "process:p1"
        // creates that node with the label "p1", and the process added later gets the same
        // position back with that label unchanged.
        if (found != positions_.end()) return found->second;
        const std::size_t position = nodes_.size();
        auto& added = nodes_.emplace_back(id_, ArtifactNode{std::string(kind), std::string(label)});
        // The key has to view the string stored in nodes_, not id_, which the next call
        // overwrites.
        positions_.emplace(added.first, position);
        return position;
    }

    // The target node is inserted first; a self-reference adds no edge.
    void edge(std::size_t from, std::string_view to_kind, std::string_view to_key, std::string_view kind,
              std::string reason) {
        // A target not seen before gets its key as its label, so a reference to something the
        // document does not declare still appears as a node.
        edge_to(from, node(to_kind, to_key, to_key), kind, std::move(reason));
    }

    void edge_to(std::size_t from, std::size_t to, std::string_view kind, std::string reason) {
        if (from == to) return;
        // Repeated references are kept as separate edges, each with its own reason.
        edges_.push_back(ArtifactEdge{from, to, kind, std::move(reason)});
    }

    // kind:value links, both parts trimmed; no colon or a blank kind is no link.
    // `reason` gets the link text as written.
    template <class Reason>
    void links(std::size_t from, const std::vector<std::string>& links, Reason&& reason) {
        for (const std::string& link : links) {
            const std::optional<Link> parts = split_link(link);
            if (!parts || parts->kind.empty()) continue;
            edge_to(from, node(parts->kind, parts->value, parts->value), "links", reason(link));
        }
    }

    // The position of the node `id` in insertion order, if there is one.
    std::optional<std::size_t> find(std::string_view id) const {
        const auto found = positions_.find(id);
        if (found == positions_.end()) return std::nullopt;
        return found->second;
    }
    const std::pair<std::string, ArtifactNode>& at(std::size_t position) const { return nodes_[position]; }
    std::size_t size() const noexcept { return nodes_.size(); }
    const std::vector<ArtifactEdge>& edges() const noexcept { return edges_; }

    // The nodes in id order, the edges' ends moved with them.
    ArtifactGraph take() {
        // order lists the old positions by id, and moved_to is its inverse. Inserting "test:t1",
        // "entity:A", "process:p" gives order {1, 2, 0} and moved_to {2, 0, 1}, so an edge from 0
        // to 1 becomes one from 2 to 0.
        std::vector<std::size_t> order(nodes_.size());
        for (std::size_t at = 0; at < order.size(); ++at)
            order[at] = at;
        // The sort compares ids by bytes, the order ArtifactGraph::find relies on. It must finish
        // before the loop below moves the ids away.
        std::ranges::sort(order, {}, [this](std::size_t at) -> std::string_view { return nodes_[at].first; });
        std::vector<std::size_t> moved_to(order.size());
        ArtifactGraph graph;
        graph.nodes.reserve(order.size());
        for (const std::size_t at : order) {
            moved_to[at] = graph.nodes.size();
            graph.nodes.push_back(std::move(nodes_[at]));
        }
        // Only the ends change; the edges themselves stay in the order they were added.
        for (ArtifactEdge& edge : edges_) {
            edge.from = moved_to[edge.from];
            edge.to = moved_to[edge.to];
        }
        graph.edges = std::move(edges_);
        return graph;
    }

private:
    // In insertion order; a deque keeps each id where it is, for the views
    // of the lookup table.
    std::deque<std::pair<std::string, ArtifactNode>> nodes_;
    std::unordered_map<std::string_view, std::size_t> positions_;
    std::vector<ArtifactEdge> edges_;
    std::string id_;  // the id being looked up
};

}  // namespace

// Binary search, so nodes must be sorted by id, as take() leaves them. lower_bound may stop at the
// next larger id, hence the equality check. The returned pointer leads into nodes and is valid
// only while they stay in place.
const ArtifactNode* ArtifactGraph::find(std::string_view id) const {
    const auto found = std::ranges::lower_bound(
        nodes, id, {}, [](const auto& node) { return std::string_view(node.first); });
    return found != nodes.end() && found->first == id ? &found->second : nullptr;
}

namespace {

// Every node and edge of the document, in the order the reply lists edges.
void add_document(GraphBuilder& graph, const PromptProject& document) {
    // The names are gathered up front because processes are handled before entities and need the
    // whole set. They are views into the document, which must outlive the set.
    std::unordered_set<std::string_view> entity_names;
    for (const Entity& entity : document.data_model.entities)
        entity_names.insert(entity.name);
    // Makes the reason writer for one owner. It keeps only a view, so the owner's text must last
    // through the links call; the callers below pass strings held by the document.
    const auto cites = [](std::string_view owner) {
        return [owner](std::string_view link) { return fill_template("«{}» cita «{}»", {owner, link}); };
    };

    for (const Requirement& requirement : document.requirements) {
        // The code is the key, and the id stands in only when the code is blank. References have
        // to use the same key: with id "r1" and code "R-7", a link to "requirement:r1" leads to a
        // different node.
        const std::string& key = is_blank_text(requirement.code) ? requirement.id : requirement.code;
        const std::size_t self = graph.node("requirement", key, requirement.title);
        graph.links(self, requirement.links, cites(key));
    }

    for (const Process& process : document.processes) {
        const std::size_t self = graph.node("process", process.id, process.name);
        for (const std::string_view entry : find_listed_id_next(process, entity_names)) {
            graph.edge(self, "entity", entry, "io",
                       fill_template("«{}» lee/escribe «{}»", {process.name, entry}));
        }
        graph.links(self, process.links, cites(process.name));
    }

    for (const Entity& entity : document.data_model.entities) {
        const std::size_t self = graph.node("entity", entity.name, entity.name);
        for (const Field& field : entity.fields) {
            // The part before the first dot names the referenced entity: "User.id" gives "User". A
            // reference without a dot adds no edge, nor does a field whose key is not "foreign".
            const std::size_t dot = field.references.find('.');
            if (field.key != "foreign" || dot == std::string::npos) continue;
            const std::string_view before = std::string_view(field.references).substr(0, dot);
            graph.edge(self, "entity", before, "foreign-key",
                       fill_template("«{}» tiene clave foránea hacia «{}»", {entity.name, before}));
        }
    }

    for (const Relation& relation : document.data_model.relations) {
        // Both ends go through node(), so a relation naming an entity that is not declared still
        // gets its node and edge.
        const std::size_t from = graph.node("entity", relation.from, relation.from);
        graph.edge(from, "entity", relation.to, "relation",
                   fill_template("relación {} declarada", {relation.kind}));
    }

    for (const TestCase& test : document.testing.cases) {
        const std::size_t self = graph.node("test", test.id, test.title);
        // A test without a requirement keeps its node and only lacks the edge.
        if (is_blank_text(test.requirement)) continue;
        graph.edge(self, "requirement", test.requirement, "covered-by",
                   fill_template("la prueba «{}» verifica «{}»", {test.id, test.requirement}));
    }

    // Mockups add no edges themselves; they become connected when another artifact links to
    // "mockup:" and their id.
    for (const MockupRef& mockup : document.mockups)
        graph.node("mockup", mockup.mockup_id, mockup.name);

    for (const Diagram& diagram : document.diagrams) {
        const std::size_t self = graph.node("diagram", diagram.id, diagram.title);
        // Nodes inside a diagram are not artifacts of their own. Their links start at the diagram,
        // and the node's label appears only in the reason.
        for (const DiagramNode& node : diagram.nodes) {
            graph.links(self, node.links, [&](std::string_view link) {
                return fill_template("el nodo «{}» del diagrama «{}» cita «{}»",
                                     {node.label, diagram.title, link});
            });
        }
    }

    for (const Component& component : document.components) {
        const std::size_t self = graph.node("component", component.id, component.name);
        graph.links(self, component.links, cites(component.name));
        for (const ApiSpec& api : component.apis) {
            // The component id is part of the key, so an API "a1" in components "c1" and "c2"
            // gives "api:c1/a1" and "api:c2/a1" rather than one shared node.
            const std::size_t api_node = graph.node("api", fill_template("{}/{}", {component.id, api.id}),
                                                    fill_template("{} {}", {api.method, api.path}));
            // The edge runs from the API to its component, so the impact of a component includes
            // its APIs, but not the other way round.
            graph.edge_to(api_node, self, "part-of",
                          fill_template("la API pertenece a «{}»", {component.name}));
            graph.links(api_node, api.links,
                        [](std::string_view link) { return fill_template("la API cita «{}»", {link}); });
        }
    }

    for (const BuildTask& task : document.tasks) {
        // The entries in the lists below are bare keys, and the list they stand in supplies the
        // kind; task.links holds texts that carry both.
        const std::size_t self = graph.node("task", task.id, task.title);
        for (const std::string& entry : task.depends_on)
            graph.edge(self, "task", entry, "depends-on",
                       fill_template("«{}» depende de «{}»", {task.title, entry}));
        for (const std::string& entry : task.requirements)
            graph.edge(self, "requirement", entry, "covers",
                       fill_template("«{}» cubre «{}»", {task.title, entry}));
        for (const std::string& entry : task.tests)
            graph.edge(self, "test", entry, "tests",
                       fill_template("«{}» exige la prueba «{}»", {task.title, entry}));
        for (const std::string& entry : task.components)
            graph.edge(self, "component", entry, "uses",
                       fill_template("«{}» construye «{}»", {task.title, entry}));
        graph.links(self, task.links, cites(task.title));
    }
}

}  // namespace

ArtifactGraph build_artifact_graph(const PromptProject& document) {
    GraphBuilder graph;
    add_document(graph, document);
    return graph.take();
}

json::Value prompt_project_graph(const PromptProject& document) {
    const ArtifactGraph graph = build_artifact_graph(document);
    json::Value nodes = json::Value::array();
    for (const auto& [id, node] : graph.nodes)
        nodes.push_back({{"id", id}, {"kind", node.kind}, {"label", node.label}});
    json::Value edges = json::Value::array();
    // Edges hold positions into the sorted nodes, and graph.id turns them back into the ids a
    // reader of the reply can match.
    for (const ArtifactEdge& edge : graph.edges)
        edges.push_back({{"from", graph.id(edge.from)},
                         {"to", graph.id(edge.to)},
                         {"kind", edge.kind},
                         {"reason", edge.reason}});
    return {{"nodes", std::move(nodes)}, {"edges", std::move(edges)}};
}

void write_prompt_project_graph(std::string& out, const PromptProject& document) {
    // A graph has many times the edges of its document's items; its reply is
    // written from them, with no value built. Keys in byte order, as the
    // value form writes them.
    const ArtifactGraph graph = build_artifact_graph(document);
    // The text is put together by hand, so a new member must be added at its sorted place here and
    // also in prompt_project_graph.
    out += R"({"edges":[)";
    bool first = true;
    for (const ArtifactEdge& edge : graph.edges) {
        // The comma is written before every element but the first, so an empty list comes out as
        // [].
        out += first ? R"({"from":)" : R"(,{"from":)";
        first = false;
        json::write_string(out, graph.id(edge.from));
        out += R"(,"kind":)";
        json::write_string(out, edge.kind);
        out += R"(,"reason":)";
        json::write_string(out, edge.reason);
        out += R"(,"to":)";
        json::write_string(out, graph.id(edge.to));
        out += '}';
    }
    out += R"(],"nodes":[)";
    // Reset for the second list; otherwise its first node would follow a comma.
    first = true;
    for (const auto& [id, node] : graph.nodes) {
        out += first ? R"({"id":)" : R"(,{"id":)";
        first = false;
        json::write_string(out, id);
        out += R"(,"kind":)";
        json::write_string(out, node.kind);
        out += R"(,"label":)";
        json::write_string(out, node.label);
        out += '}';
    }
    out += "]}";
}

// Walks breadth first from the target against the edges. Each artifact is listed once, at its
// smallest depth, with the reason of the edge that reached it first, and nearer artifacts come
// before farther ones.
ImpactReport impact_of(const PromptProject& document, std::string_view target) {
    ImpactReport report;
    report.target = trim_white_space(target);
    // The walk needs no id order: it looks in the builder's own table.
    GraphBuilder graph;
    add_document(graph, document);
    // The trimmed target must equal a whole "kind:key" id; a key alone does not match.
    const std::optional<std::size_t> start = graph.find(report.target);
    report.known = start.has_value();
    // Here the list is empty because the target does not exist; a known target that nothing refers
    // to also has an empty list, and the known flag tells the two apart.
    if (!report.known) return report;

    // The edges into each node, in edge order: those into node n stand at
    // incoming[first[n]] up to incoming[first[n + 1]].
    const std::vector<ArtifactEdge>& edges = graph.edges();
    std::vector<std::size_t> first(graph.size() + 1);
    // Counts are stored one slot higher so that the running sum turns them into starts. For three
    // nodes and edges into 2, 0 and 2, the counts {0, 1, 0, 2} become {0, 1, 1, 3}: node 0 owns
    // slot 0, node 1 none, node 2 slots 1 and 2.
    for (const ArtifactEdge& edge : edges)
        ++first[edge.to + 1];
    for (std::size_t n = 1; n < first.size(); ++n)
        first[n] += first[n - 1];
    std::vector<std::size_t> incoming(edges.size());
    // A second copy of the starts moves forward as slots fill, because the walk still needs first
    // unchanged. In the same example incoming ends as {1, 0, 2}.
    std::vector<std::size_t> filled(first.begin(), first.end() - 1);
    for (std::size_t at = 0; at < edges.size(); ++at)
        incoming[filled[edges[at].to]++] = at;

    std::vector<bool> visited(graph.size());
    // Marking the start keeps the target out of its own list when a cycle leads back to it.
    visited[*start] = true;
    std::deque<std::pair<std::size_t, std::size_t>> queue{{*start, 0}};
    while (!queue.empty()) {
        // The pair is copied out, since pop_front destroys the queue's element.
        const auto [current, depth] = queue.front();
        queue.pop_front();
        for (std::size_t in = first[current]; in < first[current + 1]; ++in) {
            const ArtifactEdge& edge = edges[incoming[in]];
            if (visited[edge.from]) continue;
            // Marked on entering the queue, not on leaving it; otherwise two edges from the same
            // artifact could list it twice.
            visited[edge.from] = true;
            const auto& [id, node] = graph.at(edge.from);
            AffectedArtifact& affected = report.affected.emplace_back();
            affected.id = id;
            affected.kind = node.kind;
            affected.label = node.label;
            affected.reason = edge.reason;
            // The neighbour one step closer to the target. If C refers to B and B to A, the impact
            // of A lists B via A at depth 1 and C via B at depth 2.
            affected.via = graph.at(current).first;
            affected.depth = depth + 1;
            queue.emplace_back(edge.from, depth + 1);
        }
    }
    return report;
}

json::Value prompt_project_impact(const PromptProject& document, std::string_view target) {
    const ImpactReport report = impact_of(document, target);
    json::Value affected = json::Value::array();
    for (const AffectedArtifact& entry : report.affected) {
        affected.push_back({{"id", entry.id},
                            {"kind", entry.kind},
                            {"label", entry.label},
                            {"reason", entry.reason},
                            {"via", entry.via},
                            {"depth", entry.depth}});
    }
    // The count is read from the report, not from the JSON array, which is moved into the same
    // reply.
    return {{"target", report.target},
            {"known", report.known},
            {"count", report.affected.size()},
            {"affected", std::move(affected)}};
}

void write_prompt_project_impact(std::string& out, const PromptProject& document, std::string_view target) {
    const ImpactReport report = impact_of(document, target);
    out += R"({"affected":[)";
    bool first = true;
    for (const AffectedArtifact& entry : report.affected) {
        // As in the graph text, keys go in byte order: depth comes first in an entry, and
        // affected, count, known and target follow that order outside.
        out += first ? R"({"depth":)" : R"(,{"depth":)";
        first = false;
        json::write_integer(out, static_cast<std::uint64_t>(entry.depth));
        out += R"(,"id":)";
        json::write_string(out, entry.id);
        out += R"(,"kind":)";
        json::write_string(out, entry.kind);
        out += R"(,"label":)";
        json::write_string(out, entry.label);
        out += R"(,"reason":)";
        json::write_string(out, entry.reason);
        out += R"(,"via":)";
        json::write_string(out, entry.via);
        out += '}';
    }
    out += R"(],"count":)";
    json::write_integer(out, static_cast<std::uint64_t>(report.affected.size()));
    // The flag is written together with the key after it, so both branches must keep the same
    // surrounding text.
    out += report.known ? R"(,"known":true,"target":)" : R"(,"known":false,"target":)";
    json::write_string(out, report.target);
    out += '}';
}

}  // namespace vx
