// The application state against the real core on a temporary database:
// start-up, opening and deleting projects, and when listeners hear about it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::realCorePath;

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
    EXPECT_THROW(state->openBlueprint(QStringLiteral("no-such-blueprint")), CoreException);
    EXPECT_EQ(state->project()->id, openId);
    EXPECT_EQ(state->editor(), editor);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_EQ(listener.aboutToChange, 0);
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
    EXPECT_EQ(state->editor()->blueprint.id, state->blueprints().first().id);
    EXPECT_EQ(listener.seen.size(), 2u);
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

}  // namespace
}  // namespace vx::app
