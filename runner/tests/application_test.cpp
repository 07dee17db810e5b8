#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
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

struct ChildEnd {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    qint64 elapsed = 0;
};

// Runs this program's `test` as a child with `variable` set, killed when it
// has not ended within `limit`.
ChildEnd run_as_child(const char* variable, const char* test, std::chrono::milliseconds limit) {
    QProcess child;
    QStringList environment = QProcess::systemEnvironment();
    environment << QString::fromLatin1(variable) + QStringLiteral("=1");
    child.setEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    ChildEnd end;
    if (!child.waitForStarted()) return end;
    end.ended = child.waitForFinished(int(limit.count()));
    end.elapsed = clock.elapsed();
    if (!end.ended) {
        child.kill();
        child.waitForFinished();
        return end;
    }
    end.status = child.exitStatus();
    end.code = child.exitCode();
    return end;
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
    const ChildEnd end =
        run_as_child("VX_STUCK_TEARDOWN", "EndProcessAfter.AStuckTeardownDoesNotKeepTheProcess",
                     kExitGrace + std::chrono::milliseconds(4000));
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, QProcess::NormalExit);
    EXPECT_EQ(end.code, 7);
    EXPECT_GE(end.elapsed, kExitGrace.count());
}

TEST(TeardownGrace, StaysWithinTheQuitBudget) {
    using std::chrono::milliseconds;
    struct Case {
        bool pool_done;
        milliseconds spent;
        milliseconds grace;
    };
    const Case cases[] = {
        {true, milliseconds(0), kExitGrace},
        {true, kPoolGrace, kExitGrace},
        // A wait that overran its limit leaves the teardown less.
        {true, kPoolGrace + milliseconds(300), kExitGrace - milliseconds(300)},
        {true, kQuitBudget, milliseconds(0)},
        {true, kQuitBudget + milliseconds(500), milliseconds(0)},
        // The teardown would wait for the task that still runs.
        {false, kPoolGrace, milliseconds(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teardown_grace(c.pool_done, c.spent), c.grace)
            << c.pool_done << " " << c.spent.count() << " ms";
}

// As its own child: a task on the shared pool that never returns does not
// keep the process past the quit's budget, and the app's exit code stays.
TEST(EndProcessWithinBudget, AStuckPoolTaskDoesNotKeepTheProcess) {
    if (qEnvironmentVariableIsSet("VX_STUCK_POOL")) {
        QThreadPool::globalInstance()->start([] { std::this_thread::sleep_for(std::chrono::minutes(5)); });
        end_process_within_budget(7);
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return;
    }
    const ChildEnd end =
        run_as_child("VX_STUCK_POOL", "EndProcessWithinBudget.AStuckPoolTaskDoesNotKeepTheProcess",
                     kQuitBudget + std::chrono::milliseconds(4000));
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, QProcess::NormalExit);
    EXPECT_EQ(end.code, 7);
}

}  // namespace
}  // namespace vx::runner
