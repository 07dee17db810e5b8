/*
 * Checks a mockup document and collects errors and warnings with Spanish messages. Rules for the
 * document as a whole run first, on the values as given; the tree is then laid out and a
 * depth-first walk checks each node's id, name, size, style, text, placement and kind. The walk
 * appends to the same report, so issues follow document order. Errors make the store refuse a
 * document, while warnings only inform.
 */
#include "domain/mockup/mockup_validation.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "domain/common/text.h"
#include "domain/mockup/mockup_layout.h"

namespace vx {

namespace {

// Parents with more children are not tested for overlaps: the pairs grow
// with the square of the count.
constexpr std::size_t kMaxOverlapChildren = 64;
// Slack in layout units, so that rounding in computed boxes raises no warnings.
constexpr double kTolerance = 0.5;

std::string guillemets(std::string_view name) {
    std::string out = "«";
    out += name;
    out += "»";
    return out;
}

std::string size_message(const VisualNode& node) {
    return guillemets(node.name) + " tiene tamaño no positivo (" + json::plain_decimal(node.layout.w) +
           " x " + json::plain_decimal(node.layout.h) + ")";
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The leading # is optional and 6 or 8 hex digits must follow: "#2DD4BF" and "2DD4BF" pass, the
// short form "#fff" does not.
bool is_colour(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    for (char c : text) {
        if (!is_hex(c)) return false;
    }
    return true;
}

// The kinds that are expected to show text; an Input without text raises no warning.
bool is_text_kind(VisualKind kind) {
    return kind == VisualKind::Text || kind == VisualKind::Button || kind == VisualKind::Link;
}

// One walk over one tree. It borrows the viewport, the known ids, the report and the node ids, so
// all of them must outlive it and the tree must stay unchanged meanwhile.
class Walk {
public:
    Walk(const MockupViewport& viewport, const std::set<std::string>& known_ids,
         MockupValidationReport& report)
        : viewport_(viewport), known_ids_(known_ids), report_(report) {}

    void node(const VisualNode& node) {
        const std::string& id = node.id;
        // Blank ids are kept out of `seen_`, so two of them give two missing-id errors and no
        // duplicate error. There is no id to attach, hence the nullopt.
        if (is_blank_text(id)) {
            report_.errors.push_back(
                mockup_error_issue("empty_visual_id", "Componente sin id", std::nullopt));
        } else if (!seen_.insert(id).second) {
            // The first holder of an id passes; each later one is reported.
            error("duplicate_visual_id", "Id de componente duplicado: " + id, id);
        }
        if (is_blank_text(node.name)) warning("empty_visual_name", "Componente sin nombre", id);
        const MockupLayout& box = node.layout;
        // This sees the size after layout, so a child that its row or grid left no room is caught
        // even when its given size was positive.
        if (box.w <= 0.0 || box.h <= 0.0) error("invalid_visual_size", size_message(node), id);
        if (node.style.opacity < 0.0 || node.style.opacity > 1.0) {
            error("invalid_opacity", guillemets(node.name) + " tiene opacidad fuera de 0..1", id);
        }
        colour(node, node.style.fill);
        colour(node, node.style.border);
        if (node.text) colour(node, node.text->color);
        if (is_text_kind(node.kind) && (!node.text || is_blank_text(node.text->value))) {
            warning("empty_text_value", guillemets(node.name) + " no tiene texto", id);
        }
        // Geometry is checked only for precise nodes. The node's own detail decides, so an
        // imprecise container also skips the tests between its children.
        if (node.detail == VisualDetail::Precise) placement(node);
        kind_rules(node);
        // An empty set means that the caller supplied no ids; without this test each functional
        // reference would count as dangling.
        if (!known_ids_.empty() && node.functional && !is_blank_text(node.functional->node_id) &&
            !known_ids_.contains(node.functional->node_id)) {
            warning("dangling_functional_ref",
                    guillemets(node.name) +
                        " enlaza a un elemento funcional inexistente: " + node.functional->node_id,
                    id);
        }
        // The parameter `node` hides the method of that name, so the recursive call needs
        // `this->`.
        for (const VisualNode& child : node.children)
            this->node(child);
    }

private:
    void error(std::string_view code, std::string message, std::string_view component) {
        report_.errors.push_back(mockup_issue(code, std::move(message), component));
    }
    void warning(std::string_view code, std::string message, std::string_view component) {
        report_.warnings.push_back(mockup_warning_issue(code, std::move(message), component));
    }

    // An absent colour is fine. An unreadable one is only a warning, so it does not stop a save.
    void colour(const VisualNode& node, const std::optional<std::string>& text) {
        if (text && !is_colour(*text)) {
            warning("invalid_color", "Color no reconocido en " + guillemets(node.name) + ": " + *text,
                    node.id);
        }
    }

    void placement(const VisualNode& node) {
        const MockupLayout& box = node.layout;
        // No tolerance applies here: x = -0.2 already counts as negative and raises both warnings
        // below.
        const bool negative = box.x < 0.0 || box.y < 0.0;
        if (negative)
            warning("negative_position", guillemets(node.name) + " está en posición negativa", node.id);
        // Positions stay relative to the parent at every depth.
        if (negative || (box.x + box.w) - viewport_.width > kTolerance ||
            (box.y + box.h) - viewport_.height > kTolerance) {
            warning("out_of_viewport", guillemets(node.name) + " sobresale del área de la pantalla", node.id);
        }
        for (const VisualNode& child : node.children) {
            const MockupLayout& c = child.layout;
            // Child positions start at the parent's corner, so they are compared with 0 and with
            // its size, not with its x and y. In a parent 360 wide, a child at 32 with width 296
            // ends at 328 and fits; the limit is 360.5.
            if (c.x < -kTolerance || c.y < -kTolerance || c.x + c.w > box.w + kTolerance ||
                c.y + c.h > box.h + kTolerance) {
                warning("child_outside_parent",
                        guillemets(child.name) + " sobresale de su contenedor " + guillemets(node.name),
                        child.id);
            }
        }
        const std::size_t n = node.children.size();
        // At the limit of 64 children the loops below compare 64 * 63 / 2 = 2016 pairs.
        if (n < 2 || n > kMaxOverlapChildren) return;
        for (std::size_t i = 0; i < n; ++i) {
            const MockupLayout& a = node.children[i].layout;
            for (std::size_t j = i + 1; j < n; ++j) {
                const VisualNode& second = node.children[j];
                const MockupLayout& b = second.layout;
                // The nearer right edge minus the farther left edge is the shared width, negative
                // when the boxes are apart. With x 0, width 100 and x 90, width 50 it is 100 - 90
                // = 10.
                const double width = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                const double height = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                // Both extents must exceed 1, so boxes that touch (extent 0) or share a thin edge
                // are not reported. Each pair gives at most one warning, attached to the later
                // sibling.
                if (width > 1.0 && height > 1.0) {
                    warning("sibling_overlap",
                            guillemets(node.children[i].name) + " y " + guillemets(second.name) +
                                " se solapan en " + guillemets(node.name),
                            second.id);
                }
            }
        }
    }

    void kind_rules(const VisualNode& node) {
        // Tests only that the key is present; its value is not looked at.
        const auto has = [&](const char* key) { return node.props.contains(key); };
        if (node.kind == VisualKind::Table && !has("columns")) {
            warning("table_without_columns", guillemets(node.name) + " no define columnas", node.id);
        }
        // Either a label property or a text of its own satisfies a form field.
        if (node.kind == VisualKind::FormField && !has("label") && !node.text) {
            warning("formfield_without_label", guillemets(node.name) + " no tiene etiqueta", node.id);
        }
        if (node.kind == VisualKind::Progress && !has("value")) {
            warning("progress_without_value", guillemets(node.name) + " no tiene valor", node.id);
        }
    }

    const MockupViewport& viewport_;
    const std::set<std::string>& known_ids_;
    MockupValidationReport& report_;
    // Views into the ids of the walked nodes, which spares copying each string.
    std::unordered_set<std::string_view> seen_;
};

}  // namespace

// Takes the document by value because the layout below overwrites boxes; the caller's document
// keeps its own.
MockupValidationReport validate_mockup(MockupDoc doc, const std::set<std::string>& known_ids) {
    MockupValidationReport report;
    const VisualNode& root = doc.root;
    if (doc.viewport.width <= 0.0 || doc.viewport.height <= 0.0) {
        report.errors.push_back(mockup_error_issue(
            "invalid_viewport", "El viewport debe tener ancho y alto positivos", std::nullopt));
    }
    if (root.kind != VisualKind::Screen && root.kind != VisualKind::Frame) {
        report.errors.push_back(
            mockup_issue("root_not_frame", "El nodo raíz debe ser una pantalla o un marco", root.id));
    }
    // Looks at the root's name only: a document name does not make up for a blank root.
    if (is_blank_text(root.name)) {
        report.errors.push_back(
            mockup_error_issue("empty_mockup_name", "El mockup necesita un nombre", std::nullopt));
    }
    // Has to precede the layout, which gives the root the viewport's size: a 0 by 0 root in a 960
    // by 600 viewport would look correct afterwards.
    if (root.layout.w <= 0.0 || root.layout.h <= 0.0) {
        report.errors.push_back(mockup_issue("invalid_visual_size", size_message(root), root.id));
    }

    // The checks above read the document as given.
    resolve_document_layout(doc);
    Walk(doc.viewport, known_ids, report).node(doc.root);
    return report;
}

json::Value mockup_issue_list_to_value(const std::vector<MockupIssue>& issues) {
    json::Value list = json::Value::array();
    for (const MockupIssue& issue : issues) {
        json::Value item = json::Value::object();
        item["code"] = issue.code;
        item["message"] = issue.message;
        item["severity"] = severity_text(issue.severity);
        // Written as null when the issue belongs to no component, so each item carries the same
        // four keys.
        item["component_id"] = issue.component_id ? json::Value(*issue.component_id) : json::Value(nullptr);
        list.push_back(std::move(item));
    }
    return list;
}

json::Value mockup_validation_to_value(const MockupValidationReport& report) {
    json::Value out = json::Value::object();
    out["valid"] = report.valid();
    out["errors"] = mockup_issue_list_to_value(report.errors);
    out["warnings"] = mockup_issue_list_to_value(report.warnings);
    return out;
}

}  // namespace vx
