/*
 * Converts mockups between JSON and the app's value types. Mockup::fromJson reads the members of
 * the row and hands the same flat object to MockupDoc::fromJson, which builds the node tree
 * through VisualNode::fromJson, and that one calls itself for the children. The toJson methods
 * walk the document down in the same way. The fallbacks passed to the read helpers repeat the
 * default member values of the structs, so both must change together. Summaries, validation
 * reports and ready-made mockups are read here but not written.
 */
#include "model/mockup.h"

#include "common/json_reader.h"

namespace vx::app {

namespace {

// Reals are always written with a decimal point, as the core reads them.
Json real(double value) {
    return Json(value);
}

}  // namespace

// Panel is listed, and it is also the kind given to unlisted wire texts, so a node of an unlisted
// kind still counts as a container. Kinds without a case are leaves.
bool isContainer(VisualKind kind) {
    switch (kind) {
    case VisualKind::screen:
    case VisualKind::frame:
    case VisualKind::panel:
    case VisualKind::card:
    case VisualKind::modal:
    case VisualKind::navbar:
    case VisualKind::sidebar:
    case VisualKind::toolbar:
        return true;
    default:
        return false;
    }
}

// The values fill the struct by position: left, right, top, bottom. All four are bool, so a
// swapped pair would still compile.
MockupAnchors MockupAnchors::fromJson(const Json& json) {
    return MockupAnchors{read::exactlyTrue(json, "left"), read::exactlyTrue(json, "right"),
                         read::exactlyTrue(json, "top"), read::exactlyTrue(json, "bottom")};
}

Json MockupAnchors::toJson() const {
    Json j = Json::object();
    j["left"] = left;
    j["right"] = right;
    j["top"] = top;
    j["bottom"] = bottom;
    return j;
}

MockupLayout MockupLayout::fromJson(const Json& json) {
    read::requireObject(json, "el layout");
    MockupLayout l;
    l.x = read::realOr(json, "x", 0);
    l.y = read::realOr(json, "y", 0);
    l.w = read::realOr(json, "w", 0);
    l.h = read::realOr(json, "h", 0);
    // The one tolerant object member: anything but an object means no anchors.
    const Json* anchors = read::find(json, "anchors");
    if (anchors && anchors->is_object()) l.anchors = MockupAnchors::fromJson(*anchors);
    l.mode = read::textOr(json, "mode", QStringLiteral("absolute"));
    l.gap = read::realOr(json, "gap", 0);
    l.padding = read::realOr(json, "padding", 0);
    l.align = read::textOr(json, "align", QStringLiteral("start"));
    l.justify = read::textOr(json, "justify", QStringLiteral("start"));
    l.wrap = read::exactlyTrue(json, "wrap");
    l.columns = read::numberOr(json, "columns", 0);
    return l;
}

// Writes every member, defaults included. A layout read from {} comes back with mode "absolute",
// align "start" and zero sizes spelled out.
Json MockupLayout::toJson() const {
    Json j = Json::object();
    j["x"] = real(x);
    j["y"] = real(y);
    j["w"] = real(w);
    j["h"] = real(h);
    j["anchors"] = anchors.toJson();
    j["mode"] = toStdString(mode);
    j["gap"] = real(gap);
    j["padding"] = real(padding);
    j["align"] = toStdString(align);
    j["justify"] = toStdString(justify);
    j["wrap"] = wrap;
    j["columns"] = columns;
    return j;
}

MockupStyle MockupStyle::fromJson(const Json& json) {
    read::requireObject(json, "el estilo");
    MockupStyle s;
    s.fill = read::textOrNone(json, "fill");
    s.border = read::textOrNone(json, "border");
    s.borderWidth = read::realOr(json, "border_width", 0);
    s.radius = read::realOr(json, "radius", 0);
    // Falls back to 1 and not to 0 like the other numbers, since a style that omits its opacity
    // would otherwise be fully transparent.
    s.opacity = read::realOr(json, "opacity", 1);
    return s;
}

Json MockupStyle::toJson() const {
    Json j = Json::object();
    // A missing fill or border keeps its key in the output, so the object has the same five
    // members whatever the style holds.
    j["fill"] = textOrNull(fill);
    j["border"] = textOrNull(border);
    j["border_width"] = real(borderWidth);
    j["radius"] = real(radius);
    j["opacity"] = real(opacity);
    return j;
}

MockupText MockupText::fromJson(const Json& json) {
    read::requireObject(json, "el texto");
    MockupText t;
    // A text object without a value gives an empty string, which is still a text; a node without
    // any text is the separate case that VisualNode handles.
    t.value = read::textOrEmpty(json, "value");
    t.size = read::realOr(json, "size", 14);
    t.weight = read::numberOr(json, "weight", 400);
    t.color = read::textOrNone(json, "color");
    t.align = read::textOr(json, "align", QStringLiteral("left"));
    t.maxLines = read::numberOr(json, "max_lines", 0);
    return t;
}

Json MockupText::toJson() const {
    Json j = Json::object();
    j["value"] = toStdString(value);
    j["size"] = size;
    j["weight"] = weight;
    j["color"] = textOrNull(color);
    j["align"] = toStdString(align);
    j["max_lines"] = maxLines;
    return j;
}

// Builds the node and, through the children list, its whole subtree; the recursion goes as deep as
// the JSON is nested. Only id, kind and name are read as required, the rest has a fallback.
VisualNode VisualNode::fromJson(const Json& json) {
    read::requireObject(json, "el nodo visual");
    VisualNode n;
    n.id = read::requiredText(json, "id");
    // An unlisted kind does not stop the load: the traits of VisualKind turn it into a panel.
    n.kind = fromWire<VisualKind>(read::requiredText(json, "kind"));
    n.name = read::requiredText(json, "name");
    // Uses the opposite test to wrap and the anchors, because a node is visible by default and
    // those flags are off by default.
    n.visible = read::notFalse(json, "visible");
    // A node without a layout or style is read from an empty object, so it gets the same fallbacks
    // as one whose object has no members.
    n.layout = MockupLayout::fromJson(read::objectOrEmpty(json, "layout"));
    n.style = MockupStyle::fromJson(read::objectOrEmpty(json, "style"));
    if (auto text = read::objectOrNone(json, "text")) n.text = MockupText::fromJson(*text);
    n.props = read::objectOrEmpty(json, "props");
    n.functional = read::objectOrNone(json, "functional");
    n.detail = read::textOr(json, "detail", QStringLiteral("precise"));
    const QList<VisualNode> children =
        read::objectList<VisualNode>(json, "children", read::ListRule::orEmpty, VisualNode::fromJson);
    // The reader returns a QList while the node stores a std::vector, so the children are copied
    // over in their order.
    n.children.assign(children.begin(), children.end());
    return n;
}

Json VisualNode::toJson() const {
    Json j = Json::object();
    j["id"] = toStdString(id);
    j["kind"] = toStdString(wireValue(kind));
    j["name"] = toStdString(name);
    j["visible"] = visible;
    j["layout"] = layout.toJson();
    j["style"] = style.toJson();
    // Text and functional keep their key even when the node has none: the value is then null,
    // which the readers above take as optional.
    j["text"] = text ? text->toJson() : Json(nullptr);
    j["props"] = props;
    j["functional"] = functional ? *functional : Json(nullptr);
    j["detail"] = toStdString(detail);
    // Starts as an array so that a leaf writes [] and not null.
    Json list = Json::array();
    for (const VisualNode& child : children)
        list.push_back(child.toJson());
    j["children"] = std::move(list);
    return j;
}

// The parameters end in an underscore so that the body below works on the members. That matters
// for the name, screen id and tokens, which have been moved out of their parameters by then.
MockupDoc::MockupDoc(std::optional<QString> name_, std::optional<QString> screenNodeId_, double width_,
                     double height_, Json tokens_, std::optional<VisualNode> root_)
    : name(std::move(name_)),
      screenNodeId(std::move(screenNodeId_)),
      width(width_),
      height(height_),
      tokens(std::move(tokens_)) {
    // A given root is taken as it is: its layout is not resized to the viewport. Only the fresh
    // root takes the size, so a document made with just a name starts with a 960 by 600 screen.
    if (root_) {
        root = std::move(*root_);
    } else {
        root.id = QStringLiteral("v-screen");
        root.kind = VisualKind::screen;
        root.name = QStringLiteral("Pantalla");
        root.layout.w = width;
        root.layout.h = height;
    }
}

// The root is required here, so the fresh screen root of the constructor serves documents made in
// code and not loaded ones.
MockupDoc MockupDoc::fromJson(const Json& json) {
    read::requireObject(json, "el documento del mockup");
    auto name = read::textOrNone(json, "name");
    auto screenNodeId = read::textOrNone(json, "screen_node_id");
    // Each side falls back on its own: a viewport with only a width of 1280 gives 1280 by 600, and
    // no viewport at all gives 960 by 600.
    const Json viewport = read::objectOrEmpty(json, "viewport");
    const double width = read::realOr(viewport, "width", 960);
    const double height = read::realOr(viewport, "height", 600);
    Json tokens = read::objectOrEmpty(json, "tokens");
    VisualNode root = VisualNode::fromJson(read::requiredObject(json, "root"));
    return MockupDoc(std::move(name), std::move(screenNodeId), width, height, std::move(tokens),
                     std::move(root));
}

Json MockupDoc::toJson() const {
    Json j = Json::object();
    j["name"] = textOrNull(name);
    j["screen_node_id"] = textOrNull(screenNodeId);
    // Width and height are plain members of the struct but sit inside "viewport" in the JSON, so
    // they are nested again here.
    Json viewport = Json::object();
    viewport["width"] = real(width);
    viewport["height"] = real(height);
    j["viewport"] = std::move(viewport);
    j["tokens"] = tokens;
    j["root"] = root.toJson();
    return j;
}

std::optional<QString> MockupDoc::promptProjectId() const {
    return read::textOrNone(root.props, "prompt_project_id");
}

// An empty id counts as no id and removes the member, so an empty string is never stored. Removing
// a member that is not there does nothing.
void MockupDoc::setPromptProjectId(const std::optional<QString>& id) {
    // Setting or erasing by key throws on a JSON value such as an array or a number, so props of
    // another type are first replaced by an empty object and their old content is lost.
    if (!root.props.is_object()) root.props = Json::object();
    if (id && !id->isEmpty()) {
        root.props["prompt_project_id"] = toStdString(*id);
    } else {
        root.props.erase("prompt_project_id");
    }
}

// Collects the parts in locals and builds the Mockup at the end, because MockupDoc has no default
// constructor and an empty Mockup cannot be created first.
Mockup Mockup::fromJson(const Json& json) {
    read::requireObject(json, "el mockup");
    QString id = read::requiredText(json, "id");
    QString projectId = read::textOrEmpty(json, "project_id");
    // The result is dropped, here and for the status and the two times below: a Mockup has no
    // field for them.
    read::textOrNone(json, "blueprint_id");
    QString name = read::requiredText(json, "name");
    const qint64 revision = read::numberOr(json, "revision", 0);
    read::textOrNone(json, "status");
    // Gets the whole object again, so "name" is read twice: as the required name of the mockup and
    // as the optional name of the document.
    MockupDoc document = MockupDoc::fromJson(json);
    read::numberOrNone(json, "created_at");
    read::numberOrNone(json, "updated_at");
    return Mockup{std::move(id), std::move(projectId), std::move(name), revision, std::move(document)};
}

// Reads the same row members as Mockup::fromJson but no root or viewport, so a list item needs no
// node tree.
MockupSummary MockupSummary::fromJson(const Json& json) {
    read::requireObject(json, "el resumen del mockup");
    MockupSummary s;
    s.id = read::requiredText(json, "id");
    s.projectId = read::textOrEmpty(json, "project_id");
    read::textOrNone(json, "blueprint_id");
    s.name = read::requiredText(json, "name");
    s.revision = read::numberOr(json, "revision", 0);
    read::textOrNone(json, "status");
    read::numberOrNone(json, "updated_at");
    return s;
}

MockupIssue MockupIssue::fromJson(const Json& json) {
    read::requireObject(json, "la incidencia del mockup");
    MockupIssue issue;
    read::textOrNone(json, "code");
    issue.message = read::textOrEmpty(json, "message");
    // The fallback does not know which list the issue came from: an entry of "errors" without a
    // severity also reads "warning".
    issue.severity = read::textOr(json, "severity", QStringLiteral("warning"));
    return issue;
}

MockupValidationReport MockupValidationReport::fromJson(const Json& json) {
    read::requireObject(json, "el informe de validación del mockup");
    MockupValidationReport r;
    // Taken from the reply and not worked out from the lists, so an empty error list does not make
    // a report valid.
    r.valid = read::exactlyTrue(json, "valid");
    r.errors = read::objectList<MockupIssue>(json, "errors", read::ListRule::orEmpty, MockupIssue::fromJson);
    r.warnings =
        read::objectList<MockupIssue>(json, "warnings", read::ListRule::orEmpty, MockupIssue::fromJson);
    return r;
}

Json mockupReference(const QString& mockupId, const QString& name, const QString& screen) {
    // A braced list of pairs that each start with a string becomes a JSON object. The notes always
    // start empty.
    return Json{{"mockup_id", mockupId.toStdString()},
                {"name", name.toStdString()},
                {"screen", screen.toStdString()},
                {"notes", ""}};
}

// An entry without a usable id or document gives no value instead of an error, so a caller can
// skip it and go on with the rest.
std::optional<PrefabMockup> PrefabMockup::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const Json* id = read::find(json, "id");
    const Json* doc = read::find(json, "doc");
    // The type test must come before get_ref, which throws when the value is not a string.
    if (!id || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    if (!doc || !doc->is_object()) return std::nullopt;
    PrefabMockup p;
    p.id = toQString(id->get_ref<const std::string&>());
    // Without a title the entry shows its id, so the id has to be set first.
    p.title = read::textOr(json, "title", p.id);
    p.description = read::textOrEmpty(json, "description");
    p.domain = read::textOrEmpty(json, "domain");
    p.platform = read::textOrEmpty(json, "platform");
    p.outline = read::filteredTextList(json, "outline");
    // Copied as raw JSON: the members of the document are not checked here but when someone reads
    // it as a MockupDoc.
    p.doc = *doc;
    return p;
}

}  // namespace vx::app
