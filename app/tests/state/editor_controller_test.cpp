// The editor controller: queries, selection, edits and layout on blueprints
// built in memory; store operations against the real core on a temporary
// database, with a scripted host for the file dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "core/import_gate.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/saved_file.h"
#include "state/editor_controller.h"
#include "support/fake_core_driver.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::realCorePath;

// The arguments are read as UTF-8, and a node without a parent sits at the root level. The default
// position is the origin, which the layout tests rely on: a node that was left alone still has x =
// 0.
BlueprintNode node(const char* id, NodeKind kind, const char* name,
                   std::optional<QString> parent = std::nullopt, Position position = {}) {
    return BlueprintNode(QString::fromUtf8(id), kind, QString::fromUtf8(name), std::move(parent), position);
}

// The kind defaults to flow, the one kind that autoLayout follows when it puts nodes in columns. A
// link meant to be ignored there has to name another kind, as the two added to `mixed` do.
BlueprintConnection link(const char* id, const char* source, const char* target,
                         ConnectionKind kind = ConnectionKind::flow) {
    return BlueprintConnection(QString::fromUtf8(id), QString::fromUtf8(source), QString::fromUtf8(target),
                               kind);
}

// Decodes as UTF-8, so accented names and the Spanish texts compare equal to what the app
// produces. The result can also serve as an arg() pattern, as in flat() and the expected messages.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Keeps the order of the list, so a comparison with an expected QStringList checks the order as
// well as the members. An empty list gives an empty one, which is how a level without connections
// is expected.
QStringList idsOf(const QList<const BlueprintNode*>& nodes) {
    QStringList ids;
    for (const BlueprintNode* n : nodes)
        ids.append(n->id);
    return ids;
}

// The overload for connections, chosen by the pointer type in the list. It keeps the order too, so
// the expected lists below have to follow the order in which nested() declares its connections.
QStringList idsOf(const QList<const BlueprintConnection*>& connections) {
    QStringList ids;
    for (const BlueprintConnection* c : connections)
        ids.append(c->id);
    return ids;
}

// Root level: app (application) and home (screen); inside app: mod (module);
// inside mod: comp (component) and store (data).
Blueprint nested() {
    // The tree is three levels deep: the root holds app and home, app holds mod, and mod holds
    // comp and store. Node order matters, since the visible sets are expected in document order.
    Blueprint b;
    b.id = s("bp");
    b.name = s("Tienda");
    b.nodes = {
        node("app", NodeKind::application, "App"),
        node("home", NodeKind::screen, "Inicio"),
        node("mod", NodeKind::module, "Pedidos", s("app")),
        node("comp", NodeKind::component, "Carrito", s("mod")),
        node("store", NodeKind::data, "Tabla", s("mod")),
    };
    // Just two of these have both ends on one level: c-app-home at the root and c-comp-store
    // inside mod. c-app-mod and c-mod-comp join a container to its own child, and c-home-comp
    // reaches from the root into mod, so those three are drawn in the flat view alone. Changing an
    // end here shifts the expected counts in many tests.
    b.connections = {
        link("c-app-home", "app", "home"),
        link("c-app-mod", "app", "mod"),
        link("c-mod-comp", "mod", "comp"),
        link("c-comp-store", "comp", "store", ConnectionKind::dataFlow),
        link("c-home-comp", "home", "comp", ConnectionKind::dependency),
    };
    return b;
}

// A controller on a blueprint in memory, counting its notifications.
class Editor : public ::testing::Test {
protected:
    // Puts a fresh controller in place of the current one, so pointers and references into the
    // earlier blueprint are dead after the call. The null core limits it to work in memory; tests
    // that store something use StoredEditor. The counter goes back to 0 once the listener is
    // connected, so nothing from before counts.
    void use(Blueprint blueprint) {
        editor = std::make_unique<EditorController>(nullptr, std::move(blueprint));
        QObject::connect(editor.get(), &EditorController::changed, [this] { ++notes; });
        notes = 0;
    }
    void SetUp() override { use(nested()); }

    // Notifications of one action.
    int notesOf(const std::function<void()>& action) {
        // Resetting first makes the result the count of this action alone, whatever ran before.
        // The listener is a lambda without a context object, which Qt calls directly inside the
        // emit, so the count is complete when the action returns and no event loop has to run.
        notes = 0;
        action();
        return notes;
    }

    std::unique_ptr<EditorController> editor;
    int notes = 0;
};

// A node is visible when its parent is the current container, and a connection when both of its
// ends are visible. The flat view lifts the level rule and shows the whole document.
TEST_F(Editor, VisibleSetsFollowTheLevelAndTheFlatView) {
    // Members in the order a row reads.
    struct Case {  // NOLINT(clang-analyzer-optin.performance.Padding)
        std::optional<QString> container;
        bool flat;
        QStringList nodes;
        QStringList connections;
        // How many connections of the first visible node lead to a node that is not visible. At
        // the root, app has c-app-home and c-app-mod; home is visible and mod is not, so the count
        // is 1. Inside mod, comp is tied to mod and home outside and to store inside, which gives
        // 2.
        int externalOfFirst;
    };
    // The last case keeps mod as the container while the flat view is on, which shows that the
    // flat view overrides the level. With all nodes visible no connection is external, hence the
    // 0.
    const Case cases[] = {
        {std::nullopt, false, {s("app"), s("home")}, {s("c-app-home")}, 1},
        {s("app"), false, {s("mod")}, {}, 2},
        {s("mod"), false, {s("comp"), s("store")}, {s("c-comp-store")}, 2},
        {s("mod"),
         true,
         {s("app"), s("home"), s("mod"), s("comp"), s("store")},
         {s("c-app-home"), s("c-app-mod"), s("c-mod-comp"), s("c-comp-store"), s("c-home-comp")},
         0},
    };
    for (const Case& c : cases) {
        // The two fields are written directly, without the navigation methods, so no selection or
        // collapse rule takes part in what is seen.
        editor->currentContainerId = c.container;
        editor->flatView = c.flat;
        SCOPED_TRACE((c.container.value_or(s("root")) + (c.flat ? s(" flat") : QString())).toStdString());
        EXPECT_EQ(idsOf(editor->visibleNodes()), c.nodes);
        EXPECT_EQ(idsOf(editor->visibleConnections()), c.connections);
        // first() needs a non-empty list, so a new case has to show at least one node.
        EXPECT_EQ(editor->externalConnections(c.nodes.first()), c.externalOfFirst);
    }
    // Direct children are counted: comp and store for mod, and none for the leaf comp.
    EXPECT_EQ(editor->childCount(s("mod")), 2);
    EXPECT_EQ(editor->childCount(s("comp")), 0);
    // Both directions count. comp is the target of c-mod-comp and c-home-comp and the source of
    // c-comp-store, and the three come in document order.
    EXPECT_EQ(idsOf(editor->connectionsOf(s("comp"))),
              QStringList({s("c-mod-comp"), s("c-comp-store"), s("c-home-comp")}));
}

TEST_F(Editor, LevelAndBreadcrumbFollowTheContainer) {
    struct Case {
        std::optional<QString> container;
        const char* level;
        QStringList crumbs;
    };
    // The crumbs run from the outermost container down to the current one and include it, so mod
    // gives app, mod. An id that names no node reads as the root: the root's level name and no
    // crumbs, instead of a failure.
    const Case cases[] = {
        {std::nullopt, "Arquitecto", {}},
        {s("app"), "Ingeniero", {s("app")}},
        {s("mod"), "Implementador", {s("app"), s("mod")}},
        {s("gone"), "Arquitecto", {}},
    };
    for (const Case& c : cases) {
        editor->currentContainerId = c.container;
        EXPECT_EQ(editor->level(), s(c.level)) << c.level;
        EXPECT_EQ(idsOf(editor->breadcrumb()), c.crumbs) << c.level;
    }
}

// The selection lives in three fields that have to agree: multiSelection holds the member nodes,
// selectedNodeId the node whose details are shown, and selectedConnectionId a connection.
// Selecting a connection empties the two node fields, and selecting a node empties the connection.
TEST_F(Editor, SelectionRules) {
    EXPECT_EQ(notesOf([&] { editor->selectNode(s("app")); }), 1);
    EXPECT_EQ(editor->multiSelection, QStringList{s("app")});
    EXPECT_EQ(editor->selectedNode()->id, s("app"));

    // Toggling adds in insertion order; dropping a member keeps it the shown node.
    EXPECT_EQ(notesOf([&] { editor->toggleNodeSelection(s("home")); }), 1);
    EXPECT_EQ(editor->selectedNodeIds(), QStringList({s("app"), s("home")}));
    // Traced through the four steps, multiSelection goes from [app] to [app, home], then to [home]
    // with app still the shown node, and at last to empty. Dropping the last member clears the
    // shown node too, so an empty selection leaves no details open.
    editor->toggleNodeSelection(s("app"));
    EXPECT_EQ(editor->selectedNodeIds(), QStringList{s("home")});
    EXPECT_EQ(editor->selectedNodeId, s("app"));
    editor->toggleNodeSelection(s("home"));
    EXPECT_TRUE(editor->multiSelection.isEmpty());
    EXPECT_FALSE(editor->selectedNodeId);

    editor->selectNode(s("home"));
    // Three fields change here, yet listeners hear it once, after which they can read a consistent
    // state.
    EXPECT_EQ(notesOf([&] { editor->selectConnection(s("c-app-home")); }), 1);
    EXPECT_EQ(editor->selectedConnection()->id, s("c-app-home"));
    EXPECT_FALSE(editor->selectedNodeId);
    EXPECT_TRUE(editor->multiSelection.isEmpty());

    // A node selection drops the connection.
    editor->toggleNodeSelection(s("app"));
    EXPECT_FALSE(editor->selectedConnectionId);

    EXPECT_EQ(notesOf([&] { editor->clearSelection(); }), 1);
    EXPECT_FALSE(editor->selectedNodeId);
    EXPECT_TRUE(editor->multiSelection.isEmpty());

    // Ids that name nothing change nothing and are not heard.
    EXPECT_EQ(notesOf([&] {
                  // Four calls in one action, so a single notification from one of them would
                  // break the expected 0. That dirty stays false belongs to the whole sequence
                  // above: selecting is not an edit of the document.
                  editor->selectNode(s("gone"));
                  editor->toggleNodeSelection(s("gone"));
                  editor->selectConnection(s("gone"));
                  editor->toggleCollapse(s("gone"));
              }),
              0);
    EXPECT_TRUE(editor->multiSelection.isEmpty());
    EXPECT_FALSE(editor->dirty);
}

TEST_F(Editor, NavigationRules) {
    // Jumping to a node moves to the level where it is visible, its parent mod, and makes it the
    // sole selection. Both changes arrive as one notification.
    EXPECT_EQ(notesOf([&] { editor->goToNode(s("comp")); }), 1);
    EXPECT_EQ(editor->currentContainerId, s("mod"));
    EXPECT_EQ(editor->multiSelection, QStringList{s("comp")});
    EXPECT_EQ(editor->selectedNodeId, s("comp"));

    // home has no parent, so the level goes back to the root. The id stays in focusRequestId, and
    // the call is heard twice, against once for goToNode.
    EXPECT_EQ(notesOf([&] { editor->requestFocus(s("home")); }), 2);
    EXPECT_FALSE(editor->currentContainerId);
    EXPECT_EQ(editor->focusRequestId, s("home"));

    // mod is collapsed and another node selected beforehand, so that entering mod has something to
    // undo: it takes the container out of collapsedIds and drops the selection. The field writes
    // notify nobody, so the count of 1 comes from enterContainer.
    editor->collapsedIds.insert(s("mod"));
    editor->selectNode(s("home"));
    editor->currentContainerId = s("app");
    EXPECT_EQ(notesOf([&] { editor->enterContainer(s("mod")); }), 1);
    EXPECT_EQ(editor->currentContainerId, s("mod"));
    EXPECT_FALSE(editor->collapsedIds.contains(s("mod")));
    EXPECT_FALSE(editor->selectedNodeId);

    // Only existing containers open; data and screen nodes are not containers.
    EXPECT_EQ(notesOf([&] {
                  // store and home exist but cannot hold children, while gone does not exist;
                  // these are refused in the same silent way. The checks after it show that the
                  // level and the earlier focus request survive a refused call.
                  editor->enterContainer(s("store"));
                  editor->enterContainer(s("home"));
                  editor->enterContainer(s("gone"));
                  editor->goToNode(s("gone"));
                  editor->requestFocus(s("gone"));
              }),
              0);
    EXPECT_EQ(editor->currentContainerId, s("mod"));
    EXPECT_EQ(editor->focusRequestId, s("home"));

    editor->selectNode(s("comp"));
    EXPECT_EQ(notesOf([&] { editor->goToRoot(); }), 1);
    EXPECT_FALSE(editor->currentContainerId);
    EXPECT_FALSE(editor->selectedNodeId);

    // A collapsed card has its own height, and a second toggle brings the full one back. The
    // literal 104 pins the value of the full height, while the first check ties it to the
    // constant. Collapsing and moving between levels are view state, so dirty stays false.
    EXPECT_EQ(editor->cardHeight(s("app")), kCardHeight);
    editor->toggleCollapse(s("app"));
    EXPECT_EQ(editor->cardHeight(s("app")), kCollapsedCardHeight);
    editor->toggleCollapse(s("app"));
    EXPECT_EQ(editor->cardHeight(s("app")), 104);
    EXPECT_FALSE(editor->dirty);
}

TEST_F(Editor, RemovingAContainerLiftsItsChildrenWithTheirConnections) {
    // The container about to go is at once the current level, a collapsed id and a member of the
    // selection. Each of these must stop naming it once it is removed, or the view would point at
    // a node that no longer exists.
    editor->currentContainerId = s("mod");
    editor->collapsedIds.insert(s("mod"));
    editor->selectionMode = true;
    editor->toggleNodeSelection(s("comp"));
    editor->toggleNodeSelection(s("mod"));

    EXPECT_EQ(notesOf([&] { editor->removeNode(s("mod")); }), 1);
    EXPECT_TRUE(editor->dirty);
    EXPECT_FALSE(editor->blueprint.nodeById(s("mod")));
    // The children move up by one level, from mod to mod's own parent app, and are not removed
    // with the container. They would otherwise carry a parentId that names nothing.
    EXPECT_EQ(editor->blueprint.nodeById(s("comp"))->parentId, s("app"));
    EXPECT_EQ(editor->blueprint.nodeById(s("store"))->parentId, s("app"));
    // The container's own connections go; those among its children stay.
    EXPECT_EQ(idsOf(editor->connectionsOf(s("comp"))), QStringList({s("c-comp-store"), s("c-home-comp")}));
    EXPECT_FALSE(editor->blueprint.connectionById(s("c-app-mod")));
    EXPECT_FALSE(editor->blueprint.connectionById(s("c-mod-comp")));
    // The view follows to the parent level, where the children now are.
    EXPECT_EQ(editor->currentContainerId, s("app"));
    // Both children show at the new level, in the order they had. comp also stays selected, since
    // the removal takes just the removed id out of multiSelection.
    EXPECT_EQ(idsOf(editor->visibleNodes()), QStringList({s("comp"), s("store")}));
    EXPECT_FALSE(editor->collapsedIds.contains(s("mod")));
    EXPECT_EQ(editor->multiSelection, QStringList{s("comp")});
    EXPECT_FALSE(editor->selectedNodeId);

    // The removal above has set dirty, so it is cleared here to show that removing an unknown id
    // does not set it.
    editor->dirty = false;
    EXPECT_EQ(notesOf([&] { editor->removeNode(s("gone")); }), 0);
    EXPECT_FALSE(editor->dirty);
}

TEST_F(Editor, ConnectionRules) {
    struct Case {
        const char* source;
        const char* target;
        ConnectionKind kind;
        bool added;
    };
    // A connection is identified by source, target and kind together. The cases run in order on
    // one controller and what they add stays, so a case repeated further down would count as a
    // duplicate. store -> home shows that the ends need not share a parent.
    const Case cases[] = {
        {"app", "home", ConnectionKind::flow, false},         // same source, target and kind
        {"home", "app", ConnectionKind::flow, true},          // the reverse direction
        {"app", "home", ConnectionKind::dependency, true},    // the same pair with another kind
        {"app", "app", ConnectionKind::flow, false},          // self
        {"app", "gone", ConnectionKind::flow, false},         // a missing end
        {"store", "home", ConnectionKind::dependency, true},  // across levels is allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        // Each round begins with app selected. A refused connection has to leave that selection
        // alone, while an added one has to replace it with itself.
        editor->selectNode(s("app"));
        editor->dirty = false;
        const qsizetype before = editor->blueprint.connections.size();
        EXPECT_EQ(notesOf([&] { editor->addConnection(s(c.source), s(c.target), c.kind); }), c.added ? 1 : 0);
        EXPECT_EQ(editor->blueprint.connections.size(), before + (c.added ? 1 : 0));
        EXPECT_EQ(editor->dirty, c.added);
        if (c.added) {
            // A new connection goes to the end of the list. The reference is good until the list
            // changes again, so it is read before the next round adds anything.
            const BlueprintConnection& added = editor->blueprint.connections.last();
            EXPECT_EQ(added.source, s(c.source));
            EXPECT_EQ(added.target, s(c.target));
            EXPECT_EQ(added.kind, c.kind);
            EXPECT_FALSE(added.label);
            EXPECT_EQ(editor->selectedConnectionId, added.id);
            EXPECT_FALSE(editor->selectedNodeId);
            EXPECT_TRUE(editor->multiSelection.isEmpty());
        } else {
            EXPECT_EQ(editor->selectedNodeId, s("app"));
        }
    }

    editor->setConnectionLabel(s("c-app-home"), s("abre"));
    EXPECT_EQ(editor->blueprint.connectionById(s("c-app-home"))->label, s("abre"));
    // An empty text removes the label instead of storing an empty one, so a connection without a
    // label has one form in the document.
    editor->setConnectionLabel(s("c-app-home"), QString());
    EXPECT_FALSE(editor->blueprint.connectionById(s("c-app-home"))->label);
}

TEST_F(Editor, CompletingADragPicksTheKindFromDataNodes) {
    // The drag goes from startConnection over updatePendingPointer to completeConnection, which
    // takes the stored source and the target passed in. A data node at either end makes the new
    // connection a data flow; otherwise it is a plain flow.
    editor->currentContainerId = s("mod");
    // Appended to the document directly, because nested() has no node besides store that is still
    // unconnected inside mod. proc gives pairs that do not collide with an existing connection.
    editor->blueprint.nodes.append(node("proc", NodeKind::process, "Cobrar", s("mod")));
    struct Case {
        const char* source;
        const char* target;
        std::optional<ConnectionKind> kind;  // none: nothing added
    };
    const Case cases[] = {
        {"store", "proc", ConnectionKind::dataFlow},
        {"proc", "store", ConnectionKind::dataFlow},
        {"proc", "comp", ConnectionKind::flow},
        {"proc", "proc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        editor->startConnection(s(c.source));
        editor->updatePendingPointer(QPointF(10, 20));
        EXPECT_EQ(editor->pendingPointer, QPointF(10, 20));
        const qsizetype before = editor->blueprint.connections.size();
        // The added connection is heard, and so is the end of the drag.
        EXPECT_EQ(notesOf([&] { editor->completeConnection(s(c.target)); }), c.kind ? 2 : 1);
        // The pending source and pointer are cleared even when nothing was added, as with proc ->
        // proc. A refused drop thus ends the drag and does not leave a line hanging on the canvas.
        EXPECT_FALSE(editor->pendingSourceId);
        EXPECT_FALSE(editor->pendingPointer);
        ASSERT_EQ(editor->blueprint.connections.size(), before + (c.kind ? 1 : 0));
        if (c.kind) {
            EXPECT_EQ(editor->blueprint.connections.last().kind, *c.kind);
        }
    }
    // Without a pending source nothing is added.
    const qsizetype before = editor->blueprint.connections.size();
    // The last round has already cleared the pending source, so this call finds none and adds
    // nothing, although comp is a valid target.
    editor->completeConnection(s("comp"));
    EXPECT_EQ(editor->blueprint.connections.size(), before);
}

TEST_F(Editor, DeleteSelection) {
    // `select` brings the controller into the state to delete from, and the two lists say what has
    // to be gone afterwards. Connections of a removed node must be listed too, since they go with
    // it.
    struct Case {
        const char* name;
        std::function<void(EditorController&)> select;
        QStringList removedNodes;
        QStringList removedConnections;
    };
    const Case cases[] = {
        {"after connecting, the new connection only",
         [](EditorController& e) {
             // The new connection is left selected by addConnection, so the deletion takes it and
             // not its end nodes. store -> comp is not a duplicate of c-comp-store: direction and
             // kind both differ.
             e.currentContainerId = s("mod");
             e.addConnection(s("store"), s("comp"), ConnectionKind::flow);
         },
         {},
         {s("new")}},
        {"after jumping to a node, that node",
         [](EditorController& e) { e.goToNode(s("comp")); },
         {s("comp")},
         {s("c-mod-comp"), s("c-comp-store"), s("c-home-comp")}},
        {"in selection mode, the remaining members",
         [](EditorController& e) {
             // The toggles leave home as the sole member while app, just dropped, may still be the
             // shown node. In selection mode the members decide, so app stays and home goes with
             // its two connections, c-app-home and c-home-comp.
             e.selectionMode = true;
             e.toggleNodeSelection(s("app"));
             e.toggleNodeSelection(s("home"));
             e.toggleNodeSelection(s("app"));
         },
         {s("home")},
         {s("c-app-home"), s("c-home-comp")}},
        {"nothing selected, nothing", [](EditorController&) {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(nested());
        c.select(*editor);
        // Building the selection can itself edit, as addConnection does. dirty is therefore
        // cleared and the connections are counted after `select` has run, so that the checks
        // measure the deletion alone.
        editor->dirty = false;
        QStringList connectionsBefore;
        for (const BlueprintConnection& bc : editor->blueprint.connections)
            connectionsBefore.append(bc.id);
        const qsizetype nodesBefore = editor->blueprint.nodes.size();

        editor->deleteSelection();

        EXPECT_EQ(editor->blueprint.nodes.size(), nodesBefore - c.removedNodes.size());
        for (const QString& id : c.removedNodes)
            EXPECT_FALSE(editor->blueprint.nodeById(id));
        EXPECT_EQ(editor->blueprint.connections.size(),
                  connectionsBefore.size() - c.removedConnections.size());
        for (const QString& id : c.removedConnections) {
            // "new" stands for the connection made in the first case, whose id is generated and
            // not known here. It counts in the size check above, 6 connections less 1, but cannot
            // be looked up.
            if (id != s("new")) {
                EXPECT_FALSE(editor->blueprint.connectionById(id)) << id.toStdString();
            }
        }
        // Something removed means unsaved, and nothing removed leaves the document clean.
        EXPECT_EQ(editor->dirty, !c.removedNodes.isEmpty() || !c.removedConnections.isEmpty());
        EXPECT_TRUE(editor->multiSelection.isEmpty());
        EXPECT_FALSE(editor->selectedNodeId);
        EXPECT_FALSE(editor->selectedConnectionId);
    }

    // A selected connection that no longer exists removes nothing and marks nothing.
    use(nested());
    // Written into the field directly, since selectConnection ignores an id that names nothing and
    // would not bring about this state.
    editor->selectedConnectionId = s("gone");
    EXPECT_EQ(notesOf([&] { editor->deleteSelection(); }), 0);
    EXPECT_FALSE(editor->dirty);
}

TEST_F(Editor, EditsTouchOnlyExistingTargets) {
    // The order matters. The first seven edits use the id they are given, and the loop further
    // down runs exactly those on comp; the last four name a missing connection themselves. A new
    // node edit belongs before them, with the 7 raised to match.
    const std::function<void(EditorController&, const QString&)> edits[] = {
        [](EditorController& e, const QString& id) {
            e.moveNode(id, {5, -3});
        },
        [](EditorController& e, const QString& id) { e.renameNode(id, QString()); },
        [](EditorController& e, const QString& id) { e.setNodeDescription(id, s("d")); },
        [](EditorController& e, const QString& id) { e.setNodeKind(id, NodeKind::process); },
        [](EditorController& e, const QString& id) { e.setNodeProperty(id, s("mockup_id"), Json("m-1")); },
        [](EditorController& e, const QString& id) { e.removeNodeProperty(id, s("mockup_id")); },
        [](EditorController& e, const QString& id) { e.updateSpec(id, ComponentSpec()); },
        [](EditorController& e, const QString&) {
            e.setConnectionKind(s("gone"), ConnectionKind::dependency);
        },
        [](EditorController& e, const QString&) { e.setConnectionDescription(s("gone"), s("x")); },
        [](EditorController& e, const QString&) { e.setConnectionLabel(s("gone"), s("x")); },
        [](EditorController& e, const QString&) { e.removeConnection(s("gone")); },
    };
    for (const auto& edit : edits) {
        use(nested());
        EXPECT_EQ(notesOf([&] { edit(*editor, s("gone")); }), 0);
        EXPECT_FALSE(editor->dirty);
    }
    // An edit on an existing node counts as a change even when the result is the same: removing a
    // property that comp does not have is heard once and marks the document unsaved. An empty name
    // is taken here too, as names are judged when the blueprint is saved.
    for (int i = 0; i < 7; ++i) {
        use(nested());
        EXPECT_EQ(notesOf([&] { edits[i](*editor, s("comp")); }), 1) << i;
        EXPECT_TRUE(editor->dirty) << i;
    }

    use(nested());
    editor->moveNode(s("comp"), {5, -3});
    editor->setNodeProperty(s("comp"), s("mockup_id"), Json("m-1"));
    // The pointer goes into the controller's own node list and stays good through
    // removeNodeProperty, which changes the node in place. addNode below appends to that list and
    // may move its storage, so comp is not read after it.
    const BlueprintNode* comp = editor->blueprint.nodeById(s("comp"));
    EXPECT_EQ(comp->position.x, 5);
    EXPECT_EQ(comp->position.y, -3);
    EXPECT_EQ(comp->properties, Json({{"mockup_id", "m-1"}}));
    editor->removeNodeProperty(s("comp"), s("mockup_id"));
    EXPECT_TRUE(comp->properties.empty());

    // A new node is placed inside the current container, so with mod open its parent is mod. It
    // also becomes the sole selection and the shown node, ready to be edited.
    editor->currentContainerId = s("mod");
    editor->addNode(NodeKind::operation, {30, 40}, s("Calcular"));
    const BlueprintNode& added = editor->blueprint.nodes.last();
    EXPECT_EQ(added.parentId, s("mod"));
    EXPECT_EQ(added.name, s("Calcular"));
    EXPECT_EQ(added.id.size(), 36);
    EXPECT_EQ(editor->multiSelection, QStringList{added.id});
    EXPECT_EQ(editor->selectedNodeId, added.id);

    editor->dirty = false;
    // An absent argument leaves its part of the blueprint as it is. The call still notifies and
    // marks the document unsaved when both are absent.
    EXPECT_EQ(notesOf([&] { editor->editBlueprint(std::nullopt, std::nullopt); }), 1);
    EXPECT_TRUE(editor->dirty);
    editor->editBlueprint(s("Nuevo"), std::nullopt);
    EXPECT_EQ(editor->blueprint.name, s("Nuevo"));
}

// ---- Layout and fitting ----

Blueprint flat(const QStringList& names, const QList<std::pair<int, int>>& flows = {}) {
    // `flows` holds pairs of indexes into `names`, so {0, 1} links n00 to n01. The two-digit ids
    // sort like the indexes, and the start positions around (1000, -500) are places that no
    // expected layout uses, so a node that was not moved shows up at once.
    Blueprint b;
    b.id = s("bp");
    for (int i = 0; i < names.size(); ++i)
        b.nodes.append(BlueprintNode(s("n%1").arg(i, 2, 10, QChar(u'0')), NodeKind::process, names[i],
                                     std::nullopt, {1000.0 + i, -500.0}));
    for (const auto& [from, to] : flows)
        b.connections.append(BlueprintConnection(s("c%1-%2").arg(from).arg(to), b.nodes[from].id,
                                                 b.nodes[to].id, ConnectionKind::flow));
    return b;
}

// In document order, not in the order of the columns, so the expected lists below are read node by
// node.
QList<QPointF> positions(const EditorController& e) {
    QList<QPointF> result;
    for (const BlueprintNode& n : e.blueprint.nodes)
        result.append(QPointF(n.position.x, n.position.y));
    return result;
}

// Columns start at x = 80 and are 300 apart, one for each step along the flow. Rows are 150 apart
// and centred on y = 405, so three nodes in a column stand at 255, 405 and 555.
TEST_F(Editor, AutoLayout) {
    struct Case {
        const char* name;
        Blueprint blueprint;
        QList<QPointF> expected;
    };
    // None of these links is a flow, so the three nodes share the first column although they are
    // connected. Sorting by lower-cased name puts A first, at 255, before b at 405 and c at 555.
    Blueprint mixed = flat({s("b"), s("A"), s("c")});
    mixed.connections.append(link("d", "n00", "n01", ConnectionKind::dataFlow));
    mixed.connections.append(link("e", "n01", "n02", ConnectionKind::dependency));
    // In the shortcut case C can be reached from A in one step or over B in two; the longer path
    // decides, so x = 80 + 2 * 300 = 680. In a cycle the link back must not push a node further
    // on, or the columns would grow without end. Where a column is shifted down, the others shift
    // with it: z goes from 405 to 450.
    const Case cases[] = {
        {"no flow: one column by lower-cased name", mixed, {{80, 405}, {80, 255}, {80, 555}}},
        {"chain with a shortcut: longest path",
         flat({s("A"), s("B"), s("C")}, {{0, 1}, {1, 2}, {0, 2}}),
         {{80, 405}, {380, 405}, {680, 405}}},
        {"flow cycle: first node is the root, layers stay below the node count",
         flat({s("A"), s("B"), s("C")}, {{0, 1}, {1, 2}, {2, 0}}),
         {{80, 405}, {380, 405}, {680, 405}}},
        {"cycle behind a root",
         flat({s("R"), s("A"), s("B")}, {{0, 1}, {1, 2}, {2, 1}}),
         {{80, 405}, {380, 405}, {680, 405}}},
        // 7 in one column would start at y = -45: everything moves down 45.
        {"column of 7 shifted into the box",
         flat({s("a"), s("b"), s("c"), s("d"), s("e"), s("f"), s("g"), s("z")}, {{0, 7}}),
         {{80, 0}, {80, 150}, {80, 300}, {80, 450}, {80, 600}, {80, 750}, {80, 900}, {380, 450}}},
        {"column of 8 shifted into the box",
         flat({s("a"), s("b"), s("c"), s("d"), s("e"), s("f"), s("g"), s("h")}),
         {{80, 0}, {80, 150}, {80, 300}, {80, 450}, {80, 600}, {80, 750}, {80, 900}, {80, 1050}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.blueprint);
        // The fit needs a viewport with a size; without one it does nothing and the second
        // notification would be missing.
        editor->viewportSize = QSizeF(1000, 800);
        EXPECT_EQ(notesOf([&] { editor->autoLayout(); }), 2);  // the touch and the fit
        EXPECT_TRUE(editor->dirty);
        EXPECT_EQ(positions(*editor), c.expected);
    }

    // A chain too long for the box moves left, but never past its left edge.
    const std::pair<int, double> chains[] = {{26, 80}, {27, 0}, {30, 0}};
    // With 26 nodes the last stands at 80 + 25 * 300 = 7580 and nothing moves. The 27th would
    // stand at 7880, so the chain shifts left and begins at 0. With 30 it spans 8700 and still
    // begins at 0: the spacing of 300 is kept and the chain is not squeezed to fit.
    for (const auto& [length, firstX] : chains) {
        QStringList names;
        QList<std::pair<int, int>> chain;
        for (int i = 0; i < length; ++i) {
            names.append(s("n%1").arg(i));
            if (i > 0) chain.append({i - 1, i});
        }
        use(flat(names, chain));
        editor->autoLayout();
        const QList<QPointF> laid = positions(*editor);
        EXPECT_EQ(laid.first().x(), firstX) << length;
        EXPECT_EQ(laid.last().x() - laid.first().x(), (length - 1) * 300.0) << length;
    }

    // Only the visible level is laid out; without nodes nothing happens.
    use(nested());
    // Inside mod just comp and store are arranged, so app at the root keeps x = 0 while comp moves
    // to the first column. comp has no children, which makes its level empty: no notification and
    // nothing marked unsaved.
    editor->currentContainerId = s("mod");
    editor->autoLayout();
    EXPECT_EQ(editor->blueprint.nodeById(s("app"))->position.x, 0);
    EXPECT_EQ(editor->blueprint.nodeById(s("comp"))->position.x, 80);
    editor->currentContainerId = s("comp");
    editor->dirty = false;
    EXPECT_EQ(notesOf([&] { editor->autoLayout(); }), 0);
    EXPECT_FALSE(editor->dirty);
}

// A node takes a box of 240 x 110, and 160 is added to the bounds in both directions, so a single
// node asks for 400 x 270. The scale is the smaller of the two ratios, held between 0.2 and 1.6.
TEST_F(Editor, FitToContentCentresTheBoundsWithAClampedScale) {
    struct Case {
        QSizeF viewport;
        double scale;
    };
    const Case cases[] = {
        {{200, 135}, 0.5},  // min(200 / 400, 135 / 270)
        {{100, 1000}, 0.25},
        {{800, 600}, 1.6},  // 2 clamped
        {{40, 40}, 0.2},    // 0.1 clamped
    };
    use(flat({s("solo")}));
    // The box then spans x 100 to 340 and y 200 to 310, which puts its centre at (220, 255), the
    // point followed below.
    editor->blueprint.nodes[0].position = {100, 200};
    for (const Case& c : cases) {
        editor->viewportSize = c.viewport;
        EXPECT_EQ(notesOf([&] { editor->fitToContent(); }), 1);
        EXPECT_DOUBLE_EQ(editor->transform.scale(), c.scale);
        // The centre of the content has to land on the centre of the viewport, also when the scale
        // was clamped and the content does not fill the view or does not fit in it.
        const QPointF centre = editor->transform.toViewport(QPointF(220, 255));
        EXPECT_DOUBLE_EQ(centre.x(), c.viewport.width() / 2);
        EXPECT_DOUBLE_EQ(centre.y(), c.viewport.height() / 2);
    }

    // Two nodes: the bounds of their boxes, whatever their collapse state.
    editor->blueprint.nodes.append(node("two", NodeKind::process, "Dos", std::nullopt, {500, 400}));
    // The second box ends at x = 740 and y = 510, so the bounds run from (100, 200) and have their
    // centre at (420, 355). It counts with its full height of 110 although the node is collapsed;
    // toggling a card thus does not change the fit.
    editor->collapsedIds.insert(s("two"));
    editor->viewportSize = QSizeF(800, 470);  // bounds 640 x 310, plus 160
    editor->fitToContent();
    EXPECT_DOUBLE_EQ(editor->transform.scale(), 1.0);
    EXPECT_EQ(editor->transform.toViewport(QPointF(420, 355)), QPointF(400, 235));

    const QTransform before = editor->transform.value();
    // Two reasons to do nothing: a viewport without a size, which would give no usable scale, and
    // a level without nodes, which has no bounds. The flat view is turned off so that the
    // container counts. The transform has to stay exactly as it was.
    editor->viewportSize = QSizeF();
    EXPECT_EQ(notesOf([&] { editor->fitToContent(); }), 0);
    editor->viewportSize = QSizeF(800, 600);
    editor->flatView = false;
    editor->currentContainerId = s("elsewhere");
    EXPECT_EQ(notesOf([&] { editor->fitToContent(); }), 0);
    EXPECT_EQ(editor->transform.value(), before);
    EXPECT_FALSE(editor->dirty);
}

TEST_F(Editor, FocusKeepsTheScaleAndCentresTheNode) {
    // comp's box begins at (300, -40), so its centre is (300 + 120, -40 + 55) = (420, 15), the
    // point checked below.
    editor->blueprint.nodeById(s("comp"))->position = {300, -40};
    QTransform zoomed;
    // Calls on a QTransform apply to a point in reverse order, so a point is scaled by 0.75 first
    // and then moved by (17, 9). After focusing, the offset is replaced: 300 - 420 * 0.75 = -15
    // across and 200 - 15 * 0.75 = 188.75 down.
    zoomed.translate(17, 9);
    zoomed.scale(0.75, 0.75);
    editor->transform.set(zoomed);
    int transformNotes = 0;
    QObject::connect(&editor->transform, &ViewTransform::changed, [&] { ++transformNotes; });

    EXPECT_EQ(notesOf([&] { editor->focusNodeInViewport(s("comp"), QSizeF(600, 400)); }), 1);
    // The transform has its own signal beside the controller's. It fires once, so a canvas
    // listening to it sees the final place and no step in between.
    EXPECT_EQ(transformNotes, 1);
    EXPECT_DOUBLE_EQ(editor->transform.scale(), 0.75);
    EXPECT_EQ(editor->transform.toViewport(QPointF(420, 15)), QPointF(300, 200));

    EXPECT_EQ(notesOf([&] {
                  editor->focusNodeInViewport(s("gone"), QSizeF(600, 400));
                  // A viewport without width is refused like an unknown node, and neither signal
                  // fires.
                  editor->focusNodeInViewport(s("comp"), QSizeF(0, 400));
              }),
              0);
    EXPECT_EQ(transformNotes, 1);
}

TEST_F(Editor, SuggestedExportFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tienda", "Tienda.vermilux.json"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.vermilux.json"},
        {"..", "...vermilux.json"},
        {"línea\nnueva\t\x7f", "línea_nueva__.vermilux.json"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(EditorController::suggestedExportFileName(s(name)), s(expected)) << name;
}

TEST_F(Editor, DisposeReleasesTheListeners) {
    int transformNotes = 0;
    QObject::connect(&editor->transform, &ViewTransform::changed, [&] { ++transformNotes; });
    // After dispose the controller still does its work, as consoleOpen shows, but neither its own
    // listeners nor those of its transform hear of it. A late call on a controller that is being
    // replaced therefore reaches no screen.
    editor->dispose();
    editor->toggleConsole();
    editor->transform.set(QTransform());
    EXPECT_EQ(notes, 0);
    EXPECT_EQ(transformNotes, 0);
    EXPECT_TRUE(editor->consoleOpen);
}

// ---- Store operations against the real core ----

class StoredEditor : public ::testing::Test {
protected:
    // Builds a stored blueprint first and then the controller on what the core returned, so that
    // the id, project and revision are the stored ones. The validation runs here because tests
    // read the report at once, and the counter is reset after it.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(realCorePath());
        core->open(folder.filePath(s("vermilux.db")));
        project = core->createProject(s("Tienda"), QString());
        Blueprint doc;
        doc.name = s("Ventas");
        // app and alone have no connections, and the core answers with a single isolated_node
        // warning. Tests expect exactly that one, and linking alone to app clears it in the
        // autofix test, so a change to these nodes moves those expectations.
        doc.nodes = {
            node("app", NodeKind::application, "App", std::nullopt, {0, 0}),
            node("home", NodeKind::screen, "Inicio", s("app"), {40, 60}),
            node("cart", NodeKind::component, "Carrito", s("app"), {400, 60}),
            node("alone", NodeKind::process, "Suelto", std::nullopt, {300, 0}),
        };
        doc.connections = {link("c-1", "home", "cart")};
        const Blueprint stored =
            core->createBlueprint(project.id, doc.name, QString(), doc.documentPayload());
        editor = std::make_unique<EditorController>(core.get(), stored);
        QObject::connect(editor.get(), &EditorController::changed, [this] { ++notes; });
        editor->runValidation();
        notes = 0;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when the core may not have
        // been loaded.
        if (core) core->close();
    }

    // Importing `path` fails with `message` (its %1 the path) and changes nothing.
    void expectRefused(const QString& path, const QString& message) {
        // The whole document is compared as JSON, so a refused import that altered a single field
        // would show. An exception outside AppException is not caught and fails the test by
        // itself.
        const Json before = editor->blueprint.toJson();
        try {
            editor->importFromFile(path);
            ADD_FAILURE() << "imported";
        } catch (const AppException& error) {
            EXPECT_EQ(error.message().toStdString(), message.arg(path).toStdString());
        }
        EXPECT_EQ(editor->blueprint.toJson(), before);
    }

    QString writeFile(const char* name, const QByteArray& text) {
        // The file closes as `file` goes out of scope, so its content is written out before the
        // caller uses the path. A second call with the same name replaces the earlier content.
        QString path = folder.filePath(s(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    // Members are destroyed in reverse order, and the order here matters: the controller holds a
    // pointer to the core and must go first, and the folder, declared first, is deleted last,
    // after the database in it is released.
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    Project project;
    std::unique_ptr<EditorController> editor;
    int notes = 0;
};

// Codes are compared instead of messages, so the wording of an issue can change without touching
// these tests.
QStringList codesOf(const QList<ValidationIssue>& issues) {
    QStringList codes;
    for (const ValidationIssue& issue : issues)
        codes.append(issue.code);
    return codes;
}

TEST_F(StoredEditor, SaveStoresAndRefusalKeepsTheEdits) {
    ASSERT_TRUE(editor->report);
    EXPECT_EQ(codesOf(editor->report->warnings), QStringList{s("isolated_node")});
    const qint64 revision = editor->blueprint.revision;

    // Refused: an empty name is a validation error.
    editor->renameNode(s("cart"), QString());
    // A refusal by the core does not throw; it ends up in saveError and in the report. The errors
    // come from the refusal, while the warnings of the earlier report are carried over.
    editor->save();
    EXPECT_EQ(editor->saveError.value_or(QString()).isEmpty(), false);
    EXPECT_EQ(codesOf(editor->report->errors), QStringList{s("empty_node_name")});
    EXPECT_EQ(codesOf(editor->report->warnings), QStringList{s("isolated_node")});
    EXPECT_TRUE(editor->dirty);
    EXPECT_FALSE(editor->saving);
    EXPECT_EQ(editor->blueprint.nodeById(s("cart"))->name, QString());
    EXPECT_EQ(editor->blueprint.revision, revision);
    // The controller keeps the refused edit, while the core still has the old name: nothing of a
    // refused save is stored, and the revision does not move.
    EXPECT_EQ(core->getBlueprint(editor->blueprint.id).nodeById(s("cart"))->name, s("Carrito"));

    // Repaired: stored as the next revision, the error cleared.
    editor->renameNode(s("cart"), s("Cesta"));
    bool savingSeen = false;
    // `saving` is true just while save() runs, so it cannot be seen after the call. Of the two
    // notifications, one comes with the flag set and one when the save has ended.
    QObject::connect(editor.get(), &EditorController::changed, [&] { savingSeen |= editor->saving; });
    notes = 0;
    editor->save(s("renombrado"));
    EXPECT_TRUE(savingSeen);
    EXPECT_EQ(notes, 2);
    EXPECT_FALSE(editor->saveError);
    EXPECT_FALSE(editor->dirty);
    EXPECT_EQ(editor->blueprint.revision, revision + 1);
    EXPECT_TRUE(editor->report->errors.isEmpty());
    EXPECT_EQ(core->getBlueprint(editor->blueprint.id).nodeById(s("cart"))->name, s("Cesta"));
}

TEST_F(StoredEditor, SaveRefusalWithoutAnEarlierReportHasNoWarnings) {
    // Without a report there are no warnings to carry over. The isolated node is still in the
    // document, but a refusal brings errors alone, so the list stays empty.
    editor->report.reset();
    editor->renameNode(s("cart"), QString());
    editor->save();
    ASSERT_TRUE(editor->report);
    EXPECT_EQ(codesOf(editor->report->errors), QStringList{s("empty_node_name")});
    EXPECT_TRUE(editor->report->warnings.isEmpty());
}

// A refused save lists the core's first issues; the report still counts
// them all, as many as the core says there are.
TEST(RefusedSave, TheReportCountsEveryError) {
    const struct {
        const char* name;
        const char* count;  // the reply's "issue_count" member, or none
        // The larger of the listed issues and the count in the reply. Two are listed: 5000 gives
        // 5000, no count gives 2, and a count of 1 gives 2, since the total can't be below what is
        // listed.
        qint64 total;
    } cases[] = {
        {"more than listed", R"(,"issue_count":5000)", 5000},
        {"as many as listed", R"(,"issue_count":2)", 2},
        {"no count", "", 2},
        {"fewer than listed", R"(,"issue_count":1)", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the client and the controller, so it outlives both.
        testing::FakeCore fake;
        const std::unique_ptr<VermiluxCore> client = fake.openClient();
        EditorController editor(client.get(), nested());
        // The count is spliced in after the issues array. It brings its own leading comma, so the
        // case without a count still forms valid JSON.
        const std::string reply =
            std::string(R"({"ok":false,"error":{"code":"validation_failed","message":"m","issues":[)"
                        R"({"code":"empty_node_name","message":"m1","severity":"error","node_id":"app"},)"
                        R"({"code":"empty_node_name","message":"m2","severity":"error","node_id":"home"}])") +
            c.count + "}}";
        // Set once the client is open, so that opening is not answered with this refusal.
        fake.setReplyText(reply.c_str());
        editor.save();
        ASSERT_TRUE(editor.report);
        EXPECT_EQ(editor.report->errors.size(), 2);
        EXPECT_EQ(editor.report->errorTotal(), c.total);
    }
}

TEST_F(StoredEditor, ExportAndImportRoundTrip) {
    // Renamed in memory and not saved. The export asks the core for the stored blueprint, so the
    // file still says "Ventas", which the import confirms below.
    editor->blueprint.name = s("Ventas: 2/3");
    const QString path = folder.filePath(s("out.json"));
    editor->exportToFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const Json written = Json::parse(text.constData(), text.constData() + text.size());
    // The file is the JSON indented by two spaces and nothing else, not even a line break at the
    // end.
    EXPECT_EQ(text.toStdString(), written.dump(2));
    EXPECT_TRUE(text.startsWith("{\n  \""));
    EXPECT_EQ(written["blueprint"], core->exportBlueprint(editor->blueprint.id)["blueprint"]);

    // A copy, because the import replaces the controller's blueprint and a reference would show
    // the new one.
    const Blueprint original = editor->blueprint;
    // Puts the controller inside a container with a selection and unsaved edits, so that each
    // reset made by the import can be seen.
    editor->currentContainerId = s("app");
    editor->selectNode(s("home"));
    editor->_touch();
    notes = 0;
    editor->importFromFile(path);
    // An import adds a blueprint to the project and moves the controller to it; the one exported
    // from stays stored, hence two in the project. The validation for the new id has already run
    // when the call returns.
    EXPECT_NE(editor->blueprint.id, original.id);
    EXPECT_EQ(editor->blueprint.projectId, project.id);
    EXPECT_EQ(editor->blueprint.name, s("Ventas"));  // what is stored, not the unsaved rename
    EXPECT_EQ(editor->blueprint.documentPayload()["nodes"], original.documentPayload()["nodes"]);
    EXPECT_EQ(editor->blueprint.documentPayload()["connections"], original.documentPayload()["connections"]);
    EXPECT_FALSE(editor->dirty);
    EXPECT_FALSE(editor->currentContainerId);
    EXPECT_FALSE(editor->selectedNodeId);
    EXPECT_EQ(editor->validatedBlueprintId, editor->blueprint.id);
    EXPECT_EQ(notes, 2);
    EXPECT_EQ(core->getProject(project.id).blueprints.size(), 2);
}

// `levels` objects {"a": …} around 1.
std::string nestedObjects(int levels) {
    std::string text;
    // Each level takes five characters to open and one to close, plus one for the innermost 1. Two
    // levels give {"a":{"a":1}}.
    text.reserve(std::size_t(levels) * 6 + 1);
    for (int level = 0; level < levels; ++level)
        text += "{\"a\":";
    text += '1';
    text.append(std::size_t(levels), '}');
    return text;
}

// The deepest blueprint a save takes exports a file that imports again. A
// file one level deeper, or far deeper, is refused before the core is asked,
// with the limit in the language in force, and the process lives: on its way
// to the core the value was copied one call per level, which overflowed the
// stack at some 60,000 levels.
TEST_F(StoredEditor, TheDeepestExportImportsAndDeeperFilesAreRefused) {
    // A save's document is itself and, here, 124 levels of metadata.
    editor->blueprint.metadata = Json::parse(nestedObjects(124));
    editor->save();
    ASSERT_FALSE(editor->saveError) << editor->saveError->toStdString();
    const QString deepest = folder.filePath(s("deepest.json"));
    editor->exportToFile(deepest);
    editor->importFromFile(deepest);
    EXPECT_EQ(editor->blueprint.metadata, Json::parse(nestedObjects(124)));

    QFile exported(deepest);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    Json deeper = Json::parse(exported.readAll().toStdString());
    // The file's object and the blueprint inside it are two levels, so 124 levels of metadata make
    // 126, the most that imports, and these 125 make 127.
    deeper["blueprint"]["metadata"] = Json::parse(nestedObjects(125));
    // The deep cases are kept as text, so the test itself does not build or walk a value that
    // deep; just the importer meets them.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"one level past the deepest export", deeper.dump()},
        {"an object nested 60,000 deep", nestedObjects(60'000)},
        {"an object nested 100,000 deep", nestedObjects(100'000)},
        {"an object nested 400,000 deep", nestedObjects(400'000)},
        {"an array nested 200,000 deep inside an object",
         "{\"a\":" + std::string(200'000, '[') + std::string(200'000, ']') + "}"},
    };
    const Text refusal{
        "Nested more than 126 levels deep, so it is not imported: %1. A blueprint file imports "
        "when it is nested at most 126 levels deep.",
        "Anida más de 126 niveles y no se importa: %1. Un archivo de blueprint se importa cuando "
        "anida 126 niveles como mucho."};
    const Json before = editor->blueprint.toJson();
    const qsizetype stored = core->getProject(project.id).blueprints.size();
    for (const char* language : {"en", "es"}) {
        AppLocalizations::setCurrent(s(language));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + language);
            const QString path = writeFile("deep.json", QByteArray::fromStdString(c.text));
            expectRefused(path, AppLocalizations::of().text(refusal));
        }
    }
    // The language is shared by the whole process, and other tests compare English texts, so it is
    // set back.
    AppLocalizations::setCurrent(s("en"));
    EXPECT_EQ(editor->blueprint.toJson(), before);
    EXPECT_EQ(core->getProject(project.id).blueprints.size(), stored);
}

// Bytes this process has read so far, by /proc/self/io.
qint64 bytesReadSoFar() {
    // rchar counts what read calls returned, also from cache or from the holes of a sparse file,
    // so it measures how far an import read. For "rchar: 4096" the text after the six characters
    // of the label, up to the line's end, is trimmed to 4096. -1 means that it could not be read,
    // which the caller rules out.
    QFile io(s("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar:");
    return at < 0 ? -1 : text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toLongLong();
}

// The refusal of a file whose content takes more than the core's request.
constexpr Text kTooLargeToImport{
    "Too large to import: %1. A blueprint file imports when its content, as it goes to the core without the "
    "blanks between values, takes at most 64 MiB.",
    "Demasiado grande para importarse: %1. Un archivo de blueprint se importa cuando su contenido, tal como "
    "va al núcleo sin los espacios entre valores, ocupa 64 MiB como mucho."};

// The file's size does not count, only what it holds: a file whose text,
// without the blanks between its values, passes the core's request size
// (64 MiB) is refused, in the language in force, once that much is read, not
// read to its end. The files are sparse, so nothing of them is on disk.
TEST_F(StoredEditor, AFileWhoseTextPassesTheRequestSizeIsRefusedAsItIsRead) {
    // The first file is the smallest that passes the limit. The second shows that reading stops:
    // it is sixteen times the limit, yet has to stay within the same number of bytes read.
    const struct {
        const char* name;
        const char* language;
        qint64 size;
    } cases[] = {
        {"one byte over", "en", (64LL << 20) + 1},
        {"1 GiB", "es", 1LL << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppLocalizations::setCurrent(s(c.language));
        const QString path = folder.filePath(s("large.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file leaves a hole that reads as zero bytes. These are not blanks between
        // values, so they count toward the limit, and the refusal speaks of size although the
        // content is not JSON either.
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        const qint64 readBefore = bytesReadSoFar();
        ASSERT_GE(readBefore, 0);
        expectRefused(path, AppLocalizations::of().text(kTooLargeToImport));
        // 2 MiB above the limit leave room for the reader's buffering and for reading the counter
        // itself.
        EXPECT_LT(bytesReadSoFar() - readBefore, (64LL << 20) + (2LL << 20));
    }
    AppLocalizations::setCurrent(s("en"));
}

// Imports that reached the core's execute, and the length of the last one's
// request.
std::atomic<int> importsExecuted{0};
std::atomic<qint64> lastImportBytes{0};
// The hook sees the op and the length of its request. An import refused by the app does not come
// this far, so an unchanged count shows that the core was not asked.
void countImports(const QString& op, qint64 requestBytes) {
    if (op != QLatin1String("blueprint.import")) return;
    ++importsExecuted;
    lastImportBytes = requestBytes;
}

// The 64 MiB cap once counted the file's bytes, not the request: a 20 MiB
// file of 1e9 numbers, written back as 1000000000.0, passed it and met the
// core's Spanish refusal in either language. What goes to the core is
// measured against its limit, and such a file is refused before the core is
// asked, with the blueprint file's text in the language in force (here
// Spanish; the English one at the bound below).
TEST_F(StoredEditor, AFileWhoseRequestPassesTheCoreSizeIsRefusedBeforeTheCore) {
    Json file = core->exportBlueprint(editor->blueprint.id);
    file["blueprint"]["metadata"] = Json{{"n", "@"}};
    const std::string marked = file.dump();
    // The array is spliced in as text at the marker, whose three characters "@" are skipped when
    // the rest is added. Writing it through Json would already turn 1e9 into its long form and
    // lose the point of the test.
    const std::size_t at = marked.find("\"@\"");
    std::string text = marked.substr(0, at) + "[1e9";
    // As text the numbers take 4 bytes each, 21,200,000 in all, which is under 21 MiB. Written
    // back they take 13 each with the comma, 68,900,000, against a limit of 67,108,864.
    const std::size_t count = 5'300'000;  // 13 bytes each once written back: over 64 MiB
    text.reserve(text.size() + count * 4 + marked.size());
    for (std::size_t index = 1; index < count; ++index)
        text += ",1e9";
    text += ']' + marked.substr(at + 3);
    ASSERT_LT(text.size(), std::size_t{21} << 20);

    const qsizetype stored = core->getProject(project.id).blueprints.size();
    AppLocalizations::setCurrent(s("es"));
    VermiluxCore::setCallHook(countImports);
    importsExecuted = 0;
    expectRefused(writeFile("numbers.json", QByteArray::fromStdString(text)),
                  AppLocalizations::of().text(kTooLargeToImport));
    EXPECT_EQ(importsExecuted, 0);
    VermiluxCore::setCallHook(nullptr);
    AppLocalizations::setCurrent(s("en"));
    EXPECT_EQ(core->getProject(project.id).blueprints.size(), stored);
}

// Every blueprint whose stored form (what the core answers a save with) takes
// at most 64 MiB less 136 bytes exports a file that imports again. The
// import request of an export is the blueprint's stored form with 136 bytes
// more (here measured on a small blueprint); the export file of a blueprint
// at the bound, over 64 MiB with its indentation (which the import once
// refused by its size), then sends exactly the 64 MiB the core takes. One
// byte more and the request no longer fits: refused before the core.
TEST_F(StoredEditor, TheExportOfABlueprintAtTheBoundImportsAgain) {
    const qint64 limit = 64LL << 20;
    const qint64 bound = limit - 136;
    // A padding of one character marks the place where the file is grown later. It is saved first
    // because an export writes what is stored.
    editor->blueprint.metadata = Json{{"pad", "@"}};
    editor->save();
    ASSERT_FALSE(editor->saveError) << editor->saveError->toStdString();
    // ASCII texts and whole positions: the core writes them as the app does.
    const qint64 stored = qint64(editor->blueprint.toJson().dump().size());
    const QString small = folder.filePath(s("small.json"));
    editor->exportToFile(small);
    VermiluxCore::setCallHook(countImports);
    importsExecuted = 0;
    editor->importFromFile(small);
    EXPECT_EQ(importsExecuted, 1);
    EXPECT_EQ(lastImportBytes, stored + 136);

    // The same file with the padding grown to put the blueprint at the bound.
    QFile exported(small);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    QByteArray text = exported.readAll();
    const qsizetype mark = text.indexOf("\"@\"");
    ASSERT_GT(mark, 0);
    // The single "@" is already counted in `stored`, so replacing it by bound - stored + 1
    // characters makes the blueprint grow by bound - stored, exactly to the bound. mark + 1 steps
    // over the opening quote.
    text.replace(mark + 1, 1, QByteArray(bound - stored + 1, 'x'));
    const QString largest = writeFile("largest.json", text);
    EXPECT_GT(QFileInfo(largest).size(), limit);
    // Reading and importing are called separately here, without a controller, so the parsed value
    // can be kept, extended by one byte and sent again. For that reason it is moved from just in
    // the last call.
    Json file = EditorController::readImportFile(largest);
    const Json padding = file["blueprint"]["metadata"];
    const Blueprint imported = EditorController::importInto(*core, project.id, file, largest);
    EXPECT_EQ(lastImportBytes, limit);
    EXPECT_EQ(imported.metadata, padding);
    EXPECT_EQ(importsExecuted, 2);

    // One more character makes the request one byte longer than the limit. The count of executed
    // imports stays at 2, the small file and the largest one.
    file["blueprint"]["metadata"]["pad"] = padding["pad"].get<std::string>() + "x";
    try {
        EditorController::importInto(*core, project.id, std::move(file), largest);
        ADD_FAILURE() << "imported";
    } catch (const AppException& error) {
        EXPECT_EQ(error.message(), AppLocalizations::of().text(kTooLargeToImport).arg(largest));
    }
    EXPECT_EQ(importsExecuted, 2);
    VermiluxCore::setCallHook(nullptr);
}

// The core stores a node with the fields a file may leave out, so a file
// whose request fits can hold a blueprint whose stored form, the import's
// reply, passes what a reply may hold. The core then stores nothing, and the
// refusal names the blueprint file in the language in force instead of the
// core's own words.
TEST_F(StoredEditor, AFileWhoseStoredFormPassesTheReplySizeIsRefusedWithItsText) {
    Json file = core->exportBlueprint(editor->blueprint.id);
    // The stored connections name nodes that are replaced here, so they are emptied.
    file["blueprint"]["connections"] = Json::array();
    file["blueprint"]["nodes"] = Json::array({Json{{"id", "@"}}});
    file["blueprint"]["metadata"] = Json{{"pad", "#"}};
    const std::string marked = file.dump();
    const std::size_t at = marked.find("{\"id\":\"@\"}");
    const std::size_t pad = marked.find("\"#\"");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(pad, std::string::npos);
    // The splice below puts the padding before the nodes, so it relies on the metadata coming
    // first in the text.
    ASSERT_LT(pad, at);
    // Each node grows by some 60 bytes as stored: 40,000 of them by over 2 MiB.
    std::string nodes;
    for (std::size_t index = 0; index < 40'000; ++index) {
        if (index > 0) nodes += ',';
        nodes +=
            R"({"id":"n)" + std::to_string(index) + R"(","kind":"data","name":"a","position":{"x":0,"y":0}})";
    }
    // The rest of the request, to 1 MiB short of the limit, is padding.
    const std::size_t room =
        std::size_t(VermiluxCore::kMaxRequestBytes - (1 << 20)) - marked.size() - nodes.size();
    // pad + 1 keeps the opening quote, pad + 2 continues at the closing one, and at + 10 skips the
    // ten characters of the marker node {"id":"@"}.
    const std::string text = marked.substr(0, pad + 1) + std::string(room, 'x') +
                             marked.substr(pad + 2, at - pad - 2) + nodes + marked.substr(at + 10);
    ASSERT_LT(qint64(text.size()), VermiluxCore::kMaxRequestBytes - (1 << 19));

    const qsizetype stored = core->getProject(project.id).blueprints.size();
    const QString path = writeFile("sparse-nodes.json", QByteArray::fromStdString(text));
    for (const char* language : {"en", "es"}) {
        AppLocalizations::setCurrent(s(language));
        const bool spanish = AppLocalizations::of().isSpanish();
        const QString expected =
            spanish
                ? s("Demasiado grande para importarse: %1. El blueprint que contiene ocupa más de 64 MiB "
                    "tal como lo guarda el núcleo, más de lo que puede llevar su respuesta, así que no se "
                    "guardó nada.")
                      .arg(path)
                : s("Too large to import: %1. The blueprint it holds takes more than 64 MiB as the core "
                    "stores it, more than the core's reply may hold, so nothing was stored.")
                      .arg(path);
        try {
            EditorController::importInto(*core, project.id, EditorController::readImportFile(path), path);
            ADD_FAILURE() << "imported";
        } catch (const AppException& error) {
            EXPECT_EQ(error.message(), expected) << language;
        }
    }
    AppLocalizations::setCurrent(s("en"));
    EXPECT_EQ(core->getProject(project.id).blueprints.size(), stored);
}

// `levels` arrays around `count` zeros.
Json nestedZeros(int levels, std::size_t count) {
    // The innermost array is the first level, so the loop adds levels - 1 around it: three levels
    // and two zeros give [[[0,0]]]. Each round moves the value inward instead of copying the zeros
    // again.
    Json value = Json::array();
    for (std::size_t index = 0; index < count; ++index)
        value.push_back(0);
    for (int level = 1; level < levels; ++level)
        value = Json::array({std::move(value)});
    return value;
}

// The export's indentation grows with the nesting: a blueprint of some
// 1 MiB exports a file of over 64 MiB, which the import once refused by its
// size. It imports again.
TEST_F(StoredEditor, AnExportManyTimesTheSizeOfItsContentImportsAgain) {
    // Each zero lies inside three objects and 100 arrays, so the export indents it by 206 spaces.
    // With its comma and line break that is about 209 bytes, times 330,000 some 69 million, while
    // the content itself takes two bytes for each.
    editor->blueprint.metadata = Json{{"deep", nestedZeros(100, 330'000)}};
    editor->save();
    ASSERT_FALSE(editor->saveError) << editor->saveError->toStdString();
    const QString path = folder.filePath(s("indented.json"));
    editor->exportToFile(path);
    EXPECT_GT(QFileInfo(path).size(), 64LL << 20);
    const QString original = editor->blueprint.id;
    const Json metadata = editor->blueprint.metadata;
    editor->importFromFile(path);
    EXPECT_NE(editor->blueprint.id, original);
    EXPECT_EQ(editor->blueprint.metadata, metadata);
}

TEST_F(StoredEditor, CancelledOrFailedFileOpsChangeNothing) {
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"array.json", "[1, 2]"},
        {"broken.json", "{\"format\": "},
        {"wrong-format.json", "{\"format\": \"otro\"}"},
    };
    // Leaves an unsaved edit, which each failure below has to keep, together with the dirty flag.
    editor->renameNode(s("home"), s("Portada"));
    const Json before = editor->blueprint.toJson();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes = 0;
        EXPECT_THROW(editor->importFromFile(writeFile(c.name, c.text)), AppException);
        EXPECT_EQ(notes, 0);
        EXPECT_EQ(editor->blueprint.toJson(), before);
        EXPECT_TRUE(editor->dirty);
    }
    EXPECT_THROW(editor->importFromFile(folder.filePath(s("missing.json"))), AppException);
    // A pipe nobody writes to would block the open for ever, a device reads
    // without end: both are refused before anything is read.
    const QString fifo = folder.filePath(s("pipe.json"));
    // Nobody opens the pipe for writing, so an importer that opened it in the ordinary way would
    // hang the test here and not fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, s("/dev/zero"), folder.path()}) {
        SCOPED_TRACE(path.toStdString());
        // Imported twice for each path: once for the type of the error, which callers can tell
        // apart from other failures, and once for its text and the unchanged document.
        EXPECT_THROW(editor->importFromFile(path), NotRegularFileError);
        expectRefused(path, s("Not a regular file, so it is not read: %1. Choose a blueprint file, not a "
                              "folder, a pipe or a device."));
        EXPECT_EQ(editor->blueprint.toJson(), before);
    }

    // The export does not create a missing folder. The count after it covers the whole test: no
    // refused import has left a blueprint in the project.
    EXPECT_THROW(editor->exportToFile(folder.filePath(s("no-such-folder/out.json"))), AppException);
    EXPECT_EQ(core->getProject(project.id).blueprints.size(), 1);
}

// The import's and the export's own texts come in the language in force,
// with the reason from the system or the JSON library after them; a file
// that is not JSON is placed by its own lines and columns, not by those of
// its text without blanks.
TEST_F(StoredEditor, ImportAndExportTextsAreInTheLanguageInForce) {
    const QString missing = folder.filePath(s("missing.json"));
    const QString noReading = QString::fromLocal8Bit(std::strerror(ENOENT));
    // "blueprint" without its colon, on the fourth line.
    const std::string broken =
        "{\n  \"format\": \"vermilux.blueprint\",\n  \"schema_version\": 1,\n  \"blueprint\" {}\n}\n";
    const QString brokenPath = writeFile("broken.json", QByteArray::fromStdString(broken));
    QString library;
    try {
        const Json parsed = Json::parse(broken);
        ADD_FAILURE() << parsed.dump();
    } catch (const Json::parse_error& error) {
        library = QString::fromUtf8(error.what());
    }
    ASSERT_TRUE(library.contains(s("line 4, column 15"))) << library.toStdString();
    const QString list = writeFile("list.json", "[1, 2]");
    // 1e400 is well-formed JSON but too large for a double. It is reported under the same heading
    // as a syntax error, with the library's reason and without a position.
    const QString huge = writeFile("huge.json", "{\"n\": 1e400}");
    const QString overflow = s("[json.exception.out_of_range.406] number overflow parsing '1e400'");
    const QString unwritable = folder.filePath(s("no-such-folder/out.json"));
    // Writes to the same impossible path to learn the system's own reason, which replaceFileWith
    // returns when it fails. An empty reason would mean that the write went through.
    const QString noWriting = replaceFileWith(unwritable, "{}").value_or(QString());
    ASSERT_FALSE(noWriting.isEmpty());

    const struct {
        const char* name;
        std::function<void()> run;
        QString en;
        QString es;
    } cases[] = {
        {"a file that is not there", [&] { editor->importFromFile(missing); },
         s("Could not read %1: %2").arg(missing, noReading),
         s("No se pudo leer %1: %2").arg(missing, noReading)},
        {"a file that is not JSON", [&] { editor->importFromFile(brokenPath); },
         s("The file is not valid JSON: ") + library, s("El archivo no es JSON válido: ") + library},
        {"a number past a double", [&] { editor->importFromFile(huge); },
         s("The file is not valid JSON: ") + overflow, s("El archivo no es JSON válido: ") + overflow},
        {"a file without an object", [&] { editor->importFromFile(list); },
         s("The file does not hold a JSON object"), s("El archivo no contiene un objeto JSON")},
        {"a folder that is not there", [&] { editor->exportToFile(unwritable); },
         s("Could not write %1: %2").arg(unwritable, noWriting),
         s("No se pudo escribir %1: %2").arg(unwritable, noWriting)},
    };
    for (const char* language : {"en", "es"}) {
        AppLocalizations::setCurrent(s(language));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + language);
            try {
                c.run();
                ADD_FAILURE() << "no failure";
            } catch (const AppException& error) {
                // Compared as a string_view, since comparing the bare pointer would compare
                // addresses and not the text.
                EXPECT_EQ(error.message().toStdString(),
                          (std::string_view(language) == "en" ? c.en : c.es).toStdString());
            }
        }
    }
    AppLocalizations::setCurrent(s("en"));
    EXPECT_EQ(core->getProject(project.id).blueprints.size(), 1);
}

TEST_F(StoredEditor, ApprovingAProposalDiscardsLocalEdits) {
    // Proposed through the core and not through the controller, whose document does not know of
    // the proposal. Approving works on the stored blueprint, so this is no obstacle.
    core->call(s("component.propose"),
               {{"blueprint_id", editor->blueprint.id.toStdString()},
                {"node_id", "cart"},
                {"proposal", {{"author", "agente"}, {"content", {{"objective", "Guardar el carrito"}}}}}});
    editor->renameNode(s("cart"), s("Local"));
    const qint64 revision = editor->blueprint.revision;
    notes = 0;
    // The controller takes over the blueprint the core stored. The unsaved name "Local" is gone,
    // the proposed objective is now the content of the spec, and since the document equals the
    // stored one it is not dirty.
    editor->approveProposal(s("cart"));
    EXPECT_EQ(notes, 1);
    const BlueprintNode* cart = editor->blueprint.nodeById(s("cart"));
    EXPECT_EQ(cart->name, s("Carrito"));
    ASSERT_TRUE(cart->spec);
    EXPECT_EQ(cart->spec->content.objective, s("Guardar el carrito"));
    EXPECT_FALSE(cart->spec->proposal);
    EXPECT_FALSE(editor->dirty);
    EXPECT_GT(editor->blueprint.revision, revision);

    // Nothing pending any more: the core refuses and the controller keeps its state.
    editor->renameNode(s("cart"), s("Local"));
    // A refusal here is thrown, unlike that of a save. The document is replaced after a successful
    // call alone, so the local name and the dirty flag stay.
    EXPECT_THROW(editor->rejectProposal(s("cart")), CoreException);
    EXPECT_EQ(editor->blueprint.nodeById(s("cart"))->name, s("Local"));
    EXPECT_TRUE(editor->dirty);
}

TEST_F(StoredEditor, AutofixTakesTheStoredResultAndIsNotUnsaved) {
    editor->renameNode(s("home"), s("Local"));
    // The core applies and stores the change, and the controller takes its result. The unsaved
    // name of home is dropped, and the report is a new one in which the warning about isolated
    // nodes is gone.
    editor->applyAutofix({{"rationale", "unir"},
                          {"changes", Json::array({{{"op", "add_connection"},
                                                    {"connection",
                                                     {{"id", "c-fix"},
                                                      {"source", "alone"},
                                                      {"target", "app"},
                                                      {"kind", "flow"},
                                                      {"label", nullptr},
                                                      {"description", ""}}}}})}});
    EXPECT_FALSE(editor->dirty);
    EXPECT_TRUE(editor->blueprint.connectionById(s("c-fix")));
    EXPECT_EQ(editor->blueprint.nodeById(s("home"))->name, s("Inicio"));
    EXPECT_TRUE(editor->report->warnings.isEmpty());
    EXPECT_EQ(core->getBlueprint(editor->blueprint.id).connections.size(), 2);
}

// The ops sent while an import holds the gate.
QStringList opsWhileImporting;
void recordOps(const QString& op, qint64) {
    opsWhileImporting << op;
}

// While an import is in the core it holds the database's write lock: the
// editor's writes once waited for it on the window and failed past the busy
// timeout. Each is held, sends nothing until the import is stored, and then
// lands on the blueprint it was asked for; the plain save, which a caller
// waits for, is refused with its reason instead.
TEST_F(StoredEditor, WritesAskedForDuringAnImportWaitForIt) {
    core->call(s("component.propose"),
               {{"blueprint_id", editor->blueprint.id.toStdString()},
                {"node_id", "cart"},
                {"proposal", {{"author", "agente"}, {"content", {{"objective", "Guardar el carrito"}}}}}});
    // The proposal was stored behind the controller's back, so it loads the blueprint again before
    // the gate closes and starts from the stored revision.
    editor->replaceDocument(core->getBlueprint(editor->blueprint.id));
    const qint64 revision = editor->blueprint.revision;
    // Takes the gate as a running import would, without importing anything, so the test decides
    // when it ends.
    ASSERT_TRUE(ImportGate::instance().tryEnter());
    // A failed check leaves neither the gate held nor the hook set for the tests after it.
    bool holding = true;
    // `holding` is cleared once the gate has been left below, so that the guard does not leave it
    // a second time.
    const auto release = qScopeGuard([&holding] {
        if (holding) ImportGate::instance().leave();
        VermiluxCore::setCallHook(nullptr);
    });
    opsWhileImporting.clear();
    VermiluxCore::setCallHook(recordOps);
    editor->renameNode(s("cart"), s("Cesta"));
    // The plain save ends at once with its reason in saveError and is not queued; the edit stays
    // dirty. saveWhenWritable after it asks for the same save but waits for the gate.
    editor->save();
    EXPECT_EQ(editor->saveError.value_or(QString()).toStdString(),
              "Not saved: an import is being stored. Save again once it is; the edits are kept.");
    EXPECT_TRUE(editor->dirty);
    editor->saveWhenWritable();
    EXPECT_TRUE(editor->saveHeld);
    editor->approveProposal(s("cart"));
    editor->applyAutofix({{"rationale", "unir"},
                          {"changes", Json::array({{{"op", "add_connection"},
                                                    {"connection",
                                                     {{"id", "c-fix"},
                                                      {"source", "alone"},
                                                      {"target", "app"},
                                                      {"kind", "flow"},
                                                      {"label", nullptr},
                                                      {"description", ""}}}}})}});
    EXPECT_TRUE(editor->writesHeld());
    QCoreApplication::processEvents();
    // Checked before getBlueprint on the next line, which is itself a call to the core and would
    // be recorded.
    EXPECT_EQ(opsWhileImporting, QStringList());
    EXPECT_EQ(core->getBlueprint(editor->blueprint.id).revision, revision);

    // Leaving the gate is not enough for the held writes to be seen; the event loop has to turn
    // once for them to run.
    ImportGate::instance().leave();
    holding = false;
    QCoreApplication::processEvents();
    VermiluxCore::setCallHook(nullptr);
    EXPECT_FALSE(editor->writesHeld());
    EXPECT_FALSE(editor->saveHeld);
    EXPECT_FALSE(editor->saveError);
    EXPECT_FALSE(editor->dirty);
    const Blueprint stored = core->getBlueprint(editor->blueprint.id);
    // The new name, the approved proposal and the added connection are all stored. The name
    // surviving shows that the save went first: an approval takes over the stored document and
    // would have dropped the unsaved rename.
    EXPECT_EQ(stored.nodeById(s("cart"))->name, s("Cesta"));
    ASSERT_TRUE(stored.nodeById(s("cart"))->spec);
    EXPECT_FALSE(stored.nodeById(s("cart"))->spec->proposal);
    EXPECT_TRUE(stored.connectionById(s("c-fix")));
    EXPECT_EQ(editor->blueprint.revision, stored.revision);
}

TEST_F(StoredEditor, ReplaceDocumentKeepsAnExistingLevel) {
    struct Case {
        const char* container;
        bool kept;
    };
    // Replacing the document keeps the level when its container is in the new one and goes back to
    // the root when it is not. The selection and the unsaved mark are dropped in both cases.
    const Case cases[] = {{"app", true}, {"gone", false}};
    for (const Case& c : cases) {
        editor->currentContainerId = s(c.container);
        editor->selectNode(s("home"));
        // Marks the document unsaved, so that the cleared flag below is the work of
        // replaceDocument.
        editor->_touch();
        editor->replaceDocument(core->getBlueprint(editor->blueprint.id));
        EXPECT_EQ(editor->currentContainerId.has_value(), c.kept) << c.container;
        EXPECT_FALSE(editor->dirty);
        EXPECT_TRUE(editor->multiSelection.isEmpty());
        EXPECT_FALSE(editor->selectedNodeId);
    }
}

}  // namespace
}  // namespace vx::app
