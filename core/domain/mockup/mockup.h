// The mockup document: viewport, design tokens and a tree of visual nodes with
// their layout, style, text and functional link; its readers (payload value
// and stored text) and its three written forms (reply value, compact stored
// text, pretty export text).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "json/object.h"
#include "json/record.h"

namespace vx {

// Declaration order is the order of the names in an unknown-variant message.
enum class VisualKind {
    Screen,
    Frame,
    Panel,
    Text,
    Button,
    Input,
    Image,
    Icon,
    Divider,
    Checkbox,
    Link,
    Navbar,
    Sidebar,
    Table,
    FormField,
    Card,
    List,
    Tabs,
    ChartPlaceholder,
    Avatar,
    Badge,
    Progress,
    Modal,
    Toolbar,
    Pagination,
    Breadcrumb,
    Stat,
    HealthBar,
    Score,
    Minimap,
    InventorySlot,
    Joystick,
};

enum class VisualDetail { Style, Component, Precise };
enum class LayoutMode { Absolute, Row, Column, Grid };
enum class LayoutAlign { Start, Center, End, Stretch };
enum class LayoutJustify { Start, Center, End, SpaceBetween, SpaceAround };
enum class TextAlign { Left, Center, Right };

// Carried for the app's drawing; nothing in the core computes with them.
struct Anchors {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    bool operator==(const Anchors&) const = default;
};

// The node's box relative to its parent's box, and how it places its children.
struct MockupLayout {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    Anchors anchors;
    LayoutMode mode = LayoutMode::Absolute;
    double gap = 0.0;
    double padding = 0.0;
    LayoutAlign align = LayoutAlign::Start;
    LayoutJustify justify = LayoutJustify::Start;
    bool wrap = false;
    std::uint32_t columns = 0;
    bool operator==(const MockupLayout&) const = default;
};

struct MockupViewport {
    double width = 960.0;
    double height = 600.0;
    bool operator==(const MockupViewport&) const = default;
};

struct MockupStyle {
    std::optional<std::string> fill;
    std::optional<std::string> border;
    double border_width = 0.0;
    double radius = 0.0;
    double opacity = 1.0;
    bool operator==(const MockupStyle&) const = default;
};

struct MockupText {
    std::string value;
    double size = 14.0;
    std::uint16_t weight = 400;
    std::optional<std::string> color;
    TextAlign align = TextAlign::Left;
    std::int64_t max_lines = 0;
    bool operator==(const MockupText&) const = default;
};

struct VisualFunctional {
    std::string node_id;
    std::optional<std::string> data_field;
    std::optional<std::string> event;
    bool operator==(const VisualFunctional&) const = default;
};

// Kept as given: no member has a default and none is interpreted by the core.
struct MockupThemeTokens {
    std::optional<std::string> background;
    std::optional<std::string> surface;
    std::optional<std::string> primary;
    std::optional<std::string> text;
    std::optional<std::string> muted;
    std::optional<std::string> border;
    std::optional<double> radius;
    std::optional<std::string> font_family;
    std::optional<double> spacing;
    std::optional<std::vector<double>> type_scale;
    std::optional<std::string> success;
    std::optional<std::string> warning;
    std::optional<std::string> danger;
    std::optional<std::string> info;
    std::optional<double> elevation;
    std::optional<std::vector<double>> breakpoints;
    bool operator==(const MockupThemeTokens&) const = default;
};

// A tree owned by value: no node is shared and none links to its parent.
struct VisualNode {
    std::string id;
    VisualKind kind = VisualKind::Screen;
    std::string name;
    bool visible = true;
    MockupLayout layout;
    MockupStyle style;
    std::optional<MockupText> text;
    json::Value props = json::Value::object();
    std::optional<VisualFunctional> functional;
    VisualDetail detail = VisualDetail::Precise;
    std::vector<VisualNode> children;
    bool operator==(const VisualNode&) const = default;
};

struct MockupDoc {
    std::optional<std::string> name;
    std::optional<std::string> screen_node_id;
    MockupViewport viewport;
    MockupThemeTokens tokens;
    VisualNode root;
    bool operator==(const MockupDoc&) const = default;
};

// The version of the stored document form that the store writes.
inline constexpr std::int64_t kMockupSchemaVersion = 2;

// Reads the payload member `document`; throws json::DecodeError with the
// reader's message, which carries no position.
MockupDoc mockup_doc_from_value(const json::Value& value);
// A request's document at the reader's position, read straight from the
// request text: a key met twice is refused, and a member no record knows is
// parsed in full, so it takes no text the payload reading refuses, and what it
// takes reads as mockup_doc_from_value reads the parsed payload. Throws
// json::DecodeError.
void read_mockup_request_text(json::TextReader& reader, MockupDoc& out);
// Reads a stored document_json; any failure is invalid_argument
// "corrupt mockup document: {message} at line L column C".
MockupDoc mockup_doc_from_json(std::string_view text);

// The compact stored text. A number that is not finite has no stored form and
// is refused with invalid_argument "invalid mockup document: non-finite number",
// since a null there would make the row unreadable for good.
std::string mockup_doc_to_json(const MockupDoc& doc);
// Pretty text at the writer's current depth, for exports.
void write_visual_node_json(const VisualNode& node, json::TextWriter& writer);

// The value form (replies): sorted keys, non-finite numbers as null.
json::Value visual_node_to_value(const VisualNode& node);
// name, screen_node_id, viewport, tokens and root: the reply of mockup.resolve.
json::Value resolved_mockup_to_value(const MockupDoc& doc);
// The same reply as text, the bytes of write_compact_sorted(resolved_mockup_to_value(doc)).
void write_resolved_mockup(std::string& out, const MockupDoc& doc);

}  // namespace vx

namespace vx::json {

template <>
struct Enum<VisualKind> {
    static constexpr std::array<EnumName<VisualKind>, 32> names = {{
        {"screen", VisualKind::Screen},
        {"frame", VisualKind::Frame},
        {"panel", VisualKind::Panel},
        {"text", VisualKind::Text},
        {"button", VisualKind::Button},
        {"input", VisualKind::Input},
        {"image", VisualKind::Image},
        {"icon", VisualKind::Icon},
        {"divider", VisualKind::Divider},
        {"checkbox", VisualKind::Checkbox},
        {"link", VisualKind::Link},
        {"navbar", VisualKind::Navbar},
        {"sidebar", VisualKind::Sidebar},
        {"table", VisualKind::Table},
        {"form_field", VisualKind::FormField},
        {"card", VisualKind::Card},
        {"list", VisualKind::List},
        {"tabs", VisualKind::Tabs},
        {"chart_placeholder", VisualKind::ChartPlaceholder},
        {"avatar", VisualKind::Avatar},
        {"badge", VisualKind::Badge},
        {"progress", VisualKind::Progress},
        {"modal", VisualKind::Modal},
        {"toolbar", VisualKind::Toolbar},
        {"pagination", VisualKind::Pagination},
        {"breadcrumb", VisualKind::Breadcrumb},
        {"stat", VisualKind::Stat},
        {"health_bar", VisualKind::HealthBar},
        {"score", VisualKind::Score},
        {"minimap", VisualKind::Minimap},
        {"inventory_slot", VisualKind::InventorySlot},
        {"joystick", VisualKind::Joystick},
    }};
};

template <>
struct Enum<VisualDetail> {
    static constexpr std::array<EnumName<VisualDetail>, 3> names = {{
        {"style", VisualDetail::Style},
        {"component", VisualDetail::Component},
        {"precise", VisualDetail::Precise},
    }};
};

template <>
struct Enum<LayoutMode> {
    static constexpr std::array<EnumName<LayoutMode>, 4> names = {{
        {"absolute", LayoutMode::Absolute},
        {"row", LayoutMode::Row},
        {"column", LayoutMode::Column},
        {"grid", LayoutMode::Grid},
    }};
};

template <>
struct Enum<LayoutAlign> {
    static constexpr std::array<EnumName<LayoutAlign>, 4> names = {{
        {"start", LayoutAlign::Start},
        {"center", LayoutAlign::Center},
        {"end", LayoutAlign::End},
        {"stretch", LayoutAlign::Stretch},
    }};
};

template <>
struct Enum<LayoutJustify> {
    static constexpr std::array<EnumName<LayoutJustify>, 5> names = {{
        {"start", LayoutJustify::Start},
        {"center", LayoutJustify::Center},
        {"end", LayoutJustify::End},
        {"space_between", LayoutJustify::SpaceBetween},
        {"space_around", LayoutJustify::SpaceAround},
    }};
};

template <>
struct Enum<TextAlign> {
    static constexpr std::array<EnumName<TextAlign>, 3> names = {{
        {"left", TextAlign::Left},
        {"center", TextAlign::Center},
        {"right", TextAlign::Right},
    }};
};

template <>
struct Record<Anchors> {
    static constexpr std::string_view name = "Anchors";
    static constexpr auto fields = std::tuple{
        defaulted("left", &Anchors::left),
        defaulted("right", &Anchors::right),
        defaulted("top", &Anchors::top),
        defaulted("bottom", &Anchors::bottom),
    };
};

template <>
struct Record<MockupLayout> {
    static constexpr std::string_view name = "MockupLayout";
    static constexpr auto fields = std::tuple{
        required("x", &MockupLayout::x),
        required("y", &MockupLayout::y),
        required("w", &MockupLayout::w),
        required("h", &MockupLayout::h),
        defaulted("anchors", &MockupLayout::anchors),
        defaulted("mode", &MockupLayout::mode),
        defaulted("gap", &MockupLayout::gap),
        defaulted("padding", &MockupLayout::padding),
        defaulted("align", &MockupLayout::align),
        defaulted("justify", &MockupLayout::justify),
        defaulted("wrap", &MockupLayout::wrap),
        defaulted("columns", &MockupLayout::columns),
    };
};

template <>
struct Record<MockupViewport> {
    static constexpr std::string_view name = "MockupViewport";
    static constexpr auto fields = std::tuple{
        required("width", &MockupViewport::width),
        required("height", &MockupViewport::height),
    };
};

template <>
struct Record<MockupStyle> {
    static constexpr std::string_view name = "MockupStyle";
    static constexpr auto fields = std::tuple{
        defaulted("fill", &MockupStyle::fill),
        defaulted("border", &MockupStyle::border),
        defaulted("border_width", &MockupStyle::border_width),
        defaulted("radius", &MockupStyle::radius),
        defaulted("opacity", &MockupStyle::opacity),
    };
};

template <>
struct Record<MockupText> {
    static constexpr std::string_view name = "MockupText";
    static constexpr auto fields = std::tuple{
        defaulted("value", &MockupText::value),   defaulted("size", &MockupText::size),
        defaulted("weight", &MockupText::weight), defaulted("color", &MockupText::color),
        defaulted("align", &MockupText::align),   defaulted("max_lines", &MockupText::max_lines),
    };
};

template <>
struct Record<VisualFunctional> {
    static constexpr std::string_view name = "VisualFunctional";
    static constexpr auto fields = std::tuple{
        required("node_id", &VisualFunctional::node_id),
        defaulted("data_field", &VisualFunctional::data_field),
        defaulted("event", &VisualFunctional::event),
    };
};

template <>
struct Record<MockupThemeTokens> {
    static constexpr std::string_view name = "MockupThemeTokens";
    static constexpr std::string_view expecting = "struct MockupTokens";
    static constexpr auto fields = std::tuple{
        defaulted("background", &MockupThemeTokens::background),
        defaulted("surface", &MockupThemeTokens::surface),
        defaulted("primary", &MockupThemeTokens::primary),
        defaulted("text", &MockupThemeTokens::text),
        defaulted("muted", &MockupThemeTokens::muted),
        defaulted("border", &MockupThemeTokens::border),
        defaulted("radius", &MockupThemeTokens::radius),
        defaulted("font_family", &MockupThemeTokens::font_family),
        defaulted("spacing", &MockupThemeTokens::spacing),
        defaulted("type_scale", &MockupThemeTokens::type_scale),
        defaulted("success", &MockupThemeTokens::success),
        defaulted("warning", &MockupThemeTokens::warning),
        defaulted("danger", &MockupThemeTokens::danger),
        defaulted("info", &MockupThemeTokens::info),
        defaulted("elevation", &MockupThemeTokens::elevation),
        defaulted("breakpoints", &MockupThemeTokens::breakpoints),
    };
};

template <>
struct Record<VisualNode> {
    static constexpr std::string_view name = "VisualNode";
    static constexpr auto fields = std::tuple{
        required("id", &VisualNode::id),
        required("kind", &VisualNode::kind),
        required("name", &VisualNode::name),
        defaulted("visible", &VisualNode::visible),
        // Only an absent layout is the all-zero one; a present one needs its box.
        defaulted("layout", &VisualNode::layout),
        defaulted("style", &VisualNode::style),
        defaulted("text", &VisualNode::text),
        defaulted<ObjectCodec>("props", &VisualNode::props),
        defaulted("functional", &VisualNode::functional),
        defaulted("detail", &VisualNode::detail),
        defaulted("children", &VisualNode::children),
    };
};

template <>
struct Record<MockupDoc> {
    static constexpr std::string_view name = "MockupDoc";
    static constexpr auto fields = std::tuple{
        defaulted("name", &MockupDoc::name),         defaulted("screen_node_id", &MockupDoc::screen_node_id),
        defaulted("viewport", &MockupDoc::viewport), defaulted("tokens", &MockupDoc::tokens),
        required("root", &MockupDoc::root),
    };
};

}  // namespace vx::json
