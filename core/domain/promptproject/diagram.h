// Diagrams of the prompt-project document: the grid layout (a row per group,
// or a column per dependency layer), the layout of a whole document's
// diagrams, the SVG drawing of one diagram and the entity-relationship
// drawing of the data model, and the XML text escaper both drawings use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/promptproject/promptproject.h"
#include "json/json.h"

namespace vx {

// The grid place and size of one node.
struct NodeBox {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    bool operator==(const NodeBox&) const = default;
};

// One box per node, in node order. Two or more groups: a row per group in
// order of first appearance. Otherwise a column per dependency layer; edges
// that close a cycle are left out first, so a ring becomes a chain.
std::vector<NodeBox> assign_diagram_positions(const Diagram& diagram);
// A copy of the diagram whose nodes carry their boxes.
Diagram layout_diagram(const Diagram& diagram);

// Lays out every element of the value's "diagrams" whose id is `diagram_id`
// (every element when it is empty) and returns the changed copy; nothing when
// no element was laid out or a selected one does not read as a diagram.
std::optional<json::Value> layout_prompt_project_diagram(const json::Value& document,
                                                         std::string_view diagram_id);

// "&", "<", ">" and '"' as entities; the characters XML 1.0 forbids are
// dropped, so the text always reads back as XML.
std::string escape_xml(std::string_view text);

// The diagram as a standalone SVG document, laid out first when none of its
// nodes has a position.
std::string render_diagram_svg(const Diagram& diagram);
// The data model as two columns of entity boxes with an arrow per foreign key
// and per relation.
std::string render_er_diagram_svg(const PromptProject& document);

}  // namespace vx
