// The diagrams editor: a card per diagram with its canvas, node rows, node
// references and connections. Structural changes are laid out again by the
// core, quietly.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/json_reader.h"
#include "services/prompt_project_editor.h"
#include "state/diagram_units.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/theme.h"
#include "ui/promptproject/diagram_canvas.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

// Each Text here gives the English wording first and the Spanish second, so a change to one
// usually needs the matching change in the other.
constexpr Text kAddDiagram{"Add diagram", "Añadir diagrama"};
constexpr Text kCoreLayout{"Auto-layout is computed by the core: same diagram, same result.",
                           "El autoordenamiento lo calcula el núcleo: mismo diagrama, mismo resultado."};
constexpr Text kNoDiagrams{
    "No diagrams yet. Add one and connect its nodes; not every project needs diagrams.",
    "Sin diagramas. Añade uno y conéctalos: no todos los proyectos los necesitan."};
constexpr Text kDiagramsEditorTitle{"Title", "Título"};
constexpr Text kDiagramsEditorType{"Type", "Tipo"};
// Shared by the remove buttons of the diagram, its node rows and its connection rows, so the
// wording has to suit all three.
constexpr Text kDiagramsEditorRemove{"Remove", "Quitar"};
constexpr Text kDragHint{"Drag nodes to place them; Auto-layout recomputes from the layers.",
                         "Arrastra los nodos para colocarlos; Autoordenar recalcula desde las capas."};
constexpr Text kExpand{"Expand diagram", "Ampliar diagrama"};
constexpr Text kCollapse{"Collapse diagram", "Reducir diagrama"};
constexpr Text kAutoLayout{"Auto-layout", "Autoordenar"};
constexpr Text kAddNode{"Add node", "Añadir nodo"};
constexpr Text kConnect{"Connect nodes", "Conectar nodos"};
constexpr Text kNoNodes{"No nodes yet: add one and then connect them.",
                        "Sin nodos todavía: añade uno y después conéctalos."};
constexpr Text kNodes{"Nodes", "Nodos"};
constexpr Text kLabel{"Label", "Etiqueta"};
constexpr Text kGroup{"Layer or group", "Capa o grupo"};
constexpr Text kReferences{"References", "Referencias"};
constexpr Text kNodeLinks{"References (requirement:FR-001, entity:customers)",
                          "Referencias (requirement:FR-001, entity:clientes)"};
constexpr Text kConnections{"Connections", "Conexiones"};
constexpr Text kFrom{"From", "Origen"};
constexpr Text kTo{"To", "Destino"};

// These strings are both the choices of the type dropdown and the values written to "kind". The
// getter in diagramCard falls back to "architecture", so that entry has to stay in the list.
const QStringList kDiagramKinds{"architecture", "components",       "process_flow",    "activity",
                                "sequence",     "navigation",       "entity_relation", "infrastructure",
                                "auth_flow",    "business_process", "integration"};

// The list name used for every diagram lookup and for the updateMap and removeMap edits, so reads
// and writes address the same list.
const QString kDiagrams = QStringLiteral("diagrams");

// The object item of the list under `key` whose id is `id`.
const Json* itemWithId(const Json* map, const char* key, const QString& id) {
    // A null map, a missing key and a value that is not an array all count as not found. The
    // getters below can therefore pass on the result of a diagram lookup without testing it first.
    if (!map || !map->contains(key) || !(*map)[key].is_array()) return nullptr;
    for (const Json& item : (*map)[key]) {
        // Entries that are not objects are skipped, and with duplicate ids the first one wins. The
        // returned pointer refers into the document's own array, so use it at once and look it up
        // again after any edit.
        if (item.is_object() && textOf(item, "id") == id) return &item;
    }
    return nullptr;
}

using read::mapsOf;

// Gives 360 pixels for a normal canvas and 70% of the window height, held between 440 and 800, for
// an enlarged one. A window of 1000 gives 700, one of 600 gives 420 and is raised to 440, and one
// of 1200 gives 840 and is cut to 800. Without an anchor the window counts as 900, which gives
// 630.
int canvasHeight(const PromptProjectViewState& state, const QString& diagramId, const QWidget* anchor) {
    if (!state.enlargedDiagrams.contains(diagramId)) return 360;
    const QScreen* screen = anchor && anchor->screen() ? anchor->screen() : nullptr;
    const int window =
        anchor && anchor->window() ? anchor->window()->height() : (screen ? screen->size().height() : 900);
    return std::clamp(int(window * 0.7), 440, 800);
}

// Builds the card from the document as it stands now, then keeps it current through getters that
// look records up by id and through onSync callbacks. Handlers write through the context or the
// view state. They hold the context by reference and the state by pointer, so both must outlive
// the card's widgets.
void diagramCard(EditorContext& c, QVBoxLayout* layout, const QString& diagramId) {
    PromptProjectViewState* state = &c.state();
    // Looks the record up on each call instead of keeping its pointer, because an edit may move or
    // remove the record while the card still exists. The other getters in this card build on this
    // one.
    auto diagram = [&c, diagramId] { return c.record(kDiagrams, diagramId); };
    auto* card = new QFrame;
    card->setProperty("role", QStringLiteral("card"));
    card->setObjectName(QStringLiteral("diagram-card-") + diagramId);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(0);

    // Header row: title, kind, remove.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titleBox = new QVBoxLayout;
    auto* kindBox = new QVBoxLayout;
    // Fields are wired as a pair: a getter that reads the current record and a writer that
    // receives the editor and the new text. The writer captures only the id, never a pointer into
    // the document.
    c.text(
        titleBox, tx(kDiagramsEditorTitle), [diagram] { return textOf(diagram(), "title"); },
        [diagramId](PromptProjectEditor& e, const QString& v) {
            e.updateMap(QString(), kDiagrams, diagramId, QStringLiteral("title"), Json(v.toStdString()));
        },
        1, true);
    c.dropdown(
        kindBox, tx(kDiagramsEditorType),
        [diagram] { return textOf(diagram(), "kind", QStringLiteral("architecture")); }, kDiagramKinds,
        [diagramId](PromptProjectEditor& e, const QString& v) {
            e.updateMap(QString(), kDiagrams, diagramId, QStringLiteral("kind"), Json(v.toStdString()));
        });
    header->addLayout(titleBox, 1);
    header->addLayout(kindBox, 1);
    QToolButton* remove =
        iconButton(QStringLiteral("delete_outline"), tx(kDiagramsEditorRemove), theme::kSecondaryText);
    remove->setObjectName(QStringLiteral("diagram-remove"));
    // The button is also the context object of the connection, so the handler goes away with it.
    // No layout call follows, unlike the node and edge removals, since the whole diagram is what
    // gets removed.
    QObject::connect(remove, &QToolButton::clicked, remove, [&c, diagramId] {
        c.edit([&](PromptProjectEditor& e) { e.removeMap(QString(), kDiagrams, diagramId); });
    });
    header->addWidget(remove, 0, Qt::AlignBottom);
    column->addLayout(header);

    // These two lists point into the document and serve only while the card is being built.
    // Callbacks that run later must capture ids or call the getters, because an edit can leave
    // these pointers dangling.
    const QList<const Json*> nodes = mapsOf(diagram(), "nodes");
    const QList<const Json*> edges = mapsOf(diagram(), "edges");

    // A diagram without nodes gets no canvas and no drag hint; the node section further down shows
    // a short message in its place.
    if (!nodes.isEmpty()) {
        column->addSpacing(8);
        // Dereferencing the lookup relies on the check above: the nodes came from this same record
        // and nothing has edited it since.
        auto* canvas =
            new DiagramCanvas(*diagram(), [state, diagramId](const QString& node, double dx, double dy) {
                state->_moveNode(diagramId, node, dx, dy);
            });
        canvas->setObjectName(QStringLiteral("diagram-canvas-") + diagramId);
        // The canvas is not inside a window yet, so no anchor is passed. An enlarged canvas starts
        // at 630 pixels, and the sync callback below corrects that from the real window height.
        canvas->setFixedHeight(canvasHeight(*state, diagramId, nullptr));
        column->addWidget(canvas);
        // The sync callback is held by the context and may run after the card is gone. The
        // QPointer turns null when the canvas is destroyed, which makes the callback do nothing.
        QPointer<DiagramCanvas> guard(canvas);
        c.onSync([guard, diagram, state, diagramId] {
            if (!guard) return;
            // If the record can no longer be found, the canvas keeps the diagram it last had
            // instead of receiving a null one.
            if (const Json* d = diagram()) guard->setDiagram(*d);
            const int height = canvasHeight(*state, diagramId, guard);
            // Setting the height only when it differs avoids a needless layout pass on each sync.
            if (guard->height() != height) guard->setFixedHeight(height);
        });
        column->addSpacing(2);
        column->addWidget(label(tx(kDragHint), 11.5, theme::kFaintText));
    }

    // Expand or collapse the canvas.
    const bool enlarged = state->enlargedDiagrams.contains(diagramId);
    QPushButton* toggle = button(tx(enlarged ? kCollapse : kExpand), "text",
                                 enlarged ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen"));
    toggle->setObjectName(QStringLiteral("diagram-expand-") + diagramId);
    QObject::connect(toggle, &QPushButton::clicked, toggle, [&c, state, diagramId, toggle] {
        // The enlarged flag lives in the view state under the diagram id, not in the widget, so a
        // card built again for the same diagram starts with the same size.
        if (state->enlargedDiagrams.contains(diagramId)) {
            state->enlargedDiagrams.remove(diagramId);
        } else {
            state->enlargedDiagrams.insert(diagramId);
        }
        // Read after the change, so the button offers the opposite of the state just entered: once
        // enlarged, it reads "Collapse diagram".
        const bool now = state->enlargedDiagrams.contains(diagramId);
        toggle->setText(tx(now ? kCollapse : kExpand));
        // The canvas takes its new height at the sync.
        c.sync();
    });
    column->addWidget(toggle, 0, Qt::AlignRight);

    // Layout, add node, connect.
    column->addSpacing(10);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    QPushButton* autoLayout = button(tx(kAutoLayout), "outlined", QStringLiteral("auto_fix_high"));
    autoLayout->setObjectName(QStringLiteral("diagram-auto-layout-") + diagramId);
    // Decided when the card is built, from the node list taken above; no sync callback here
    // updates it. The same holds for the connect button, which needs two nodes.
    autoLayout->setEnabled(!nodes.isEmpty());
    QObject::connect(autoLayout, &QPushButton::clicked, autoLayout,
                     [state, diagramId] { state->_autoLayout(diagramId); });
    QPushButton* addNode = button(tx(kAddNode), "outlined", QStringLiteral("add_box"));
    addNode->setObjectName(QStringLiteral("diagram-add-node-") + diagramId);
    QObject::connect(addNode, &QPushButton::clicked, addNode, [&c, state, diagramId] {
        // The edit has to come first so that the layout already includes the new node. The layout
        // call passes true, unlike the one behind the Auto-layout button, because here it is a
        // side effect of another action.
        c.edit([&](PromptProjectEditor& e) { e.addDiagramNode(diagramId); });
        state->_autoLayout(diagramId, true);
    });
    QPushButton* connectNodes = button(tx(kConnect), "outlined", QStringLiteral("arrow_forward"));
    connectNodes->setObjectName(QStringLiteral("diagram-connect-") + diagramId);
    connectNodes->setEnabled(nodes.size() >= 2);
    QObject::connect(connectNodes, &QPushButton::clicked, connectNodes, [&c, state, diagramId, diagram] {
        // The nodes are read again at the click, since the list may have changed after the button
        // was enabled. With fewer than two left, the click does nothing and the index accesses
        // below stay in range.
        const QList<const Json*> now = mapsOf(diagram(), "nodes");
        if (now.size() < 2) return;
        const QString first = textOf(now[0], "id");
        const QString second = textOf(now[1], "id");
        // A new connection runs from the first node to the second in document order: with nodes A,
        // B and C it is A to B. The user then picks other ends in the connection row's dropdowns.
        c.edit([&](PromptProjectEditor& e) { e.addDiagramEdge(diagramId, first, second); });
        state->_autoLayout(diagramId, true);
    });
    for (QPushButton* action : {autoLayout, addNode, connectNodes}) {
        action->setFont(action->font());
        actions->addWidget(action);
    }
    actions->addStretch(1);
    column->addLayout(actions);

    // Node rows.
    column->addSpacing(10);
    if (nodes.isEmpty()) {
        column->addWidget(muted(tx(kNoNodes)));
    } else {
        column->addWidget(sectionTitle(tx(kNodes) + QStringLiteral(" (") + QString::number(nodes.size()) +
                                       QLatin1Char(')')));
        // One row per node. The loop pointer is used only to copy out the id, and everything that
        // runs later finds the node again by that id.
        for (const Json* node : nodes) {
            const QString nodeId = textOf(node, "id");
            auto nodeOf = [diagram, nodeId] { return itemWithId(diagram(), "nodes", nodeId); };
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            // Returns a writer for one text field of this node. The key is copied into a QString,
            // so the returned closure owns everything it needs when it runs later.
            auto nodeWrite = [diagramId, nodeId](const char* key) {
                const QString k = QString::fromLatin1(key);
                return [diagramId, nodeId, k](PromptProjectEditor& e, const QString& v) {
                    e.updateDiagramNode(diagramId, nodeId, k, Json(v.toStdString()));
                };
            };
            // Same shape as nodeWrite, but the typed text goes through _coordValue first, so what
            // is stored is that function's result and not the raw text.
            auto coordWrite = [diagramId, nodeId](const char* key) {
                const QString k = QString::fromLatin1(key);
                return [diagramId, nodeId, k](PromptProjectEditor& e, const QString& v) {
                    e.updateDiagramNode(diagramId, nodeId, k, Json(_coordValue(v)));
                };
            };
            auto* labelBox = new QVBoxLayout;
            auto* groupBox = new QVBoxLayout;
            auto* xBox = new QVBoxLayout;
            auto* yBox = new QVBoxLayout;
            c.text(
                labelBox, tx(kLabel), [nodeOf] { return textOf(nodeOf(), "label"); }, nodeWrite("label"), 1,
                true);
            c.text(
                groupBox, tx(kGroup), [nodeOf] { return textOf(nodeOf(), "group"); }, nodeWrite("group"), 1,
                true);
            auto coordOf = [nodeOf](const char* key) {
                // The closure keeps the bare key pointer and runs after this loop has moved on, so
                // pass only string literals such as "x" and "y".
                return [nodeOf, key] {
                    const Json* n = nodeOf();
                    // A node that is gone and a node without this coordinate both hand a null Json
                    // to coordText, so the member is never read through a null pointer or under a
                    // missing key.
                    return coordText(n && n->contains(key) ? (*n)[key] : Json());
                };
            };
            EditText* x = c.text(xBox, QStringLiteral("X"), coordOf("x"), coordWrite("x"), 1, true);
            EditText* y = c.text(yBox, QStringLiteral("Y"), coordOf("y"), coordWrite("y"), 1, true);
            x->setFixedWidth(58);
            y->setFixedWidth(58);
            row->addLayout(labelBox, 3);
            row->addLayout(groupBox, 2);
            row->addLayout(xBox);
            row->addLayout(yBox);
            QToolButton* removeNode =
                iconButton(QStringLiteral("close"), tx(kDiagramsEditorRemove), theme::kSecondaryText);
            removeNode->setObjectName(QStringLiteral("diagram-node-remove"));
            QObject::connect(removeNode, &QToolButton::clicked, removeNode, [&c, state, diagramId, nodeId] {
                // The node is removed before the layout runs, so the positions are computed for
                // the remaining nodes only.
                c.edit([&](PromptProjectEditor& e) { e.removeDiagramNode(diagramId, nodeId); });
                state->_autoLayout(diagramId, true);
            });
            row->addWidget(removeNode, 0, Qt::AlignBottom);
            column->addLayout(row);
            column->addSpacing(5);
        }
        // The references of each node.
        for (const Json* node : nodes) {
            const QString nodeId = textOf(node, "id");
            auto nodeOf = [diagram, nodeId] { return itemWithId(diagram(), "nodes", nodeId); };
            // The same key is built in diagramsEditor for the row's anchor list. The two spellings
            // must stay identical, or the reference section no longer matches the anchor announced
            // for it.
            const QString key = QStringLiteral("node-links-") + nodeId;
            ExpandableSection* section =
                c.details(column, key, tx(kReferences) + QStringLiteral(" · ") + textOf(node, "label"),
                          [&c, key, nodeOf, diagramId, nodeId](QVBoxLayout* inner) {
                              c.list(
                                  inner, tx(kNodeLinks), [nodeOf] { return stringsOf(nodeOf(), "links"); },
                                  [diagramId, nodeId](PromptProjectEditor& e, const QStringList& v) {
                                      // The whole list is replaced on each change, not patched
                                      // entry by entry. Starting from an explicit array means that
                                      // clearing the last reference stores an empty array and not
                                      // null.
                                      Json links = Json::array();
                                      for (const QString& entry : v)
                                          links.push_back(entry.toStdString());
                                      e.updateDiagramNode(diagramId, nodeId, QStringLiteral("links"), links);
                                  });
                              c.anchorLast(inner, key);
                          });
            QPointer<ExpandableSection> guard(section);
            // The section title contains the node's label, which can be edited in the row above,
            // so each sync builds the title again from the current node.
            c.onSync([guard, nodeOf] {
                if (guard)
                    guard->syncTitle(tx(kReferences) + QStringLiteral(" · ") + textOf(nodeOf(), "label"));
            });
        }
    }

    // Connections.
    if (!edges.isEmpty()) {
        auto* block = new QWidget;
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 6, 0, 0);
        blockColumn->setSpacing(5);
        blockColumn->addWidget(sectionTitle(tx(kConnections) + QStringLiteral(" (") +
                                            QString::number(edges.size()) + QLatin1Char(')')));
        // Collects the ids as the stored values and the labels as their display text: a node with
        // id n1 and label API is stored as n1 and shown as API. It reads the current nodes, so it
        // serves both the first build and later syncs.
        auto nodeChoices = [diagram](QStringList& values, QMap<QString, QString>& labels) {
            for (const Json* n : mapsOf(diagram(), "nodes")) {
                values.append(textOf(n, "id"));
                labels.insert(textOf(n, "id"), textOf(n, "label"));
            }
        };
        for (const Json* edge : edges) {
            const QString edgeId = textOf(edge, "id");
            auto edgeOf = [diagram, edgeId] { return itemWithId(diagram(), "edges", edgeId); };
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            QStringList values;
            QMap<QString, QString> labels;
            nodeChoices(values, labels);
            // Both ends share this code. The loop variable points at a string literal, which lives
            // for the whole program, so the getter and sync closures may keep the bare pointer.
            for (const char* end : {"from", "to"}) {
                auto* box = new QVBoxLayout;
                const QString k = QString::fromLatin1(end);
                EnumDropdown* pick = c.dropdown(
                    box, tx(k == QLatin1String("from") ? kFrom : kTo),
                    [edgeOf, end] { return textOf(edgeOf(), end); }, values,
                    [diagramId, edgeId, k](PromptProjectEditor& e, const QString& v) {
                        // Picking another end changes only this edge; no _autoLayout call follows,
                        // unlike after adding or removing a connection.
                        e.updateDiagramEdge(diagramId, edgeId, k, v);
                    },
                    labels);
                QPointer<EnumDropdown> guard(pick);
                // Node labels can change after the dropdown was filled, so the choices, their
                // labels and the selected end are all refreshed together from the document.
                c.onSync([guard, nodeChoices, edgeOf, end] {
                    if (!guard) return;
                    QStringList v;
                    QMap<QString, QString> l;
                    nodeChoices(v, l);
                    guard->syncItems(v, l, textOf(edgeOf(), end));
                });
                row->addLayout(box, 2);
            }
            auto* labelBox = new QVBoxLayout;
            c.text(
                labelBox, tx(kLabel), [edgeOf] { return textOf(edgeOf(), "label"); },
                [diagramId, edgeId](PromptProjectEditor& e, const QString& v) {
                    e.updateDiagramEdge(diagramId, edgeId, QStringLiteral("label"), v);
                },
                1, true);
            row->addLayout(labelBox, 2);
            QToolButton* removeEdge =
                iconButton(QStringLiteral("close"), tx(kDiagramsEditorRemove), theme::kSecondaryText);
            removeEdge->setObjectName(QStringLiteral("diagram-edge-remove"));
            QObject::connect(removeEdge, &QToolButton::clicked, removeEdge, [&c, state, diagramId, edgeId] {
                // As with nodes, the edge goes first and the layout follows, so the removed
                // connection no longer influences the positions.
                c.edit([&](PromptProjectEditor& e) { e.removeDiagramEdge(diagramId, edgeId); });
                state->_autoLayout(diagramId, true);
            });
            row->addWidget(removeEdge, 0, Qt::AlignBottom);
            blockColumn->addLayout(row);
        }
        column->addWidget(block);
        c.anchorLast(column, QStringLiteral("diagram-") + diagramId + QStringLiteral("-edges"));
    }

    layout->addWidget(card);
    c.anchorLast(layout, QStringLiteral("record-") + diagramId);
    layout->addSpacing(10);
}

}  // namespace

// Adds the toolbar and then one context row per diagram. Each row gets a callback that builds the
// card from an id, so no pointer into the document is kept for when it runs.
void diagramsEditor(EditorContext& c, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    QPushButton* add = button(tx(kAddDiagram), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-diagram"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addDiagram(); }); });
    row->addWidget(add);
    row->addSpacing(8);
    row->addWidget(label(tx(kCoreLayout), 12, theme::kFaintText), 1);
    layout->addLayout(row);
    layout->addSpacing(12);
    // These pointers are used only within this function, before any handler can edit the document;
    // the id copied in the loop is what the row callback captures.
    const QList<const Json*> diagrams = c.records(kDiagrams);
    if (diagrams.isEmpty()) layout->addWidget(muted(tx(kNoDiagrams)));
    for (const Json* d : diagrams) {
        const QString id = textOf(d, "id");
        // A node's references are anchors of their own.
        QStringList anchors;
        // The anchors are computed from the document and not from the card's widgets, so they can
        // be handed to the row together with the callback that builds the card.
        for (const Json* node : mapsOf(d, "nodes"))
            anchors.append(QStringLiteral("node-links-") + textOf(node, "id"));
        c.row(
            layout, id, false, [&c, id](QVBoxLayout* row) { diagramCard(c, row, id); }, anchors);
    }
}

}  // namespace vx::app::pp
