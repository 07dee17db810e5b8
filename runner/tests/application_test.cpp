#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <thread>

#include "application.h"

namespace vx::runner {
namespace {

class Throwing : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("database is locked");
        if (event->type() == QEvent::User + 1) throw 42;
        return QObject::event(event);
    }
};

TEST(RunnerApplication, NoExceptionLeavesAnEventHandler) {
    ASSERT_NE(dynamic_cast<RunnerApplication*>(QCoreApplication::instance()), nullptr);
    Throwing receiver;
    struct Case {
        QEvent::Type type;
        const char* printed;
    };
    const Case cases[] = {
        {QEvent::User, "vermilux: database is locked\n"},
        {QEvent::Type(QEvent::User + 1), "vermilux: unknown error in an event handler\n"},
    };
    for (const Case& c : cases) {
        QEvent event(c.type);
        ::testing::internal::CaptureStderr();
        const bool handled = QCoreApplication::sendEvent(&receiver, &event);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
        EXPECT_FALSE(handled);
    }
}

TEST(RunMainWindow, ExitsWithOneAndTheReasonWhenTheWindowCannotBeCreated) {
    QTemporaryDir without_app;
    ::testing::internal::CaptureStderr();
    const int exit_code = run_main_window({}, without_app.path());
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(printed,
              "vermilux: The app library is missing: " + without_app.path().toStdString() + "/data/app.so\n");
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible());
}

TEST(RunMainWindow, ExitsWithZeroOnceTheMainWindowIsClosed) {
    // Close the main window as soon as it shows, as the user would.
    bool closed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == QLatin1String(kWindowTitle)) {
                closed = true;
                widget->close();
            }
        }
    });
    closer.start(0);
    EXPECT_EQ(run_main_window({"--flag"}, QStringLiteral(VX_RUNNER_FIXTURES_DIR "/working")), 0);
    EXPECT_TRUE(closed);
}

// Run as its own child, this test stands for a teardown that never ends, as
// the toolkit's is while a name lookup waits on a resolver that does not
// answer: the process still ends, with the app's exit code, soon after.
TEST(EndProcessAfter, AStuckTeardownDoesNotKeepTheProcess) {
    if (qEnvironmentVariableIsSet("VX_STUCK_TEARDOWN")) {
        end_process_after(kExitGrace, 7);
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return;
    }
    QProcess child;
    QStringList environment = QProcess::systemEnvironment();
    environment << QStringLiteral("VX_STUCK_TEARDOWN=1");
    child.setEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EndProcessAfter.AStuckTeardownDoesNotKeepTheProcess")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(int(kExitGrace.count()) + 4000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 7);
    EXPECT_GE(clock.elapsed(), kExitGrace.count());
}

}  // namespace
}  // namespace vx::runner
