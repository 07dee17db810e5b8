// The traceability graph of a prompt-project document and the impact walk over
// it. Both are built from the document on every call; nothing is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"

namespace vx {

struct PromptProject;

struct ArtifactNode {
    std::string kind;
    std::string label;
};

struct ArtifactEdge {
    // Positions in the graph's nodes.
    std::size_t from = 0;
    std::size_t to = 0;
    // One of the builder's fixed kinds.
    std::string_view kind;
    std::string reason;
};

struct ArtifactGraph {
    // Keyed by "kind:key", in byte order of the ids; each id once.
    std::vector<std::pair<std::string, ArtifactNode>> nodes;
    // In the order they were added; repeats are kept.
    std::vector<ArtifactEdge> edges;

    // The node of `id`, or null.
    const ArtifactNode* find(std::string_view id) const;
    const std::string& id(std::size_t position) const { return nodes[position].first; }
};

// Never fails: a reference to nothing becomes a node of its own.
ArtifactGraph build_artifact_graph(const PromptProject& document);

// {"nodes": [{"id","kind","label"}...] in id order, "edges": [{"from","to","kind","reason"}...]}.
json::Value prompt_project_graph(const PromptProject& document);
// The same reply appended to `out` as its compact sorted text.
void write_prompt_project_graph(std::string& out, const PromptProject& document);

struct AffectedArtifact {
    std::string id;
    std::string kind;
    std::string label;
    std::string reason;
    std::string via;
    std::size_t depth = 0;
};

struct ImpactReport {
    std::string target;  // trimmed
    bool known = false;
    std::vector<AffectedArtifact> affected;  // in the order the walk reached them
};

// Breadth-first against the edges from the target (trimmed of white space):
// everything that refers to it, directly or through others, each listed once.
ImpactReport impact_of(const PromptProject& document, std::string_view target);

// {"target","known","count","affected": [{"id","kind","label","reason","via","depth"}...]}.
json::Value prompt_project_impact(const PromptProject& document, std::string_view target);
// The same reply appended to `out` as its compact sorted text.
void write_prompt_project_impact(std::string& out, const PromptProject& document, std::string_view target);

}  // namespace vx
