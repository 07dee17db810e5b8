/*
 * Holds one blueprint in memory, changes it by small edits, and exchanges it with the core by
 * saving, validating, importing and applying proposals. An edit changes the document, marks it
 * unsaved and notifies; a store operation replaces the document with what the core returned and
 * marks it clean. Writes share a gate with imports: a plain save is refused while an import is
 * being stored, others are held and run in order once the gate is released. The import steps that
 * take a connection touch no controller state, so a worker can run them and leave only the opening
 * of the result to the controller.
 */
#include "state/editor_controller.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTransform>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "common/ids.h"
#include "common/json_blank_squeeze.h"
#include "common/json_parse.h"
#include "common/json_reader.h"
#include "core/import_gate.h"
#include "l10n/localized_text.h"
#include "services/saved_file.h"
#include "state/canvas_scene.h"

namespace vx::app {

namespace {

using canvas::kSceneWidth;
// A backstop for the layering in autoLayout, which normally ends sooner, in the first round that
// raises no layer. It also bounds the depth: one round places one more step of a chain.
constexpr int kLayerRoundLimit = 5000;

// %1 the path, %2 the reason.
constexpr Text kCannotWrite{"Could not write %1: %2", "No se pudo escribir %1: %2"};
constexpr Text kCannotRead{"Could not read %1: %2", "No se pudo leer %1: %2"};
// %1 the JSON library's message.
constexpr Text kNotJson{"The file is not valid JSON: %1", "El archivo no es JSON válido: %1"};
constexpr Text kNotObject{"The file does not hold a JSON object", "El archivo no contiene un objeto JSON"};
// %1 the depth, %2 the path.
constexpr Text kTooDeep{
    "Nested more than %1 levels deep, so it is not imported: %2. A blueprint file imports when it is nested "
    "at most %1 levels deep.",
    "Anida más de %1 niveles y no se importa: %2. Un archivo de blueprint se importa cuando anida %1 "
    "niveles como mucho."};
// %1 the path, %2 the core's request size in MiB.
constexpr Text kTooLargeToImport{
    "Too large to import: %1. A blueprint file imports when its content, as it goes to the core without the "
    "blanks between values, takes at most %2 MiB.",
    "Demasiado grande para importarse: %1. Un archivo de blueprint se importa cuando su contenido, tal como "
    "va al núcleo sin los espacios entre valores, ocupa %2 MiB como mucho."};

// %1 the path, %2 the core's reply size in MiB.
constexpr Text kStoredTooLarge{
    "Too large to import: %1. The blueprint it holds takes more than %2 MiB as the core stores it, more than "
    "the core's reply may hold, so nothing was stored.",
    "Demasiado grande para importarse: %1. El blueprint que contiene ocupa más de %2 MiB tal como lo guarda "
    "el núcleo, más de lo que puede llevar su respuesta, así que no se guardó nada."};
// The core's refusal of a reply past its limit; what the op wrote is rolled
// back with it.
const QString kReplyTooLarge = QStringLiteral("Respuesta demasiado grande:");
constexpr Text kSaveWaitsForImport{
    "Not saved: an import is being stored. Save again once it is; the edits are kept.",
    "No se guardó: se está guardando una importación. Vuelva a guardar cuando termine; los cambios se "
    "conservan."};
// %1 the core's reply size in MiB.
constexpr Text kReportTooLarge{
    "Its validation report takes more than %1 MiB, more than the core's reply may hold, so it is shown "
    "without one.",
    "Su informe de validación ocupa más de %1 MiB, más de lo que puede llevar la respuesta del núcleo, así "
    "que se muestra sin él."};

// The size of one read, 1 MiB. The squeezed text is measured after each piece, so it passes the
// limit by at most this much before the import is refused.
constexpr qint64 kImportPieceBytes = 1 << 20;

// Atomic because it is set through setImportHook and read on the import's worker, possibly at the
// same time.
std::atomic<EditorController::ImportHook> importHook{nullptr};

QString inForce(const LocalizedText& text) {
    return text.in(AppLocalizations::of());
}

FileTooLargeError tooLargeToImport(const QString& path) {
    // The limit is in bytes; shifting right by 20 gives whole MiB for the message.
    return FileTooLargeError(inForce(LocalizedText::filled(
        kTooLargeToImport, path, QString::number(VermiluxCore::kMaxRequestBytes >> 20))));
}

// The JSON library's message with its place in the squeezed text replaced
// by the place in the file.
QString placedParseMessage(const Json::parse_error& error, const QString& path) {
    QString message = QString::fromUtf8(error.what());
    SqueezedPlace place(error.byte);
    try {
        QFile file;
        openRegular(file, path, ChosenFile::blueprint);
        std::vector<char> piece(std::size_t{kImportPieceBytes});
        for (qint64 got = 0; (got = file.read(piece.data(), kImportPieceBytes)) > 0;)
            if (!place.feed(std::string_view(piece.data(), std::size_t(got)))) break;
    } catch (const AppException&) {
        return message;  // gone since it was read: the message as it is
    }
    static const QRegularExpression where(QStringLiteral("line \\d+, column \\d+"));
    const QRegularExpressionMatch match = where.match(message);
    // A message without a position in this form is returned as the library wrote it.
    if (match.hasMatch()) message.replace(match.capturedStart(), match.capturedLength(), place.text());
    return message;
}

// The match rests on the opening words of the core's message as well as its code, so
// kReplyTooLarge must follow any change of that wording.
bool isReplyTooLarge(const CoreException& error) {
    return error.code() == QLatin1String("invalid_argument") && error.message().startsWith(kReplyTooLarge);
}

}  // namespace

EditorController::EditorController(VermiluxCore* core, Blueprint blueprint_, QObject* parent)
    : QObject(parent), blueprint(std::move(blueprint_)), core_(core) {
    // Queued: a write that leaves the gate on this thread must not run the
    // held ones from inside itself.
    connect(
        &ImportGate::instance(), &ImportGate::released, this, [this] { runHeldWrites(); },
        Qt::QueuedConnection);
}

EditorController::~EditorController() = default;

void EditorController::notify() {
    emit changed();
}

// The common end of the edits below. The counter rises even when the blueprint is already unsaved,
// so a further edit can be told from the one before, which the flag alone cannot show.
void EditorController::_touch() {
    dirty = true;
    ++edits;
    notify();
}

void EditorController::reportActionError(const std::optional<QString>& message) {
    actionError = message;
    notify();
}

// ---- Queries ----

QList<const BlueprintNode*> EditorController::visibleNodes() const {
    QList<const BlueprintNode*> nodes;
    // At the root the current container is empty and matches the nodes without a parent. The
    // pointers lead into the node list and end with the next insertion or removal.
    for (const BlueprintNode& node : blueprint.nodes)
        if (flatView || node.parentId == currentContainerId) nodes.append(&node);
    return nodes;
}

// Both ends must be on show. A connection that leaves the current level is left out here and
// counted by externalConnections for the node that stays visible.
QList<const BlueprintConnection*> EditorController::visibleConnections() const {
    QSet<QString> visible;
    for (const BlueprintNode* node : visibleNodes())
        visible.insert(node->id);
    QList<const BlueprintConnection*> connections;
    for (const BlueprintConnection& c : blueprint.connections)
        if (visible.contains(c.source) && visible.contains(c.target)) connections.append(&c);
    return connections;
}

const BlueprintNode* EditorController::selectedNode() const {
    return selectedNodeId ? blueprint.nodeById(*selectedNodeId) : nullptr;
}

const BlueprintConnection* EditorController::selectedConnection() const {
    return selectedConnectionId ? blueprint.connectionById(*selectedConnectionId) : nullptr;
}

QStringList EditorController::selectedNodeIds() const {
    return multiSelection;
}

QString EditorController::level() const {
    // A container id that names no node counts as the root.
    const BlueprintNode* container = currentContainerId ? blueprint.nodeById(*currentContainerId) : nullptr;
    if (!container) return QStringLiteral("Arquitecto");
    switch (container->kind) {
    case NodeKind::application:
    case NodeKind::system:
    case NodeKind::subsystem:
        return QStringLiteral("Ingeniero");
    default:
        return QStringLiteral("Implementador");
    }
}

// Climbs from the current container by parent ids and puts each one in front, so c inside b inside
// a comes out as a, b, c. A parent id that names no node ends the walk, and the root gives an
// empty path.
QList<const BlueprintNode*> EditorController::breadcrumb() const {
    QList<const BlueprintNode*> path;
    QSet<QString> seen;  // a containment cycle ends the walk instead of looping
    std::optional<QString> id = currentContainerId;
    while (id && !seen.contains(*id)) {
        const BlueprintNode* node = blueprint.nodeById(*id);
        if (!node) break;
        seen.insert(*id);
        path.prepend(node);
        id = node->parentId;
    }
    return path;
}

QList<const BlueprintConnection*> EditorController::connectionsOf(const QString& nodeId) const {
    QList<const BlueprintConnection*> connections;
    for (const BlueprintConnection& c : blueprint.connections)
        if (c.source == nodeId || c.target == nodeId) connections.append(&c);
    return connections;
}

int EditorController::childCount(const QString& nodeId) const {
    int count = 0;
    for (const BlueprintNode& node : blueprint.nodes)
        if (node.parentId == nodeId) ++count;
    return count;
}

// Counts the node's connections whose other end is not on show. With a and b in the current
// container and x outside, a to b adds nothing and x to a adds one. In the flat view only a
// connection to a node that does not exist can count.
int EditorController::externalConnections(const QString& nodeId) const {
    QSet<QString> visible;
    for (const BlueprintNode* node : visibleNodes())
        visible.insert(node->id);
    int count = 0;
    for (const BlueprintConnection& c : blueprint.connections) {
        if ((c.source == nodeId && !visible.contains(c.target)) ||
            (c.target == nodeId && !visible.contains(c.source)))
            ++count;
    }
    return count;
}

double EditorController::cardHeight(const QString& nodeId) const {
    return collapsedIds.contains(nodeId) ? kCollapsedCardHeight : kCardHeight;
}

// ---- Selection and navigation ----

void EditorController::selectNode(const QString& id) {
    // An unknown id changes nothing and does not notify. The selection steps here keep nodes and
    // connections apart: choosing one side clears the other, so deleteSelection knows which is
    // meant.
    if (!blueprint.nodeById(id)) return;
    multiSelection = {id};
    selectedNodeId = id;
    selectedConnectionId.reset();
    notify();
}

void EditorController::toggleNodeSelection(const QString& id) {
    if (!blueprint.nodeById(id)) return;
    if (multiSelection.contains(id)) {
        multiSelection.removeAll(id);
    } else {
        multiSelection.append(id);
    }
    // A node just dropped from a non-empty set stays the one the inspector shows.
    if (multiSelection.isEmpty()) {
        selectedNodeId.reset();
    } else {
        selectedNodeId = id;
    }
    selectedConnectionId.reset();
    notify();
}

void EditorController::selectConnection(const QString& id) {
    if (!blueprint.connectionById(id)) return;
    selectedConnectionId = id;
    selectedNodeId.reset();
    multiSelection.clear();
    notify();
}

void EditorController::clearSelection() {
    selectedNodeId.reset();
    selectedConnectionId.reset();
    multiSelection.clear();
    notify();
}

void EditorController::goToNode(const QString& id) {
    const BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    // Opens the level the node lies on, since its card would otherwise not be among the visible
    // nodes.
    currentContainerId = node->parentId;
    multiSelection = {id};
    selectedNodeId = id;
    selectedConnectionId.reset();
    notify();
}

void EditorController::requestFocus(const QString& id) {
    if (!blueprint.nodeById(id)) return;
    // This notifies once before the request is set, so listeners first see the right level and
    // only with the second notification the node to focus.
    goToNode(id);
    focusRequestId = id;
    notify();
}

void EditorController::enterContainer(const QString& id) {
    const BlueprintNode* node = blueprint.nodeById(id);
    // Only container kinds can be entered; a child shown at another level would have no card to
    // return to.
    if (!node || !isContainer(node->kind)) return;
    currentContainerId = id;
    collapsedIds.remove(id);
    // The selection belongs to the level being left. This call also sends the notification for the
    // new container.
    clearSelection();
}

void EditorController::goToRoot() {
    currentContainerId.reset();
    clearSelection();
}

void EditorController::toggleCollapse(const QString& id) {
    if (!blueprint.nodeById(id)) return;
    // remove returns false when the id was not in the set, so exactly one of the two happens.
    if (!collapsedIds.remove(id)) collapsedIds.insert(id);
    notify();
}

// ---- View switches ----

void EditorController::toggleFlatView() {
    flatView = !flatView;
    notify();
}

void EditorController::toggleSelectionMode() {
    selectionMode = !selectionMode;
    notify();
}

void EditorController::toggleConsole() {
    consoleOpen = !consoleOpen;
    notify();
}

void EditorController::setAssistSet(std::optional<FunctionSet> set) {
    assistSet = std::move(set);
    notify();
}

// Scales and centres the view so that the visible nodes fit. Each node counts as a box of fixed
// size, whether its card is collapsed or not. Without nodes or before the viewport has a size, the
// view stays as it is, which also avoids a scale of zero.
void EditorController::fitToContent() {
    const QList<const BlueprintNode*> nodes = visibleNodes();
    if (nodes.isEmpty() || viewportSize.width() <= 0 || viewportSize.height() <= 0) return;
    double minX = nodes.first()->position.x;
    double minY = nodes.first()->position.y;
    double maxX = minX + kFitBoxWidth;
    double maxY = minY + kFitBoxHeight;
    for (const BlueprintNode* node : nodes) {
        minX = std::min(minX, node->position.x);
        minY = std::min(minY, node->position.y);
        maxX = std::max(maxX, node->position.x + kFitBoxWidth);
        maxY = std::max(maxY, node->position.y + kFitBoxHeight);
    }
    // The 160 leaves 80 units free on each side. Content 840 by 440 in a viewport of 1000 by 900
    // gives the smaller of 1000/1000 and 900/600, so the scale is 1. The clamp keeps a single node
    // from filling the window and a huge layout from shrinking below 0.2.
    const double scale = std::clamp(
        std::min(viewportSize.width() / (maxX - minX + 160), viewportSize.height() / (maxY - minY + 160)),
        0.2, 1.6);
    // QTransform applies the last call to a point first: the middle of the content moves to the
    // origin, is scaled there, and then moves to the middle of the viewport. Another order would
    // let the scale shift the centre.
    QTransform t;
    t.translate(viewportSize.width() / 2, viewportSize.height() / 2);
    t.scale(scale, scale);
    t.translate(-(minX + maxX) / 2, -(minY + maxY) / 2);
    transform.set(t);
    notify();
}

void EditorController::focusNodeInViewport(const QString& id, const QSizeF& size) {
    const BlueprintNode* node = blueprint.nodeById(id);
    if (!node || size.width() <= 0 || size.height() <= 0) return;
    // The zoom in use is kept; only the position changes, unlike in fitToContent.
    const double scale = transform.scale();
    QTransform t;
    t.translate(size.width() / 2, size.height() / 2);
    t.scale(scale, scale);
    t.translate(-(node->position.x + kFitBoxWidth / 2), -(node->position.y + kFitBoxHeight / 2));
    transform.set(t);
    notify();
}

// ---- Edits ----

void EditorController::addNode(NodeKind kind, const Position& position, const QString& name) {
    BlueprintNode node(newId(), kind, name, currentContainerId, position);
    // Copied before the node is moved into the list, because the selection below still needs it.
    const QString id = node.id;
    blueprint.nodes.append(std::move(node));
    selectedNodeId = id;
    selectedConnectionId.reset();
    multiSelection = {id};
    _touch();
}

void EditorController::moveNode(const QString& id, const QPointF& delta) {
    BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    // The delta is added to the stored position as given, so it must already be in blueprint units
    // and not in screen pixels.
    node->position.x += delta.x();
    node->position.y += delta.y();
    _touch();
}

void EditorController::renameNode(const QString& id, const QString& name) {
    BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    node->name = name;
    _touch();
}

void EditorController::setNodeDescription(const QString& id, const QString& text) {
    BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    node->description = text;
    _touch();
}

void EditorController::setNodeKind(const QString& id, NodeKind kind) {
    BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    node->kind = kind;
    _touch();
}

void EditorController::setNodeProperty(const QString& id, const QString& key, const Json& value) {
    BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    // Writing by key into a JSON value that is neither an object nor null throws, so any other
    // form is replaced by an empty object first.
    if (!node->properties.is_object()) node->properties = Json::object();
    node->properties[toStdString(key)] = value;
    _touch();
}

void EditorController::removeNodeProperty(const QString& id, const QString& key) {
    BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    if (node->properties.is_object()) node->properties.erase(toStdString(key));
    _touch();
}

void EditorController::updateSpec(const QString& id, std::optional<ComponentSpec> spec) {
    BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    // nullopt takes the spec away.
    node->spec = std::move(spec);
    _touch();
}

void EditorController::removeNode(const QString& id) {
    const BlueprintNode* node = blueprint.nodeById(id);
    if (!node) return;
    // Copied because the node pointer is no longer valid once the list has been changed. The
    // children and the open container both need this parent afterwards.
    const std::optional<QString> parent = node->parentId;
    blueprint.nodes.removeIf([&](const BlueprintNode& n) { return n.id == id; });
    // The children move up one level; their own connections stay.
    for (BlueprintNode& n : blueprint.nodes)
        if (n.parentId == id) n.parentId = parent;
    // A connection left without one of its ends would name a node that no longer exists.
    blueprint.connections.removeIf(
        [&](const BlueprintConnection& c) { return c.source == id || c.target == id; });
    collapsedIds.remove(id);
    multiSelection.removeAll(id);
    // When the node removed is the open container, the view steps out to its parent; otherwise it
    // would show a level that cannot be reached.
    if (currentContainerId == id) currentContainerId = parent;
    if (selectedNodeId == id) selectedNodeId.reset();
    _touch();
}

void EditorController::editBlueprint(const std::optional<QString>& name,
                                     const std::optional<QString>& description) {
    // A missing argument leaves its field alone; an empty string is a value and clears it.
    if (name) blueprint.name = *name;
    if (description) blueprint.description = *description;
    _touch();
}

void EditorController::startConnection(const QString& nodeId) {
    if (!blueprint.nodeById(nodeId)) return;
    // Opens the pending state that completeConnection or cancelPending closes. The pointer is
    // empty until the first updatePendingPointer, so a position from an earlier drag is not shown.
    pendingSourceId = nodeId;
    pendingPointer.reset();
    notify();
}

void EditorController::updatePendingPointer(const QPointF& point) {
    pendingPointer = point;
    notify();
}

// The kind follows from the ends: a data node on either side makes a data flow, anything else a
// flow. Ending on the source itself adds nothing.
void EditorController::completeConnection(const QString& targetId) {
    if (pendingSourceId && *pendingSourceId != targetId) {
        const BlueprintNode* source = blueprint.nodeById(*pendingSourceId);
        const BlueprintNode* target = blueprint.nodeById(targetId);
        const bool data =
            (source && source->kind == NodeKind::data) || (target && target->kind == NodeKind::data);
        addConnection(*pendingSourceId, targetId, data ? ConnectionKind::dataFlow : ConnectionKind::flow);
    }
    // Runs whether or not a connection was added, so the pending state ends also when
    // addConnection refused the pair.
    cancelPending();
}

void EditorController::cancelPending() {
    pendingSourceId.reset();
    pendingPointer.reset();
    notify();
}

void EditorController::addConnection(const QString& source, const QString& target, ConnectionKind kind) {
    // A connection to a node that does not exist would only be refused at save.
    if (source == target || !blueprint.nodeById(source) || !blueprint.nodeById(target)) return;
    // Only the same source, target and kind together count as a duplicate: b to a beside a to b,
    // or a second kind between the same nodes, is accepted.
    for (const BlueprintConnection& c : blueprint.connections)
        if (c.source == source && c.target == target && c.kind == kind) return;
    BlueprintConnection connection(newId(), source, target, kind);
    const QString id = connection.id;
    blueprint.connections.append(std::move(connection));
    selectedConnectionId = id;
    selectedNodeId.reset();
    multiSelection.clear();
    _touch();
}

void EditorController::setConnectionLabel(const QString& id, const QString& label) {
    BlueprintConnection* c = blueprint.connectionById(id);
    if (!c) return;
    // An empty text is stored as no label, so that the two do not exist side by side.
    c->label = label.isEmpty() ? std::nullopt : std::optional<QString>(label);
    _touch();
}

void EditorController::setConnectionDescription(const QString& id, const QString& text) {
    BlueprintConnection* c = blueprint.connectionById(id);
    if (!c) return;
    c->description = text;
    _touch();
}

void EditorController::setConnectionKind(const QString& id, ConnectionKind kind) {
    BlueprintConnection* c = blueprint.connectionById(id);
    if (!c) return;
    c->kind = kind;
    _touch();
}

void EditorController::removeConnection(const QString& id) {
    // Removing nothing must not mark the blueprint unsaved.
    if (!blueprint.connectionById(id)) return;
    blueprint.connections.removeIf([&](const BlueprintConnection& c) { return c.id == id; });
    if (selectedConnectionId == id) selectedConnectionId.reset();
    _touch();
}

// Nodes come first: the selected connection is removed only when no node is in the set. Each node
// removed goes through removeNode, so its children move up and it counts as an edit of its own.
void EditorController::deleteSelection() {
    if (multiSelection.isEmpty()) {
        if (selectedConnectionId) removeConnection(*selectedConnectionId);
        return;
    }
    // removeNode takes ids out of multiSelection, so the loop must run over a copy.
    const QStringList ids = multiSelection;
    for (const QString& id : ids)
        removeNode(id);
    multiSelection.clear();
    selectedNodeId.reset();
}

// Places the visible nodes in columns by their distance along flow connections, then sorts each
// column by name. With a to b, b to c and a to c, the first round puts b and c in layer 1 and the
// second raises c to 2. The three cards land at x 80, 380 and 680, all at y 405.
void EditorController::autoLayout() {
    // The visible nodes, writable.
    QList<BlueprintNode*> nodes;
    for (BlueprintNode& node : blueprint.nodes)
        if (flatView || node.parentId == currentContainerId) nodes.append(&node);
    if (nodes.isEmpty()) return;
    const int count = int(nodes.size());

    QHash<QString, int> inDegree;
    QHash<QString, QStringList> successors;
    for (const BlueprintNode* node : nodes) {
        inDegree.insert(node->id, 0);
        successors.insert(node->id, {});
    }
    // Only flow connections between visible nodes shape the columns. Other kinds, and ends outside
    // this level, must not count, or a node could have a predecessor that is never laid out and so
    // never become a root.
    for (const BlueprintConnection& c : blueprint.connections) {
        if (c.kind != ConnectionKind::flow || !inDegree.contains(c.source) || !inDegree.contains(c.target))
            continue;
        successors[c.source].append(c.target);
        ++inDegree[c.target];
    }

    QStringList roots;
    for (const BlueprintNode* node : nodes)
        if (inDegree.value(node->id) == 0) roots.append(node->id);
    // Sorting makes the start independent of the order of the node list.
    std::sort(roots.begin(), roots.end());
    // Without a node free of incoming flow the visible nodes form cycles, and the walk needs some
    // place to start.
    if (roots.isEmpty()) roots.append(nodes.first()->id);

    // Longest-path layering. On a flow cycle layers would rise without end, so
    // a layer never exceeds count - 1 and the loop stops once none rose.
    QHash<QString, int> layer;
    for (const QString& root : roots)
        layer.insert(root, 0);
    QStringList frontier = roots;
    for (int round = 0; !frontier.isEmpty() && round < kLayerRoundLimit; ++round) {
        QStringList next;
        bool rose = false;
        for (const QString& id : frontier) {
            // A node found again by a longer path is raised, so it ends to the right of its
            // predecessors unless a cycle makes that impossible.
            const int candidate = layer.value(id) + 1;
            for (const QString& s : successors.value(id)) {
                const auto it = layer.constFind(s);
                if (candidate <= count - 1 && (it == layer.constEnd() || *it < candidate)) {
                    layer.insert(s, candidate);
                    rose = true;
                }
                if (!next.contains(s)) next.append(s);
            }
        }
        if (!rose) break;
        frontier = next;
    }

    // Groups by layer, in order of first appearance.
    QList<int> layerOrder;
    QHash<int, QList<BlueprintNode*>> groups;
    for (BlueprintNode* node : nodes) {
        // A node the walk did not reach, such as one on a cycle apart from the roots, falls into
        // layer 0.
        const int l = layer.value(node->id, 0);
        if (!groups.contains(l)) layerOrder.append(l);
        groups[l].append(node);
    }

    double minX = 0, maxRight = 0, minY = 0;
    bool first = true;
    for (const int l : layerOrder) {
        QList<BlueprintNode*>& group = groups[l];
        // The stable sort keeps nodes whose names differ only in case in the order of the node
        // list.
        std::stable_sort(group.begin(), group.end(), [](const BlueprintNode* a, const BlueprintNode* b) {
            return a->name.toLower() < b->name.toLower();
        });
        const int g = int(group.size());
        for (int h = 0; h < g; ++h) {
            Position& p = group[h]->position;
            p.x = l * 300.0 + 80;
            // The term with g centres each column on the same height: one card lies at 405, three
            // lie at 255, 405 and 555. From seven cards on the top one becomes negative, 80 - 525
            // + 400 = -45, which the shift below makes up for.
            p.y = h * 150.0 + 80 - g * 75.0 + 400;
            minX = first ? p.x : std::min(minX, p.x);
            maxRight = first ? p.x + kCardWidth : std::max(maxRight, p.x + kCardWidth);
            minY = first ? p.y : std::min(minY, p.y);
            first = false;
        }
    }

    // Tall columns would start above the scene box and long chains run past
    // its right edge: shift the whole layout back inside.
    const double dy = minY < 0 ? -minY : 0;
    double dx = maxRight > kSceneWidth ? kSceneWidth - maxRight : 0;
    // The shift to the left stops where the leftmost card reaches x 0. With a first column at 80
    // it is therefore never more than 80.
    dx = std::max(dx, -minX);
    if (dx != 0 || dy != 0) {
        for (BlueprintNode* node : nodes) {
            node->position.x += dx;
            node->position.y += dy;
        }
    }

    _touch();
    fitToContent();
}

// ---- Store operations ----

void EditorController::save(const QString& summary) {
    // Does not wait for the gate, since that would hold up the caller for the length of an import.
    // The refusal goes to saveError and the edits stay; saveWhenWritable is the variant that
    // queues instead.
    const ImportGateHold hold(ImportGateHold::Mode::ifFree);
    if (!hold.holds()) {
        saveError = inForce(LocalizedText::of(kSaveWaitsForImport));
        notify();
        return;
    }
    store(summary);
}

// Expects the import gate to be held by its caller. Stores the document, takes over the core's
// version of it and then validates that version. A refusal by the core ends in saveError without a
// throw, while any other failure is passed on after the saving flag is cleared.
void EditorController::store(const QString& summary) {
    saving = true;
    saveError.reset();
    actionError.reset();
    notify();
    try {
        blueprint = core_->saveBlueprint(blueprint.id, blueprint.documentPayload(), summary);
        dirty = false;
        // Sent as soon as the core has the blueprint, before the validation, so a validation that
        // fails does not hide the store.
        emit stored();
    } catch (const CoreException& error) {
        saveError = error.message();
        // A refusal over validation carries its own issues. They become the report, and the
        // warnings of the last one are kept because a refusal brings errors only.
        if (error.isValidation()) {
            ValidationReport refused;
            refused.errors = error.issues();
            refused.errorsTotal = error.issueCount();
            if (report) refused.warnings = report->warnings;
            report = refused;
            validatedBlueprintId = blueprint.id;
        }
        saving = false;
        notify();
        return;
    } catch (...) {
        // A flag left on here would make saveWhenWritable return at once from then on.
        saving = false;
        notify();
        throw;
    }
    try {
        // The save has already succeeded here: a throw from this step reaches the caller with the
        // blueprint stored and marked clean.
        report = validateOn(*core_, blueprint.documentPayload());
        validatedBlueprintId = blueprint.id;
    } catch (...) {
        saving = false;
        notify();
        throw;
    }
    saving = false;
    notify();
}

// Runs the write at once and returns true, or queues it and returns false. The write runs with the
// gate held. An exception reaches the caller only when the write ran at once; from the queue it
// ends in actionError.
bool EditorController::whenWritable(std::function<void()> write) {
    // Writes already waiting go first, even when the gate is free, so that the order in which they
    // were given is kept.
    if (heldWrites_.isEmpty()) {
        const ImportGateHold hold(ImportGateHold::Mode::ifFree);
        if (hold.holds()) {
            write();
            return true;
        }
    }
    heldWrites_.append(std::move(write));
    return false;
}

// Runs when the gate reports its release. The gate is taken anew for each write, so another import
// can come in between two of them; the rest then stays queued for the next release.
void EditorController::runHeldWrites() {
    if (heldWrites_.isEmpty()) return;
    while (!heldWrites_.isEmpty()) {
        const ImportGateHold hold(ImportGateHold::Mode::ifFree);
        // Another import came first: its end brings the rest back here.
        if (!hold.holds()) return;
        // Taken off the queue before it runs, so a write that throws is not tried again and does
        // not block those behind it.
        const std::function<void()> write = heldWrites_.takeFirst();
        try {
            write();
        } catch (const std::exception& error) {
            saveHeld = false;
            actionError = errorMessage(error);
        }
    }
    notify();
}

void EditorController::saveWhenWritable() {
    // One held save is enough: it stores the document as it is when its turn comes, with the edits
    // made while it waited.
    if (saving || saveHeld) return;
    const QString id = blueprint.id;
    const bool ran = whenWritable([this, id] {
        saveHeld = false;
        // Edits given to a blueprint since replaced are not saved into another.
        if (blueprint.id == id) store(QString());
    });
    if (!ran) {
        // Shown at once, so that listeners can tell a waiting save from one that was not asked
        // for.
        saveHeld = true;
        notify();
    }
}

void EditorController::takeValidation(const QString& blueprintId,
                                      std::optional<ValidationReport> validation) {
    // The validation may have been asked for before another blueprint took this one's place; its
    // report would then describe the wrong document.
    if (blueprint.id != blueprintId) return;
    keepValidation(std::move(validation));
    notify();
}

// The report and the id it belongs to change together. nullopt records that this blueprint has no
// report, which is not the same as one without errors.
void EditorController::keepValidation(std::optional<ValidationReport> validation) {
    report = std::move(validation);
    validatedBlueprintId = blueprint.id;
}

// Uses only the connection and the document passed in, so the window and a worker can both call
// it, each with its own connection. A report past the reply limit becomes a message in the
// language in force; other failures pass unchanged.
ValidationReport EditorController::validateOn(VermiluxCore& core, const Json& document) {
    try {
        return core.validate(document);
    } catch (const CoreException& error) {
        // The core's own text of it is Spanish only.
        if (!isReplyTooLarge(error)) throw;
        throw AppException(inForce(
            LocalizedText::filled(kReportTooLarge, QString::number(VermiluxCore::kMaxRequestBytes >> 20))));
    }
}

void EditorController::runValidation() {
    // Held apart until the core has answered, so a throw leaves the previous report and its id
    // untouched.
    ValidationReport result = validateOn(*core_, blueprint.documentPayload());
    report = std::move(result);
    validatedBlueprintId = blueprint.id;
    notify();
}

void EditorController::revalidateAfterStore() {
    try {
        runValidation();
    } catch (...) {
        // runValidation notifies only when it succeeds. The blueprint has already been replaced by
        // the callers, so listeners must hear of that even when the validation throws.
        notify();
        throw;
    }
}

QString EditorController::suggestedExportFileName(const QString& blueprintName) {
    return safeFileName(blueprintName) + QStringLiteral(".vermilux.json");
}

void EditorController::exportToFile(const QString& path) {
    exportInto(*core_, blueprint.id, path);
}

// Writes what the core has stored under the id. Edits not yet saved are in the controller only and
// do not reach the file.
void EditorController::exportInto(VermiluxCore& core, const QString& blueprintId, const QString& path) {
    const Json document = core.exportBlueprint(blueprintId);
    const std::string text = document.dump(2);
    if (const std::optional<QString> failure = replaceFileWith(path, QByteArray::fromStdString(text)))
        throw AppException(inForce(LocalizedText::filled(kCannotWrite, path, *failure)));
}

// The whole import on the controller's own connection, in the caller's thread. The blueprint is
// opened without a report first and validated after that, so a failing validation still leaves it
// in the editor.
void EditorController::importFromFile(const QString& path) {
    Blueprint imported = importInto(*core_, blueprint.projectId, readImportFile(path), path);
    openImported(std::move(imported), std::nullopt);
    revalidateAfterStore();
}

// Reads piece by piece, drops the blanks between values on the way and parses what is left. The
// size limit applies to that rest, so a heavily indented file may be larger on disk than the limit
// and still be imported.
Json EditorController::readImportFile(const QString& path, const std::atomic<bool>* stop) {
    QFile file;
    try {
        openRegular(file, path, ChosenFile::blueprint);
    } catch (const NotRegularFileError&) {
        // Passed on as it is, while other failures to open the file are reworded with the path and
        // the reason.
        throw;
    } catch (const AppException& error) {
        throw AppException(inForce(LocalizedText::filled(kCannotRead, path, error.message())));
    }
    std::string text;
    // What stays of a file is never more than the file, and the read stops
    // one piece past the core's request size.
    text.reserve(std::size_t(std::min(file.size(), VermiluxCore::kMaxRequestBytes + kImportPieceBytes)));
    JsonBlankSqueeze squeeze;
    std::vector<char> piece(std::size_t{kImportPieceBytes});
    while (true) {
        // Gives a null value and no error when stopped, so the caller must look at its flag before
        // using the result.
        if (stop && *stop) return {};
        const qint64 got = file.read(piece.data(), kImportPieceBytes);
        if (got < 0)
            throw AppException(inForce(LocalizedText::filled(kCannotRead, path, file.errorString())));
        if (got == 0) break;
        squeeze.feed(std::string_view(piece.data(), std::size_t(got)), text);
        // Never more than the core takes, whatever the file's size.
        if (qint64(text.size()) > VermiluxCore::kMaxRequestBytes) throw tooLargeToImport(path);
    }
    Json object;
    try {
        // Refused here, not by the core: the value would be copied and
        // written one call per level on its way there.
        object = parseOrderedJson(text, true, VermiluxCore::kMaxImportFileDepth);
    } catch (const Json::parse_error& error) {
        throw FormatError(inForce(LocalizedText::filled(kNotJson, placedParseMessage(error, path))));
    } catch (const Json::out_of_range& error) {
        // A number past what a double holds.
        throw FormatError(inForce(LocalizedText::filled(kNotJson, QString::fromUtf8(error.what()))));
    } catch (const JsonNestingError&) {
        throw FormatError(inForce(
            LocalizedText::filled(kTooDeep, QString::number(VermiluxCore::kMaxImportFileDepth), path)));
    }
    if (!object.is_object()) throw TypeError(inForce(LocalizedText::of(kNotObject)));
    return object;
}

// Turns the two size refusals, of the request going in and of the reply coming back, into messages
// that name the file. Other errors of the core pass unchanged.
Blueprint EditorController::importInto(VermiluxCore& core, const QString& projectId, Json file,
                                       const QString& path) {
    try {
        return core.importBlueprint(projectId, std::move(file));
    } catch (const RequestTooLargeError&) {
        throw tooLargeToImport(path);
    } catch (const CoreException& error) {
        // The stored form adds what the file may leave out (empty fields,
        // number forms), so a file that fits the request can still grow
        // past the reply.
        if (!isReplyTooLarge(error)) throw;
        throw FileTooLargeError(inForce(LocalizedText::filled(
            kStoredTooLarge, path, QString::number(VermiluxCore::kMaxRequestBytes >> 20))));
    }
}

void EditorController::setImportHook(ImportHook hook) {
    importHook = hook;
}

// Reads, stores and validates on a worker and returns what it has instead of throwing. An error
// without a blueprint means nothing was imported; an error beside a blueprint means it is stored
// but has no report. The drop flag is looked at between the steps, since a step under way in the
// core is not interrupted.
EditorController::ImportOutcome EditorController::importOnWorker(OwnConnection& connection,
                                                                 const QString& path,
                                                                 const QString& projectId,
                                                                 const ImportDrop& drop) {
    const std::atomic<bool>& dropped = drop.dropped;
    ImportOutcome outcome;
    try {
        Json file = readImportFile(path, &dropped);
        if (const ImportHook hook = importHook) hook("read");
        if (dropped) return outcome;
        // Asked for only after the file was read and the drop checked, so a bad file or a dropped
        // import opens no connection here.
        VermiluxCore& core = connection.core();
        // One import in the core at a time: a second one waits here, on its
        // worker, not in the core's busy timeout.
        const ImportGateHold hold(ImportGateHold::Mode::wait);
        // The wait for the gate can be long, so the flag is checked again right before the step
        // that writes.
        if (dropped) return outcome;
        outcome.blueprint = importInto(core, projectId, std::move(file), path);
    } catch (const std::exception& error) {
        outcome.error = errorMessage(error);
        return outcome;
    }
    // The gate's hold ended with the block above, so the validation does not keep other writes
    // waiting, and removeImported can take the gate for itself.
    if (const ImportHook hook = importHook) hook("stored");
    try {
        if (!dropped) outcome.report = validateOn(connection.core(), outcome.blueprint->documentPayload());
    } catch (const std::exception& error) {
        outcome.error = errorMessage(error);
    }
    // Dropped after it was stored: the blueprint is deleted again unless the drop asks to keep it.
    // The empty outcome then says that nothing is left to open.
    if (dropped && !drop.keepStored) {
        try {
            removeImported(connection.core(), outcome.blueprint->id);
            return {};
        } catch (const std::exception&) {
            // The window sees the drop too, and removes it then.
        }
    }
    return outcome;
}

void EditorController::removeImported(VermiluxCore& core, const QString& blueprintId) {
    // Waits for the gate, so the calling thread stands still while another import is being stored.
    const ImportGateHold hold(ImportGateHold::Mode::wait);
    core.call(QStringLiteral("blueprint.delete"), Json{{"blueprint_id", toStdString(blueprintId)}});
}

// Shows a blueprint the core has already stored, hence clean from the start. The open container
// goes because its id belongs to the document shown before.
void EditorController::openImported(Blueprint imported, std::optional<ValidationReport> validation) {
    blueprint = std::move(imported);
    ++replacements;
    currentContainerId.reset();
    dirty = false;
    // Without a validation no report of the blueprint shown before stays.
    keepValidation(std::move(validation));
    // Its notification comes after the document, the report and the container are all set, so
    // listeners see them together.
    clearSelection();
    emit stored();
}

void EditorController::approveProposal(const QString& nodeId) {
    replaceWhenWritable(true,
                        [this, nodeId](const QString& id) { return core_->approveProposal(id, nodeId); });
}

void EditorController::rejectProposal(const QString& nodeId) {
    replaceWhenWritable(true,
                        [this, nodeId](const QString& id) { return core_->rejectProposal(id, nodeId); });
}

void EditorController::applyAutofix(const Json& changeset, const QString& summary) {
    // The changeset and the summary are captured by value because the write may run after this
    // call has returned.
    replaceWhenWritable(false, [this, changeset, summary](const QString& id) {
        return Blueprint::fromJson(core_->applyChangesetRaw(id, changeset, summary));
    });
}

// The shared path of steps in which the core changes the stored blueprint and returns the new one.
// The editor takes over that result whole, so edits not yet saved are not in it.
void EditorController::replaceWhenWritable(bool clearsActionError,
                                           std::function<Blueprint(const QString& blueprintId)> fromCore) {
    const QString id = blueprint.id;
    const bool ran = whenWritable([this, id, clearsActionError, fromCore = std::move(fromCore)] {
        // A held write may come up after another blueprint was opened here; its result must not
        // replace that one.
        if (blueprint.id != id) return;
        if (clearsActionError) actionError.reset();
        // When the core throws, the assignment does not happen and the blueprint in the editor
        // stays as it was.
        blueprint = fromCore(id);
        ++replacements;
        // What the editor shows is what the core stored.
        dirty = false;
        emit stored();
        revalidateAfterStore();
    });
    if (!ran) notify();
}

void EditorController::replaceDocument(Blueprint replacement) {
    blueprint = std::move(replacement);
    ++replacements;
    dirty = false;
    multiSelection.clear();
    selectedNodeId.reset();
    selectedConnectionId.reset();
    // Unlike openImported, this keeps the open container when the new document still has it, so
    // the user stays on the same level.
    if (currentContainerId && !blueprint.nodeById(*currentContainerId)) currentContainerId.reset();
    emit stored();
    revalidateAfterStore();
}

void EditorController::dispose() {
    // Cuts the listeners of the transform and of the controller, so no later signal reaches a
    // screen. The connection from the import gate has the controller as its receiver and stays
    // until the controller is destroyed.
    transform.disconnect();
    disconnect();
}

}  // namespace vx::app
