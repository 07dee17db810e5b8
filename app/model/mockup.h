// Screen mockups: the document with its tree of visual nodes, stored mockups,
// list items, validation reports, and the app's ready-made mockups.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/wire_enum.h"

namespace vx::app {

// A new kind needs a row in the traits table below. The switches over this enum have a default
// branch, so the compiler is unlikely to point out a kind that was forgotten there.
enum class VisualKind {
    screen,
    frame,
    panel,
    text,
    button,
    input,
    image,
    icon,
    divider,
    checkbox,
    link,
    navbar,
    sidebar,
    table,
    formField,
    card,
    list,
    tabs,
    chartPlaceholder,
    avatar,
    badge,
    progress,
    modal,
    toolbar,
    pagination,
    breadcrumb,
    stat,
    healthBar,
    score,
    minimap,
    inventorySlot,
    joystick,
};

template <>
struct WireEnumTraits<VisualKind> {
    static constexpr const char* typeName = "VisualKind";
    // The second and third columns differ for four kinds: form_field, chart_placeholder,
    // health_bar and inventory_slot. The row count must follow the enum.
    static constexpr std::array<WireEntry<VisualKind>, 32> entries{{
        {VisualKind::screen, "screen", "screen"},
        {VisualKind::frame, "frame", "frame"},
        {VisualKind::panel, "panel", "panel"},
        {VisualKind::text, "text", "text"},
        {VisualKind::button, "button", "button"},
        {VisualKind::input, "input", "input"},
        {VisualKind::image, "image", "image"},
        {VisualKind::icon, "icon", "icon"},
        {VisualKind::divider, "divider", "divider"},
        {VisualKind::checkbox, "checkbox", "checkbox"},
        {VisualKind::link, "link", "link"},
        {VisualKind::navbar, "navbar", "navbar"},
        {VisualKind::sidebar, "sidebar", "sidebar"},
        {VisualKind::table, "table", "table"},
        {VisualKind::formField, "formField", "form_field"},
        {VisualKind::card, "card", "card"},
        {VisualKind::list, "list", "list"},
        {VisualKind::tabs, "tabs", "tabs"},
        {VisualKind::chartPlaceholder, "chartPlaceholder", "chart_placeholder"},
        {VisualKind::avatar, "avatar", "avatar"},
        {VisualKind::badge, "badge", "badge"},
        {VisualKind::progress, "progress", "progress"},
        {VisualKind::modal, "modal", "modal"},
        {VisualKind::toolbar, "toolbar", "toolbar"},
        {VisualKind::pagination, "pagination", "pagination"},
        {VisualKind::breadcrumb, "breadcrumb", "breadcrumb"},
        {VisualKind::stat, "stat", "stat"},
        {VisualKind::healthBar, "healthBar", "health_bar"},
        {VisualKind::score, "score", "score"},
        {VisualKind::minimap, "minimap", "minimap"},
        {VisualKind::inventorySlot, "inventorySlot", "inventory_slot"},
        {VisualKind::joystick, "joystick", "joystick"},
    }};
    // Unlike the node and connection kinds, an unlisted text is no error: "carousel" would load as
    // a panel. The text itself is not kept, so saving the node writes it as a panel.
    static VisualKind unknown(const QString&) { return VisualKind::panel; }
};

// Overload of the NodeKind test. Four of its kinds, navbar, sidebar, toolbar and modal, are
// containers that also draw their own text.
bool isContainer(VisualKind kind);

// All four off is the default, and also what a layout gets when its "anchors" is not an object.
struct MockupAnchors {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;

    static MockupAnchors fromJson(const Json& json);
    Json toJson() const;
};

// Mode, align and justify stay free text and are not checked against a list, so an unexpected word
// survives loading and saving.
struct MockupLayout {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    MockupAnchors anchors;
    QString mode = QStringLiteral("absolute");
    double gap = 0;
    double padding = 0;
    QString align = QStringLiteral("start");
    QString justify = QStringLiteral("start");
    bool wrap = false;
    qint64 columns = 0;

    static MockupLayout fromJson(const Json& json);
    Json toJson() const;
};

// No fill or border is a state of its own, apart from an empty string, and is written as null.
struct MockupStyle {
    std::optional<QString> fill;
    std::optional<QString> border;
    double borderWidth = 0;
    double radius = 0;
    double opacity = 1;

    static MockupStyle fromJson(const Json& json);
    Json toJson() const;
};

// The fallbacks in MockupText::fromJson repeat these defaults: size 14, weight 400, aligned left.
struct MockupText {
    QString value;
    double size = 14;
    qint64 weight = 400;
    std::optional<QString> color;
    QString align = QStringLiteral("left");
    qint64 maxLines = 0;

    static MockupText fromJson(const Json& json);
    Json toJson() const;
};

// Owns its children by value, so copying a node copies the whole subtree below it. There is no
// link to the parent.
struct VisualNode {
    QString id;
    VisualKind kind = VisualKind::panel;
    QString name;
    MockupLayout layout;
    bool visible = true;
    MockupStyle style;
    std::optional<MockupText> text;
    // Kept as raw JSON since the members depend on the kind. On the root it also holds the id of
    // the prompt project.
    Json props = Json::object();
    std::optional<Json> functional;
    QString detail = QStringLiteral("precise");
    // A std::vector accepts an element type that is still incomplete, which lets a node hold nodes
    // of its own type.
    std::vector<VisualNode> children;

    static VisualNode fromJson(const Json& json);
    Json toJson() const;
};

// The constructor needs a name argument, even if it is nullopt, so this type and any struct that
// holds it have no default constructor.
struct MockupDoc {
    std::optional<QString> name;
    std::optional<QString> screenNodeId;  // the blueprint screen node that the mockup draws
    // The same 960 by 600 stands in the constructor's defaults and in MockupDoc::fromJson; change
    // the three together.
    double width = 960;
    double height = 600;
    Json tokens = Json::object();
    VisualNode root;

    // Without a root the document gets a fresh screen root of the viewport's size.
    explicit MockupDoc(std::optional<QString> name, std::optional<QString> screenNodeId = std::nullopt,
                       double width = 960, double height = 600, Json tokens = Json::object(),
                       std::optional<VisualNode> root = std::nullopt);

    static MockupDoc fromJson(const Json& json);
    Json toJson() const;

    // The owning prompt project, kept in the root's props under "prompt_project_id".
    std::optional<QString> promptProjectId() const;
    // Passing nullopt or an empty string removes the entry.
    void setPromptProjectId(const std::optional<QString>& id);
};

// A stored mockup: the row and its document arrive as one flat object.
struct Mockup {
    // Mockup::fromJson fills these fields by position, so their order is part of that code.
    QString id;
    QString projectId;
    QString name;
    qint64 revision = 0;
    // Carries its own optional name, read from the same JSON member as the name above. Changing
    // one does not change the other.
    MockupDoc document;

    static Mockup fromJson(const Json& json);
};

// The list item has no document; the full Mockup is needed for the node tree.
struct MockupSummary {
    QString id;
    QString projectId;
    QString name;
    qint64 revision = 0;

    static MockupSummary fromJson(const Json& json);
};

struct MockupIssue {
    QString message;
    QString severity = QStringLiteral("warning");

    static MockupIssue fromJson(const Json& json);
};

// Starts as not valid, so a report that was never filled in does not pass for a good one.
struct MockupValidationReport {
    bool valid = false;
    QList<MockupIssue> errors;
    QList<MockupIssue> warnings;

    static MockupValidationReport fromJson(const Json& json);
};

// The reply of mockup.seed_login.
struct LoginMockupSeed {
    // The mockup has no default, so a seed must be created with its mockup at hand.
    bool created = false;
    Mockup mockup;
};

// A design document's reference to the stored mockup `mockupId`, members in
// the order the core writes them.
Json mockupReference(const QString& mockupId, const QString& name, const QString& screen = QString());

// A ready-made mockup of the app's catalogue.
struct PrefabMockup {
    QString id;
    QString title;
    QString description;
    QString domain;
    QString platform;
    QStringList outline;
    Json doc = Json::object();

    // None when the entry has no id or no document.
    static std::optional<PrefabMockup> fromJson(const Json& json);
};

}  // namespace vx::app
