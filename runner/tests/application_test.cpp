#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <cstdio>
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

// Runs this program's `test` as a child with `variable` set and expects it
// to end normally with `exit_code` within `limit` (killed otherwise); the
// time it took. With `from_line`, the limit counts from the child's printing
// that line on its standard output, so its own start-up is not timed.
qint64 expect_child_ends(const char* variable, const char* test, std::chrono::milliseconds limit,
                         int exit_code, const char* from_line = nullptr) {
    QProcess child;
    QStringList environment = QProcess::systemEnvironment();
    environment << QString::fromLatin1(variable) + QStringLiteral("=1");
    child.setEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    EXPECT_TRUE(child.waitForStarted());
    if (from_line) {
        // The start-up has a wide limit of its own: only what follows the
        // line is measured.
        const QByteArray wanted = QByteArray(from_line) + '\n';
        QElapsedTimer startup;
        startup.start();
        bool seen = false;
        while (!seen && startup.elapsed() < 60'000 && child.state() != QProcess::NotRunning) {
            while (!seen && child.canReadLine())
                seen = child.readLine() == wanted;
            if (!seen) child.waitForReadyRead(1000);
        }
        if (!seen) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << test << " never printed " << from_line;
            return clock.elapsed();
        }
        clock.restart();
    }
    const bool ended = child.waitForFinished(int(limit.count()));
    const qint64 elapsed = clock.elapsed();
    if (!ended) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << test << " was still running after " << limit.count() << " ms";
        return elapsed;
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), exit_code);
    return elapsed;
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
    const qint64 elapsed =
        expect_child_ends("VX_STUCK_TEARDOWN", "EndProcessAfter.AStuckTeardownDoesNotKeepTheProcess",
                          kExitGrace + std::chrono::milliseconds(4000), 7);
    EXPECT_GE(elapsed, kExitGrace.count());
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

// As its own child: the app's teardown in the window's close takes long (its
// screens, the database's last checkpoint) and a task on the shared pool never
// returns; neither keeps the process past the quit's budget, counted from the
// close, and the app's exit code stays. The quit is timed from the close on,
// with a margin for the process's own end; the budget itself is the two
// seconds a closed window may take.
TEST(EndProcessWithinBudget, ASlowTeardownAndAStuckPoolTaskDoNotKeepTheProcess) {
    constexpr const char* kClosed = "vx-window-closed";
    // Past the pool's grace, so that a quit counted from after it overruns the
    // budget, and short of the budget, so that the app's exit code stays.
    constexpr std::chrono::milliseconds kSlowTeardown = kQuitBudget - std::chrono::milliseconds(300);
    if (qEnvironmentVariableIsSet("VX_STUCK_POOL")) {
        QThreadPool::globalInstance()->start([] { std::this_thread::sleep_for(std::chrono::minutes(5)); });
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&closer, kClosed, kSlowTeardown] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (!widget->isVisible() || widget->windowTitle() != QLatin1String(kWindowTitle)) continue;
                QWidget* content = widget->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
                if (content == nullptr) continue;
                closer.stop();
                QObject::connect(content, &QObject::destroyed,
                                 [kSlowTeardown] { std::this_thread::sleep_for(kSlowTeardown); });
                std::fputs(kClosed, stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
                widget->close();
                return;
            }
        });
        closer.start(0);
        const int exit_code =
            run_main_window({}, QStringLiteral(VX_RUNNER_FIXTURES_DIR "/working"), start_quit_clock);
        end_process_within_budget(exit_code + 7);
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return;
    }
    EXPECT_EQ(kQuitBudget, std::chrono::seconds(2));
    expect_child_ends("VX_STUCK_POOL",
                      "EndProcessWithinBudget.ASlowTeardownAndAStuckPoolTaskDoNotKeepTheProcess",
                      kQuitBudget + std::chrono::milliseconds(500), 7, kClosed);
}

// As its own child: the app's teardown in the close never returns; the quit's
// clock, started at the close, still ends the process within the budget.
TEST(StartQuitClock, ATeardownThatNeverReturnsDoesNotKeepTheProcess) {
    constexpr const char* kClosed = "vx-window-closed";
    if (qEnvironmentVariableIsSet("VX_STUCK_CLOSE")) {
        std::fputs(kClosed, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        start_quit_clock();
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return;
    }
    const qint64 elapsed =
        expect_child_ends("VX_STUCK_CLOSE", "StartQuitClock.ATeardownThatNeverReturnsDoesNotKeepTheProcess",
                          kQuitBudget + std::chrono::milliseconds(500), 0, kClosed);
    EXPECT_GE(elapsed, kQuitBudget.count() - 100);
}

}  // namespace
}  // namespace vx::runner
