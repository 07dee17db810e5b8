// The application state against the real core on a temporary database:
// start-up, opening and deleting projects, and when listeners hear about it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/await_open.h"
#include "support/store_sql.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::realCorePath;

// One blueprint document of a single node.
Json oneNodeDocument(const QString& name) {
    return Json{{"name", name.toStdString()},
                {"description", ""},
                {"nodes", Json::array({BlueprintNode(QStringLiteral("n1"), NodeKind::process, name,
                                                     std::nullopt, Position{0, 0})
                                           .toJson()})},
                {"connections", Json::array()},
                {"metadata", Json::object()}};
}

// The core's calls as a worker makes them: which ran on the window's thread,
// and a hold on one op until the test lets it go.
struct OpenCalls {
    std::atomic<bool> onWindow{false};
    std::atomic<bool> hold{false};
    std::atomic<int> gets{0};
    QSemaphore reached;
    QSemaphore go;
};
OpenCalls& openCalls() {
    static OpenCalls calls;
    return calls;
}
void watchBlueprintGet(const QString& op, qint64 /*requestBytes*/) {
    if (op != QLatin1String("blueprint.get")) return;
    OpenCalls& calls = openCalls();
    ++calls.gets;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Held here the window would never run the test again.
        calls.onWindow = true;
        return;
    }
    if (!calls.hold.exchange(false)) return;
    calls.reached.release();
    calls.go.acquire();
}
// A validation reply the core refuses, as one past the reply limit is.
void refuseValidation(const QString& op, qint64 /*requestBytes*/) {
    if (op == QLatin1String("blueprint.validate"))
        throw CoreException(QStringLiteral("invalid_argument"), QStringLiteral("reply too large"));
}

// Records every notification with the state it announced.
struct Listener {
    struct Seen {
        AppView view;
        bool loading;
        QString projectId;
    };
    explicit Listener(AppState& state) {
        QObject::connect(&state, &AppState::changed, &context, [this, &state] {
            seen.push_back(
                {state.view(), state.loading(), state.project() ? state.project()->id : QString()});
        });
        QObject::connect(&state, &AppState::editorAboutToChange, &context, [this, &state] {
            ++aboutToChange;
            editorAtWarning = state.editor();  // still there when screens are warned
        });
    }
    QObject context;  // the connections end with the listener
    std::vector<Seen> seen;
    int aboutToChange = 0;
    QPointer<EditorController> editorAtWarning;
};

class AppStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        dbPath = folder.filePath(QStringLiteral("data/vermilux.db"));
        core = VermiluxCore::loadFrom(realCorePath());
        state = std::make_unique<AppState>(core.get(), nullptr, nullptr, nullptr);
    }

    // Whether the core can make design documents yet; until then projects
    // open in the editor.
    bool promptProjectsAvailable(const QString& projectId) {
        try {
            return !core->listPromptProjects(projectId).isEmpty();
        } catch (const CoreException&) {
            return false;
        }
    }

    // After init on an empty database: the demo project is open.
    void startWithDemo() {
        state->init(dbPath);
        ASSERT_FALSE(state->startupError()) << state->startupError()->toStdString();
        ASSERT_TRUE(state->project());
        ASSERT_NE(state->editor(), nullptr);
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void TearDown() override {
        VermiluxCore::setCallHook(nullptr);
        // A hold a failed case left goes on, so the pool can end.
        openCalls().hold = false;
        openCalls().go.release(8);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        openCalls().go.acquire(openCalls().go.available());
        openCalls().reached.acquire(openCalls().reached.available());
        openCalls().onWindow = false;
        openCalls().gets = 0;
    }

    // Every worker ended and its result handed to the window.
    static void settle() {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // A project with "Kept" and, newer, "Broken", whose node row names a kind
    // the core does not know, as one written into the database directly.
    struct TwoBlueprints {
        QString projectId;
        QString kept;
        QString broken;
    };
    TwoBlueprints projectWithABrokenNewest() {
        const Project project = core->createProject(QStringLiteral("Damaged"), QString());
        TwoBlueprints made{project.id, {}, {}};
        made.kept = core->createBlueprint(project.id, QStringLiteral("Kept"), QString(),
                                          oneNodeDocument(QStringLiteral("Kept")))
                        .id;
        made.broken = core->createBlueprint(project.id, QStringLiteral("Broken"), QString(),
                                            oneNodeDocument(QStringLiteral("Broken")))
                          .id;
        const QString failure = testing::runStoreSql(
            dbPath, QStringLiteral("UPDATE nodes SET kind='gadget' WHERE blueprint_id='%1';"
                                   "UPDATE blueprints SET updated_at=updated_at+100000 WHERE id='%1';")
                        .arg(made.broken));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return made;
    }

    QTemporaryDir folder;
    QString dbPath;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<AppState> state;
};

TEST_F(AppStateTest, FirstRunSeedsAndOpensTheDemo) {
    Listener listener(*state);
    EXPECT_TRUE(state->loading());
    state->init(dbPath);

    ASSERT_FALSE(state->startupError()) << state->startupError()->toStdString();
    EXPECT_FALSE(state->loading());
    ASSERT_TRUE(state->coreInfo());
    EXPECT_EQ(state->coreInfo()->abiVersion, 1);
    // The list read again after seeding holds the seeded project, which is open.
    ASSERT_EQ(state->projects().size(), 1);
    ASSERT_TRUE(state->project());
    EXPECT_EQ(state->project()->id, state->projects().first().id);
    ASSERT_FALSE(state->blueprints().isEmpty());
    ASSERT_NE(state->editor(), nullptr);
    EXPECT_EQ(state->editor()->blueprint.id, state->blueprints().first().id);
    EXPECT_EQ(state->editor()->core(), core.get());
    EXPECT_EQ(state->designSection(), QStringLiteral("overview"));

    // The project is opened with one notification, already on the view it
    // opens in (no editor screen is built on the way to the design view),
    // before start-up ends with its own.
    const bool design = promptProjectsAvailable(state->project()->id);
    EXPECT_EQ(state->view(), design ? AppView::promptproject : AppView::editor);
    ASSERT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.seen.front().view, design ? AppView::promptproject : AppView::editor);
    EXPECT_TRUE(listener.seen.front().loading);
    EXPECT_EQ(listener.seen.front().projectId, state->project()->id);
    EXPECT_FALSE(listener.seen.back().loading);
    EXPECT_EQ(listener.aboutToChange, 0);  // there was no controller to replace
}

TEST_F(AppStateTest, LaterRunsOpenNothing) {
    startWithDemo();
    core->createProject(QStringLiteral("Second"), QString());

    auto secondCore = VermiluxCore::loadFrom(realCorePath());
    AppState later(secondCore.get(), nullptr, nullptr, nullptr);
    Listener listener(later);
    later.init(dbPath);
    EXPECT_FALSE(later.startupError());
    EXPECT_EQ(later.projects().size(), 2);
    EXPECT_FALSE(later.project());
    EXPECT_EQ(later.editor(), nullptr);
    EXPECT_EQ(later.view(), AppView::projects);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_FALSE(listener.seen.front().loading);
}

TEST_F(AppStateTest, StartupFailures) {
    {
        // A file where the database folder should be.
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Listener listener(*state);
        state->init(folder.filePath(QStringLiteral("blocker/vermilux.db")));
        ASSERT_TRUE(state->startupError());
        EXPECT_TRUE(state->startupError()->startsWith(QStringLiteral("CoreException(open_failed): ")))
            << state->startupError()->toStdString();
        EXPECT_GT(state->startupError()->size(), QStringLiteral("CoreException(open_failed): ").size());
        EXPECT_FALSE(state->loading());
        EXPECT_FALSE(state->coreInfo());
        EXPECT_TRUE(state->projects().isEmpty());
        EXPECT_EQ(listener.seen.size(), 1u);
    }
    {
        // No core library: its load error is the start-up error.
        AppState noCore(nullptr, nullptr, nullptr, nullptr);
        noCore.coreLoadError = QStringLiteral("No se encontró la biblioteca del núcleo");
        Listener listener(noCore);
        noCore.init(dbPath);
        EXPECT_EQ(noCore.startupError(), noCore.coreLoadError);
        EXPECT_FALSE(noCore.loading());
        EXPECT_EQ(listener.seen.size(), 1u);
        // Later calls fail as a closed core would instead of crashing.
        EXPECT_THROW(noCore.openProject(QStringLiteral("p")), StateError);
        EXPECT_THROW(noCore.refreshProjects(), StateError);
        EXPECT_EQ(listener.seen.size(), 1u);
    }
}

TEST_F(AppStateTest, OpenProjectWithoutBlueprintsReleasesTheEditor) {
    startWithDemo();
    const QPointer<EditorController> demoEditor = state->editor();
    const Project empty = core->createProject(QStringLiteral("Empty"), QString());
    state->selectedMockupId = QStringLiteral("m-1");
    state->showDesign(QStringLiteral("diagrams"));
    const qint64 request = state->designRequest();

    Listener listener(*state);
    state->openProject(empty.id);
    vx::app::testing::awaitOpen(*state);
    EXPECT_EQ(state->project()->id, empty.id);
    EXPECT_EQ(state->projects().size(), 2);  // read again
    EXPECT_TRUE(state->blueprints().isEmpty());
    EXPECT_EQ(state->editor(), nullptr);
    EXPECT_EQ(state->designSection(), QStringLiteral("overview"));
    EXPECT_EQ(state->designRequest(), request);
    EXPECT_FALSE(state->selectedMockupId);
    EXPECT_EQ(state->view(), promptProjectsAvailable(empty.id) ? AppView::promptproject : AppView::editor);
    EXPECT_EQ(listener.seen.size(), 1u);
    // Screens were warned while the old controller still existed; it goes with the next turn of the loop.
    EXPECT_EQ(listener.aboutToChange, 1);
    EXPECT_EQ(listener.editorAtWarning, demoEditor);
    flushDeletes();
    EXPECT_TRUE(demoEditor.isNull());
}

TEST_F(AppStateTest, FailedOpenChangesNothing) {
    startWithDemo();
    const QString openId = state->project()->id;
    EditorController* const editor = state->editor();
    Listener listener(*state);
    EXPECT_THROW(state->openProject(QStringLiteral("no-such-project")), CoreException);
    EXPECT_EQ(state->project()->id, openId);
    EXPECT_EQ(state->editor(), editor);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_EQ(listener.aboutToChange, 0);

    // A blueprint that does not read is said, and the project stays open.
    state->openBlueprint(QStringLiteral("no-such-blueprint"));
    ASSERT_TRUE(vx::app::testing::awaitOpen(*state));
    EXPECT_EQ(state->project()->id, openId);
    EXPECT_EQ(state->editor(), nullptr);
    ASSERT_TRUE(state->editorFailure());
    EXPECT_EQ(state->editorFailure()->blueprintId, QStringLiteral("no-such-blueprint"));
    EXPECT_FALSE(state->editorFailure()->reason.isEmpty());
}

TEST_F(AppStateTest, OpenAndCreateBlueprints) {
    {
        // Without an open project nothing happens.
        Listener listener(*state);
        state->createBlueprint(QStringLiteral("Orphan"));
        EXPECT_TRUE(listener.seen.empty());
    }
    startWithDemo();
    const QPointer<EditorController> first = state->editor();
    const int before = state->blueprints().size();
    state->setView(AppView::projects);

    Listener listener(*state);
    state->createBlueprint(QStringLiteral("Second"));
    ASSERT_EQ(state->blueprints().size(), before + 1);
    ASSERT_NE(state->editor(), nullptr);
    EXPECT_EQ(state->editor()->blueprint.name, QStringLiteral("Second"));
    const QString secondId = state->editor()->blueprint.id;
    bool listed = false;
    for (const BlueprintSummary& summary : state->blueprints())
        listed = listed || summary.id == secondId;
    EXPECT_TRUE(listed);
    EXPECT_EQ(state->view(), AppView::editor);
    EXPECT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.aboutToChange, 1);
    EXPECT_EQ(listener.editorAtWarning, first);

    state->openBlueprint(state->blueprints().first().id);
    vx::app::testing::awaitOpen(*state);
    EXPECT_EQ(state->editor()->blueprint.id, state->blueprints().first().id);
    // Once as the open starts, once as it ends.
    EXPECT_EQ(listener.seen.size(), 3u);
    EXPECT_EQ(listener.aboutToChange, 2);
    flushDeletes();
    EXPECT_TRUE(first.isNull());
}

TEST_F(AppStateTest, DeleteProject) {
    startWithDemo();
    const Project other = core->createProject(QStringLiteral("Other"), QString());
    const QString demoId = state->project()->id;
    EditorController* const editor = state->editor();
    const AppView view = state->view();
    state->refreshProjects();
    ASSERT_EQ(state->projects().size(), 2);

    Listener listener(*state);
    state->deleteProject(other.id);  // not the open one
    EXPECT_EQ(state->projects().size(), 1);
    EXPECT_EQ(state->project()->id, demoId);
    EXPECT_EQ(state->editor(), editor);
    EXPECT_FALSE(state->blueprints().isEmpty());
    EXPECT_EQ(state->view(), view);
    EXPECT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.aboutToChange, 0);

    state->deleteProject(demoId);  // the open one
    EXPECT_TRUE(state->projects().isEmpty());
    EXPECT_FALSE(state->project());
    EXPECT_TRUE(state->blueprints().isEmpty());
    EXPECT_EQ(state->editor(), nullptr);
    EXPECT_EQ(state->view(), AppView::projects);
    EXPECT_EQ(listener.seen.size(), 2u);
    EXPECT_EQ(listener.aboutToChange, 1);
}

TEST_F(AppStateTest, ViewChangesAlwaysNotify) {
    startWithDemo();
    Listener listener(*state);
    state->refreshProjects();
    state->setView(AppView::studio);
    state->setView(AppView::studio);
    EXPECT_EQ(state->view(), AppView::studio);
    EXPECT_EQ(listener.seen.size(), 3u);

    const qint64 request = state->designRequest();
    state->showDesign(QStringLiteral("megaprompt"));
    state->showDesign(QStringLiteral("megaprompt"));
    EXPECT_EQ(state->designRequest(), request + 2);
    EXPECT_EQ(state->designSection(), QStringLiteral("megaprompt"));
    EXPECT_EQ(state->view(), AppView::promptproject);
    EXPECT_EQ(listener.seen.size(), 5u);

    state->consumePendingIdea();
    EXPECT_FALSE(state->pendingIdea());
    EXPECT_EQ(listener.seen.size(), 5u);
}

TEST_F(AppStateTest, AProjectWhoseNewestBlueprintDoesNotReadOpensWithTheRest) {
    startWithDemo();
    const TwoBlueprints made = projectWithABrokenNewest();

    state->openProject(made.projectId);
    ASSERT_TRUE(testing::awaitOpen(*state));
    ASSERT_TRUE(state->project());
    EXPECT_EQ(state->project()->id, made.projectId);
    ASSERT_EQ(state->blueprints().size(), 2);
    EXPECT_EQ(state->blueprints().first().id, made.broken);
    EXPECT_EQ(state->view(),
              promptProjectsAvailable(made.projectId) ? AppView::promptproject : AppView::editor);
    EXPECT_EQ(state->editor(), nullptr);
    ASSERT_TRUE(state->editorFailure());
    EXPECT_EQ(state->editorFailure()->blueprintId, made.broken);
    EXPECT_EQ(state->editorFailure()->blueprintName, QStringLiteral("Broken"));
    EXPECT_FALSE(state->editorFailure()->reason.isEmpty());

    // The other blueprint opens, and the failure is over.
    state->openBlueprint(made.kept);
    ASSERT_TRUE(testing::awaitOpen(*state));
    ASSERT_NE(state->editor(), nullptr);
    EXPECT_EQ(state->editor()->blueprint.id, made.kept);
    EXPECT_FALSE(state->editorFailure());
}

TEST_F(AppStateTest, AValidationThatFailsOpensWithoutAReport) {
    startWithDemo();
    const QString id = state->blueprints().first().id;
    VermiluxCore::setCallHook(refuseValidation);
    state->openBlueprint(id);
    ASSERT_TRUE(testing::awaitOpen(*state));
    VermiluxCore::setCallHook(nullptr);
    ASSERT_NE(state->editor(), nullptr);
    EXPECT_EQ(state->editor()->blueprint.id, id);
    EXPECT_FALSE(state->editor()->report);
    // Counted as run, so no refresh asks it again.
    EXPECT_EQ(state->editor()->validatedBlueprintId.value_or(QString()), id);
    ASSERT_TRUE(state->editor()->actionError);
    EXPECT_TRUE(state->editor()->actionError->contains(QStringLiteral("reply too large")));
    EXPECT_FALSE(state->editorFailure());
}

TEST_F(AppStateTest, TheOpenReadsOffTheWindow) {
    startWithDemo();
    const QString id = state->blueprints().first().id;
    openCalls().hold = true;
    VermiluxCore::setCallHook(watchBlueprintGet);
    state->openBlueprint(id);
    ASSERT_TRUE(QTest::qWaitFor([] { return openCalls().onWindow || openCalls().reached.available() > 0; }));
    EXPECT_FALSE(openCalls().onWindow) << "blueprint.get ran on the window's thread";

    // The window goes on while the worker is held.
    bool fired = false;
    QTimer::singleShot(0, state.get(), [&fired] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }));
    EXPECT_TRUE(state->opening());
    EXPECT_EQ(state->openingBlueprint()->id, id);
    EXPECT_EQ(state->editor(), nullptr);

    openCalls().go.release();
    ASSERT_TRUE(testing::awaitOpen(*state));
    ASSERT_NE(state->editor(), nullptr);
    EXPECT_EQ(state->editor()->blueprint.id, id);
    EXPECT_TRUE(state->editor()->report);
}

TEST_F(AppStateTest, ANewerOpenOrAClosedProjectDropsTheEarlierResult) {
    startWithDemo();
    const QString projectId = state->project()->id;
    const QString first = state->blueprints().first().id;
    const QString second = core->createBlueprint(projectId, QStringLiteral("Second")).id;
    state->openProject(projectId);
    ASSERT_TRUE(testing::awaitOpen(*state));

    // The first is held until the second is in: its result comes last.
    openCalls().hold = true;
    VermiluxCore::setCallHook(watchBlueprintGet);
    state->openBlueprint(first);
    ASSERT_TRUE(QTest::qWaitFor([] { return openCalls().reached.available() > 0; }));
    openCalls().reached.acquire();
    state->openBlueprint(second);
    ASSERT_TRUE(QTest::qWaitFor(
        [this, &second] { return state->editor() && state->editor()->blueprint.id == second; }));
    openCalls().go.release();
    settle();
    ASSERT_NE(state->editor(), nullptr);
    EXPECT_EQ(state->editor()->blueprint.id, second);

    // Deleting the project drops the open running on it.
    openCalls().hold = true;
    state->openBlueprint(first);
    ASSERT_TRUE(QTest::qWaitFor([] { return openCalls().reached.available() > 0; }));
    openCalls().reached.acquire();
    state->deleteProject(projectId);
    openCalls().go.release();
    settle();
    EXPECT_FALSE(state->project());
    EXPECT_EQ(state->editor(), nullptr);
    EXPECT_FALSE(state->opening());
    EXPECT_FALSE(state->editorFailure());
}

// The project's list follows what the editor stores: a renamed save and an
// imported blueprint are listed without opening the project again.
TEST_F(AppStateTest, TheListFollowsWhatTheEditorStores) {
    startWithDemo();
    EditorController* editor = state->editor();
    const QString id = editor->blueprint.id;
    const auto listedName = [this](const QString& blueprintId) -> std::optional<QString> {
        for (const BlueprintSummary& summary : state->blueprints())
            if (summary.id == blueprintId) return summary.name;
        return std::nullopt;
    };

    editor->editBlueprint(QStringLiteral("Renamed"), std::nullopt);
    editor->save();
    QCoreApplication::processEvents();
    EXPECT_EQ(listedName(id), QStringLiteral("Renamed"));

    const QString file = folder.filePath(QStringLiteral("renamed.vermilux.json"));
    editor->exportToFile(file);
    editor->importFromFile(file);
    QCoreApplication::processEvents();
    ASSERT_NE(editor->blueprint.id, id);
    EXPECT_EQ(listedName(editor->blueprint.id), QStringLiteral("Renamed"));
    EXPECT_EQ(listedName(id), QStringLiteral("Renamed"));
}

}  // namespace
}  // namespace vx::app
