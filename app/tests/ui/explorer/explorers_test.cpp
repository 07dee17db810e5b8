// The solution and architecture explorers against the real core: the model
// tree, the folder listing read on a worker, and the blueprint cards.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/brief.h"
#include "services/host.h"
#include "state/app_state.h"
#include "state/blueprint_overview.h"
#include "state/editor_controller.h"
#include "state/project_file_tree.h"
#include "support/await_open.h"
#include "support/demo_editor.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/explorer/architecture_explorer.h"
#include "ui/explorer/explorer_widgets.h"
#include "ui/explorer/solution_explorer.h"

using namespace vx::app;
using vx::app::testing::part;
using vx::app::testing::shown;

namespace {

// Answers the host's dialogs without opening a window: the folder chooser returns whatever the
// test has put in `folder`, and the other file dialogs return no choice.
class FolderHost : public Host {
public:
    Messenger& messenger() override { return messenger_; }
    std::optional<QString> saveFileLocation(QWidget*, const FileTypeGroup&, const QString&,
                                            const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> openFile(QWidget*, const QList<FileTypeGroup>&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(QWidget*) override { return folder; }
    bool openUrl(const QUrl&) override { return false; }
    // Set it before a step that asks for a folder. init() clears it, so one test's choice doesn't
    // reach the next.
    std::optional<QString> folder;

private:
    LocalMessenger messenger_;
};

// isVisibleTo() ignores whether the explorer itself is on screen and leaves out rows hidden inside
// it, which findChildren() would still return.
QStringList rowTexts(QWidget* explorer) {
    QStringList texts;
    for (ExplorerRow* row : explorer->findChildren<ExplorerRow*>())
        if (row->isVisibleTo(explorer)) texts.append(row->text());
    return texts;
}

// The chips are found by object name, so renaming "nodeChip" in the screen would make this list
// empty.
QStringList chipTexts(QWidget* screen) {
    QStringList texts;
    for (QPushButton* chip : screen->findChildren<QPushButton*>(QStringLiteral("nodeChip")))
        if (chip->isVisibleTo(screen)) texts.append(chip->text());
    return texts;
}

// The core's blueprint.get calls, and whether one ran on the window's thread.
std::atomic<int> explorerGets{0};
// Atomic, like the counter, because the hook runs on whichever thread makes the core call.
std::atomic<bool> explorerGetOnWindow{false};
// Other operations are ignored. The thread test compares with the application object's thread, the
// one the widgets live on.
void countExplorerGets(const QString& op, qint64 /*requestBytes*/) {
    if (op != QLatin1String("blueprint.get")) return;
    ++explorerGets;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) explorerGetOnWindow = true;
}

// Ids and names are numbered from zero, so "Leaf 7" has the id l7. The containers come first in
// the node list and are modules without children; the leaves lie 250 apart on one line.
Blueprint blueprintWith(int containers, int leaves, NodeKind leafKind) {
    Blueprint b;
    for (int i = 0; i < containers; ++i)
        b.nodes.append(BlueprintNode(QStringLiteral("c%1").arg(i), NodeKind::module,
                                     QStringLiteral("Box %1").arg(i), std::nullopt, Position{}));
    for (int i = 0; i < leaves; ++i)
        b.nodes.append(BlueprintNode(QStringLiteral("l%1").arg(i), leafKind, QStringLiteral("Leaf %1").arg(i),
                                     std::nullopt, Position{double(i) * 250, 0}));
    return b;
}

}  // namespace

// One core and one host serve the whole run, while the demo editor and its state are started
// afresh for each test. Tests may therefore change the project freely, but must reach it through
// state_, which init() sets again.
class ExplorersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sizesAndFileIcons_data();
    void sizesAndFileIcons();
    void treeOfEntries();
    void modelTabListsLeafNodes();
    void modelTabFollowsTheOpenBlueprintsChanges();
    void filesTabListsTheFolder();
    void theBriefsFolderWins();
    void choosingAFolderStoresItAfterTheGuard();
    void overviewCountsAndChips();
    void searchNarrowsChipsOnly();
    void aChipOfAnotherBlueprintOpensIt();
    void blueprintsAreReadAgainOnlyAtANewRevision();
    void aChipOpensItsBlueprintWithNoneInTheEditor();

private:
    // Creates a blueprint in the open project from its nodes and lists it.
    QString addBlueprint(const QString& name, const Blueprint& nodes);

    // Declared before demo_, which is handed its raw pointer: members are destroyed in reverse
    // order, so the core outlives the demo editor.
    std::unique_ptr<VermiluxCore> core_;
    vx::app::testing::DemoEditor demo_;
    // Borrowed from demo_, which owns it. Valid only between init() and cleanup().
    AppState* state_ = nullptr;
    FolderHost host_;
};

// QtTest runs this once, before the first init().
void ExplorersTest::initTestCase() {
    core_ = VermiluxCore::load();
    setHost(&host_);
}

void ExplorersTest::init() {
    // On failure QVERIFY2 returns from init() and QtTest skips the test function, so no test runs
    // with a stale state_.
    QVERIFY2(demo_.start(core_.get(), false), qPrintable(demo_.failure));
    state_ = demo_.state.get();
    host_.folder.reset();
}

void ExplorersTest::cleanup() {
    // The hook belongs to the class, not to one core object, so a hook left in place would go on
    // counting in later tests.
    VermiluxCore::setCallHook(nullptr);
    demo_.stop();
}

// Only the nodes are taken from the argument; connections and metadata are written empty. The
// blueprint is created directly in the core, so the project is opened again for the state to list
// it. That also affects what the editor holds, which is why each caller then opens the blueprint
// it needs by id.
QString ExplorersTest::addBlueprint(const QString& name, const Blueprint& nodes) {
    Json document{{"name", name.toStdString()},
                  {"description", ""},
                  {"nodes", Json::array()},
                  {"connections", Json::array()},
                  {"metadata", Json::object()}};
    for (const BlueprintNode& node : nodes.nodes)
        document["nodes"].push_back(node.toJson());
    const Blueprint created = core_->createBlueprint(state_->project()->id, name, QString(), document);
    state_->openProject(state_->project()->id);
    vx::app::testing::awaitOpen(*state_);
    return created.id;
}

void ExplorersTest::sizesAndFileIcons_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("size");
    QTest::newRow("below a kilobyte") << qint64(1023) << "1023B";
    QTest::newRow("one kilobyte") << qint64(1024) << "1.0K";
    // The unit is chosen from the byte count before rounding. 1048575 is one byte short of a
    // megabyte, so it is divided by 1024, and 1023.999 rounds to 1024.0K.
    QTest::newRow("just below a megabyte") << qint64(1048575) << "1024.0K";
    QTest::newRow("one megabyte") << qint64(1048576) << "1.0M";
    QTest::newRow("nothing") << qint64(0) << "0B";
}

// Runs once for each row of the size table. The icon checks don't depend on the row and simply
// repeat.
void ExplorersTest::sizesAndFileIcons() {
    QFETCH(qint64, bytes);
    QFETCH(QString, size);
    QCOMPARE(_size(bytes), size);
    // The suffix is matched without regard to case, and image formats share one picture.
    QCOMPARE(_fileIcon(QStringLiteral("Logo.PNG")), _fileIcon(QStringLiteral("a.svg")));
    QVERIFY(_fileIcon(QStringLiteral("Logo.PNG")) != _fileIcon(QStringLiteral("x")));
    // Only the last suffix counts: gz has no picture of its own, so the archive gets the same one
    // as a file with no suffix.
    QCOMPARE(_fileIcon(QStringLiteral("archive.tar.gz")), _fileIcon(QStringLiteral("Makefile")));
    QCOMPARE(_fileIcon(QStringLiteral("main.HPP")), _fileIcon(QStringLiteral("main.cc")));
    // Each row of the table has its own picture.
    QSet<QString> icons;
    for (const char* name :
         {"a.py", "a.dart", "a.cs", "a.rs", "a.cpp", "a.gd", "a.json", "a.md", "a.png", "a.exe", "a"})
        icons.insert(_fileIcon(QString::fromLatin1(name)));
    // Eleven names went in, so two kinds sharing a picture would make the set smaller.
    QCOMPARE(icons.size(), 11);
}

void ExplorersTest::treeOfEntries() {
    // Each entry is a path, whether it is a folder, and its size. The list mixes folders listed by
    // themselves, a folder known only from a file's path, and a file with the same name as a
    // folder.
    const TreeNode root = _buildTree({{QStringLiteral("src"), true, 0},
                                      {QStringLiteral("src/a.cpp"), false, 10},
                                      {QStringLiteral("docs/x.md"), false, 5},
                                      {QStringLiteral("src/lib"), true, 0},
                                      {QStringLiteral("src"), false, 3}});
    QCOMPARE(root.name, QString());
    // The src folder, docs and the src file, in the order in which they were first met.
    QCOMPARE(root.children.size(), 3);
    const TreeNode& src = root.children[0];
    QVERIFY(src.isDirectory);
    // a.cpp and lib. Both go under the src folder although a file named src stands at the same
    // level.
    QCOMPARE(src.children.size(), 2);
    QCOMPARE(src.children[0].size, 10);
    // A folder met only inside a path is made on the way.
    QCOMPARE(root.children[1].name, QStringLiteral("docs"));
    QVERIFY(root.children[1].isDirectory);
    // Same name, other kind: another node.
    QVERIFY(!root.children[2].isDirectory);
}

void ExplorersTest::modelTabListsLeafNodes() {
    const QString id = addBlueprint(QStringLiteral("Many"), blueprintWith(3, 100, NodeKind::process));
    state_->openBlueprint(id);
    vx::app::testing::awaitOpen(*state_);
    SolutionExplorer explorer(state_);
    explorer.show();
    QCOMPARE(part<ElidedLabel>(&explorer, "solutionHeading")->text(),
             QStringLiteral("Solution · ") + state_->project()->name);
    const QStringList rows = rowTexts(&explorer);
    // One row for each blueprint of the project, plus the capped number of nodes of the open one.
    QCOMPARE(rows.size(), int(state_->blueprints().size()) + SolutionExplorer::kMaxNodes);
    // Numbering starts at zero, so Leaf 39 is the fortieth leaf and the last one shown of the
    // hundred. The modules take up no places under the cap.
    QVERIFY(rows.contains(QStringLiteral("Leaf 39")));
    QVERIFY(!rows.contains(QStringLiteral("Leaf 40")));
    QVERIFY(!rows.contains(QStringLiteral("Box 0")));

    // A node row selects the node; a blueprint row opens its blueprint.
    for (ExplorerRow* row : explorer.findChildren<ExplorerRow*>()) {
        if (row->isVisibleTo(&explorer) && row->text() == QStringLiteral("Leaf 7")) {
            QTest::mouseClick(row, Qt::LeftButton);
            // Stops at the match: if a click rebuilds the tree, the remaining pointers in this
            // list would dangle.
            break;
        }
    }
    QCOMPARE(state_->editor()->selectedNodeId, std::optional<QString>(QStringLiteral("l7")));
    // Kept only to compare addresses. It must not be dereferenced after the click, which replaces
    // the controller.
    EditorController* before = state_->editor();
    for (ExplorerRow* row : explorer.findChildren<ExplorerRow*>()) {
        if (row->isVisibleTo(&explorer) && row->text() == QStringLiteral("Many")) {
            QTest::mouseClick(row, Qt::LeftButton);
            break;
        }
    }
    // The open one opens again from the core: a new controller.
    QVERIFY(state_->editor() != before);

    AppLocalizations::setCurrent(QStringLiteral("es"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers before it returns, so the heading can be checked at once.
    QApplication::sendEvent(&explorer, &change);
    QVERIFY(
        part<ElidedLabel>(&explorer, "solutionHeading")->text().startsWith(QStringLiteral("Solución · ")));
}

void ExplorersTest::modelTabFollowsTheOpenBlueprintsChanges() {
    const QString id = addBlueprint(QStringLiteral("Few"), blueprintWith(1, 2, NodeKind::process));
    state_->openBlueprint(id);
    vx::app::testing::awaitOpen(*state_);
    SolutionExplorer explorer(state_);
    explorer.show();
    // Shows that the row found later comes from the change set and was not there from the start.
    QVERIFY(!rowTexts(&explorer).contains(QStringLiteral("Fixed")));

    // A change set (what the model doctor applies) adds a node: the tree
    // shows it without the blueprint being opened again.
    const BlueprintNode added(QStringLiteral("fix-1"), NodeKind::data, QStringLiteral("Fixed"), std::nullopt,
                              Position{600, 0});
    // The change set is JSON: a rationale and a list of changes, each with an op and its data. The
    // rows are read straight afterwards with no wait, so the explorer has to update within the
    // call.
    state_->editor()->applyAutofix(
        {{"rationale", "add"}, {"changes", Json::array({{{"op", "add_node"}, {"node", added.toJson()}}})}});
    QVERIFY(rowTexts(&explorer).contains(QStringLiteral("Fixed")));
    // And a node removed on the canvas leaves it.
    state_->editor()->removeNode(QStringLiteral("l0"));
    QVERIFY(!rowTexts(&explorer).contains(QStringLiteral("Leaf 0")));

    // Another blueprint's controller is followed in its turn, the old one no more.
    const QString other = addBlueprint(QStringLiteral("Other"), blueprintWith(0, 1, NodeKind::process));
    state_->openBlueprint(other);
    vx::app::testing::awaitOpen(*state_);
    QVERIFY(rowTexts(&explorer).contains(QStringLiteral("Leaf 0")));
    // The rename goes through the new controller, so the row changes only if the explorer now
    // listens to that one.
    state_->editor()->renameNode(QStringLiteral("l0"), QStringLiteral("Renamed"));
    QVERIFY(rowTexts(&explorer).contains(QStringLiteral("Renamed")));
}

void ExplorersTest::filesTabListsTheFolder() {
    const QString folder = demo_.dir->filePath(QStringLiteral("code"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/empty")));
    QFile file(folder + QStringLiteral("/main.cpp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These 13 bytes are the "13B" expected in the size column below.
    file.write("int main() {}");
    file.close();
    // The path is changed in the core behind the state's back, so the project is opened again to
    // pick it up.
    core_->updateProject(state_->project()->id, std::nullopt, folder);
    state_->openProject(state_->project()->id);
    vx::app::testing::awaitOpen(*state_);

    SolutionExplorer explorer(state_);
    explorer.show();
    // Created before the click, so that a listing which ends early is still recorded.
    QSignalSpy loaded(&explorer, &SolutionExplorer::filesLoaded);
    QTest::mouseClick(part<QPushButton>(&explorer, "filesTabButton"), Qt::LeftButton);
    // wait() sees only signals sent after it starts, so a signal that has already arrived is
    // accepted by its count.
    QVERIFY(loaded.count() == 1 || loaded.wait(5000));
    QVERIFY(explorer.entries());
    // The count takes in folders too: here it is main.cpp and the directory called empty. Once the
    // file is removed, the folder alone gives "1 file".
    QCOMPARE(part<QLabel>(&explorer, "filesCount")->text(), QStringLiteral("2 files in the project"));
    QCOMPARE(part<ElidedLabel>(&explorer, "filesFolderPath")->text(), folder);
    auto* tree = part<QTreeWidget>(&explorer, "filesTree");
    QCOMPARE(tree->topLevelItemCount(), 2);
    // The second row is main.cpp, since the folder is listed before it. Column 1 holds the size.
    QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("13B"));

    // Back and forth keeps what was read; the refresh button reads again.
    QTest::mouseClick(part<QPushButton>(&explorer, "modelTabButton"), Qt::LeftButton);
    QTest::mouseClick(part<QPushButton>(&explorer, "filesTabButton"), Qt::LeftButton);
    // Still the first reading: changing tabs starts no new one.
    QCOMPARE(loaded.count(), 1);
    QVERIFY(QFile::remove(folder + QStringLiteral("/main.cpp")));
    QTest::mouseClick(part<QToolButton>(&explorer, "filesRefreshButton"), Qt::LeftButton);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(part<QLabel>(&explorer, "filesCount")->text(), QStringLiteral("1 file in the project"));

    // A reload overtaken by a newer one is dropped.
    explorer._reloadFiles();
    explorer._reloadFiles();
    // One signal from the first reading, one from the refresh and two from these calls.
    // filesLoaded is thus sent for the overtaken reload as well, and a listener can't take each
    // signal to mean a new listing.
    QTRY_COMPARE(loaded.count(), 4);
    QVERIFY(explorer.entries());
}

// The folder is worked out at each call, from the brief in the open blueprint's metadata first and
// from the project's path otherwise. The explorer is made before either is set, so a value
// remembered at construction would fail here.
void ExplorersTest::theBriefsFolderWins() {
    SolutionExplorer explorer(state_);
    core_->updateProject(state_->project()->id, std::nullopt, QStringLiteral("/tmp/project-path"));
    state_->openProject(state_->project()->id);
    vx::app::testing::awaitOpen(*state_);
    QCOMPARE(explorer._projectFolder(), QStringLiteral("/tmp/project-path"));
    ProjectBrief brief;
    // The blanks around the path are trimmed before use.
    brief.folder = QStringLiteral("  /tmp/brief-folder ");
    state_->editor()->blueprint.metadata["brief"] = brief.toMetadataJson();
    QCOMPARE(explorer._projectFolder(), QStringLiteral("/tmp/brief-folder"));
    // A folder of blanks counts as none, so the project's path applies again.
    brief.folder = QStringLiteral("   ");
    state_->editor()->blueprint.metadata["brief"] = brief.toMetadataJson();
    QCOMPARE(explorer._projectFolder(), QStringLiteral("/tmp/project-path"));
}

void ExplorersTest::choosingAFolderStoresItAfterTheGuard() {
    SolutionExplorer explorer(state_);
    explorer.show();
    // Tab 1 is the files tab. The project has no path yet, so it offers the button for choosing a
    // folder.
    explorer.setTab(1);
    QVERIFY(part<QPushButton>(&explorer, "browseFolderButton")->isVisibleTo(&explorer));
    const QString folder = demo_.dir->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    host_.folder = folder;
    // An unsaved change is what makes the guard ask. Without it `asked` would stay at zero.
    state_->editor()->renameNode(QStringLiteral("n-open"), QStringLiteral("Unsaved"));
    int asked = 0;
    // Answers the guard's question in place of a dialog and counts how often it is put.
    setUnsavedChoiceProvider([&] {
        ++asked;
        return UnsavedChoice::cancel;
    });
    explorer._elegirCarpeta();
    QCOMPARE(asked, 1);
    // Read from the core and not from the state, to check what was really stored: cancelling
    // leaves the path empty.
    QCOMPARE(core_->getProject(state_->project()->id).project.path, QString());

    setUnsavedChoiceProvider([&] {
        ++asked;
        return UnsavedChoice::discard;
    });
    // Created after the cancelled attempt, so it records only what the accepted choice causes.
    QSignalSpy loaded(&explorer, &SolutionExplorer::filesLoaded);
    explorer._elegirCarpeta();
    QCOMPARE(asked, 2);
    QCOMPARE(core_->getProject(state_->project()->id).project.path, folder);
    QVERIFY(loaded.count() == 1 || loaded.wait(5000));
    // The chosen folder was just created and is empty. The zero shows that it was listed without a
    // press on refresh.
    QCOMPARE(part<QLabel>(&explorer, "filesCount")->text(), QStringLiteral("0 files in the project"));
}

// Covers the counting on its own, with no widget involved: which kinds feed which count, how many
// chips are kept, and what the search text affects.
void ExplorersTest::overviewCountsAndChips() {
    Blueprint b = blueprintWith(0, 60, NodeKind::data);
    b.nodes.append(
        BlueprintNode(QStringLiteral("s"), NodeKind::screen, QStringLiteral("S"), std::nullopt, {}));
    b.nodes.append(
        BlueprintNode(QStringLiteral("o"), NodeKind::operation, QStringLiteral("O"), std::nullopt, {}));
    b.nodes.append(
        BlueprintNode(QStringLiteral("d"), NodeKind::decision, QStringLiteral("D"), std::nullopt, {}));
    // The last node is the decision and the first is Leaf 0. An empty mockup id doesn't count, so
    // the total below is 1 and not 2.
    b.nodes.last().properties["mockup_id"] = "m1";
    b.nodes.first().properties["mockup_id"] = "";
    b.connections.append(BlueprintConnection(QStringLiteral("k1"), QStringLiteral("s"), QStringLiteral("o"),
                                             ConnectionKind::dependency));
    // Joins the same two nodes as k1 but is a data flow, so the dependency count stays at 1.
    b.connections.append(BlueprintConnection(QStringLiteral("k2"), QStringLiteral("s"), QStringLiteral("o"),
                                             ConnectionKind::dataFlow));
    const BlueprintOverview all = overviewOf(b, QString());
    QCOMPARE(all.entities, 60);
    QCOMPARE(all.screens, 1);
    // The blueprint has one operation and one decision, and only one of the two counts as a
    // process.
    QCOMPARE(all.processes, 1);
    QCOMPARE(all.mockups, 1);
    QCOMPARE(all.dependencies, 1);
    QCOMPARE(all.chips.size(), ArchitectureExplorer::kMaxChips);
    // Chips follow the order of the nodes: the sixty leaves come before the screen, the operation
    // and the decision, and fill every place.
    for (const BlueprintNode* chip : all.chips)
        QVERIFY(chip->kind == NodeKind::data);
    // The search text is given in lower case, as the screen's query() holds it, and is matched
    // against names in any case.
    const BlueprintOverview some = overviewOf(b, QStringLiteral("leaf 5"));
    QCOMPARE(some.chips.size(), 11);  // Leaf 5 and Leaf 50 to 59
    // The search narrows the chips only; the counts still cover the whole blueprint.
    QCOMPARE(some.entities, 60);
}

void ExplorersTest::searchNarrowsChipsOnly() {
    ArchitectureExplorer screen(state_);
    screen.show();
    // The stored blueprints are read in the background. QTRY_VERIFY keeps events running until
    // that ends, and the counts and chips are checked only then.
    QTRY_VERIFY(!state_->readingStoredBlueprints());
    QCOMPARE(part<QLabel>(&screen, "architectureSubtitle")->text(),
             state_->project()->name + QStringLiteral(" · 1 blueprints in the project"));
    const QString pillsBefore = part<QLabel>(&screen, "countPill1")->text();
    QCOMPARE(pillsBefore, QStringLiteral("2 screens"));
    // More than one chip at the start, so that ending with a single one proves the search narrowed
    // them.
    QVERIFY(chipTexts(&screen).size() > 1);
    // Typed with blanks and capitals to show that the query is trimmed and put in lower case
    // before it is used.
    QTest::keyClicks(part<QLineEdit>(&screen, "architectureSearch"), QStringLiteral(" LOGIN "));
    QCOMPARE(screen.query(), QStringLiteral("login"));
    QCOMPARE(chipTexts(&screen), QStringList{QStringLiteral("Pantalla de login")});
    QCOMPARE(part<QLabel>(&screen, "countPill1")->text(), pillsBefore);
    QCOMPARE(part<QLabel>(&screen, "countPill0")->text(), QStringLiteral("2 entities"));

    AppLocalizations::setCurrent(QStringLiteral("es"));
    // The texts are set again by refresh(), so no language event has to be sent here.
    screen.refresh();
    QCOMPARE(part<QLabel>(&screen, "countPill1")->text(), QStringLiteral("2 pantallas"));
    // A count of zero mockups has its own wording instead of a number.
    QCOMPARE(part<QLabel>(&screen, "countPill3")->text(), QStringLiteral("sin mockups"));
}

void ExplorersTest::aChipOfAnotherBlueprintOpensIt() {
    const QString demoId = state_->editor()->blueprint.id;
    const QString otherId = addBlueprint(QStringLiteral("Other"), blueprintWith(0, 2, NodeKind::data));
    // addBlueprint() opens the project again, so the demo blueprint is opened explicitly. The
    // clicked chip then surely belongs to a blueprint that isn't in the editor.
    state_->openBlueprint(demoId);
    vx::app::testing::awaitOpen(*state_);
    // Starts away from the editor view, so the last check shows that the click changed it.
    state_->setView(AppView::architectureExplorer);
    ArchitectureExplorer screen(state_);
    screen.show();
    QTRY_VERIFY(!state_->readingStoredBlueprints());
    QPushButton* chip = nullptr;
    for (QPushButton* candidate : screen.findChildren<QPushButton*>(QStringLiteral("nodeChip")))
        if (candidate->isVisibleTo(&screen) &&
            candidate->property("nodeId").toString() == QStringLiteral("l1"))
            chip = candidate;
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    // Opening goes on after the click returns. The blueprint, the selection and the view are
    // checked once it has ended.
    QVERIFY(vx::app::testing::awaitOpen(*state_));
    QCOMPARE(state_->editor()->blueprint.id, otherId);
    QCOMPARE(state_->editor()->selectedNodeId, std::optional<QString>(QStringLiteral("l1")));
    QVERIFY(state_->view() == AppView::editor);
}

// The readings have to be kept in the state, not in the screen: the first screen is destroyed at
// the end of its block, and the second must show its chips with no further call to the core.
void ExplorersTest::blueprintsAreReadAgainOnlyAtANewRevision() {
    // These are globals shared by the run, so they are reset here. The hook is set after init(),
    // which leaves the demo's own opening out of the count.
    explorerGets = 0;
    explorerGetOnWindow = false;
    VermiluxCore::setCallHook(countExplorerGets);
    {
        ArchitectureExplorer screen(state_);
        screen.show();
        // Read off the window, with the wait said meanwhile.
        QVERIFY(part<QLabel>(&screen, "architectureLoading")->isVisibleTo(&screen));
        QCOMPARE(part<QLabel>(&screen, "architectureLoading")->text(),
                 QStringLiteral("Loading the blueprints…"));
        QTRY_VERIFY(!state_->readingStoredBlueprints());
        QVERIFY(!part<QLabel>(&screen, "architectureLoading")->isVisibleTo(&screen));
        QVERIFY(!chipTexts(&screen).isEmpty());
        // The project holds a single blueprint, hence a single call.
        QCOMPARE(explorerGets.load(), 1);
        screen.refresh();
        state_->setView(AppView::architectureExplorer);
    }
    // The screen built again, as a switch on the rail does, reads nothing.
    ArchitectureExplorer again(state_);
    again.show();
    QVERIFY(!chipTexts(&again).isEmpty());
    QVERIFY(!part<QLabel>(&again, "architectureLoading")->isVisibleTo(&again));
    // Gives a reading that was wrongly queued the chance to start before the count is compared.
    QCoreApplication::processEvents();
    QCOMPARE(explorerGets.load(), 1);

    // A save raises the revision: that blueprint is read once more.
    EditorController* editor = state_->editor();
    editor->renameNode(editor->blueprint.nodes.first().id, QStringLiteral("Renamed"));
    editor->save();
    // Confirms that the save went through. If it had failed, the revision would be unchanged and
    // the wait below would prove nothing.
    QVERIFY(!editor->dirty);
    again.refresh();
    QTRY_VERIFY(!state_->readingStoredBlueprints());
    // One call from the first screen and one for the saved blueprint.
    QCOMPARE(explorerGets.load(), 2);
    QVERIFY(!chipTexts(&again).isEmpty());
    // Covers both readings, since the flag is never cleared between them.
    QVERIFY(!explorerGetOnWindow);
}

// Chips come from the stored blueprints, so they have to work even when the editor holds nothing.
void ExplorersTest::aChipOpensItsBlueprintWithNoneInTheEditor() {
    // Taken now, because the next step leaves no editor to ask.
    const QString demoId = state_->editor()->blueprint.id;
    state_->openBlueprint(QStringLiteral("no-such-blueprint"));
    // True here means that the attempt has ended, not that it succeeded: the id is unknown and the
    // editor is null afterwards.
    QVERIFY(vx::app::testing::awaitOpen(*state_));
    QVERIFY(!state_->editor());
    ArchitectureExplorer screen(state_);
    screen.show();
    QTRY_VERIFY(!state_->readingStoredBlueprints());
    QList<QPushButton*> chips;
    for (QPushButton* chip : screen.findChildren<QPushButton*>(QStringLiteral("nodeChip")))
        if (chip->isVisibleTo(&screen)) chips << chip;
    QVERIFY(!chips.isEmpty());
    // Copied before the click, which may rebuild the chips and delete this button.
    const QString nodeId = chips.first()->property("nodeId").toString();
    QTest::mouseClick(chips.first(), Qt::LeftButton);
    QVERIFY(vx::app::testing::awaitOpen(*state_));
    QVERIFY(state_->editor());
    QCOMPARE(state_->editor()->blueprint.id, demoId);
    QCOMPARE(state_->editor()->selectedNodeId, std::optional<QString>(nodeId));
    QVERIFY(state_->view() == AppView::editor);
}

// The moc file is included after this because the class with Q_OBJECT is declared in a source
// file, not in a header. Without it the meta-object code would be missing when linking.
VX_QTEST_MAIN(ExplorersTest)
#include "explorers_test.moc"
