// The one child runner: outputs apart, exit codes, a program that is not
// there, and a limit that ends the child with everything it started.
#include "services/child_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <optional>

#include "support/fake_programs.h"

namespace vx::app {
namespace {

using testing::FakePrograms;

// Turns the callback into a return value by spinning a local event loop until the result arrives.
// The 20-second timer stops the loop as well, so a runner that never calls back yields the "no
// result" value and a failed check instead of a hung test. The callback has to arrive from the
// event loop: a quit() issued before exec() has no effect, and the wait would then last the full
// 20 seconds.
ChildResult runAndWait(const QString& program, const QStringList& arguments, int limitMillis) {
    QObject context;
    std::optional<ChildResult> result;
    QEventLoop loop;
    runChild(program, arguments, limitMillis, &context, [&](ChildResult r) {
        result = std::move(r);
        loop.quit();
    });
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    loop.exec();
    return result.value_or(ChildResult{false, -1, {}, {}, QStringLiteral("no result")});
}

// True while a process with this id exists and is not a zombie.
bool alive(qint64 pid) {
    // A killed process keeps its /proc entry until its parent reaps it, so the file being there is
    // not enough and the state letter is read too.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or a ')', so the search
    // runs from the end. In "12 (a) b) S 1" the last ')' is the one before " S", and the state is
    // two characters after it.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] != 'Z';
}

TEST(ChildRun, OutputsExitCodesAndMissingPrograms) {
    FakePrograms fakes;
    // Exit code 3 shows that `ran` means the program started and ended by itself, not that it
    // succeeded.
    fakes.add(QStringLiteral("tool"), "echo out-line; echo err-line >&2; exit 3");

    const ChildResult ran = runAndWait(QStringLiteral("tool"), {QStringLiteral("--version")}, 5000);
    EXPECT_TRUE(ran.ran);
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.out, QStringLiteral("out-line\n"));
    EXPECT_EQ(ran.err, QStringLiteral("err-line\n"));
    EXPECT_EQ(fakes.arguments(QStringLiteral("tool")), QStringList{QStringLiteral("--version")});

    // Started directly: a shell would expand these.
    runAndWait(QStringLiteral("tool"), {QStringLiteral("$HOME"), QStringLiteral("a b;c")}, 5000);
    EXPECT_EQ(fakes.arguments(QStringLiteral("tool")),
              (QStringList{QStringLiteral("$HOME"), QStringLiteral("a b;c")}));

    // A bare name that has to be searched for and a full path fail alike, and the error repeats
    // the program just as the caller gave it.
    for (const QString& missing :
         {QStringLiteral("no-such-tool-xyz"), fakes.filePath(QStringLiteral("absent"))}) {
        const ChildResult result = runAndWait(missing, {}, 5000);
        EXPECT_FALSE(result.ran);
        EXPECT_EQ(result.error, QStringLiteral("no se pudo ejecutar: ") + missing);
    }
}

// The background sleep inherits the shell's outputs and outlives a kill aimed at the shell alone,
// so this passes only if the limit reaches the grandchild too.
TEST(ChildRun, LimitEndsTheWholeGroup) {
    FakePrograms fakes;
    const QString pidFile = fakes.filePath(QStringLiteral("left.pid"));
    // `$!` is the id of the background sleep. The second sleep keeps the shell itself busy far
    // past the 300 ms limit.
    fakes.add(QStringLiteral("stall"), "sleep 30 & echo $! > '" + pidFile.toLocal8Bit() + "'; sleep 30");

    QDeadlineTimer started;
    started.setRemainingTime(10'000);
    const ChildResult result = runAndWait(QStringLiteral("stall"), {}, 300);
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(result.error, QStringLiteral("tiempo de espera agotado"));
    // More than 5 of the 10 seconds must be left, so the call came back in under 5 seconds and did
    // not wait out the 30-second sleeps.
    EXPECT_GT(started.remainingTime(), 5'000);

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 left = file.readAll().trimmed().toLongLong();
    // toLongLong gives 0 for text that is no number, which would make the check below pass without
    // looking at a real process.
    ASSERT_GT(left, 0);
    // The end of the process is not instant after the signal, so it is polled for up to 3 seconds.
    QDeadlineTimer gone(3000);
    while (alive(left) && !gone.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(alive(left));
}

TEST(ChildRun, EachOutputIsCutAt64KiB) {
    FakePrograms fakes;
    // `yes` prints without end; 65,536 bytes is the most that is kept whole.
    struct Case {
        const char* name;
        QByteArray body;
        // False where the child was ended at the cap. `out` and `err` are the sizes kept: 65,537
        // bytes printed leave 65,536, while exactly 65,536 count as a normal run.
        bool ran;
        qsizetype out;
        qsizetype err;
    } cases[] = {
        {"endless output", "exec yes 0123456", false, 65536, 0},
        {"endless errors", "exec yes 0123456 >&2", false, 0, 65536},
        {"exactly the cap", "head -c 65536 /dev/zero | tr '\\0' a; echo e >&2", true, 65536, 2},
        {"one byte past it", "head -c 65537 /dev/zero | tr '\\0' a", false, 65536, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.add(QStringLiteral("talk"), c.body, false);
        QDeadlineTimer started(20'000);
        const ChildResult result = runAndWait(QStringLiteral("talk"), {}, 20'000);
        EXPECT_EQ(result.ran, c.ran);
        // Reaching the cap is reported with the same text as running out of time.
        EXPECT_EQ(result.error, c.ran ? QString() : QStringLiteral("tiempo de espera agotado"));
        EXPECT_EQ(result.out.size(), c.out);
        EXPECT_EQ(result.err.size(), c.err);
        // Ended at the cap, long before the time limit.
        EXPECT_GT(started.remainingTime(), 10'000);
    }
}

TEST(ChildRun, GoneContextEndsTheChildWithoutCallingBack) {
    FakePrograms fakes;
    const QString pidFile = fakes.filePath(QStringLiteral("self.pid"));
    // `$$` is the shell's own id, written before the sleep so the test can look for that process
    // later.
    fakes.add(QStringLiteral("wait"), "echo $$ > '" + pidFile.toLocal8Bit() + "'; sleep 30");
    bool called = false;
    {
        QObject context;
        runChild(QStringLiteral("wait"), {}, 20'000, &context, [&](const ChildResult&) { called = true; });
        QDeadlineTimer wrote(5000);
        // The context must not go before the child is really running, or there would be nothing to
        // end. Events are pumped meanwhile so the runner can make progress.
        while (!QFile::exists(pidFile) && !wrote.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
    // Gives a callback that was already queued its chance to run, so that `called` staying false
    // means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().trimmed().toLongLong();
    QDeadlineTimer gone(3000);
    while (alive(pid) && !gone.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(alive(pid));
}

}  // namespace
}  // namespace vx::app
