// The state of the mockups screen: the open project's mockups, the open
// mockup whose document the canvas and inspector edit in place, the
// selection, the unsaved flag, the validation lines and the unsaved
// documents of other projects, with every operation of the screen. It holds
// no widget: the guard, delete and link dialogs and the transient messages
// are asked of a `MockupsHost`, which tests answer.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "model/mockup.h"
#include "model/prompt_project.h"

namespace vx::app {

class AppState;
class VermiluxCore;

class MockupsHost {
public:
    virtual ~MockupsHost() = default;
    // Whether the screen is still there (checked after every dialog).
    virtual bool shown() const = 0;
    // The unsaved-changes question before the open mockup is replaced: true
    // to go on. Save runs `save`, whose answer is the result.
    virtual bool guardLeave(const std::function<bool()>& save) = 0;
    // Confirms the deletion of the named mockup.
    virtual bool confirmDelete(const QString& name) = 0;
    // The prompt project chosen to link the mockup to, or none.
    virtual std::optional<QString> chooseDesign(const QList<PromptProjectSummary>& options) = 0;
    // A transient message (plain text).
    virtual void showMessage(const QString& message) = 0;
};

class MockupsViewState : public QObject {
    Q_OBJECT
public:
    MockupsViewState(AppState* app, MockupsHost* host, QObject* parent = nullptr);

    // Read by the views.
    const QList<MockupSummary>& mockups() const { return _mockups; }
    const std::optional<Mockup>& current() const { return _current; }
    // The selected node, found by its id on every use (child lists move when they grow).
    VisualNode* selected();
    const std::optional<QString>& selectedId() const { return _selectedId; }
    bool dirty() const { return _dirty; }
    bool busy() const { return _busy; }
    const QList<MockupIssue>& errors() const { return _errors; }
    const QList<MockupIssue>& warnings() const { return _warnings; }
    const QString& loadedProjectId() const { return _loadedProjectId; }
    const std::map<QString, Mockup>& unsaved() const { return _unsaved; }
    // The open project's id, or the empty text.
    QString projectId() const;
    // Edits that only memory holds: the open dirty mockup or any of `_unsaved`.
    bool hasUnsavedWork() const { return (_dirty && _current) || !_unsaved.empty(); }

    // The microsecond clock of new node ids.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    // The screen's operations.
    void firstShow();
    void update();
    void _adopt(std::optional<Mockup> mockup, bool dirty = false);
    QList<MockupSummary> _projectMockups();
    void _loadList();
    void _open(const QString& mockupId);
    void _create(bool example = false);
    void _seed() { _create(true); }
    bool _save();
    void _validate();
    void _linkToScreen();
    void _bindDefaultDesign(MockupDoc& document);
    bool _confirmLeave();
    void _showError(const QString& message);
    void deleteMockup(const QString& mockupId);
    // Stores the open mockup and every one of `_unsaved` (the window close);
    // false at the first failure, which is shown.
    bool saveAll();

    // Canvas and layers.
    void _select(const std::optional<QString>& id);
    static VisualNode* _findIn(VisualNode& node, const QString& id);
    struct LayerRow {
        QString id;
        QString name;
        VisualKind kind = VisualKind::panel;
        bool visible = true;
        int depth = 0;

        bool operator==(const LayerRow&) const = default;
    };
    static void _layers(const VisualNode& node, int depth, QList<LayerRow>& rows);
    void _addNode(VisualKind kind, const QString& label);
    void _deleteNode();
    static bool _removeFrom(VisualNode& node, const QString& id);
    void _markDirty();
    // A drag step: the node moves by `delta` scene units. The root stays.
    void moveNode(const QString& id, const QPointF& delta);
    // An inspector edit of the selected node, applied in place.
    void editSelected(const std::function<void(VisualNode& node, MockupDoc& document, bool isRoot)>& edit);

    // Pure parts of adding a node.
    static QString newNodeId(const VisualNode& root, qint64 micros);
    static QPointF cascadePosition(int siblings);
    static VisualNode newNode(VisualKind kind, const QString& label, const QString& id, int siblings);

signals:
    // Anything may have changed: redraw everything.
    void changed();
    // One node's look changed (an inspector edit).
    void nodeEdited(const QString& id);
    // One node moved by a drag step; `before` is its old box in scene units.
    void nodeMoved(const QString& id);

private:
    VermiluxCore* core() const;
    QList<PromptProjectSummary> projectDesigns();
    void runGuarded(const std::function<void()>& action);

    AppState* app_;
    MockupsHost* host_;
    VermiluxCore* lastCore_ = nullptr;
    std::function<qint64()> clock_;
    quint64 adoptions_ = 0;  // identifies the open mockup across dialogs
    bool requestScheduled_ = false;

    QList<MockupSummary> _mockups;
    std::optional<Mockup> _current;
    std::optional<QString> _selectedId;
    bool _dirty = false;
    QList<MockupIssue> _errors;
    QList<MockupIssue> _warnings;
    QString _loadedProjectId;
    bool _busy = false;
    std::map<QString, Mockup> _unsaved;
};

// The label of a kind, also the name of a new node.
QString visualKindLabel(VisualKind kind, bool spanish);

}  // namespace vx::app
