// The state of one open blueprint in the editor: the blueprint, the selection,
// the level looked at, the view transform, the pending connection and the
// last validation report, with every edit and store operation the editor's
// screens need. Edits change the blueprint in memory; only the store
// operations reach the core. Listeners hear `changed`.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

#include "core/vermilux_core.h"
#include "model/blueprint.h"
#include "model/functionset.h"
#include "state/core_worker.h"
#include "state/view_transform.h"

namespace vx::app {

// Card geometry shared by the controller and the canvas.
inline constexpr double kCardWidth = 232;
inline constexpr double kCardHeight = 104;
inline constexpr double kCollapsedCardHeight = 46;
// The box per node that fitting and focusing use, whatever its collapse state.
inline constexpr double kFitBoxWidth = 240;
inline constexpr double kFitBoxHeight = 110;

class EditorController : public QObject {
    Q_OBJECT
public:
    EditorController(VermiluxCore* core, Blueprint blueprint, QObject* parent = nullptr);
    ~EditorController() override;

    VermiluxCore* core() const { return core_; }

    // Public fields, as screens of other areas read and edit them. After a
    // direct change of `blueprint` call _touch().
    Blueprint blueprint;
    std::optional<QString> selectedNodeId;
    std::optional<QString> selectedConnectionId;
    std::optional<QString> currentContainerId;
    QSet<QString> collapsedIds;
    QStringList multiSelection;  // insertion-ordered, no repeats
    std::optional<FunctionSet> assistSet;
    bool dirty = false;
    bool saving = false;
    std::optional<QString> saveError;
    std::optional<ValidationReport> report;
    std::optional<QString> validatedBlueprintId;
    std::optional<QString> pendingSourceId;
    std::optional<QPointF> pendingPointer;
    ViewTransform transform;
    QSizeF viewportSize;  // written by the canvas on every layout
    bool flatView = false;
    std::optional<QString> focusRequestId;
    bool selectionMode = false;
    bool consoleOpen = false;
    // Raised whenever the blueprint is replaced by the stored one (approval,
    // rejection, autofix, import, replaceDocument): panels then show every
    // field afresh instead of keeping what is being typed.
    quint64 replacements = 0;
    // Raised by every edit (_touch): a question about unsaved edits asked at
    // one count covers the edits made up to it.
    quint64 edits = 0;
    // The last refused panel action (an approval, a rejection, a project
    // folder), shown in the status bar until the next such action or save.
    std::optional<QString> actionError;
    // A save asked for while an import is being stored, made once it is.
    bool saveHeld = false;

    // Queries.
    QList<const BlueprintNode*> visibleNodes() const;
    QList<const BlueprintConnection*> visibleConnections() const;
    const BlueprintNode* selectedNode() const;
    const BlueprintConnection* selectedConnection() const;
    QStringList selectedNodeIds() const;
    // "Arquitecto", "Ingeniero" or "Implementador".
    QString level() const;
    QList<const BlueprintNode*> breadcrumb() const;
    QList<const BlueprintConnection*> connectionsOf(const QString& nodeId) const;
    int childCount(const QString& nodeId) const;
    int externalConnections(const QString& nodeId) const;
    // The card height of a node: collapsed or expanded.
    double cardHeight(const QString& nodeId) const;

    // Selection and navigation.
    void selectNode(const QString& id);
    void toggleNodeSelection(const QString& id);
    void selectConnection(const QString& id);
    void clearSelection();
    void goToNode(const QString& id);
    void requestFocus(const QString& id);
    void enterContainer(const QString& id);
    void goToRoot();
    void toggleCollapse(const QString& id);

    // View switches.
    void toggleFlatView();
    void toggleSelectionMode();
    void toggleConsole();
    void setAssistSet(std::optional<FunctionSet> set);
    void fitToContent();
    void focusNodeInViewport(const QString& id, const QSizeF& size);

    // Edits.
    void addNode(NodeKind kind, const Position& position, const QString& name);
    void moveNode(const QString& id, const QPointF& delta);
    void renameNode(const QString& id, const QString& name);
    void setNodeDescription(const QString& id, const QString& text);
    void setNodeKind(const QString& id, NodeKind kind);
    void setNodeProperty(const QString& id, const QString& key, const Json& value);
    void removeNodeProperty(const QString& id, const QString& key);
    void updateSpec(const QString& id, std::optional<ComponentSpec> spec);
    void removeNode(const QString& id);
    void editBlueprint(const std::optional<QString>& name, const std::optional<QString>& description);
    void startConnection(const QString& nodeId);
    void updatePendingPointer(const QPointF& point);
    void completeConnection(const QString& targetId);
    void cancelPending();
    void addConnection(const QString& source, const QString& target, ConnectionKind kind);
    void setConnectionLabel(const QString& id, const QString& label);
    void setConnectionDescription(const QString& id, const QString& text);
    void setConnectionKind(const QString& id, ConnectionKind kind);
    void removeConnection(const QString& id);
    void deleteSelection();
    void autoLayout();
    void _touch();
    // Sets actionError (none clears it) and notifies.
    void reportActionError(const std::optional<QString>& message);

    // Store operations; each may throw the core client's AppException family.
    // While an import is being stored the save is refused with its reason in
    // saveError, as waiting for it would hold the window.
    void save(const QString& summary = QString());
    // The save, or, while an import holds the gate, the save held with
    // saveHeld set until the import is stored.
    void saveWhenWritable();
    // Whether a write waits for an import to be stored.
    bool writesHeld() const { return !heldWrites_.isEmpty(); }
    void runValidation();
    // The core's validation of `document` on `core`, which may be a worker's
    // connection; a report too large for the core's reply is refused with
    // our own text in the language in force.
    static ValidationReport validateOn(VermiluxCore& core, const Json& document);
    // A validation that ran elsewhere (off the window, or at an open): taken
    // when it is of the blueprint open now. None: it failed, and the blueprint
    // is shown without a report and not validated again on its own until a
    // save or Validate.
    void takeValidation(const QString& blueprintId, std::optional<ValidationReport> validation);
    // Writes the stored blueprint's export to `path`, replacing the file.
    void exportToFile(const QString& path);
    // The same on `core`, which may be a worker's connection.
    static void exportInto(VermiluxCore& core, const QString& blueprintId, const QString& path);
    // Imports the blueprint file at `path` into the project and opens it, all
    // on this thread; a file that does not read leaves everything as it was.
    // The editor screen runs the same import on a worker (importOnWorker)
    // and opens its result with openImported.
    void importFromFile(const QString& path);
    // Opens a blueprint the core has just imported, with its validation when
    // that ran. Without one the blueprint is shown with no report, and is not
    // validated again on its own until it is saved or Validate is asked for.
    void openImported(Blueprint imported, std::optional<ValidationReport> validation);

    // The blueprint file at `path` as the object the core's import takes:
    // read in pieces without the blanks between its values, which may take at
    // most the core's request size whatever the file's size, and nested no
    // deeper than the core reads. Touches nothing else, so it may run on a
    // worker; AppException in the language in force for a file that cannot
    // be read, is not JSON or no object, breaks a limit, or is a pipe, folder
    // or device. When `stop` is set while the file is read, the read ends
    // and gives null.
    static Json readImportFile(const QString& path, const std::atomic<bool>* stop = nullptr);
    // The core's import of what readImportFile gave into the project, on
    // `core`. A request longer than the core serves is refused before it is
    // sent, with the text of a blueprint file too large to import.
    static Blueprint importInto(VermiluxCore& core, const QString& projectId, Json file, const QString& path);

    // An import run off the UI thread. Why that is safe: the worker touches
    // only the file and a core connection of its own, never a widget, the app
    // state or its core; the core stores the import in one transaction, so
    // the window's connection never sees half of it. An import dropped while
    // its file is read writes nothing; one dropped once it reached the core
    // is removed again, by the worker when it sees the drop, else by the
    // window (removeImported).
    struct ImportDrop {
        // Set once the import's result is not to be opened.
        std::atomic<bool> dropped{false};
        // Set before `dropped` when the screen goes: the worker leaves what
        // the core stored, so one stored as the window closes stays listed in
        // its project; the window removes it if it is still there.
        std::atomic<bool> keepStored{false};
    };
    struct ImportOutcome {
        // The stored blueprint; none when the import failed or was dropped.
        std::optional<Blueprint> blueprint;
        // Its validation, when that ran.
        std::optional<ValidationReport> report;
        // Why the import or, with a blueprint, its validation failed, in the
        // language in force.
        QString error;
    };
    // Runs on a worker: readImportFile, then, unless `drop` is set by then,
    // importInto the project on `connection` holding the import gate
    // (waiting its turn for it), and the validation of what was stored.
    static ImportOutcome importOnWorker(OwnConnection& connection, const QString& path,
                                        const QString& projectId, const ImportDrop& drop);
    // Removes a blueprint an import stored that is not to be kept, holding
    // the import gate; on a worker's connection.
    static void removeImported(VermiluxCore& core, const QString& blueprintId);
    // Test seam: called on the worker once the file is read, before the drop
    // is looked at and anything is sent ("read"), and once the core stored
    // the import ("stored"). Null: none.
    using ImportHook = void (*)(const char* step);
    static void setImportHook(ImportHook hook);
    // These three, asked for while an import is being stored, are held until
    // it is, for the blueprint they were asked for.
    void approveProposal(const QString& nodeId);
    void rejectProposal(const QString& nodeId);
    // The change set goes to the stored blueprint with `summary` as its history text.
    void applyAutofix(const Json& changeset,
                      const QString& summary = QStringLiteral("resolución determinista del modelo"));
    void replaceDocument(Blueprint blueprint);

    // The export dialog's suggested file name: the blueprint name with path
    // separators, reserved and control characters made "_", plus ".vermilux.json".
    static QString suggestedExportFileName(const QString& blueprintName);

    // Ends the controller: the transform and then the listeners are released.
    void dispose();

signals:
    void changed();
    // The blueprint was stored, or replaced by what the core stored: the
    // project's list of blueprints may name it anew.
    void stored();

private:
    void notify();
    // Validation after a store op: on failure listeners still hear of the new blueprint.
    void revalidateAfterStore();
    // The open blueprint's report, or none when its validation failed; counted
    // as validated either way. Notifies nobody.
    void keepValidation(std::optional<ValidationReport> validation);
    // Runs `write` now holding the import gate, or, while an import holds it,
    // once the gate is left; a held write that fails sets actionError.
    // Whether it ran now.
    bool whenWritable(std::function<void()> write);
    // The save itself, with the gate held.
    void store(const QString& summary);
    void runHeldWrites();
    // The blueprint replaced by what `fromCore` stores for its id, once
    // writable; dropped when another blueprint is open by then.
    void replaceWhenWritable(bool clearsActionError,
                             std::function<Blueprint(const QString& blueprintId)> fromCore);

    VermiluxCore* core_;
    QList<std::function<void()>> heldWrites_;
};

}  // namespace vx::app
