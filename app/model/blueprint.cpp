/*
 * Moves projects, blueprints and their parts between JSON and the model's structs. Every fromJson
 * here insists on an object first and then picks out members by key through the read helpers,
 * where the helper chosen decides whether a member may be missing. Blueprint conversion goes down
 * through nodes and connections to positions and specs, so a change to a node's JSON shows in both
 * the full form and the document payload. The types without a toJson are only ever read here.
 * Lookups by id walk the blueprint's own lists and hand out pointers into them.
 */
#include "model/blueprint.h"

#include "common/json_reader.h"

namespace vx::app {

Position Position::fromJson(const Json& json) {
    read::requireObject(json, "la posición");
    // Both members are doubles, so swapping the two reads would still compile; they must follow
    // the order x, y of the struct.
    return Position{read::requiredReal(json, "x"), read::requiredReal(json, "y")};
}

Json Position::toJson() const {
    Json j = Json::object();
    j["x"] = x;
    j["y"] = y;
    return j;
}

// The id, the name and both times must be there. The description and the path may be missing and
// are then empty.
Project Project::fromJson(const Json& json) {
    read::requireObject(json, "el proyecto");
    Project p;
    p.id = read::requiredText(json, "id");
    p.name = read::requiredText(json, "name");
    p.description = read::textOrEmpty(json, "description");
    p.path = read::textOrEmpty(json, "path");
    p.createdAt = read::requiredTime(json, "created_at");
    p.updatedAt = read::requiredTime(json, "updated_at");
    return p;
}

Json Project::toJson() const {
    Json j = Json::object();
    j["id"] = toStdString(id);
    j["name"] = toStdString(name);
    j["description"] = toStdString(description);
    j["path"] = toStdString(path);
    // Times are written as numbers of milliseconds, not as date texts.
    j["created_at"] = read::millisOf(createdAt);
    j["updated_at"] = read::millisOf(updatedAt);
    return j;
}

// Texts are taken by value and moved in, so a caller passing a temporary pays for no copy. Members
// not named here keep the header's defaults: empty description, an empty object for the
// properties, no spec.
BlueprintNode::BlueprintNode(QString id_, NodeKind kind_, QString name_, std::optional<QString> parentId_,
                             Position position_)
    : id(std::move(id_)),
      kind(kind_),
      name(std::move(name_)),
      parentId(std::move(parentId_)),
      position(position_) {}

BlueprintNode BlueprintNode::fromJson(const Json& json) {
    read::requireObject(json, "el nodo");
    BlueprintNode n;
    n.id = read::requiredText(json, "id");
    // The kind travels as its wire text: fromWire reads it here and wireValue writes it in toJson,
    // so both depend on the same enum table.
    n.kind = fromWire<NodeKind>(read::requiredText(json, "kind"));
    n.name = read::requiredText(json, "name");
    n.description = read::textOrEmpty(json, "description");
    n.properties = read::objectOrEmpty(json, "properties");
    n.position = Position::fromJson(read::requiredObject(json, "position"));
    n.parentId = read::textOrNone(json, "parent_id");
    // The spec is parsed only when one is given; otherwise the optional stays empty, which is how
    // the rest of the code tells a node without a spec.
    if (auto spec = read::objectOrNone(json, "spec")) n.spec = ComponentSpec::fromJson(*spec);
    return n;
}

Json BlueprintNode::toJson() const {
    Json j = Json::object();
    j["id"] = toStdString(id);
    j["kind"] = toStdString(wireValue(kind));
    j["name"] = toStdString(name);
    j["description"] = toStdString(description);
    j["properties"] = properties;
    j["position"] = position.toJson();
    j["parent_id"] = textOrNull(parentId);
    // A node without a spec still writes the key, with null as its value.
    j["spec"] = spec ? spec->toJson() : Json(nullptr);
    return j;
}

BlueprintConnection::BlueprintConnection(QString id_, QString source_, QString target_, ConnectionKind kind_)
    : id(std::move(id_)), source(std::move(source_)), target(std::move(target_)), kind(kind_) {}

// Source and target are kept as plain ids and are not matched against the blueprint's nodes at
// this point.
BlueprintConnection BlueprintConnection::fromJson(const Json& json) {
    read::requireObject(json, "la conexión");
    BlueprintConnection c;
    c.id = read::requiredText(json, "id");
    c.source = read::requiredText(json, "source");
    c.target = read::requiredText(json, "target");
    c.kind = fromWire<ConnectionKind>(read::requiredText(json, "kind"));
    c.label = read::textOrNone(json, "label");
    c.description = read::textOrEmpty(json, "description");
    return c;
}

Json BlueprintConnection::toJson() const {
    Json j = Json::object();
    j["id"] = toStdString(id);
    j["source"] = toStdString(source);
    j["target"] = toStdString(target);
    j["kind"] = toStdString(wireValue(kind));
    // The label can be absent, which differs from an empty one, so it goes through textOrNull. The
    // description has no absent state and is written as text even when empty.
    j["label"] = textOrNull(label);
    j["description"] = toStdString(description);
    return j;
}

namespace {

// The list starts as an explicit array because a default Json is null: a blueprint without nodes
// must give [] and not null. List order is kept.
Json nodesToJson(const QList<BlueprintNode>& nodes) {
    Json list = Json::array();
    for (const BlueprintNode& node : nodes)
        list.push_back(node.toJson());
    return list;
}

// Follows the same rule as nodesToJson: no connections give [], and the order stays.
Json connectionsToJson(const QList<BlueprintConnection>& connections) {
    Json list = Json::array();
    for (const BlueprintConnection& connection : connections)
        list.push_back(connection.toJson());
    return list;
}

}  // namespace

Blueprint Blueprint::fromJson(const Json& json) {
    read::requireObject(json, "el blueprint");
    Blueprint b;
    b.id = read::requiredText(json, "id");
    b.projectId = read::requiredText(json, "project_id");
    b.name = read::requiredText(json, "name");
    b.description = read::textOrEmpty(json, "description");
    b.schemaVersion = read::requiredNumber(json, "schema_version");
    b.revision = read::requiredNumber(json, "revision");
    b.createdAt = read::requiredTime(json, "created_at");
    b.updatedAt = read::requiredTime(json, "updated_at");
    b.nodes =
        read::objectList<BlueprintNode>(json, "nodes", read::ListRule::required, BlueprintNode::fromJson);
    b.connections = read::objectList<BlueprintConnection>(json, "connections", read::ListRule::required,
                                                          BlueprintConnection::fromJson);
    // Metadata is kept as raw JSON, so keys this struct knows nothing of survive a read and a
    // write. ProjectBrief looks for its "brief" member in here.
    b.metadata = read::objectOrEmpty(json, "metadata");
    return b;
}

Json Blueprint::toJson() const {
    Json j = Json::object();
    j["id"] = toStdString(id);
    j["project_id"] = toStdString(projectId);
    j["name"] = toStdString(name);
    j["description"] = toStdString(description);
    j["schema_version"] = schemaVersion;
    j["revision"] = revision;
    j["created_at"] = read::millisOf(createdAt);
    j["updated_at"] = read::millisOf(updatedAt);
    j["nodes"] = nodesToJson(nodes);
    j["connections"] = connectionsToJson(connections);
    j["metadata"] = metadata;
    return j;
}

// Holds only the content that can be edited. The id, project id, schema version, revision and
// times of toJson are left out, so a new content member of Blueprint has to be added in both
// methods.
Json Blueprint::documentPayload() const {
    Json j = Json::object();
    j["name"] = toStdString(name);
    j["description"] = toStdString(description);
    j["nodes"] = nodesToJson(nodes);
    j["connections"] = connectionsToJson(connections);
    j["metadata"] = metadata;
    return j;
}

// The pointer leads into the list itself, so edits through it change this blueprint, and adding or
// removing nodes may leave it dangling. Looping over the non-const list first detaches it from any
// copy that shares its data, so such edits do not reach other Blueprint copies.
BlueprintNode* Blueprint::nodeById(const QString& nodeId) {
    for (BlueprintNode& node : nodes) {
        if (node.id == nodeId) return &node;
    }
    return nullptr;
}

const BlueprintNode* Blueprint::nodeById(const QString& nodeId) const {
    return const_cast<Blueprint*>(this)->nodeById(nodeId);
}

// The pointer obeys the same rule as that of nodeById: use it before the connection list changes.
BlueprintConnection* Blueprint::connectionById(const QString& connectionId) {
    for (BlueprintConnection& connection : connections) {
        if (connection.id == connectionId) return &connection;
    }
    return nullptr;
}

const BlueprintConnection* Blueprint::connectionById(const QString& connectionId) const {
    return const_cast<Blueprint*>(this)->connectionById(connectionId);
}

// Several reads drop their result. They stay for their checks, so that an item lacking its project
// id or times is refused like one lacking its id; removing them would widen what is accepted.
BlueprintSummary BlueprintSummary::fromJson(const Json& json) {
    read::requireObject(json, "el resumen del blueprint");
    BlueprintSummary s;
    s.id = read::requiredText(json, "id");
    read::requiredText(json, "project_id");
    s.name = read::requiredText(json, "name");
    read::textOrNone(json, "description");
    read::requiredNumber(json, "schema_version");
    s.revision = read::requiredNumber(json, "revision");
    read::requiredTime(json, "created_at");
    read::requiredTime(json, "updated_at");
    return s;
}

ValidationReport ValidationReport::fromJson(const Json& json) {
    read::requireObject(json, "el informe de validación");
    ValidationReport r;
    r.errors = read::objectList<ValidationIssue>(json, "errors", read::ListRule::required,
                                                 ValidationIssue::fromJson);
    r.warnings = read::objectList<ValidationIssue>(json, "warnings", read::ListRule::required,
                                                   ValidationIssue::fromJson);
    // The core lists the first issues of a large report and counts them all.
    r.errorsTotal = read::integerOrNone(json, "error_count");
    // Without a count the optional stays empty and warningTotal() uses the list's size. Three
    // listed warnings and no warning_count give 3; 100 listed beside a warning_count of 250 give
    // 250.
    r.warningsTotal = read::integerOrNone(json, "warning_count");
    return r;
}

// The project and blueprint ids are checked but not kept. The revision stays optional, so an entry
// without one is not confused with revision 0.
HistoryEntry HistoryEntry::fromJson(const Json& json) {
    read::requireObject(json, "la entrada del historial");
    HistoryEntry h;
    h.id = read::requiredNumber(json, "id");
    read::requiredText(json, "project_id");
    read::textOrNone(json, "blueprint_id");
    h.revision = read::numberOrNone(json, "revision");
    h.action = read::requiredText(json, "action");
    h.summary = read::textOrEmpty(json, "summary");
    h.createdAt = read::requiredTime(json, "created_at");
    return h;
}

CoreInfo CoreInfo::fromJson(const Json& json) {
    read::requireObject(json, "la información del núcleo");
    CoreInfo info;
    info.abiVersion = read::requiredNumber(json, "abi_version");
    info.coreVersion = read::requiredText(json, "core_version");
    // Checked for presence only; CoreInfo has no member for it.
    read::requiredNumber(json, "schema_version");
    return info;
}

AgentRole AgentRole::fromJson(const Json& json) {
    read::requireObject(json, "el rol");
    // All five members are texts, so the compiler would not notice a wrong order. The reads must
    // follow the order in which AgentRole declares its members.
    return AgentRole{read::requiredText(json, "id"), read::requiredText(json, "name"),
                     read::requiredText(json, "level"), read::requiredText(json, "scope"),
                     read::requiredText(json, "responsibility")};
}

}  // namespace vx::app
