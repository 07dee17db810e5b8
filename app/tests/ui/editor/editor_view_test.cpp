// The editor screen against the real core: a temporary database seeded with
// the demo project and opened through the application state; a fake host
// answers the file dialogs.
#include <sys/stat.h>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/host.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/await_open.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/editor/editor_view.h"

using namespace vx::app;

namespace {

// Stands in for the file dialogs. A test sets savePath or openPath before it clicks, and reads
// back from the last... fields what the editor asked for. One instance serves all the tests, so
// init empties both paths.
class FakeHost : public Host {
public:
    Messenger& messenger() override { return messenger_; }
    // Returns at once without a modal loop, so a click on Export has its answer before click()
    // returns.
    std::optional<QString> saveFileLocation(QWidget*, const FileTypeGroup& group, const QString& confirmText,
                                            const QString& suggestedName) override {
        lastGroup = group;
        lastConfirm = confirmText;
        lastSuggestedName = suggestedName;
        return savePath;
    }
    std::optional<QString> openFile(QWidget*, const QList<FileTypeGroup>& groups) override {
        // value(0) gives a default group for an empty list, where at(0) would assert.
        lastGroup = groups.value(0);
        return openPath;
    }
    // These two are not scripted: a folder choice reads as cancelled and a link as not opened.
    std::optional<QString> chooseFolder(QWidget*) override { return std::nullopt; }
    bool openUrl(const QUrl&) override { return false; }

    // An empty path is the answer of a cancelled dialog.
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    FileTypeGroup lastGroup;
    QString lastConfirm;
    QString lastSuggestedName;

private:
    LocalMessenger messenger_;
};

// Looks through all descendants by type and object name. A part that is not there ends the run
// with its name, so the callers can chain on the result.
template <class T>
T* viewPart(QWidget* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no child %s", name);
    return found;
}

// The part is looked up as a plain QWidget, so one call serves labels, push buttons and tool
// buttons alike. The casts then choose where its text is read from.
QString editorLabelText(QWidget* root, const char* name) {
    QWidget* widget = viewPart<QWidget>(root, name);
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    // The one-line labels that cut their text keep the whole text as tooltip.
    return widget->toolTip();
}

// The snack bar on screen now, or an empty text.
QString editorSnackText(QWidget* anchor) {
    // The whole window is searched, because a message may be shown outside the anchor. isHidden()
    // tells whether the label itself was hidden, so a label dismissed earlier is passed over while
    // one under a hidden parent still counts.
    for (QLabel* label : anchor->window()->findChildren<QLabel*>(QStringLiteral("snackBar"))) {
        if (!label->isHidden()) return label->text();
    }
    return {};
}

// Runs `answer` on the modal dialog once it is shown.
void whenEditorModal(std::function<void(QWidget*)> answer) {
    // Must be called before the action that opens the dialog. That action blocks in the dialog's
    // own event loop, and it is this loop that fires the timer. The answer has to close the
    // dialog, or the action does not return. If no dialog is up when the timer fires, the run
    // ends.
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) qFatal("no modal dialog");
        answer(modal);
    });
}

// A step of an import held where a hook reports it: `reached` is released
// as the step gets there off the window's thread, and the step goes on once
// `go` is. Only the first arrival while armed is held; an arrival on the
// window's thread is recorded instead, as holding it would hold the window.
struct ImportHold {
    // Semaphores keep a release that comes before the matching acquire, so neither the worker nor
    // the test has to be the first to get there.
    QSemaphore reached;
    QSemaphore go;
    std::atomic<bool> armed{false};
    std::atomic<bool> onWindowThread{false};

    // The order of the checks matters. The window's thread is turned away first, since it is the
    // one that releases `go` and would wait for itself.
    void arrive() {
        if (QThread::currentThread() == qApp->thread()) {
            onWindowThread = true;
            return;
        }
        // The exchange reads and disarms in one step. If two workers arrive together, one gets
        // true and is held, and the other gets false and goes on. A second import started while
        // the first is held therefore runs freely.
        if (!armed.exchange(false)) return;
        reached.release();
        go.acquire();
    }
    // Takes back permits nobody used. Cleanup releases `go` once on every hold; where no worker
    // was waiting, available() is 1 and tryAcquire(1) brings it back to 0. A permit left over
    // would let the next test's held step straight through. Call it when no worker can still be
    // using the hold.
    void reset() {
        armed = false;
        onWindowThread = false;
        reached.tryAcquire(reached.available());
        go.tryAcquire(go.available());
    }
};

// Held where the core is called. The hooks are free functions with no state of their own, so each
// hold is a function static that hooks, tests and cleanup can all reach.
ImportHold& coreImportHold() {
    static ImportHold hold;
    return hold;
}

// Held at the import's "read" step, before the core has been given anything to store.
ImportHold& fileReadHold() {
    static ImportHold hold;
    return hold;
}

// Held at the import's "stored" step, when the blueprint is already in the database but its result
// has not reached the window.
ImportHold& storedHold() {
    static ImportHold hold;
    return hold;
}

// The op that holdCoreImport holds inside its call.
QMutex heldOpLock;
// The test writes it on the window's thread while a worker's hook may read it, hence the lock.
// Cleanup puts the import back as the default.
QString heldOp = QStringLiteral("blueprint.import");

// The ops the window's thread sent while the hook was set.
QMutex windowOpsLock;
// Filled by holdCoreImport and emptied by cleanup. An empty list at the end of a test shows that
// the window sent the core nothing while the hook was set.
QStringList windowOps;

// Holds the core's import inside its call, and records what the window's
// thread sends.
void holdCoreImport(const QString& op, qint64) {
    // A call on the window's thread is recorded whatever its op. If it is also the held op, it
    // goes on to arrive() below, which sets onWindowThread instead of blocking.
    if (QThread::currentThread() == qApp->thread()) {
        const QMutexLocker locker(&windowOpsLock);
        windowOps << op;
    }
    bool held = false;
    {
        // The comparison is copied out and the lock dropped before arrive(), which may block for
        // as long as the test likes. With the lock kept, every other core call would stop in this
        // hook, those of the window included.
        const QMutexLocker locker(&heldOpLock);
        held = op == heldOp;
    }
    if (held) coreImportHold().arrive();
}

// The import reports its steps by name. Those other than "read" pass without being held.
void holdFileRead(const char* step) {
    if (qstrcmp(step, "read") == 0) fileReadHold().arrive();
}

// The counterpart of holdFileRead for the step that follows the core's store. One import hook is
// set at a time, so a test holds at one of the two steps.
void holdStored(const char* step) {
    if (qstrcmp(step, "stored") == 0) storedHold().arrive();
}

// Every validation refused as the core refuses a reply past its limit, and
// counted, on whichever thread it runs.
std::atomic<int> validations{0};
// Counted before the throw, so the tests see how many validations were tried. The other ops pass,
// so a blueprint can still be stored, opened and edited while its validation fails.
void refuseValidation(const QString& op, qint64) {
    if (op != QLatin1String("blueprint.validate")) return;
    ++validations;
    throw CoreException(QStringLiteral("invalid_argument"),
                        QStringLiteral("Respuesta demasiado grande: 70000000 bytes"));
}

// Without a parent the node sits at the root of the blueprint. Going through BlueprintNode::toJson
// keeps the document in the shape the application itself writes.
Json nodeJson(const QString& id, NodeKind kind, const QString& name, std::optional<QString> parent = {},
              double x = 0, double y = 0) {
    return BlueprintNode(id, kind, name, std::move(parent), Position{x, y}).toJson();
}

// Every connection made here is a flow, which is all the tests need to keep a node from counting
// as isolated.
Json connectionJson(const QString& id, const QString& source, const QString& target) {
    return BlueprintConnection(id, source, target, ConnectionKind::flow).toJson();
}

// Gives the document all five top-level keys. The nodes and connections are taken by value and
// moved in, so a caller can hand over temporaries.
Json documentOf(const QString& name, Json nodes, Json connections) {
    return Json{{"name", name.toStdString()},
                {"description", ""},
                {"nodes", std::move(nodes)},
                {"connections", std::move(connections)},
                {"metadata", Json::object()}};
}

}  // namespace

// The core is loaded once for the whole run, while the folder, the state and the view are new for
// each test. A slot whose name ends in _data fills the rows of the slot it is named after, and
// QtTest runs that slot with init and cleanup around every row.
class EditorViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheThreeStates();
    void ctrlSSavesANewRevision();
    void refusedSaveKeepsEditsAndListsIssues();
    void revalidatesWhenTheReportIsForAnotherBlueprint();
    void aFailedValidationIsNotRunAgainOnEachRefresh();
    void exportThenImportGivesTheSameGraph();
    void importAndExportFailuresShowTheirMessage();
    void unreadableImportFilesShowTheirText_data();
    void unreadableImportFilesShowTheirText();
    void aLateImportIsDropped_data();
    void aLateImportIsDropped();
    void theImportRunsOffTheWindow();
    void unsavedEditsAreAskedAboutOnce_data();
    void unsavedEditsAreAskedAboutOnce();
    void anImportEndingOnAHiddenEditorIsSaidOnTheWindow_data();
    void anImportEndingOnAHiddenEditorIsSaidOnTheWindow();
    void aStoredImportWhoseValidationFailsIsSaid_data();
    void aStoredImportWhoseValidationFailsIsSaid();
    void aSaveDuringAnImportWaitsForIt_data();
    void aSaveDuringAnImportWaitsForIt();
    void longWorkRunsOffTheWindowAndSaysSo_data();
    void longWorkRunsOffTheWindowAndSaysSo();
    void aNewBlueprintDuringAnImportWaitsForIt();
    void statusBarAndNotice_data();
    void statusBarAndNotice();
    void statusBarWithoutCoreInformation();
    void escapeEndsTheDragThenClearsTheSelection();
    void blueprintMenuIsGuarded_data();
    void blueprintMenuIsGuarded();
    void newBlueprintAsksForAName();
    void guardAsksSaveDiscardOrCancel();
    void deleteButtonOnlyWithASelection();
    void levelChipAndBreadcrumb_data();
    void levelChipAndBreadcrumb();
    void crumbOfALongNameShowsItsStart();

private:
    // Asked for afresh at each use, because opening a blueprint can replace the controller. A
    // pointer kept across an open may no longer be valid.
    EditorController* editor() const { return state_->editor(); }
    // The key presses of the tests, Ctrl+S and Escape, are sent to this widget.
    QWidget* editorArea() const { return viewPart<QWidget>(view_.get(), "editorArea"); }
    // Creates a blueprint in the open project from a document and opens it.
    QString openDocument(const Json& document, int extraSaves = 0);
    void setLanguage(const char* code);
    // A file of `bytes` in the test's folder.
    QString writeFile(const char* name, const QByteArray& bytes);
    // Starts Import JSON of `path` with the worker held once the file is
    // read; whether it got there.
    bool importHeldAtRead(const QString& path);

    // Only raw pointers are handed on: the state gets the core's and the view gets the state's.
    // Cleanup therefore empties them from the view down and leaves the core for the next test.
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<EditorView> view_;
    FakeHost host_;
};

// The host is set once by address. It is a member, so it lasts as long as the test object.
void EditorViewTest::initTestCase() {
    core_ = VermiluxCore::load();
    setHost(&host_);
}

void EditorViewTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
    // The database path is new for each test, so start-up seeds the demo again and the edits of
    // one test do not show in another. The tests rely on its ids, such as n-open, n-auth and
    // n-input.
    state_->init(dir_->filePath(QStringLiteral("vermilux.db")));
    QVERIFY2(!state_->startupError(), qPrintable(state_->startupError().value_or(QString())));
    // Start-up has to leave the demo open by the time it returns, as the tests use editor()
    // without waiting.
    QVERIFY(editor());
    view_ = std::make_unique<EditorView>(state_.get());
    view_->resize(1440, 900);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    // The host outlives the test, so a path left by the one before would answer this one's
    // dialogs.
    host_.savePath.reset();
    host_.openPath.reset();
}

// Runs after a failed test too, so it assumes nothing about where the test stopped. The order is:
// hooks off, held workers released, pool drained, holds and lists reset, and the objects destroyed
// last, when no worker is left to use them.
void EditorViewTest::cleanup() {
    VermiluxCore::setCallHook(nullptr);
    EditorController::setImportHook(nullptr);
    // A step a failed test left held goes on, so the pool can finish.
    for (ImportHold* hold : {&coreImportHold(), &fileReadHold(), &storedHold()}) {
        // Disarmed before the release, so a step that arrives late is not held on a hold that is
        // being cleared.
        hold->armed = false;
        hold->go.release();
    }
    // Waits without a limit, so it has to follow the releases: a worker still held in arrive()
    // would keep it here for good.
    QThreadPool::globalInstance()->waitForDone();
    for (ImportHold* hold : {&coreImportHold(), &fileReadHold(), &storedHold()})
        hold->reset();
    {
        // longWorkRunsOffTheWindowAndSaysSo changes the held op, while the other tests count on
        // the import being the one.
        const QMutexLocker locker(&heldOpLock);
        heldOp = QStringLiteral("blueprint.import");
    }
    {
        const QMutexLocker locker(&windowOpsLock);
        windowOps.clear();
    }
    // An empty provider brings back the real dialog, which guardAsksSaveDiscardOrCancel clicks
    // through.
    setUnsavedChoiceProvider({});
    setLanguage("en");
    // The view goes before the state it points at, and the folder goes last because the open
    // database is in it.
    view_.reset();
    state_.reset();
    dir_.reset();
}

// Stores through the core, not through the editor, then opens the result. The document's own name
// becomes the blueprint's name.
QString EditorViewTest::openDocument(const Json& document, int extraSaves) {
    const QString name = QString::fromStdString(document.at("name").get<std::string>());
    const Blueprint created = core_->createBlueprint(state_->project()->id, name, QString(), document);
    // Each save adds a revision even though the payload is unchanged. A new blueprint is at
    // revision 1, so extraSaves = 4 leaves it at 5, the "rev 5" the status bar rows expect.
    for (int round = 0; round < extraSaves; ++round)
        core_->saveBlueprint(created.id, created.documentPayload(), QString());
    // Opened after the saves, so that the editor loads the last revision.
    state_->openBlueprint(created.id);
    vx::app::testing::awaitOpen(*state_);
    return created.id;
}

QString EditorViewTest::writeFile(const char* name, const QByteArray& bytes) {
    QString path = dir_->filePath(QString::fromUtf8(name));
    QFile file(path);
    // A short write counts as a failure as well. The QFile closes as the function returns, so the
    // bytes are on disk before an import reads the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", name);
    return path;
}

// On success the worker stays held, and the caller has to release fileReadHold().go to let it go
// on. The hook stays set until cleanup.
bool EditorViewTest::importHeldAtRead(const QString& path) {
    ImportHold& hold = fileReadHold();
    // Armed before the click, as the worker may reach the step before click() has returned.
    hold.armed = true;
    EditorController::setImportHook(holdFileRead);
    host_.openPath = path;
    viewPart<QToolButton>(view_.get(), "importButton")->click();
    // Blocks without running the event loop, so nothing the import posts to the window is handled
    // in the meantime. False after ten seconds means the step was not reached.
    return hold.reached.tryAcquire(1, 10'000);
}

// sendEvent delivers at once, so the screen has had its language change when this returns. Cleanup
// also calls it for tests that have destroyed the view, hence the null check.
void EditorViewTest::setLanguage(const char* code) {
    AppLocalizations::setCurrent(QString::fromLatin1(code));
    if (!view_) return;
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(view_.get(), &change);
}

// Takes one view through its three states in turn: the seeded demo, a blueprint without nodes, and
// no blueprint at all.
void EditorViewTest::showsTheThreeStates() {
    // A blueprint with nodes: palette, canvas and inspector, no legacy card.
    QVERIFY(viewPart<QWidget>(view_.get(), "middleRow")->isVisible());
    QVERIFY(viewPart<QWidget>(view_.get(), "palette")->isVisible());
    QVERIFY(viewPart<QWidget>(view_.get(), "blueprintCanvas")->isVisible());
    QCOMPARE(viewPart<QWidget>(view_.get(), "inspectorPanel")->width(), 340);
    QVERIFY(!viewPart<QWidget>(view_.get(), "legacyCardArea")->isVisible());
    QVERIFY(!viewPart<QWidget>(view_.get(), "consoleArea")->isVisible());
    QVERIFY(viewPart<QWidget>(view_.get(), "consoleButton")->isEnabled());
    QVERIFY(viewPart<QWidget>(view_.get(), "functionSetsButton")->isEnabled());
    QVERIFY(viewPart<QWidget>(view_.get(), "megapromptButton")->isEnabled());
    QCOMPARE(viewPart<QWidget>(view_.get(), "statusBar")->height(), 30);

    // A blueprint without nodes: the legacy card instead of the editor.
    state_->createBlueprint(QStringLiteral("Empty"));
    // Creating a blueprint opens it before the call returns, so there is nothing to wait for here.
    QVERIFY(editor()->blueprint.nodes.isEmpty());
    QVERIFY(viewPart<QWidget>(view_.get(), "topBar")->isVisible());
    QVERIFY(viewPart<QWidget>(view_.get(), "legacyBanner")->isVisible());
    QVERIFY(viewPart<QWidget>(view_.get(), "statusBar")->isVisible());
    QVERIFY(viewPart<QWidget>(view_.get(), "legacyCardArea")->isVisible());
    QVERIFY(!viewPart<QWidget>(view_.get(), "middleRow")->isVisible());
    // An empty blueprint shows the legacy banner and card, and no notice of issues.
    QVERIFY(!view_->findChild<QWidget*>(QStringLiteral("issuesNotice"))->isVisible());
    QCOMPARE(editorLabelText(view_.get(), "legacyCardTitle"),
             QStringLiteral("This blueprint has no nodes yet"));
    // The card's button leaves the editor for another screen and picks the section there, so both
    // the view and the section are checked.
    QTest::mouseClick(viewPart<QPushButton>(view_.get(), "editDesignDiagrams"), Qt::LeftButton);
    QVERIFY(state_->view() == AppView::promptproject);
    QCOMPARE(state_->designSection(), QStringLiteral("diagrams"));

    // No blueprint open.
    state_->deleteProject(state_->project()->id);
    // With its project gone the view must let go of the controller, as it would otherwise point at
    // a blueprint that has been deleted.
    QCOMPARE(view_->controller(), nullptr);
    QVERIFY(viewPart<QWidget>(view_.get(), "noEditorPage")->isVisible());
    QVERIFY(!viewPart<QWidget>(view_.get(), "editorArea")->isVisible());
    // The canvas is destroyed and not just hidden, so the lookup finds nothing. viewPart cannot be
    // used for this, as it ends the run on a part that is not there.
    QCOMPARE(view_->findChild<QWidget*>(QStringLiteral("blueprintCanvas")), nullptr);
    QCOMPARE(editorLabelText(view_.get(), "noEditorText"),
             QStringLiteral("Open a project to edit its Blueprint"));
    // The view is put on the editor first, so that the change to projects can come only from the
    // click.
    state_->setView(AppView::editor);
    QTest::mouseClick(viewPart<QPushButton>(view_.get(), "goToProjects"), Qt::LeftButton);
    QVERIFY(state_->view() == AppView::projects);
}

// Follows one edit from clean to unsaved and back, in the label, the button, the editor's copy and
// the core's.
void EditorViewTest::ctrlSSavesANewRevision() {
    const qint64 revision = editor()->blueprint.revision;
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"), QStringLiteral("Saved"));
    // The move notifies the view within the call, so the texts can be compared without processing
    // events.
    editor()->moveNode(QStringLiteral("n-open"), QPointF(40, 0));
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"), QStringLiteral("● unsaved"));
    QCOMPARE(editorLabelText(view_.get(), "saveButton"), QStringLiteral("Save *"));

    QTest::keyClick(editorArea(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(editor()->blueprint.revision, revision + 1);
    // Read back from the core, which shows that the revision was stored and not just counted up in
    // the editor.
    QCOMPARE(core_->getBlueprint(editor()->blueprint.id).revision, revision + 1);
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"), QStringLiteral("Saved"));
    QCOMPARE(editorLabelText(view_.get(), "saveButton"), QStringLiteral("Saved"));
    // The button stays enabled with nothing left to save.
    QVERIFY(viewPart<QPushButton>(view_.get(), "saveButton")->isEnabled());
    QVERIFY(!viewPart<QWidget>(view_.get(), "saveErrorLabel")->isVisible());
}

void EditorViewTest::refusedSaveKeepsEditsAndListsIssues() {
    // A blank name fails the core's validation; the node sits inside "n-auth".
    const qint64 revision = editor()->blueprint.revision;
    // A single space, so the name is not empty as a string but is still refused as blank.
    editor()->renameNode(QStringLiteral("n-input"), QStringLiteral(" "));
    QTest::keyClick(editorArea(), Qt::Key_S, Qt::ControlModifier);

    // A refused save changes nothing in the store: the revision stays, the edits stay dirty, and
    // the reason is kept in saveError for the label.
    QCOMPARE(editor()->blueprint.revision, revision);
    QVERIFY(editor()->dirty);
    QVERIFY(editor()->saveError.has_value());
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"), QStringLiteral("● unsaved"));
    QVERIFY(viewPart<QWidget>(view_.get(), "saveErrorLabel")->isVisible());
    QCOMPARE(editorLabelText(view_.get(), "saveErrorLabel"), *editor()->saveError);
    QVERIFY(viewPart<QWidget>(view_.get(), "issuesNotice")->isVisible());
    // Taken from the report and not fixed in the test, so warnings the demo brings with it do not
    // matter. Only one error, the blank name, is required.
    const int errors = int(editor()->report->errors.size());
    const int warnings = int(editor()->report->warnings.size());
    QVERIFY(errors >= 1);
    QCOMPARE(editorLabelText(view_.get(), "errorsChip"), QString::number(errors) + QStringLiteral(" errors"));

    // The sheet lists errors first; tapping the row focuses its node.
    QStringList codes;
    // Queued before the click on the chip, since that click returns only after the sheet has
    // closed. A failed check in here leaves just this lambda, not the test.
    whenEditorModal([&codes](QWidget* sheet) {
        QCOMPARE(sheet->objectName(), QStringLiteral("issuesSheet"));
        // Rows are numbered from 0 without gaps, so the first index that is not found ends the
        // list.
        for (int index = 0;; ++index) {
            auto* row = sheet->findChild<QWidget*>(QStringLiteral("issueRow%1").arg(index));
            if (!row) break;
            codes << row->findChild<QLabel*>(QStringLiteral("issueCode"))->text();
        }
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("issuesSheetTitle"))->text(),
                 QStringLiteral("Blueprint validation"));
        QWidget* first = sheet->findChild<QWidget*>(QStringLiteral("issueRow0"));
        QCOMPARE(first->findChild<QLabel*>(QStringLiteral("issueMessage"))->text(),
                 QStringLiteral("The node has no name"));
        QTest::mouseClick(first, Qt::LeftButton);
    });
    // The repair dialog that follows the jump asks about the unsaved edits
    // first; Cancel opens nothing.
    setUnsavedChoiceProvider([] { return UnsavedChoice::cancel; });
    // Returns once the sheet has closed and the jump to the node, with the question that follows
    // it, is done. The provider is needed only for this click.
    QTest::mouseClick(viewPart<QPushButton>(view_.get(), "errorsChip"), Qt::LeftButton);
    setUnsavedChoiceProvider({});
    // One row for each error and warning, so the sheet leaves none out.
    QCOMPARE(codes.size(), errors + warnings);
    QCOMPARE(codes.first(), QStringLiteral("empty_node_name"));
    // The jump selects the node and also enters its container: n-input lies inside n-auth and
    // cannot be seen from the root.
    QCOMPARE(editor()->selectedNodeId.value_or(QString()), QStringLiteral("n-input"));
    QCOMPARE(editor()->currentContainerId.value_or(QString()), QStringLiteral("n-auth"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // Repaired, the next save goes through and clears the message.
    editor()->renameNode(QStringLiteral("n-input"), QStringLiteral("Introducir credenciales"));
    QTest::mouseClick(viewPart<QPushButton>(view_.get(), "saveButton"), Qt::LeftButton);
    QCOMPARE(editor()->blueprint.revision, revision + 1);
    QVERIFY(!viewPart<QWidget>(view_.get(), "saveErrorLabel")->isVisible());
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"), QStringLiteral("Saved"));
}

// The view compares the id the report was made for with the open blueprint and validates again
// when they differ. The test forces that mismatch by hand.
void EditorViewTest::revalidatesWhenTheReportIsForAnotherBlueprint() {
    editor()->validatedBlueprintId = QStringLiteral("another");
    editor()->report.reset();
    editor()->toggleCollapse(QStringLiteral("n-auth"));  // any notification
    // Still the old id straight after the notification: the validation is put off to the event
    // loop and does not run inside the call that edits.
    QCOMPARE(editor()->validatedBlueprintId.value_or(QString()), QStringLiteral("another"));
    QCoreApplication::processEvents();
    QCOMPARE(editor()->validatedBlueprintId.value_or(QString()), editor()->blueprint.id);
    QVERIFY(editor()->report.has_value());
}

// A validation the core refuses once ran again on the window at every edit,
// selection or move: the blueprint is shown without a report until a save
// or Validate asks for it again.
void EditorViewTest::aFailedValidationIsNotRunAgainOnEachRefresh() {
    // The foreign id makes the next refresh ask for a validation, which the hook then refuses.
    editor()->validatedBlueprintId = QStringLiteral("another");
    validations = 0;
    VermiluxCore::setCallHook(refuseValidation);
    editor()->toggleCollapse(QStringLiteral("n-auth"));
    // The validation is put off, so the wait has to run the event loop until it has been tried.
    QTRY_COMPARE(validations.load(), 1);
    QVERIFY(!editor()->report.has_value());
    editor()->selectNode(QStringLiteral("n-open"));
    editor()->moveNode(QStringLiteral("n-open"), QPointF(5, 0));
    // Several rounds, so that a validation queued by the selection or the move, or by the handling
    // of either, would have run and raised the count.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(validations.load(), 1);
}

void EditorViewTest::exportThenImportGivesTheSameGraph() {
    // A copy, not a reference: the import replaces the open blueprint, and the original is still
    // needed for the comparison.
    const Blueprint original = editor()->blueprint;
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    host_.savePath = path;
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "exportButton"), Qt::LeftButton);
    // The export ends on a worker, so its message is waited for. The file is looked for after
    // that.
    QTRY_COMPARE(editorSnackText(view_.get()), QStringLiteral("Exported: ") + path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(host_.lastGroup.label, QStringLiteral("Blueprint Vermilux"));
    QCOMPARE(host_.lastGroup.extensions, QStringList{QStringLiteral("json")});
    QCOMPARE(host_.lastConfirm, QStringLiteral("Exportar"));
    QCOMPARE(host_.lastSuggestedName, EditorController::suggestedExportFileName(original.name));

    // Cleared so that the check after the import sees the group its own dialog was given, and not
    // the one left by the export.
    host_.lastGroup = {};
    host_.openPath = path;
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "importButton"), Qt::LeftButton);
    // The file is read on a worker; the import follows on this thread.
    QTRY_COMPARE(editorSnackText(view_.get()), QStringLiteral("Blueprint imported"));
    QCOMPARE(host_.lastGroup.label, QStringLiteral("Blueprint Vermilux"));
    const Blueprint& imported = editor()->blueprint;
    // The import is stored as a new blueprint beside the original, so the id differs while the
    // name is kept.
    QVERIFY(imported.id != original.id);
    QCOMPARE(imported.name, original.name);
    QCOMPARE(imported.nodes.size(), original.nodes.size());
    // Nodes are paired by their place in the list, so their order has to survive too. Equal parent
    // ids here, and equal sources and targets below, mean that the import keeps the ids of the
    // nodes.
    for (int index = 0; index < original.nodes.size(); ++index) {
        const BlueprintNode& before = original.nodes.at(index);
        const BlueprintNode& after = imported.nodes.at(index);
        QCOMPARE(after.name, before.name);
        QCOMPARE(int(after.kind), int(before.kind));
        QCOMPARE(after.position.x, before.position.x);
        QCOMPARE(after.position.y, before.position.y);
        QCOMPARE(after.parentId, before.parentId);
    }
    QCOMPARE(imported.connections.size(), original.connections.size());
    for (int index = 0; index < original.connections.size(); ++index) {
        const BlueprintConnection& before = original.connections.at(index);
        const BlueprintConnection& after = imported.connections.at(index);
        QCOMPARE(after.source, before.source);
        QCOMPARE(after.target, before.target);
        QCOMPARE(int(after.kind), int(before.kind));
        QCOMPARE(after.label, before.label);
    }
    // What was imported is already in the store, so it opens with nothing unsaved.
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"), QStringLiteral("Saved"));
}

void EditorViewTest::importAndExportFailuresShowTheirMessage() {
    const QString blueprintId = editor()->blueprint.id;

    // A file that is JSON but not an object.
    host_.openPath = writeFile("list.json", "[1, 2]");
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "importButton"), Qt::LeftButton);
    // The wording is left open: some message must come, and it must not be the one for success.
    QTRY_VERIFY(!editorSnackText(view_.get()).isEmpty());
    const QString importMessage = editorSnackText(view_.get());
    QVERIFY(importMessage != QStringLiteral("Blueprint imported"));
    // A failed import leaves the blueprint that was open.
    QCOMPARE(editor()->blueprint.id, blueprintId);

    // A folder that does not exist.
    host_.savePath = dir_->filePath(QStringLiteral("missing/folder/out.json"));
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "exportButton"), Qt::LeftButton);
    // The import's message may stay up until the export ends, so the wait is for the text to
    // change and not just for a text to be there.
    QTRY_VERIFY(editorSnackText(view_.get()) != importMessage);
    const QString exportMessage = editorSnackText(view_.get());
    QVERIFY(!exportMessage.isEmpty());
    QVERIFY(!exportMessage.startsWith(QStringLiteral("Exported: ")));

    // Cancelled dialogs show nothing.
    for (QLabel* label : view_->findChildren<QLabel*>(QStringLiteral("snackBar")))
        label->hide();
    // Empty paths make both dialogs answer as cancelled. The labels were hidden just above, so any
    // text found afterwards would be new.
    host_.savePath.reset();
    host_.openPath.reset();
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "exportButton"), Qt::LeftButton);
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "importButton"), Qt::LeftButton);
    QCOMPARE(editorSnackText(view_.get()), QString());
}

// The expected text is complete apart from %1, which the test fills with the path it has made.
void EditorViewTest::unreadableImportFilesShowTheirText_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");  // %1 the path
    QTest::newRow("deep, en")
        << "en"
        << "deep"
        << "Nested more than 126 levels deep, so it is not imported: %1. A blueprint file "
           "imports when it is nested at most 126 levels deep.";
    QTest::newRow("deep, es") << "es"
                              << "deep"
                              << QString::fromUtf8(
                                     "Anida más de 126 niveles y no se importa: %1. Un archivo de "
                                     "blueprint se importa cuando anida 126 niveles como mucho.");
    QTest::newRow("pipe, en") << "en"
                              << "pipe"
                              << "Not a regular file, so it is not read: %1. Choose a blueprint file, not a "
                                 "folder, a pipe or a device.";
    QTest::newRow("pipe, es") << "es"
                              << "pipe"
                              << QString::fromUtf8(
                                     "No es un archivo normal y no se lee: %1. Elija un archivo de "
                                     "blueprint, no una carpeta, una tubería ni un dispositivo.");
}

// A file nested 60,000 deep once overflowed the stack on its way to the
// core, and a pipe nobody writes to once blocked the open: each now ends in
// its text on the snack bar, and the screen goes on.
void EditorViewTest::unreadableImportFilesShowTheirText() {
    QFETCH(QString, language);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    setLanguage(language.toLatin1().constData());
    const QString blueprintId = editor()->blueprint.id;
    // Counted in the core, so a blueprint stored in spite of the refusal would show.
    const qsizetype stored = core_->getProject(state_->project()->id).blueprints.size();
    QString path = dir_->filePath(QStringLiteral("chosen.json"));
    if (kind == QLatin1String("deep")) {
        // Writes {"a": 60,000 times, then 1, then as many closing braces. The braces balance, so
        // the text is well-formed JSON and its depth alone is the reason to refuse it.
        const qsizetype levels = 60'000;
        path =
            writeFile("chosen.json", QByteArray("{\"a\":").repeated(levels) + "1" + QByteArray(levels, '}'));
    } else {
        // A named pipe with no writer: opening it to read in the ordinary way would block. mkfifo
        // returns 0 when the pipe has been made.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    host_.openPath = path;
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "importButton"), Qt::LeftButton);
    QTRY_COMPARE(editorSnackText(view_.get()), expected.arg(path));
    QCOMPARE(editor()->blueprint.id, blueprintId);
    QCOMPARE(core_->getProject(state_->project()->id).blueprints.size(), stored);
}

void EditorViewTest::aLateImportIsDropped_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("when");
    // The import is dropped while its file is read, once the core stored it,
    // or once its result waits for the window.
    const QList<std::pair<const char*, const char*>> meanwhiles = {
        {"another blueprint opened", "open"},     {"a newer import asked", "import"},
        {"the same file imported again", "same"}, {"a newer import's dialog cancelled", "cancelled"},
        {"the screen closed", "close"},
    };
    // Three moments times five events gives 15 rows, named like "the screen closed, stored".
    for (const char* when : {"read", "stored", "queued"})
        for (const auto& [name, meanwhile] : meanwhiles)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(when))))
                << meanwhile << when;
}

// The import runs on a worker: what it gives once another blueprint is
// open, once a newer import's dialog opened (whether or not a file was
// chosen in it), or once the screen is gone, is not imported over anything,
// and leaves nothing in the project: dropped while its file is read it
// writes nothing, and what the core stored before the drop is removed. Two
// quick imports of one file once stored it twice.
void EditorViewTest::aLateImportIsDropped() {
    QFETCH(QString, meanwhile);
    QFETCH(QString, when);
    // Kept as values, since the "close" rows destroy the view and others replace the open
    // blueprint.
    const QString projectId = state_->project()->id;
    const QString exported = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    // Called directly, the export is complete when it returns, so the file can be imported at
    // once.
    editor()->exportToFile(exported);
    const QString name = editor()->blueprint.name;
    const QString other =
        core_
            ->createBlueprint(projectId, QStringLiteral("Otro"), QString(),
                              documentOf(QStringLiteral("Otro"), Json::array(), Json::array()))
            .id;
    // Counted after the second blueprint was made, so any difference from here on comes from
    // imports.
    const qsizetype stored = core_->getProject(projectId).blueprints.size();

    // Stays null in the "queued" rows, where no worker is held and there is nothing to release.
    ImportHold* hold = nullptr;
    if (when == QLatin1String("read")) {
        hold = &fileReadHold();
        QVERIFY(importHeldAtRead(exported));
    } else if (when == QLatin1String("stored")) {
        hold = &storedHold();
        // The steps of importHeldAtRead, with the hold moved to the point after the store.
        hold->armed = true;
        EditorController::setImportHook(holdStored);
        host_.openPath = exported;
        viewPart<QToolButton>(view_.get(), "importButton")->click();
        QVERIFY(hold->reached.tryAcquire(1, 10'000));
    } else {
        host_.openPath = exported;
        // waitForDone does not run the event loop. The worker finishes and its result stays queued
        // for the window, while the count already shows the stored blueprint.
        viewPart<QToolButton>(view_.get(), "importButton")->click();
        // Done on its worker; its result is not yet taken on the window.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        QCOMPARE(core_->getProject(projectId).blueprints.size(), stored + 1);
    }
    // From here the older import is out of date. The hold disarmed itself when that import
    // arrived, so an import started in one of these branches is not held.
    if (meanwhile == QLatin1String("open")) {
        state_->openBlueprint(other);
        vx::app::testing::awaitOpen(*state_);
    } else if (meanwhile == QLatin1String("import")) {
        // The newer import is of a file that cannot be imported, so it drops the older one and
        // adds no blueprint of its own.
        host_.openPath = writeFile("list.json", "[1, 2]");
        viewPart<QToolButton>(view_.get(), "importButton")->click();
    } else if (meanwhile == QLatin1String("same")) {
        host_.openPath = exported;
        viewPart<QToolButton>(view_.get(), "importButton")->click();
    } else if (meanwhile == QLatin1String("cancelled")) {
        // An empty path is a cancelled dialog. Opening the dialog is already enough to drop the
        // older import.
        host_.openPath.reset();
        viewPart<QToolButton>(view_.get(), "importButton")->click();
    } else {
        view_.reset();
    }
    // Released only after the event, so the older import goes on into a window that has moved on.
    if (hold) hold->go.release();
    if (meanwhile == QLatin1String("close") && when == QLatin1String("stored")) {
        // The worker leaves it: one stored as the window closes stays listed
        // in its project. Only the window's loop, still running here,
        // removes it.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        QCOMPARE(core_->getProject(projectId).blueprints.size(), stored + 1);
    }
    // In the "same" rows the second import counts and one blueprint stays. In the others the
    // project ends with as many as it had.
    const qsizetype left = meanwhile == QLatin1String("same") ? 1 : 0;
    if (meanwhile == QLatin1String("same"))
        QTRY_COMPARE(editorSnackText(view_.get()), QStringLiteral("Blueprint imported"));
    // Each result taken on the window may start a removal on the pool.
    for (int round = 0; round < 4; ++round) {
        // The pool and the event loop feed each other, so they take turns: a result handled on the
        // window can start a removal on the pool, which has to end before the count.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        QCoreApplication::processEvents();
    }
    // processEvents can leave objects given to deleteLater() waiting. This deletes them before the
    // final checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(core_->getProject(projectId).blueprints.size(), stored + left);
    if (meanwhile == QLatin1String("open")) QCOMPARE(editor()->blueprint.id, other);
    if (meanwhile == QLatin1String("same")) {
        const QList<BlueprintSummary> listed = core_->getProject(projectId).blueprints;
        // The one left must be the one that is open. With the wrong import removed, the count
        // would be right and the editor would show a blueprint that no longer exists.
        QVERIFY(std::any_of(listed.begin(), listed.end(),
                            [this](const BlueprintSummary& b) { return b.id == editor()->blueprint.id; }));
        QCOMPARE(editor()->blueprint.name, name);
    } else if (view_) {
        QVERIFY(editorSnackText(view_.get()) != QStringLiteral("Blueprint imported"));
    }
}

// The core's import is held inside its call while the window's loop is seen
// to run: the import, and the validation of what it stored, run wholly off
// the window, on the shared pool that the quit waits for within its budget;
// only the result is opened on the window.
void EditorViewTest::theImportRunsOffTheWindow() {
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    editor()->exportToFile(path);
    const QString before = editor()->blueprint.id;
    // Emptied before the hook is set, so just the calls made during the import are in the list.
    windowOps.clear();
    ImportHold& hold = coreImportHold();
    hold.armed = true;
    VermiluxCore::setCallHook(holdCoreImport);
    host_.openPath = path;
    viewPart<QToolButton>(view_.get(), "importButton")->click();
    // Either outcome ends the wait, so an import run on the window fails at the next check with
    // its own message and not as a timeout.
    QTRY_VERIFY(hold.onWindowThread || hold.reached.available() > 0);
    QVERIFY2(!hold.onWindowThread, "the core's import ran on the window's thread");

    bool fired = false;
    // A zero timer fires only if the event loop turns, which shows that the window is not blocked
    // while the worker sits in the core.
    QTimer::singleShot(0, view_.get(), [&fired] { fired = true; });
    QTRY_VERIFY(fired);
    QCOMPARE(editor()->blueprint.id, before);
    // A wait of 0 ms returns false while a thread of the pool is busy, so the held import is
    // indeed on the global pool.
    QVERIFY(!QThreadPool::globalInstance()->waitForDone(0));

    hold.go.release();
    QTRY_COMPARE(editorSnackText(view_.get()), QStringLiteral("Blueprint imported"));
    QVERIFY(editor()->blueprint.id != before);
    // The imported blueprint has been validated, and the list of the window's ops is found empty
    // below, so the validation ran on the worker as well.
    QCOMPARE(editor()->validatedBlueprintId.value_or(QString()), editor()->blueprint.id);
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"), QStringLiteral("Saved"));
    // Taken off before the lock, because the hook takes the same lock for each call on the
    // window's thread.
    VermiluxCore::setCallHook(nullptr);
    const QMutexLocker locker(&windowOpsLock);
    QCOMPARE(windowOps, QStringList());
}

// The first row is asked one question, so its secondAnswer is not used. The enum travels as an int
// column and is cast back in the provider.
void EditorViewTest::unsavedEditsAreAskedAboutOnce_data() {
    QTest::addColumn<bool>("editWhileRead");
    QTest::addColumn<int>("secondAnswer");  // an UnsavedChoice
    QTest::addColumn<bool>("opened");
    QTest::newRow("no edit while the file is read") << false << int(UnsavedChoice::cancel) << true;
    QTest::newRow("an edit while read, discarded") << true << int(UnsavedChoice::discard) << true;
    QTest::newRow("an edit while read, kept") << true << int(UnsavedChoice::cancel) << false;
}

// Discard before the file dialog leaves the edits in memory: the question
// once came back when the file had been read. It is asked again only about
// edits made while the import ran; keeping those leaves the open blueprint,
// and the project as it was: the Cancel once left the import stored.
void EditorViewTest::unsavedEditsAreAskedAboutOnce() {
    QFETCH(bool, editWhileRead);
    QFETCH(int, secondAnswer);
    QFETCH(bool, opened);
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    editor()->exportToFile(path);
    const QString projectId = state_->project()->id;
    const qsizetype stored = core_->getProject(projectId).blueprints.size();
    const QString before = editor()->blueprint.id;
    // The position before either edit; the last check is measured from it.
    const double x = editor()->blueprint.nodeById(QStringLiteral("n-open"))->position.x;
    editor()->moveNode(QStringLiteral("n-open"), QPointF(30, 0));
    int asked = 0;
    setUnsavedChoiceProvider([&asked, secondAnswer] {
        // The first question, before the file dialog, gets Discard. Any later one gets the row's
        // answer.
        return ++asked == 1 ? UnsavedChoice::discard : UnsavedChoice(secondAnswer);
    });

    ImportHold& hold = fileReadHold();
    QVERIFY(importHeldAtRead(path));
    QCOMPARE(asked, 1);
    // An edit made while the file is read, which the first answer did not cover.
    if (editWhileRead) editor()->moveNode(QStringLiteral("n-open"), QPointF(10, 0));
    hold.go.release();
    if (opened) {
        QTRY_COMPARE(editorSnackText(view_.get()), QStringLiteral("Blueprint imported"));
    } else {
        // Here no message marks the end. The second question does, and then the pool and the
        // queued events are drained so that the outcome is settled.
        QTRY_COMPARE(asked, 2);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        QCoreApplication::processEvents();
    }
    QCOMPARE(asked, editWhileRead ? 2 : 1);
    QCOMPARE(editor()->blueprint.id != before, opened);
    if (!opened) {
        QVERIFY(editor()->dirty);
        // Both edits are still there: 30 from before the dialog and 10 from during the read make x
        // + 40. The first Discard let the import go on but did not undo the move.
        QCOMPARE(editor()->blueprint.nodeById(QStringLiteral("n-open"))->position.x, x + 40);
    }
    // A refused import is removed on the pool, so the count may take a moment to come back down.
    // It is checked again once the pool is idle, so a late change would show too.
    QTRY_COMPARE(core_->getProject(projectId).blueprints.size(), stored + (opened ? 1 : 0));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
    QCOMPARE(core_->getProject(projectId).blueprints.size(), stored + (opened ? 1 : 0));
}

void EditorViewTest::anImportEndingOnAHiddenEditorIsSaidOnTheWindow_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");  // %1 the blueprint's name
    QTest::newRow("en") << "en"
                        << "Blueprint imported: %1. It is open in the editor.";
    QTest::newRow("es") << "es" << QString::fromUtf8("Blueprint importado: %1. Está abierto en el editor.");
}

// An import that ended after the user went to another screen once replaced
// the open blueprint without a word: the window says it.
void EditorViewTest::anImportEndingOnAHiddenEditorIsSaidOnTheWindow() {
    QFETCH(QString, language);
    QFETCH(QString, expected);
    setLanguage(language.toLatin1().constData());
    // The view gets a parent window, so it can be hidden while the window that carries the message
    // stays on the screen.
    QWidget window;
    window.resize(1440, 900);
    view_->setParent(&window);
    // Given back before the window goes, which would take the screen along.
    const auto giveBack = qScopeGuard([this] { view_->setParent(nullptr); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    editor()->exportToFile(path);
    const QString before = editor()->blueprint.id;
    const QString name = editor()->blueprint.name;

    ImportHold& hold = fileReadHold();
    QVERIFY(importHeldAtRead(path));
    // Hidden while the import is held, so the result is sure to arrive when the editor is not on
    // the screen.
    view_->hide();
    hold.go.release();
    // Looked for from the window and not from the view, and the text names the blueprint, since
    // the user is not looking at the editor.
    QTRY_COMPARE(editorSnackText(&window), expected.arg(name));
    QVERIFY(editor()->blueprint.id != before);
}

void EditorViewTest::aStoredImportWhoseValidationFailsIsSaid_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en") << "en"
                        << "Blueprint imported. Its validation report takes more than 64 MiB, more than the "
                           "core's reply may hold, so it is shown without one.";
    QTest::newRow("es") << "es"
                        << QString::fromUtf8(
                               "Blueprint importado. Su informe de validación ocupa más de 64 MiB, más de lo "
                               "que puede llevar la respuesta del núcleo, así que se muestra sin él.");
}

// The core refuses the validation of a stored import as a reply past its
// limit. The import once showed only the core's Spanish refusal, kept the
// report of the blueprint shown before, and ran the validation again on the
// window at every refresh.
void EditorViewTest::aStoredImportWhoseValidationFailsIsSaid() {
    QFETCH(QString, language);
    QFETCH(QString, expected);
    setLanguage(language.toLatin1().constData());
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    editor()->exportToFile(path);
    const QString before = editor()->blueprint.id;
    // Gives the open blueprint a report first. If the import kept the old report, the check below
    // would find it.
    editor()->runValidation();
    QVERIFY(editor()->report.has_value());
    validations = 0;
    VermiluxCore::setCallHook(refuseValidation);
    host_.openPath = path;
    viewPart<QToolButton>(view_.get(), "importButton")->click();
    QTRY_COMPARE(editorSnackText(view_.get()), expected);
    // The refusal does not undo the import: the new blueprint is stored and open, but has no
    // report.
    QVERIFY(editor()->blueprint.id != before);
    QVERIFY(!editor()->report.has_value());
    // With no report the chip reads as it does for a model without errors.
    QCOMPARE(editorLabelText(view_.get(), "errorsChip"),
             language == QLatin1String("es") ? QStringLiteral("sin errores") : QStringLiteral("no errors"));

    // Counts from here on: the attempt made by the import itself is left out, and the edits below
    // must not add another.
    validations = 0;
    editor()->toggleCollapse(editor()->blueprint.nodes.first().id);
    editor()->selectNode(editor()->blueprint.nodes.first().id);
    editor()->moveNode(editor()->blueprint.nodes.first().id, QPointF(5, 0));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(validations.load(), 0);
}

void EditorViewTest::aSaveDuringAnImportWaitsForIt_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("held");
    QTest::newRow("en") << "en" << QString::fromUtf8("Saving after the import…");
    QTest::newRow("es") << "es" << QString::fromUtf8("Guardando tras la importación…");
}

// An import held inside the core's call holds the database's write lock: a
// Save then once waited for it on the window, and failed past the busy
// timeout. It is held, says so, and is made once the import is stored.
void EditorViewTest::aSaveDuringAnImportWaitsForIt() {
    QFETCH(QString, language);
    QFETCH(QString, held);
    setLanguage(language.toLatin1().constData());
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    editor()->exportToFile(path);
    const QString before = editor()->blueprint.id;
    const qint64 revision = editor()->blueprint.revision;
    ImportHold& hold = coreImportHold();
    // The import is held inside the core's call and not at a step around it, since it is that call
    // which the save has to wait for.
    hold.armed = true;
    VermiluxCore::setCallHook(holdCoreImport);
    host_.openPath = path;
    viewPart<QToolButton>(view_.get(), "importButton")->click();
    QVERIFY(hold.reached.tryAcquire(1, 10'000));

    // An edit made after the import began, so the save has something to store.
    editor()->moveNode(QStringLiteral("n-open"), QPointF(30, 0));
    auto* saveButton = viewPart<QPushButton>(view_.get(), "saveButton");
    QTest::keyClick(editorArea(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(saveButton->text(), held);
    QVERIFY(!saveButton->isEnabled());
    {
        // The inner scope matters. The core call that follows is made on this thread and passes
        // through the hook, which takes this same lock; with the lock still held, the test would
        // wait for itself.
        const QMutexLocker locker(&windowOpsLock);
        QCOMPARE(windowOps, QStringList());
    }
    // Read from the store, where the revision has not moved: the save has been put off, not made.
    QCOMPARE(core_->getBlueprint(before).revision, revision);

    hold.go.release();
    // The save goes to the blueprint it was asked for, although the imported one is opened
    // afterwards.
    QTRY_COMPARE(core_->getBlueprint(before).revision, revision + 1);
    // The first ten characters, "Blueprint " with its space, are the same in the English and the
    // Spanish message, so one check serves both rows.
    QTRY_COMPARE(editorSnackText(view_.get()).left(10), QStringLiteral("Blueprint "));
    QVERIFY(editor()->blueprint.id != before);
    QVERIFY(!editor()->saveError);
    QVERIFY(saveButton->text() != held);
    const QMutexLocker locker(&windowOpsLock);
    // Contains and not equals, because the test's own reads of the revision on this thread are in
    // the list too.
    QVERIFY(windowOps.contains(QStringLiteral("blueprint.save")));
}

// Three kinds of work in two languages. The op column names the core call in which the worker is
// held.
void EditorViewTest::longWorkRunsOffTheWindowAndSaysSo_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("busy");  // %1 the file's name
    QTest::newRow("import, en") << "en"
                                << "blueprint.import" << QString::fromUtf8("Importing %1…");
    QTest::newRow("import, es") << "es"
                                << "blueprint.import" << QString::fromUtf8("Importando %1…");
    QTest::newRow("export, en") << "en"
                                << "blueprint.export" << QString::fromUtf8("Exporting %1…");
    QTest::newRow("export, es") << "es"
                                << "blueprint.export" << QString::fromUtf8("Exportando %1…");
    QTest::newRow("validate, en") << "en"
                                  << "blueprint.validate" << QString::fromUtf8("Validating…");
    QTest::newRow("validate, es") << "es"
                                  << "blueprint.validate" << QString::fromUtf8("Validando…");
}

// The export and the asked-for validation of a large blueprint once held the
// window for seconds, and a long import showed nothing while it ran: each
// runs on a worker, with the status bar saying so from its start to its end.
void EditorViewTest::longWorkRunsOffTheWindowAndSaysSo() {
    QFETCH(QString, language);
    QFETCH(QString, op);
    QFETCH(QString, busy);
    setLanguage(language.toLatin1().constData());
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    editor()->exportToFile(path);
    {
        // Set before the hook, so the first call the hook sees is compared with this row's op.
        const QMutexLocker locker(&heldOpLock);
        heldOp = op;
    }
    ImportHold& hold = coreImportHold();
    hold.armed = true;
    VermiluxCore::setCallHook(holdCoreImport);
    const bool importing = op == QLatin1String("blueprint.import");
    const bool exporting = op == QLatin1String("blueprint.export");
    if (importing) {
        host_.openPath = path;
        viewPart<QToolButton>(view_.get(), "importButton")->click();
    } else if (exporting) {
        // A file name not used before, so finding the file at the end shows that this export wrote
        // it.
        host_.savePath = dir_->filePath(QStringLiteral("again.vermilux.json"));
        viewPart<QToolButton>(view_.get(), "exportButton")->click();
    } else {
        viewPart<QToolButton>(view_.get(), "validateButton")->click();
    }
    // The validation ends in the issues sheet, closed once it is up.
    bool sheetShown = false;
    // A repeating timer, because the sheet runs its own modal loop and would otherwise wait for a
    // user. It also notes whether the dialog it closed was the issues sheet.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&sheetShown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            sheetShown = modal->objectName() == QLatin1String("issuesSheet");
            modal->close();
        }
    });
    closer.start(10);
    // Ends when a worker is held or when the work is seen on the window's thread, so the second
    // case fails at once and with its reason.
    QTRY_VERIFY(hold.onWindowThread || hold.reached.available() > 0);
    QVERIFY2(!hold.onWindowThread, "the work ran on the window's thread");
    auto* label = viewPart<QWidget>(view_.get(), "busyLabel");
    QVERIFY(label->isVisible());
    // The import is named by the file read and the export by the file written. The validation text
    // has no %1, so arg() leaves it as it is.
    QCOMPARE(
        editorLabelText(view_.get(), "busyLabel"),
        busy.arg(importing ? QStringLiteral("demo.vermilux.json") : QStringLiteral("again.vermilux.json")));

    // The sheet must not come up before the validation has ended.
    QCOMPARE(sheetShown, false);

    hold.go.release();
    // The label outlives the change of blueprint, so the same pointer can be watched until the
    // work is over.
    QTRY_VERIFY(!label->isVisible());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
    if (exporting) QVERIFY(QFile::exists(*host_.savePath));
    // The sheet comes from the event loop after the worker is done, so it is waited for.
    if (!importing && !exporting) QTRY_VERIFY(sheetShown);
}

// A new blueprint asked for while an import is in the core once waited for
// it on the window: it is made once the import is stored, and said so.
void EditorViewTest::aNewBlueprintDuringAnImportWaitsForIt() {
    const QString path = dir_->filePath(QStringLiteral("demo.vermilux.json"));
    editor()->exportToFile(path);
    windowOps.clear();
    ImportHold& hold = coreImportHold();
    hold.armed = true;
    VermiluxCore::setCallHook(holdCoreImport);
    host_.openPath = path;
    viewPart<QToolButton>(view_.get(), "importButton")->click();
    QVERIFY(hold.reached.tryAcquire(1, 10'000));

    auto* menu = viewPart<QMenu>(view_.get(), "blueprintMenu");
    // Fills the menu as opening it would; the entry for a new blueprint is the last one.
    emit menu->aboutToShow();
    whenEditorModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("promptTextField"))->setText(QStringLiteral("Second"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("promptTextCreate")),
                          Qt::LeftButton);
    });
    // Returns when the name dialog has been answered. The import is still held at that point, so
    // the message below is the only sign of the request.
    menu->actions().last()->trigger();
    QCOMPARE(editorSnackText(view_.get()), QStringLiteral("Second is created once the import is stored."));
    QCOMPARE(editorLabelText(view_.get(), "busyLabel"), QString::fromUtf8("Importing demo.vermilux.json…"));
    {
        // No create has been sent yet. The lock is dropped again at the brace, since calls made
        // later on this thread need it in the hook.
        const QMutexLocker locker(&windowOpsLock);
        QCOMPARE(windowOps, QStringList());
    }

    hold.go.release();
    // The created blueprint is the one left open, so it came after the import's own result and
    // replaced it.
    QTRY_COMPARE(editor()->blueprint.name, QStringLiteral("Second"));
    const QMutexLocker locker(&windowOpsLock);
    QVERIFY(windowOps.contains(QStringLiteral("blueprint.create")));
}

void EditorViewTest::statusBarAndNotice_data() {
    // Each row is a count of isolated nodes with the texts it leads to. Three connected nodes are
    // always there, so isolated = 2 gives 5 nodes and 2 warnings. An empty text means that the
    // part is hidden.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("isolated");  // nodes without any connection: one warning each
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("errorsChip");
    QTest::addColumn<QString>("warningsChip");
    QTest::addColumn<QString>("counts");

    QTest::newRow("clean") << "en" << 0 << QString() << "no errors" << QString()
                           << "3 nodes · 2 connections · rev 5";
    QTest::newRow("one warning")
        << "en" << 1 << "1 unresolved issue in the model — the notice stays until the model is clean."
        << "no errors"
        << "1 warnings"
        << "4 nodes · 2 connections · rev 5";
    QTest::newRow("two warnings") << "en" << 2
                                  << "2 unresolved issues in the model — the notice stays until the model is "
                                     "clean."
                                  << "no errors"
                                  << "2 warnings"
                                  << "5 nodes · 2 connections · rev 5";
    QTest::newRow("one warning, Spanish")
        << "es" << 1
        << "1 problema sin resolver en el modelo — el aviso permanece hasta que el modelo quede limpio."
        << "sin errores"
        << "1 avisos"
        << "4 nodos · 2 conexiones · rev 5";
    QTest::newRow("two warnings, Spanish")
        << "es" << 2
        << "2 problemas sin resolver en el modelo — el aviso permanece hasta que el modelo quede limpio."
        << "sin errores"
        << "2 avisos"
        << "5 nodos · 2 conexiones · rev 5";
}

void EditorViewTest::statusBarAndNotice() {
    QFETCH(QString, language);
    QFETCH(int, isolated);
    QFETCH(QString, notice);
    QFETCH(QString, errorsChip);
    QFETCH(QString, warningsChip);
    QFETCH(QString, counts);

    // a to b to c: with two connections each of the three nodes has at least one, so the warnings
    // come from the lone nodes alone.
    Json nodes = Json::array({nodeJson("a", NodeKind::process, "A"), nodeJson("b", NodeKind::process, "B"),
                              nodeJson("c", NodeKind::process, "C")});
    for (int index = 0; index < isolated; ++index)
        nodes.push_back(
            nodeJson(QStringLiteral("lone%1").arg(index), NodeKind::data, QStringLiteral("Lone")));
    const Json connections = Json::array({connectionJson("ab", "a", "b"), connectionJson("bc", "b", "c")});
    // Four saves on top of the first revision make the "rev 5" of the rows.
    openDocument(documentOf(QStringLiteral("Counts"), nodes, connections), 4);
    // Changed after the open, so this also covers the retranslation of texts already on the
    // screen.
    setLanguage(language.toLatin1().constData());

    QCOMPARE(editorLabelText(view_.get(), "countsLabel"), counts);
    QCOMPARE(editorLabelText(view_.get(), "errorsChip"), errorsChip);
    QCOMPARE(viewPart<QWidget>(view_.get(), "warningsChip")->isVisible(), !warningsChip.isEmpty());
    QCOMPARE(viewPart<QWidget>(view_.get(), "issuesNotice")->isVisible(), !notice.isEmpty());
    if (!warningsChip.isEmpty()) QCOMPARE(editorLabelText(view_.get(), "warningsChip"), warningsChip);
    if (!notice.isEmpty()) QCOMPARE(editorLabelText(view_.get(), "issuesNoticeText"), notice);

    // Badge: errors plus warnings, shown above 0; the icon is grey without errors.
    auto* badge = viewPart<QLabel>(view_.get(), "validateBadge");
    // These documents have no errors, so errors plus warnings is the number of isolated nodes.
    QCOMPARE(badge->isVisible(), isolated > 0);
    if (isolated > 0) QCOMPARE(badge->text(), QString::number(isolated));
    // The property carries the colour the icon was drawn with, here as #ff9aa3af with the alpha in
    // front.
    QVERIFY(viewPart<QWidget>(view_.get(), "validateButton")
                ->property("iconKey")
                .toString()
                .contains(QColor(0x9A, 0xA3, 0xAF).name(QColor::HexArgb)));

    // The versions come from the state and not from the test, so the check holds for whichever
    // core is loaded.
    const auto& info = *state_->coreInfo();
    QCOMPARE(editorLabelText(view_.get(), "coreInfoLabel"),
             (language == QLatin1String("es") ? QStringLiteral("núcleo ") : QStringLiteral("core ")) +
                 info.coreVersion + QStringLiteral(" · ABI ") + QString::number(info.abiVersion));
}

void EditorViewTest::statusBarWithoutCoreInformation() {
    // A state whose start-up has not read the core information yet (the core
    // handle is already open).
    AppState fresh(core_.get(), nullptr, nullptr, nullptr);
    // Opened without init() having run on this state, which is why its core information is still
    // empty. It shares the loaded core, whose database is the one opened by the test's own state.
    fresh.openBlueprint(editor()->blueprint.id);
    vx::app::testing::awaitOpen(fresh);
    // Declared after the state it points at, so it is destroyed first.
    EditorView view(&fresh);
    QCOMPARE(editorLabelText(&view, "coreInfoLabel"), QStringLiteral("core — · ABI —"));
}

// Escape undoes one thing at a time: the first press drops the connection being drawn and keeps
// the selection, the second clears the selection.
void EditorViewTest::escapeEndsTheDragThenClearsTheSelection() {
    editor()->selectNode(QStringLiteral("n-open"));
    editor()->startConnection(QStringLiteral("n-open"));
    QTest::keyClick(editorArea(), Qt::Key_Escape);
    QVERIFY(!editor()->pendingSourceId.has_value());
    QCOMPARE(editor()->selectedNodeId.value_or(QString()), QStringLiteral("n-open"));
    QTest::keyClick(editorArea(), Qt::Key_Escape);
    QVERIFY(!editor()->selectedNodeId.has_value());
    QVERIFY(editor()->multiSelection.isEmpty());
}

void EditorViewTest::blueprintMenuIsGuarded_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("invalidEdit");
    QTest::addColumn<bool>("reloaded");
    QTest::addColumn<int>("revisionDelta");

    // Choosing the open blueprint again reloads it from the store, so the four rows differ in what
    // the guard does with the edits before that. revisionDelta is 1 only where a save went
    // through.
    QTest::newRow("cancel keeps the edits") << int(UnsavedChoice::cancel) << false << false << 0;
    QTest::newRow("discard reloads") << int(UnsavedChoice::discard) << false << true << 0;
    QTest::newRow("save, then reload") << int(UnsavedChoice::save) << false << true << 1;
    QTest::newRow("refused save stays") << int(UnsavedChoice::save) << true << false << 0;
}

void EditorViewTest::blueprintMenuIsGuarded() {
    QFETCH(int, choice);
    QFETCH(bool, invalidEdit);
    QFETCH(bool, reloaded);
    QFETCH(int, revisionDelta);

    // After the entry is triggered this pointer is used only for its address, since the reload may
    // have destroyed what it points at.
    EditorController* before = editor();
    const qint64 revision = before->blueprint.revision;
    before->moveNode(QStringLiteral("n-open"), QPointF(0, 30));
    // An empty name makes the core refuse the save, which turns the answer Save into a reason to
    // stay.
    if (invalidEdit) before->renameNode(QStringLiteral("n-open"), QString());
    int asked = 0;
    setUnsavedChoiceProvider([&asked, choice] {
        ++asked;
        return UnsavedChoice(choice);
    });

    auto* menu = viewPart<QMenu>(view_.get(), "blueprintMenu");
    emit menu->aboutToShow();
    QList<QAction*> entries;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("blueprintEntry")) entries << action;
    }
    // One entry for each blueprint of the project; the separator and the entry for a new one come
    // after them.
    QCOMPARE(entries.size(), state_->blueprints().size());
    QCOMPARE(entries.first()->text(), state_->blueprints().first().name);
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("New Blueprint"));
    QVERIFY(menu->actions().at(menu->actions().size() - 2)->isSeparator());
    entries.first()->trigger();  // the open blueprint
    QVERIFY(vx::app::testing::awaitOpen(*state_));

    QCOMPARE(asked, 1);
    // A reload brings a new controller, so a different pointer is the sign that one took place.
    QCOMPARE(editor() != before, reloaded);
    QCOMPARE(editor()->dirty, !reloaded);
    QCOMPARE(editor()->blueprint.revision, revision + revisionDelta);
    QCOMPARE(editorLabelText(view_.get(), "unsavedLabel"),
             reloaded ? QStringLiteral("Saved") : QStringLiteral("● unsaved"));
    QCOMPARE(viewPart<QWidget>(view_.get(), "saveErrorLabel")->isVisible(), invalidEdit);
    const double y = editor()->blueprint.nodeById(QStringLiteral("n-open"))->position.y;
    // The stored y of n-open is 260, and the edit adds 30. Discard reads 260 back; the save, the
    // refused save and the cancel all leave 290 in the editor.
    QCOMPARE(y, choice == int(UnsavedChoice::discard) ? 260.0 : 290.0);
}

void EditorViewTest::newBlueprintAsksForAName() {
    editor()->moveNode(QStringLiteral("n-open"), QPointF(0, 30));
    // The move above left unsaved edits, so the guard asks before the new blueprint is made, and
    // Discard lets it go on.
    setUnsavedChoiceProvider([] { return UnsavedChoice::discard; });
    auto* menu = viewPart<QMenu>(view_.get(), "blueprintMenu");
    emit menu->aboutToShow();
    whenEditorModal([](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("promptTextDialog"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("New Blueprint"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("promptTextLabel"))->text(),
                 QStringLiteral("Blueprint name"));
        dialog->findChild<QLineEdit*>(QStringLiteral("promptTextField"))
            ->setText(QStringLiteral("  Second  "));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("promptTextCreate")),
                          Qt::LeftButton);
    });
    // Blocks until the dialog closes. With no import under way the blueprint is created at once,
    // so nothing is waited for.
    menu->actions().last()->trigger();
    QCOMPARE(editor()->blueprint.name, QStringLiteral("Second"));
    QCOMPARE(state_->blueprints().size(), 2);
    QCOMPARE(editorLabelText(view_.get(), "blueprintMenuName"), QStringLiteral("Second"));
    // No nodes yet: the legacy card.
    QVERIFY(viewPart<QWidget>(view_.get(), "legacyCardArea")->isVisible());
}

void EditorViewTest::guardAsksSaveDiscardOrCancel() {
    QVERIFY(guardUnsavedEdits(view_.get(), *state_));  // nothing unsaved: no question
    editor()->moveNode(QStringLiteral("n-open"), QPointF(0, 30));
    // Cancel comes first and leaves the edits in place, so the second round has something to ask
    // about.
    for (const char* button : {"unsavedGuardCancel", "unsavedGuardDiscard"}) {
        QStringList texts;
        whenEditorModal([&texts, button](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Unsaved changes"));
            for (const char* name : {"unsavedGuardSave", "unsavedGuardDiscard", "unsavedGuardCancel"})
                texts << dialog->findChild<QPushButton*>(QString::fromLatin1(name))->text();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        });
        const bool goOn = guardUnsavedEdits(view_.get(), *state_);
        // True means the caller may go on. The QByteArray makes this a comparison of the text and
        // not of two pointers.
        QCOMPARE(goOn, QByteArray(button) == "unsavedGuardDiscard");
        QCOMPARE(texts, (QStringList{"Save", "Discard", "Cancel"}));
    }
    // Discard only gives leave to go on. The guard itself drops nothing, so the edits last until
    // another blueprint is loaded.
    QVERIFY(editor()->dirty);
}

void EditorViewTest::deleteButtonOnlyWithASelection() {
    auto* remove = viewPart<QToolButton>(view_.get(), "deleteSelectionButton");
    QVERIFY(!remove->isVisible());
    editor()->selectNode(QStringLiteral("n-open"));
    QVERIFY(remove->isVisible());
    // Deleting the node also clears the selection, which hides the button again. A selected
    // connection brings it back in the same way.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(editor()->blueprint.nodeById(QStringLiteral("n-open")), nullptr);
    QVERIFY(!remove->isVisible());
    editor()->selectConnection(QStringLiteral("c-login-auth"));
    QVERIFY(remove->isVisible());
    editor()->clearSelection();
    QVERIFY(!remove->isVisible());
}

// The level follows the container that is open: the root, an application or a module, each with
// its own name and colour. The colour is the same in both languages.
void EditorViewTest::levelChipAndBreadcrumb_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("path");  // containers entered, outermost first
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("tint");

    const QStringList root;
    const QStringList inApp{"app"};
    const QStringList inModule{"app", "module"};
    QTest::newRow("root") << "en" << root << "Architect"
                          << "#8b5cf6";
    QTest::newRow("application") << "en" << inApp << "Engineer"
                                 << "#3e7ca6";
    QTest::newRow("module") << "en" << inModule << "Implementer"
                            << "#2dd4bf";
    QTest::newRow("root, Spanish") << "es" << root << "Arquitecto"
                                   << "#8b5cf6";
    QTest::newRow("application, Spanish") << "es" << inApp << "Ingeniero"
                                          << "#3e7ca6";
    QTest::newRow("module, Spanish") << "es" << inModule << "Implementador"
                                     << "#2dd4bf";
}

void EditorViewTest::levelChipAndBreadcrumb() {
    QFETCH(QString, language);
    QFETCH(QStringList, path);
    QFETCH(QString, level);
    QFETCH(QString, tint);

    // Three levels nested through their parents: app holds module, and module holds step. A row
    // can thus go in by none, one or two containers.
    const Json nodes =
        Json::array({nodeJson("app", NodeKind::application, "Shop"),
                     nodeJson("module", NodeKind::module, "Cart", QStringLiteral("app")),
                     nodeJson("step", NodeKind::process, "Add item", QStringLiteral("module"))});
    openDocument(documentOf(QStringLiteral("Levels"), nodes, Json::array()));
    setLanguage(language.toLatin1().constData());
    // Entered from the outside in, the order in which a user would get there.
    for (const QString& id : path)
        editor()->enterContainer(id);

    QCOMPARE(editorLabelText(view_.get(), "levelChipText"), level);
    QVERIFY(viewPart<QWidget>(view_.get(), "levelChip")->styleSheet().contains(tint));

    // The project crumb, then one per container; only the last is current.
    const QStringList names{state_->project()->name, QStringLiteral("Shop"), QStringLiteral("Cart")};
    // Runs up to path.size() inclusive, as crumb0 stands for the project. With the path {app},
    // crumb0 is the project and not current, and crumb1 is "Shop" and current.
    for (int index = 0; index <= path.size(); ++index) {
        auto* crumb = viewPart<QToolButton>(view_.get(), qPrintable(QStringLiteral("crumb%1").arg(index)));
        QVERIFY(crumb->isVisible());
        QCOMPARE(crumb->toolTip(), names.at(index));
        QCOMPARE(crumb->property("current").toBool(), index == path.size());
    }
    // There may be no crumb past the end, or a hidden one; either way none is shown.
    auto* next = view_->findChild<QToolButton*>(QStringLiteral("crumb%1").arg(path.size() + 1));
    QVERIFY(!next || !next->isVisible());

    // The project crumb goes back to the root.
    QTest::mouseClick(viewPart<QToolButton>(view_.get(), "crumb0"), Qt::LeftButton);
    QVERIFY(!editor()->currentContainerId.has_value());
}

// A crumb elides no more of a name than one line can show: characters without
// width let any length fit, so what follows them shows only where the crumb's
// elision was given it.
void EditorViewTest::crumbOfALongNameShowsItsStart() {
    // 200,000 zero width spaces stand between the start and the tail. They add nothing to the
    // measured width, so a limit on width alone would let the tail through.
    const QString name = QStringLiteral("Shop ") + QString(200'000, QChar(0x200B)) + QStringLiteral(" TAIL");
    openDocument(documentOf(QStringLiteral("Levels"),
                            Json::array({nodeJson("app", NodeKind::application, name)}), Json::array()));
    editor()->enterContainer(QStringLiteral("app"));
    auto* crumb = viewPart<QToolButton>(view_.get(), "crumb1");
    // The tooltip keeps the whole name, while the text of the crumb is its start followed by an
    // ellipsis (U+2026).
    QCOMPARE(crumb->toolTip(), name);
    QVERIFY(crumb->text().startsWith(QStringLiteral("Shop")));
    QVERIFY(!crumb->text().contains(QStringLiteral("TAIL")));
    QVERIFY(crumb->text().endsWith(QChar(0x2026)));
}

// The moc output is included after the class, since the Q_OBJECT class is defined in this source
// file and not in a header.
VX_QTEST_MAIN(EditorViewTest)
#include "editor_view_test.moc"
