#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

#include "engine.h"
#include "main_window.h"

namespace vx::runner {
namespace {

// The executable folder whose data/app.so is the named stand-in app.
QString fixture_folder(const char* fixture) {
    // The macro must be a string literal, since it is joined with "/" at compile time.
    return QStringLiteral(VX_RUNNER_FIXTURES_DIR "/") + QLatin1String(fixture);
}

// The paths stay relative, so the folder given beside the project to MainWindow or
// AppLibraryPreload decides which library is loaded.
EngineProject data_project() {
    return EngineProject::for_data_folder(QStringLiteral("data"));
}

// Waits for the window's show after the app's first frame, which comes from
// the event loop.
void run_pending_events() {
    // Several passes let events posted during one pass be handled in the next. processEvents()
    // does not wait when nothing is pending, so this costs no fixed delay.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

TEST(EngineProject, KeepsTheDataFolderPathsRelative) {
    const EngineProject project = data_project();
    EXPECT_EQ(project.asset_folder_path, QStringLiteral("data/assets"));
    EXPECT_EQ(project.icu_data_path, QStringLiteral("data/icudtl.dat"));
    EXPECT_EQ(project.app_library_path, QStringLiteral("data/app.so"));
    EXPECT_TRUE(project.entry_point_name.empty());
    EXPECT_TRUE(project.entry_point_arguments.empty());
    EXPECT_EQ(project.engine_options, (std::array<std::int32_t, 3>{0, 0, 0}));
    // A relative path is joined to the given folder, while the absolute one below comes back
    // unchanged.
    EXPECT_EQ(resolve_project_path(QStringLiteral("data/app.so"), QStringLiteral("/opt/vx")),
              QStringLiteral("/opt/vx/data/app.so"));
    EXPECT_EQ(resolve_project_path(QStringLiteral("/lib/app.so"), QStringLiteral("/opt/vx")),
              QStringLiteral("/lib/app.so"));
}

TEST(MainWindowCreation, FailsWithAClearReasonWhenTheAppCannotStart) {
    QTemporaryDir empty;
    struct Case {
        QString folder;
        const char* reason;
    };
    // The first folder is empty, so there is no library to load. The other fixtures get past that
    // step and fail at the entry point, either because it is absent or because the app reports a
    // failure.
    const Case cases[] = {
        {empty.path(), "The app library is missing: "},
        {fixture_folder("no_entry"), "has no entry point vermilux_app_entry"},
        {fixture_folder("null_entry"), "The app did not start: core library not found"},
        {fixture_folder("throwing_entry"), "The app did not start: settings unreadable"},
    };
    // Loaded ahead or not, the same reason.
    for (const bool preloaded : {false, true}) {
        for (const Case& c : cases) {
            std::optional<AppLibraryPreload> preload;
            // Declared before the window and therefore destroyed after it, so the preload lasts
            // for the window's whole life.
            if (preloaded) preload.emplace(data_project(), c.folder);
            MainWindow window(data_project(), c.folder);
            EXPECT_FALSE(
                window.create_window(QStringLiteral("Vermilux Studio"), QPoint(10, 10), QSize(1440, 900)))
                << c.reason;
            // Only part of the text is compared because the full reason can also hold a path that
            // differs from run to run.
            EXPECT_TRUE(window.creation_error().contains(QLatin1String(c.reason)))
                << window.creation_error().toStdString();
            // Events run after the failure too, to show that no late first-frame show brings up a
            // window whose app never started.
            run_pending_events();
            // A failed creation keeps its hidden window. The assertion stops the test before the
            // next line would use a null handle.
            ASSERT_NE(window.window_handle(), nullptr);
            EXPECT_FALSE(window.window_handle()->isVisible()) << c.reason;
        }
    }
}

TEST(MainWindowCreation, AnAppLibraryLoadedAheadStartsAsItWouldOtherwise) {
    const AppLibraryPreload preload(data_project(), fixture_folder("working"));
    MainWindow window(data_project(), fixture_folder("working"));
    ASSERT_TRUE(window.create_window(QStringLiteral("Vermilux Studio"), QPoint(10, 10), QSize(1440, 900)))
        << window.creation_error().toStdString();
    run_pending_events();
    EXPECT_TRUE(window.window_handle()->isVisible());
}

TEST(MainWindowCreation, LoadsTheAppBesideTheExecutableNotFromTheCurrentFolder) {
    // The current folder holds a working app, the executable folder none.
    QTemporaryDir executable_folder;
    const QString previous = QDir::currentPath();
    // If data/app.so were opened against the current folder, creation would succeed here, so a
    // true result means the wrong base folder was used.
    ASSERT_TRUE(QDir::setCurrent(fixture_folder("working")));
    MainWindow window(data_project(), executable_folder.path());
    const bool created = window.create_window(QStringLiteral("x"), QPoint(10, 10), QSize(100, 100));
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked and later tests do not inherit it.
    QDir::setCurrent(previous);
    EXPECT_FALSE(created);
    EXPECT_TRUE(window.creation_error().startsWith(QStringLiteral("The app library is missing: ") +
                                                   executable_folder.path()));
}

// GoogleTest builds a new fixture object for each test, so full-screen state never carries over. A
// failed assertion in SetUp skips the test body, which may therefore use the window without
// checking it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineProject project = data_project();
        // The space in "my design" shows that an argument reaches the app whole and is not split
        // again.
        project.entry_point_arguments = {"--open", "my design"};
        window.emplace(std::move(project), fixture_folder("working"));
        ASSERT_TRUE(
            window->create_window(QStringLiteral("Vermilux Studio"), QPoint(10, 10), QSize(1440, 900)))
            << window->creation_error().toStdString();
    }

    // Null once the window is destroyed, and root() uses it unchecked, so root() may only be
    // called while the window exists.
    QWidget* frame() const { return window->window_handle(); }
    QWidget* root() const { return frame()->findChild<QWidget*>(QStringLiteral("fixtureRoot")); }

    // The reply to one window-channel call.
    app::MethodResult call(const QString& method, const QVariant& arguments = {}) {
        // The handler has to reply before it returns, because the callback writes to this local by
        // reference. Without a reply the expectation fails and an error result stands in, so
        // callers can still read a kind and a value.
        std::optional<app::MethodResult> result;
        window->handle_window_channel_call(method, arguments,
                                           [&result](const app::MethodResult& reply) { result = reply; });
        EXPECT_TRUE(result.has_value());
        return result.value_or(app::MethodResult::error(QStringLiteral("none"), QString()));
    }

    // Optional because the window needs its project at construction, and SetUp is where that is
    // put together.
    std::optional<MainWindow> window;
};

TEST_F(MainWindowTest, EmbedsTheAppsRootAndShowsMaximisedAfterItsFirstFrame) {
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->parentWidget(), frame());
    EXPECT_EQ(root()->property("arguments").toStringList(),
              (QStringList{QStringLiteral("--open"), QStringLiteral("my design")}));
    EXPECT_EQ(frame()->windowTitle(), QStringLiteral("Vermilux Studio"));
    // Creation alone leaves the window hidden; the events run next bring the show.
    EXPECT_FALSE(frame()->isVisible());
    run_pending_events();
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_TRUE(frame()->isMaximized());
}

TEST_F(MainWindowTest, ToggleFullscreenCoversTheScreenAndComesBackMaximised) {
    run_pending_events();
    const QRect screen = frame()->screen()->geometry();

    const app::MethodResult on = call(QStringLiteral("toggle_fullscreen"));
    EXPECT_EQ(on.kind, app::MethodResult::Kind::success);
    // The reply carries the state after the toggle, so the first call gives true and the second
    // false.
    EXPECT_EQ(on.value, QVariant(true));
    EXPECT_TRUE(window->full_screen());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_TRUE(frame()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Full screen here is a frameless window sized to the screen, not the maximised state, so the
    // two flags must not be set together.
    EXPECT_FALSE(frame()->isMaximized());
    EXPECT_EQ(frame()->geometry(), screen);

    const app::MethodResult off =
        call(QStringLiteral("toggle_fullscreen"), QVariantList{1, QStringLiteral("x")});
    EXPECT_EQ(off.kind, app::MethodResult::Kind::success);
    EXPECT_EQ(off.value, QVariant(false));
    EXPECT_FALSE(window->full_screen());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_FALSE(frame()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frame()->isMaximized());
}

TEST_F(MainWindowTest, AWindowThatWasNotMaximisedEndsMaximisedWithItsSavedRestoreSize) {
    frame()->showNormal();
    frame()->setGeometry(40, 50, 600, 400);
    // Read back instead of reusing 40, 50, 600, 400, so the final comparison holds even if the
    // platform adjusted the request.
    const QRect normal = frame()->geometry();
    call(QStringLiteral("toggle_fullscreen"));
    EXPECT_TRUE(window->full_screen());
    call(QStringLiteral("toggle_fullscreen"));
    // The way back always maximises, even from a normal window, but the earlier geometry must
    // survive as the restore size that showNormal() uses below.
    EXPECT_TRUE(frame()->isMaximized());
    frame()->showNormal();
    EXPECT_EQ(frame()->geometry(), normal);
}

TEST_F(MainWindowTest, ArgumentsAreIgnored) {
    run_pending_events();
    // If the handler read "on", this call would ask for false; the true reply shows that it simply
    // toggles.
    EXPECT_EQ(call(QStringLiteral("toggle_fullscreen"), QVariantMap{{QStringLiteral("on"), false}}).value,
              QVariant(true));
    EXPECT_TRUE(window->full_screen());
}

TEST_F(MainWindowTest, OtherMethodsAreNotImplementedAndChangeNothing) {
    run_pending_events();
    const QRect before = frame()->geometry();
    // The name must match exactly: other case, a trailing space, a missing last letter and an
    // empty name are all turned away.
    for (const char* method : {"Toggle_fullscreen", "TOGGLE_FULLSCREEN", "toggle_fullscreen ",
                               "toggle_fullscree", "", "set_fullscreen"}) {
        EXPECT_EQ(call(QString::fromLatin1(method)).kind, app::MethodResult::Kind::notImplemented) << method;
        EXPECT_FALSE(window->full_screen()) << method;
    }
    EXPECT_EQ(frame()->geometry(), before);
    EXPECT_TRUE(frame()->isMaximized());
}

TEST_F(MainWindowTest, WithoutScreenInformationTheWindowStaysNormal) {
    run_pending_events();
    const QRect before = frame()->geometry();
    // Replaces the screen lookup with one that finds nothing. The toggle then still replies
    // success, but with false, the unchanged state.
    window->set_screen_geometry([](const QWidget&) { return std::optional<QRect>(); });
    const app::MethodResult result = call(QStringLiteral("toggle_fullscreen"));
    EXPECT_EQ(result.kind, app::MethodResult::Kind::success);
    EXPECT_EQ(result.value, QVariant(false));
    EXPECT_FALSE(window->full_screen());
    EXPECT_FALSE(frame()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frame()->geometry(), before);
}

TEST_F(MainWindowTest, TheAppReachesTheHandlerOnTheWindowChannel) {
    run_pending_events();
    for (const bool expected : {true, false}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
        QApplication::sendEvent(root(), &press);
        EXPECT_EQ(root()->property("replyKind").toInt(), static_cast<int>(app::MethodResult::Kind::success));
        EXPECT_EQ(root()->property("replyValue"), QVariant(expected));
        EXPECT_EQ(window->full_screen(), expected);
    }
}

TEST_F(MainWindowTest, DestroyingTheWindowEndsTheAppsViewAndTheChannel) {
    // QPointer becomes null when its widget is deleted, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> view = root();
    window->destroy();
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(window->window_handle(), nullptr);
    // No window: the call changes nothing and replies the current state.
    EXPECT_EQ(call(QStringLiteral("toggle_fullscreen")).value, QVariant(false));
}

}  // namespace
}  // namespace vx::runner
