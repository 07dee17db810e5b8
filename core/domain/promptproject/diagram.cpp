/*
 * Computes positions for diagram nodes and writes diagrams and the data model's entities as SVG
 * text. Layout gives each node a box, by group rows or by dependency columns, and the results go
 * into a copy of the diagram or of the JSON document. Drawing a diagram runs that layout only when
 * all its nodes sit at the origin; the entity drawing has its own two-column placement. Both
 * drawings append to one string in paint order, links before boxes, because later SVG elements
 * cover earlier ones. Element content is escaped on the way out, while attribute text is written
 * as given, so whoever builds an attribute from document text must escape it first.
 */
#include "domain/promptproject/diagram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "domain/common/payload.h"

namespace vx {
namespace {

// Positions step by a fixed pitch that does not grow with a node's own size. Default boxes leave
// gaps of 210 - 170 = 40 across and 120 - 64 = 56 down.
constexpr double kLeft = 40;
constexpr double kTop = 40;
constexpr double kColumnPitch = 210;
constexpr double kRowPitch = 120;
constexpr double kDefaultWidth = 170;
constexpr double kDefaultHeight = 64;

// Columns 0, 1 and 2 start at x = 40, 250 and 460.
double grid_x(std::int64_t column) {
    return kLeft + kColumnPitch * static_cast<double>(column);
}

double grid_y(std::int64_t row) {
    return kTop + kRowPitch * static_cast<double>(row);
}

// The layer of every distinct node id, longest path from the sources along
// the usable edges. The edges that lead back to a node on the current path of
// a depth-first walk (a self-edge too) are dropped first, so the passes meet
// no cycle and settle within the pass limit.
std::vector<std::int64_t> dependency_layers(const Diagram& diagram,
                                            const std::unordered_map<std::string_view, std::size_t>& index,
                                            std::size_t id_count) {
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    std::vector<std::vector<std::size_t>> outgoing(id_count);
    for (const DiagramEdge& edge : diagram.edges) {
        const auto from = index.find(edge.from);
        const auto to = index.find(edge.to);
        if (from == index.end() || to == index.end()) continue;
        // The size before the append is the position this edge is about to take in edges, so
        // outgoing lists edge numbers and not target nodes.
        outgoing[from->second].push_back(edges.size());
        edges.emplace_back(from->second, to->second);
    }

    // OnPath marks nodes still being walked; meeting one again means a cycle, while meeting a Done
    // node only means two routes join.
    enum : char { Unvisited, OnPath, Done };
    std::vector<char> state(id_count, Unvisited);
    std::vector<bool> kept(edges.size(), true);
    // An explicit stack replaces recursion, so a long chain of nodes cannot exhaust the call
    // stack.
    std::vector<std::pair<std::size_t, std::size_t>> path;  // node, next outgoing edge
    for (std::size_t start = 0; start < id_count; ++start) {
        if (state[start] != Unvisited) continue;
        state[start] = OnPath;
        path.emplace_back(start, 0);
        while (!path.empty()) {
            const std::size_t node = path.back().first;
            const std::size_t next = path.back().second;
            if (next == outgoing[node].size()) {
                state[node] = Done;
                path.pop_back();
                continue;
            }
            // Advanced before any push, since growing path may move its entries; node and next
            // above are copies for the same reason.
            ++path.back().second;
            const std::size_t edge = outgoing[node][next];
            const std::size_t target = edges[edge].second;
            if (state[target] == OnPath) {
                // With edges a->b and b->a and the walk starting at a, b->a is dropped, which
                // leaves a in layer 0 and b in layer 1.
                kept[edge] = false;
            } else if (state[target] == Unvisited) {
                state[target] = OnPath;
                path.emplace_back(target, 0);
            }
        }
    }

    std::vector<std::int64_t> layer(id_count, 0);
    // Each pass pushes targets at least one layer past their sources. With edges listed as b->c,
    // a->b, the first pass gives c = 1 and b = 1, the second c = 2, and the third changes nothing
    // and stops. A path without cycles has fewer edges than there are nodes, so the limit is
    // enough.
    for (std::size_t pass = 0; pass < diagram.nodes.size(); ++pass) {
        bool changed = false;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            if (!kept[e]) continue;
            const std::int64_t candidate = layer[edges[e].first] + 1;
            if (layer[edges[e].second] < candidate) {
                layer[edges[e].second] = candidate;
                changed = true;
            }
        }
        if (!changed) break;
    }
    return layer;
}

// ---- SVG text ----

// Fixed notation with `decimals` places, rounded to nearest, ties to even.
void append_number(std::string& out, double value, int decimals) {
    // The largest finite double has 309 digits before the point, so the sign, the point and the 0
    // or 1 places used here still fit. std::to_chars ignores the locale, which keeps the decimal
    // separator a point as SVG needs.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

// One decimal place throughout: 40 gives "40.0" and 12.25 gives "12.2".
std::string number(double value) {
    std::string out;
    append_number(out, value, 1);
    return out;
}

// One element on its own line: `attributes` is the text after the name, each
// attribute with its leading space; `content` (escaped here) makes it a pair
// of tags, else the element closes itself.
void append_element(std::string& out, std::string_view name, std::string_view attributes,
                    const std::string* content = nullptr) {
    out += '<';
    out += name;
    out += attributes;
    // Null and empty content differ: an empty string still writes an opening and a closing tag.
    if (content == nullptr) {
        out += "/>\n";
        return;
    }
    out += '>';
    out += escape_xml(*content);
    out += "</";
    out += name;
    out += ">\n";
}

// The value goes in unescaped, so it must already be fit for double quotes.
void append_attribute(std::string& attributes, std::string_view name, std::string_view value) {
    attributes += ' ';
    attributes += name;
    attributes += "=\"";
    attributes += value;
    attributes += '"';
}

// Leaves the svg element open for the caller to close. The viewBox repeats the size, so one
// drawing unit is one pixel at natural size.
void append_svg_start(std::string& out, double width, double height) {
    std::string w;
    std::string h;
    append_number(w, width, 0);
    append_number(h, height, 0);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"Segoe UI, sans-serif\">\n";
}

// A text at (x, y) with the fixed attributes that follow the position.
void append_text(std::string& out, double x, double y, std::string_view rest, const std::string& content) {
    std::string attributes;
    append_attribute(attributes, "x", number(x));
    append_attribute(attributes, "y", number(y));
    attributes += rest;
    append_element(out, "text", attributes, &content);
}

// The fill is a view, which works because shape_style returns only string literals.
struct ShapeStyle {
    std::string_view fill;
    double radius;
};

// Shapes differ only in fill and corner radius, as each is drawn as a rectangle. An unknown shape
// gets the plain white style.
ShapeStyle shape_style(const std::string& shape) {
    if (shape == "note") return {"#FEF9C3", 4};
    if (shape == "group") return {"#F3F4F6", 8};
    if (shape == "person") return {"#DBEAFE", 4};
    if (shape == "cylinder") return {"#FEF3C7", 4};
    if (shape == "rounded") return {"#FFFFFF", 12};
    return {"#FFFFFF", 4};
}

// The first entity of that name.
const Entity* find_entity(const std::vector<Entity>& entities, std::string_view name, std::size_t& index) {
    // index is written only on a match; otherwise the caller's value stays.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (entities[i].name == name) {
            index = i;
            return &entities[i];
        }
    }
    return nullptr;
}

}  // namespace

// Returns one box per node, at the node's own position in the list. Coordinates already in the
// nodes are ignored; widths and heights above 0 are kept.
std::vector<NodeBox> assign_diagram_positions(const Diagram& diagram) {
    const std::vector<DiagramNode>& nodes = diagram.nodes;
    std::vector<NodeBox> boxes(nodes.size());

    // An empty group counts as "default", so ungrouped nodes share a row with a group of that very
    // name. The returned view points into the node or a literal.
    const auto group_of = [](const DiagramNode& node) {
        return node.group.empty() ? std::string_view("default") : std::string_view(node.group);
    };
    // emplace keeps the first entry, so groups are numbered by first appearance, and that number
    // becomes their row.
    std::unordered_map<std::string_view, std::size_t> group_index;
    for (const DiagramNode& node : nodes)
        group_index.emplace(group_of(node), group_index.size());

    // With two or more groups the edges play no part. Nodes in groups A, B, A land at (40,40),
    // (40,160) and (250,40).
    if (group_index.size() >= 2) {
        std::vector<std::int64_t> next_in_group(group_index.size(), 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::size_t g = group_index.at(group_of(nodes[i]));
            boxes[i].x = grid_x(next_in_group[g]++);
            boxes[i].y = grid_y(static_cast<std::int64_t>(g));
        }
    } else {
        // Nodes that share an id share one layer.
        std::unordered_map<std::string_view, std::size_t> id_index;
        for (const DiagramNode& node : nodes)
            id_index.emplace(node.id, id_index.size());
        const std::vector<std::int64_t> layer = dependency_layers(diagram, id_index, id_index.size());
        std::unordered_map<std::int64_t, std::int64_t> next_in_layer;
        // The layer picks the column, and nodes of one layer stack downwards in list order. Edges
        // a->b and a->c put a at (40,40), b at (250,40) and c at (250,160).
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::int64_t column = layer[id_index.at(nodes[i].id)];
            boxes[i].x = grid_x(column);
            boxes[i].y = grid_y(next_in_layer[column]++);
        }
    }

    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A size that is not a number is not above 0 either.
        boxes[i].w = nodes[i].w > 0 ? nodes[i].w : kDefaultWidth;
        boxes[i].h = nodes[i].h > 0 ? nodes[i].h : kDefaultHeight;
    }
    return boxes;
}

// Works on a copy and overwrites all positions, including ones set by hand.
Diagram layout_diagram(const Diagram& diagram) {
    const std::vector<NodeBox> boxes = assign_diagram_positions(diagram);
    Diagram laid = diagram;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        DiagramNode& node = laid.nodes[i];
        node.x = boxes[i].x;
        node.y = boxes[i].y;
        node.w = boxes[i].w;
        node.h = boxes[i].h;
    }
    return laid;
}

// An empty diagram_id selects all diagrams; otherwise those with that id. Returns nothing when the
// document has no diagrams array, when no diagram is selected or when a selected one cannot be
// decoded.
std::optional<json::Value> layout_prompt_project_diagram(const json::Value& document,
                                                         std::string_view diagram_id) {
    json::Value changed = document;
    if (!changed.is_object()) return std::nullopt;
    const auto diagrams = changed.find("diagrams");
    if (diagrams == changed.end() || !diagrams->is_array()) return std::nullopt;
    bool laid_out = false;
    for (json::Value& element : *diagrams) {
        if (!diagram_id.empty() && read_optional_string(element, "id") != diagram_id) continue;
        Diagram diagram;
        try {
            diagram = read_diagram_value(element);
        } catch (const json::DecodeError&) {
            // Gives up the whole copy, including diagrams already laid out, so the caller never
            // gets a half-done document. Diagrams skipped by id are not decoded and cannot cause
            // this.
            return std::nullopt;
        }
        // Replaces the whole element with the re-encoded diagram, not just its coordinates.
        element = diagram_to_value(layout_diagram(diagram));
        laid_out = true;
    }
    if (!laid_out) return std::nullopt;
    return changed;
}

// Copies byte by byte, so other UTF-8 sequences pass through unchanged. Apostrophes are not
// escaped, so an attribute holding the result must use double quotes.
std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fall to the
        // control-character test below; the unsigned type keeps them.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\t':
        case '\n':
        case '\r':
            out += static_cast<char>(c);
            continue;
        default:
            break;
        }
        if (c < 0x20) continue;  // no XML 1.0 document may hold these, escaped or not
        // U+FFFE and U+FFFF are no characters either.
        if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
            (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            // With the loop's own step this skips all three bytes of the sequence.
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string render_diagram_svg(const Diagram& diagram) {
    // One node away from the origin is enough to keep all stored positions, even of nodes that do
    // sit at (0,0). An empty diagram counts as unplaced.
    const bool unplaced = std::all_of(diagram.nodes.begin(), diagram.nodes.end(),
                                      [](const DiagramNode& node) { return node.x == 0 && node.y == 0; });
    Diagram laid;
    if (unplaced) laid = layout_diagram(diagram);
    // A reference avoids copying a diagram that is already placed; laid is declared outside the if
    // so that it lives as long as drawing.
    const Diagram& drawing = unplaced ? laid : diagram;

    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    for (const DiagramNode& node : drawing.nodes) {
        // NaN is skipped so that it cannot spoil the canvas size.
        if (!std::isnan(node.x + node.w)) right = std::max(right, node.x + node.w);
        if (!std::isnan(node.y + node.h)) bottom = std::max(bottom, node.y + node.h);
    }
    std::string out;
    out.reserve(256 + 400 * (drawing.nodes.size() + drawing.edges.size()));
    // The minimums also cover a diagram with no nodes, where right and bottom are still minus
    // infinity. A single default box at (40,40) ends at 210 and 104, so the canvas is 400 by 240.
    append_svg_start(out, std::max(360.0, right) + 40, std::max(200.0, bottom) + 40);
    out +=
        "<defs><marker id=\"arrow\" markerWidth=\"10\" markerHeight=\"8\" refX=\"9\" refY=\"4\" "
        "orient=\"auto\">"
        "<path d=\"M0,0 L10,4 L0,8 z\" fill=\"#6B7280\"/></marker></defs>\n";
    append_element(out, "text", R"( x="20" y="24" font-size="14" font-weight="700" fill="#111827")",
                   &drawing.title);

    std::unordered_map<std::string_view, const DiagramNode*> by_id;
    // When nodes share an id, edges attach to the first one, though all of them are drawn.
    for (const DiagramNode& node : drawing.nodes)
        by_id.emplace(node.id, &node);
    for (const DiagramEdge& edge : drawing.edges) {
        const auto from = by_id.find(edge.from);
        const auto to = by_id.find(edge.to);
        if (from == by_id.end() || to == by_id.end()) continue;
        const DiagramNode& a = *from->second;
        const DiagramNode& b = *to->second;
        // Lines join box centres: default boxes at (40,40) and (250,40) give (125,72) to (335,72),
        // with the label at (230,68).
        const double x1 = a.x + a.w / 2;
        const double y1 = a.y + a.h / 2;
        const double x2 = b.x + b.w / 2;
        const double y2 = b.y + b.h / 2;
        std::string attributes;
        append_attribute(attributes, "x1", number(x1));
        append_attribute(attributes, "y1", number(y1));
        append_attribute(attributes, "x2", number(x2));
        append_attribute(attributes, "y2", number(y2));
        attributes += R"( stroke="#6B7280" stroke-width="1.4")";
        if (edge.dashed) attributes += R"( stroke-dasharray="6 4")";
        // The text contains a parenthesis followed by a quote, which would end a plain raw string,
        // hence the named delimiter.
        attributes += R"svg( marker-end="url(#arrow)")svg";
        append_element(out, "line", attributes);
        if (!edge.label.empty())
            append_text(out, (x1 + x2) / 2, (y1 + y2) / 2 - 4,
                        R"( font-size="10" fill="#374151" text-anchor="middle")", edge.label);
    }
    for (const DiagramNode& node : drawing.nodes) {
        const ShapeStyle style = shape_style(node.shape);
        std::string attributes;
        append_attribute(attributes, "x", number(node.x));
        append_attribute(attributes, "y", number(node.y));
        append_attribute(attributes, "width", number(node.w));
        append_attribute(attributes, "height", number(node.h));
        append_attribute(attributes, "rx", number(style.radius));
        // A node's own fill is document text and needs escaping; the style's fill is a literal.
        append_attribute(attributes, "fill",
                         node.fill.empty() ? std::string(style.fill) : escape_xml(node.fill));
        attributes += R"( stroke="#374151" stroke-width="1.2")";
        append_element(out, "rect", attributes);
        // y is the text's baseline, so it sits 4 below the middle to make the label look centred.
        append_text(out, node.x + node.w / 2, node.y + node.h / 2 + 4,
                    R"( font-size="12" fill="#111827" text-anchor="middle")", node.label);
    }
    out += "</svg>\n";
    return out;
}

// Places all entity boxes first, because a link may point to an entity further down the list; then
// collects links from foreign keys and relations, and draws links before boxes.
std::string render_er_diagram_svg(const PromptProject& document) {
    const std::vector<Entity>& entities = document.data_model.entities;
    struct Box {
        double x;
        double y;
        double height;
    };
    std::vector<Box> boxes;
    boxes.reserve(entities.size());
    double left_end = 20;
    double right_end = 20;
    for (const Entity& entity : entities) {
        // Each field takes 20 and the rest of the box 46; an entity without fields gets the height
        // of one row, 66.
        const double height = 20 * static_cast<double>(std::max<std::size_t>(entity.fields.size(), 1)) + 46;
        // The next box goes to the shorter column, left on a tie. Heights 106 and 66 go left and
        // right at y = 20, moving the ends to 166 and 126, so a third box goes right at 126.
        const bool left = left_end <= right_end;
        double& end = left ? left_end : right_end;
        boxes.push_back({left ? 24.0 : 324.0, end, height});
        end += height + 40;
    }

    // from and to index both entities and boxes. label points into the document, which outlives
    // the list.
    struct Link {
        std::size_t from;
        std::size_t to;
        const std::string* label;
    };
    std::vector<Link> links;
    for (std::size_t e = 0; e < entities.size(); ++e) {
        for (const Field& field : entities[e].fields) {
            if (field.key != "foreign" || field.references.empty()) continue;
            // The entity name is the part before the first dot: "Customer.id" gives "Customer".
            // Without a dot, find returns npos and substr keeps the whole text.
            const std::string_view reference = field.references;
            std::size_t target = 0;
            if (find_entity(entities, reference.substr(0, reference.find('.')), target) != nullptr)
                links.push_back({e, target, &field.name});
        }
    }
    if (!entities.empty()) {
        for (const Relation& relation : document.data_model.relations) {
            std::size_t from = 0;
            std::size_t to = 0;
            // A relation is drawn only when both of its ends name known entities.
            if (find_entity(entities, relation.from, from) != nullptr &&
                find_entity(entities, relation.to, to) != nullptr)
                links.push_back({from, to, &relation.label});
        }
    }

    std::string out;
    out.reserve(512 + 300 * links.size() + 600 * entities.size());
    // The width is fixed: the right column starts at 324, is 260 wide and has a margin of 24,
    // which makes 608.
    append_svg_start(out, 608, std::max(left_end, right_end) + 24);
    out +=
        "<defs><marker id=\"er-arrow\" markerWidth=\"8\" markerHeight=\"6\" refX=\"7\" refY=\"3\" "
        "orient=\"auto\">"
        "<path d=\"M0,0 L8,3 L0,6 z\" fill=\"#6B7280\"/></marker></defs>\n";
    for (const Link& link : links) {
        const Box& a = boxes[link.from];
        const Box& b = boxes[link.to];
        // The curve runs from the middle of one box's bottom edge to the middle of the other's top
        // edge, 130 being half the width. Both control points lie at the mid height m, so it
        // leaves and arrives vertically.
        const double x1 = a.x + 130;
        const double y1 = a.y + a.height;
        const double x2 = b.x + 130;
        const double y2 = b.y;
        const double m = (y1 + y2) / 2;
        std::string attributes = " d=\"M " + number(x1) + " " + number(y1) + " C " + number(x1) + " " +
                                 number(m) + ", " + number(x2) + " " + number(m) + ", " + number(x2) + " " +
                                 number(y2) + "\"";
        attributes += R"svg( fill="none" stroke="#6B7280" stroke-width="1.3" marker-end="url(#er-arrow)")svg";
        append_element(out, "path", attributes);
        if (!link.label->empty())
            append_text(out, (x1 + x2) / 2, m - 4, R"( font-size="10" fill="#374151" text-anchor="middle")",
                        *link.label);
    }
    for (std::size_t e = 0; e < entities.size(); ++e) {
        const Box& box = boxes[e];
        const Entity& entity = entities[e];
        // Shared by the outline and the header band, so the two always line up.
        const std::string position =
            " x=\"" + number(box.x) + "\" y=\"" + number(box.y) + "\" width=\"260.0\"";
        append_element(out, "rect",
                       position + " height=\"" + number(box.height) +
                           R"(" rx="6" fill="#FFFFFF" stroke="#374151" stroke-width="1.2")");
        // Drawn after the outline, whose white fill would otherwise hide the band.
        append_element(
            out, "rect",
            position + R"( height="26" rx="6" fill="#E5E7EB" stroke="#374151" stroke-width="1.2")");
        append_text(out, box.x + 10, box.y + 18, R"( font-size="12" font-weight="700" fill="#111827")",
                    entity.name);
        for (std::size_t k = 0; k < entity.fields.size(); ++k) {
            const Field& field = entity.fields[k];
            // The first row's baseline is 42 below the top, clear of the header band of 26. With
            // three fields the last is at 82 in a box 106 high.
            const double baseline = box.y + 42 + 20 * static_cast<double>(k);
            std::string mark;
            if (field.key == "primary") {
                mark = "PK ";
            } else if (field.key == "foreign") {
                mark = "FK ";
            } else if (field.key == "unique") {
                mark = "UQ ";
            }
            append_text(out, box.x + 10, baseline, R"( font-size="11" fill="#111827")", mark + field.name);
            // Anchored at its end 10 inside the right edge, so types align on the right while
            // names align on the left.
            append_text(out, box.x + 250, baseline, R"( font-size="10" fill="#6B7280" text-anchor="end")",
                        field.data_type);
        }
    }
    out += "</svg>\n";
    return out;
}

}  // namespace vx
