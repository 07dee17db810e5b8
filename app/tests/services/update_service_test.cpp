// The update check and the installer download against a loopback HTTPS
// server: what each answer of the server gives, the time limits and size
// caps, the https-only rule and what is left on disk.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "services/remote_hosts.h"
#include "services/update_service.h"
#include "support/https_fake.h"
#include "support/private_temp.h"
#include "support/qtest_registry.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// In milliseconds. It only bounds a test that hangs, since the waits return as soon as their
// condition holds; limits under test must stay well below it.
constexpr int kUpdateWait = 20000;

// This program run as `--qtest update_service_test`: an app whose update
// check waits on a name lookup that never answers, quit as a user quits it.
int quitWhileTheLookupWaits(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RemoteHosts hosts;
    hosts.catalogueServer = QStringLiteral("https://vermilux-update.test");
    setRemoteHosts(hosts);
    // Stands in for the system's lookup with one that sleeps for an hour, so the worker is certain
    // to be still busy when the app quits.
    setHostResolver([](const QByteArray&) {
        std::this_thread::sleep_for(std::chrono::hours(1));
        return false;
    });
    QObject window;
    buscarActualizacion(&window, {});
    // The 200 ms give the check time to start its lookup. The flush matters because stdout is a
    // pipe here and would hold the word back, while the parent starts its clock on reading it.
    QTimer::singleShot(200, &app, [] {
        std::puts("quitting");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    // After quit() this returns 0, the exit code the parent expects.
    return app.exec();
}

// Registered by a static initializer, before main runs, so the entry is already there when the
// program starts as the child.
const bool kQuitChildRegistered = testing::registerQtTest(__FILE__, quitWhileTheLookupWaits);

// Each test gets its own HTTPS server and its own temporary folder. The service takes its host and
// limits from process-wide settings, so SetUp points the host at the server and TearDown puts both
// settings back. The helpers check() and download() turn the callback interfaces into plain calls
// by running the event loop until the answer comes.
class UpdateService_ : public ::testing::Test {
protected:
    void SetUp() override {
        // A server that could not start ends SetUp here, and gtest then skips the test's body
        // instead of letting it fail in confusing ways.
        ASSERT_EQ(fake.error(), QString());
        RemoteHosts hosts;
        hosts.catalogueServer = fake.base();
        setRemoteHosts(hosts);
        // Installers land under a temporary folder of this test alone.
        ASSERT_TRUE(temp.isValid());
    }
    // Runs after a failed test too, so shortened limits or a changed host never reach the next
    // test.
    void TearDown() override {
        setRemoteHosts({});
        updateLimits() = UpdateLimits{};
    }

    // Starts a check and waits for its answer. After a timeout the test is marked as failed and a
    // default UpdateCheck comes back, so callers can compare the outcome without testing for a
    // missing value.
    UpdateCheck check() {
        std::optional<UpdateCheck> result;
        // Declared after result, so it is destroyed first, before the variable the callback writes
        // to.
        QObject context;
        buscarActualizacion(&context, [&](const UpdateCheck& answer) { result = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kUpdateWait));
        return result.value_or(UpdateCheck{});
    }

    // What one download reported: the final result and every progress value in the order it came.
    struct Downloaded {
        DownloadResult result;
        QList<double> progress;
    };
    // Downloads setup as the installer of version and waits for the end, whether success or
    // failure. The separate flag is needed because a default result cannot be told from one that
    // has arrived.
    Downloaded download(const QString& version, const QString& setup) {
        Downloaded out;
        bool done = false;
        // The download is tied to this object; as the last local it goes first, before the
        // variables both callbacks refer to.
        QObject owner;
        UpdateService::descargar(
            UpdateInfo{version, {}, {}, setup, {}}, [&](double value) { out.progress.append(value); },
            [&](const DownloadResult& result) {
                out.result = result;
                done = true;
            },
            &owner);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kUpdateWait));
        return out;
    }

    // What is still in the test's temporary folder; an empty list means that the private folder of
    // a download is gone as well as its file.
    QStringList leftInTemp() const { return temp.left(); }

    HttpsFake fake;
    testing::PrivateTemp temp;
};

TEST_F(UpdateService_, AsksForTheVersionFileAsThisVersion) {
    fake.route("/datos/version.json", {200, R"({"version":"1.0.2","fecha":"2025-03-01"})"});
    const UpdateCheck result = check();
    EXPECT_EQ(result.outcome, UpdateOutcome::newer);
    ASSERT_TRUE(result.info);
    EXPECT_EQ(result.info->version, QStringLiteral("1.0.2"));
    EXPECT_EQ(result.info->fecha, QStringLiteral("2025-03-01"));
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests()[0].method, QByteArray("GET"));
    EXPECT_EQ(fake.requests()[0].path, QByteArray("/datos/version.json"));
    // The name sent carries the running version, so this text changes with every release.
    EXPECT_EQ(fake.requests()[0].headers.value("user-agent"), QByteArray("Vermilux-Update/0.9.8"));
}

// Only a well-formed file with a higher version gives newer; an equal or older one gives none, and
// everything that cannot be read or must not be followed gives failed.
TEST_F(UpdateService_, EachAnswerOfTheServer) {
    const QByteArray newer = R"({"version":"1.0.2"})";
    struct Case {
        const char* name;
        HttpsFake::Response response;
        UpdateOutcome expected;
    };
    // The values of a Response are, in order, status, body, headers, whether a length is sent, the
    // length declared, the bytes sent before it stalls, and whether it stays silent.
    HttpsFake::Response redirectHttps{302, {}, {{"Location", fake.base().toUtf8() + "/moved.json"}}};
    HttpsFake::Response redirectHttp{302, {}, {{"Location", "http://127.0.0.1:9/datos/version.json"}}};
    // The 404 carries a valid newer file, so the status alone must refuse it. In the malformed
    // text, C3 opens a two-byte UTF-8 sequence but 28 is a plain parenthesis, so the decoding
    // fails although the JSON around it is sound.
    const Case cases[] = {
        {"newer", {200, newer}, UpdateOutcome::newer},
        {"equal", {200, R"({"version":"0.9.8"})"}, UpdateOutcome::none},
        {"older", {200, R"({"version":"0.9.7","setup":"https://h/s.exe"})"}, UpdateOutcome::none},
        {"404", {404, newer}, UpdateOutcome::failed},
        {"not JSON", {200, "<html>hello</html>"}, UpdateOutcome::failed},
        {"number as version", {200, R"({"version":1.1})"}, UpdateOutcome::failed},
        {"number as portable", {200, R"({"version":"1.1","portable":2})"}, UpdateOutcome::failed},
        {"malformed UTF-8", {200, "{\"version\":\"1.1\",\"notas_es\":\"\xC3\x28\"}"}, UpdateOutcome::failed},
        {"no length, closed", {200, newer, {}, false}, UpdateOutcome::newer},
        {"redirect to https", redirectHttps, UpdateOutcome::newer},
        {"redirect to http", redirectHttp, UpdateOutcome::failed},
    };
    fake.route("/moved.json", {200, newer});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the same path again replaces the previous case's answer.
        fake.route("/datos/version.json", c.response);
        EXPECT_EQ(check().outcome, c.expected);
    }
}

// Connecting, waiting for the answer and reading the body each have a time limit of their own, and
// the body has a size cap. Whichever is passed, the caller sees the same failed outcome.
TEST_F(UpdateService_, LimitsAndCapsEndTheCheck) {
    updateLimits().openMillis = 300;
    updateLimits().responseMillis = 300;
    updateLimits().bodyMillis = 300;
    // Small enough for the big body to pass it, yet roomy for the 19 bytes of the plain version
    // file used in the stalling cases.
    updateLimits().maxVersionFileBytes = 64;
    // 31 bytes before the filler, 80 of filler and 2 after it make 113, over the cap of 64. The
    // text is valid JSON with a newer version, so nothing but its size can make the check fail.
    const QByteArray big = R"({"version":"1.0.2","notas_en":")" + QByteArray(80, 'a') + R"("})";
    struct Case {
        const char* name;
        HttpsFake::Response response;
    };
    // The stalling cases send 5 bytes and then keep the connection open. The third also declares 1
    // MiB, far over the cap. The last one has no length to look at, so its bytes must be counted
    // as they arrive.
    const Case cases[] = {
        {"never answers", {200, {}, {}, true, {}, -1, true}},
        {"body stalls", {200, R"({"version":"1.0.2"})", {}, true, {}, 5}},
        {"declared too large", {200, R"({"version":"1.0.2"})", {}, true, 1 << 20, 5}},
        {"larger than the cap", {200, big}},
        {"larger, without a length", {200, big, {}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.route("/datos/version.json", c.response);
        EXPECT_EQ(check().outcome, UpdateOutcome::failed);
    }
}

TEST_F(UpdateService_, OnlyHttpsCatalogueServers) {
    fake.route("/datos/version.json", {200, R"({"version":"1.0.2"})"});
    RemoteHosts hosts;
    // Works on a copy, because replace() changes the string it is called on. Host and port stay
    // those of the running server, so a request sent in spite of the rule would be aimed at it.
    hosts.catalogueServer = QString(fake.base()).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    setRemoteHosts(hosts);
    EXPECT_EQ(check().outcome, UpdateOutcome::failed);
    // The address is refused before anything is sent, not after a failed exchange.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(UpdateService_, AServerWhoseNameDoesNotResolveIsNeverAsked) {
    RemoteHosts hosts;
    // The .invalid ending is reserved and never resolves, so the test does not depend on the
    // network it runs in.
    hosts.catalogueServer = QStringLiteral("https://vermilux-update.invalid");
    setRemoteHosts(hosts);
    // Used directly rather than through buscarActualizacion, so that the test can look at the
    // service's children afterwards.
    UpdateService service(QStringLiteral("0.9.8"));
    std::optional<UpdateCheck> result;
    service.disponible([&](const UpdateCheck& answer) { result = answer; });
    EXPECT_FALSE(result);  // on the loop, never inside the call
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kUpdateWait));
    EXPECT_EQ(result->outcome, UpdateOutcome::failed);
    // No request was made, so nothing of the network stack or TLS was set up.
    EXPECT_FALSE(service.findChild<QNetworkAccessManager*>());
}

// The lookup runs on a worker: a check asked again, or a service gone, while
// it runs never hears an old answer.
TEST_F(UpdateService_, AnAnswerNoLongerWantedIsDropped) {
    fake.route("/datos/version.json", {200, R"({"version":"1.0.2"})"});
    UpdateService service(QStringLiteral("0.9.8"));
    int first = 0;
    std::optional<UpdateCheck> second;
    // Both calls are made before the event loop runs again, so the second always replaces the
    // first while its answer is pending.
    service.disponible([&](const UpdateCheck&) { ++first; });
    service.disponible([&](const UpdateCheck& answer) { second = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, kUpdateWait));
    EXPECT_EQ(second->outcome, UpdateOutcome::newer);
    EXPECT_EQ(first, 0);
    // The replaced check is dropped before its request goes out: two calls, one request.
    EXPECT_EQ(fake.requests().size(), 1);

    bool called = false;
    auto gone = std::make_unique<UpdateService>(QStringLiteral("0.9.8"));
    gone->disponible([&](const UpdateCheck&) { called = true; });
    // Destroyed before the loop has run, with the lookup possibly still on its worker.
    gone.reset();
    // Time for a late answer to show up; without it the next lines would pass before anything
    // could go wrong.
    QTest::qWait(200);
    EXPECT_FALSE(called);
    EXPECT_EQ(fake.requests().size(), 1);
}

// Quitting never waits for a lookup the check started: the process ends at once.
TEST(UpdateServiceQuit, TheProcessEndsWhileTheLookupWaits) {
    // Without the registered entry the child would not run the scenario this test measures.
    ASSERT_TRUE(kQuitChildRegistered);
    QProcess child;
    // The child's errors go straight to this test's output, which leaves its stdout for the word
    // the loop below waits for.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--qtest"), QStringLiteral("update_service_test")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    // The word may arrive in parts, so the output is gathered. The loop also ends when 10 s pass
    // without output or when the child closes its end.
    while (!said.contains("quitting") && child.waitForReadyRead(10000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("quitting")) << said.toStdString();
    // Started only now, so the child's start-up and its 200 ms timer are not counted.
    QElapsedTimer clock;
    clock.start();
    // The wait is longer than the 2 s allowed below, so a slow exit is reported with its time and
    // only a hanging child has to be killed.
    const bool ended = child.waitForFinished(5000);
    const qint64 took = clock.elapsed();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running after 5 s";
    EXPECT_LT(took, 2000);
    // A crash also ends a process quickly; the exit status tells the two apart.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(UpdateService_, DownloadsIntoAPrivateFolder) {
    const QByteArray installer(qsizetype(200) * 1024, 'x');
    fake.route("/setup.exe", {200, installer});
    const Downloaded got = download(QStringLiteral("1.0.2"), fake.base() + QStringLiteral("/setup.exe"));
    ASSERT_FALSE(got.result.failure) << got.result.failure->en.toStdString();
    const QFileInfo file(got.result.file);
    EXPECT_EQ(file.fileName(), QStringLiteral("Vermilux-Setup-1.0.2.exe"));
    // The file lies exactly one folder below the temporary one: the download makes a folder of its
    // own and does not write beside other files.
    EXPECT_EQ(QFileInfo(file.absolutePath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    const auto folder = QFile::permissions(file.absolutePath());
    // The masks pick out the owner, group and other bits, since QFile::permissions also reports
    // the current user's rights, which would spoil a plain comparison. Together the two checks ask
    // for mode 0700.
    EXPECT_EQ(folder & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(folder & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    QFile content(got.result.file);
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), installer);
    ASSERT_FALSE(got.progress.isEmpty());
    EXPECT_DOUBLE_EQ(got.progress.last(), 1.0);
    // Progress may repeat a value but never goes back.
    EXPECT_TRUE(std::is_sorted(got.progress.begin(), got.progress.end()));
    // Asking for no compression keeps the declared length comparable with the bytes that are
    // written.
    EXPECT_EQ(fake.requests().last().headers.value("accept-encoding"), QByteArray("identity"));
}

TEST_F(UpdateService_, APublishedVersionNeverChoosesThePath) {
    fake.route("/setup.exe", {200, "MZ"});
    // The version tries to climb two folders. Since the name is built from a plain version only,
    // the attempt falls back to the fixed name and the download itself still succeeds.
    const Downloaded got =
        download(QStringLiteral("1.0/../../x"), fake.base() + QStringLiteral("/setup.exe"));
    ASSERT_FALSE(got.result.failure);
    const QFileInfo file(got.result.file);
    EXPECT_EQ(file.fileName(), QStringLiteral("Vermilux-Setup.exe"));
    EXPECT_EQ(QFileInfo(file.absolutePath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    // One entry, the download's own folder, and nothing beside it.
    EXPECT_EQ(leftInTemp().size(), 1);
}

TEST_F(UpdateService_, WithoutALengthTheBarStaysAtZero) {
    fake.route("/setup.exe", {200, QByteArray(50000, 'x'), {}, false});
    const Downloaded got = download(QStringLiteral("1.0.2"), fake.base() + QStringLiteral("/setup.exe"));
    ASSERT_FALSE(got.result.failure);
    // A fraction needs a total; with none declared, the progress callback is not called at all,
    // not even at the end.
    EXPECT_TRUE(got.progress.isEmpty());
    EXPECT_EQ(QFileInfo(got.result.file).size(), 50000);
}

// Every failure gives a message in both languages and an empty file path, and removes the
// download's folder. The table also tells addresses refused beforehand from failures that follow a
// request.
TEST_F(UpdateService_, FailedDownloadsLeaveNothing) {
    updateLimits().downloadIdleMillis = 300;
    // Above the 3000 bytes of the stalling case, so that one ends by time, and below the 5000
    // declared and the 6000 sent in the last two, which end by size.
    updateLimits().maxInstallerBytes = 4000;
    const QString base = fake.base();
    const QString tooLong = QStringLiteral("The download took too long");
    const QString tooLarge = QStringLiteral("The installer is larger than expected");
    const QString insecure = QStringLiteral("The download address is not secure (https)");
    struct Case {
        const char* name;
        HttpsFake::Response response;
        QString setup;
        QString en;
        QString es;
        // Whether the server should have seen a request. A redirect to http counts as requested,
        // because the first, secure address was asked.
        bool requested;
    };
    const Case cases[] = {
        {"404",
         {404, "gone"},
         base + "/s.exe",
         "El servidor respondió 404",
         "El servidor respondió 404",
         true},
        {"http address",
         {200, "MZ"},
         QString(base).replace("https:", "http:") + "/s.exe",
         insecure,
         "La dirección de descarga no es segura (https)",
         false},
        {"not an address",
         {200, "MZ"},
         "setup.exe",
         insecure,
         "La dirección de descarga no es segura (https)",
         false},
        {"redirect to http",
         {302, {}, {{"Location", "http://127.0.0.1:9/s.exe"}}},
         base + "/s.exe",
         insecure,
         "La dirección de descarga no es segura (https)",
         true},
        {"stalls",
         {200, QByteArray(3000, 'x'), {}, true, {}, 1000},
         base + "/s.exe",
         tooLong,
         "La descarga tardó demasiado",
         true},
        {"declared past the cap",
         {200, QByteArray(100, 'x'), {}, true, 5000, 100},
         base + "/s.exe",
         tooLarge,
         "El instalador es más grande de lo esperado",
         true},
        {"past the cap, no length",
         {200, QByteArray(6000, 'x'), {}, false},
         base + "/s.exe",
         tooLarge,
         "El instalador es más grande de lo esperado",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.route("/s.exe", c.response);
        // The server keeps its list of requests across the cases, so only growth since this point
        // belongs to the current one.
        const qsizetype before = fake.requests().size();
        const Downloaded got = download(QStringLiteral("1.0.2"), c.setup);
        ASSERT_TRUE(got.result.failure);
        EXPECT_EQ(got.result.failure->en, c.en);
        EXPECT_EQ(got.result.failure->es, c.es);
        EXPECT_TRUE(got.result.file.isEmpty());
        EXPECT_EQ(fake.requests().size() > before, c.requested);
        EXPECT_EQ(leftInTemp(), QStringList());
    }
}

TEST_F(UpdateService_, TheWholeDownloadHasATimeLimit) {
    // Only the total limit is shortened; the idle limit keeps its default. Both end with the same
    // message.
    updateLimits().downloadTotalMillis = 300;
    fake.route("/s.exe", {200, QByteArray(3000, 'x'), {}, true, {}, 1000});
    const Downloaded got = download(QStringLiteral("1.0.2"), fake.base() + QStringLiteral("/s.exe"));
    ASSERT_TRUE(got.result.failure);
    EXPECT_EQ(got.result.failure->en, QStringLiteral("The download took too long"));
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(UpdateService_, AnOwnerThatGoesAwayTakesThePartialFile) {
    // Sends 1000 of 3000 bytes and then stalls, which keeps the download unfinished while the
    // owner is destroyed.
    fake.route("/s.exe", {200, QByteArray(3000, 'x'), {}, true, {}, 1000});
    bool called = false;
    auto owner = std::make_unique<QObject>();
    UpdateService::descargar(
        UpdateInfo{"1.0.2", {}, {}, fake.base() + "/s.exe", {}}, {},
        [&](const DownloadResult&) { called = true; }, owner.get());
    // Both conditions are needed: the folder shows that the download has begun writing to disk,
    // the request that the server has been reached.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !leftInTemp().isEmpty() && !fake.requests().isEmpty(); }, kUpdateWait));
    // Lets the first bytes arrive, so that there is a partial file to remove.
    QTest::qWait(100);
    owner.reset();
    // Checked without running the loop, so the clean-up has to happen inside the owner's
    // destruction and not in a later event.
    EXPECT_EQ(leftInTemp(), QStringList());
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vx::app
