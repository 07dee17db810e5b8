// The toolchain and MCP catalogues (served, with the built-in fallback),
// detection with fake tools on PATH, and the installer with a fake winget
// and a fake pkexec and apt-get.
#include "services/toolchains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/package_manager.h"
#include "services/child_run.h"
#include "services/remote_hosts.h"
#include "support/fake_programs.h"
#include "support/https_fake.h"

namespace vx::app {
namespace {

using testing::FakePrograms;
using testing::HttpsFake;

// The tests drive asynchronous services against scripted programs and a local HTTPS server, and
// turn their callbacks into plain return values by spinning the Qt event loop until an optional or
// flag is set. The first fixture points the process-wide settings (catalogue sources, child
// limits, remote hosts) at its own folder and server, so a test only adds routes or scripts, loads
// or parses a catalogue, runs detection on it and checks flags, versions and which fakes ran. The
// install fixtures choose the process-wide package manager instead and send one toolchain through
// one installer. Since these settings outlive a test, each fixture must put them back, and a test
// must change them before the call that reads them.
constexpr int kToolchainWait = 20'000;

// WriteOnly truncates, so calling this again with the same name replaces the content; the
// catalogue test relies on that to change an asset behind the cache. The returned path is what the
// source settings take, and the destructor closes the file.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

// The built-in catalogues of the tests, with fakes for every command.
constexpr char kBuiltIn[] = R"([
  {"id":"two","nombre":"Two","para":"p","detectar":["two-lines","--version"],"winget":"Two.Two","apt":["two"]},
  {"id":"silent","nombre":"Silent","para":"p","detectar":["silent"]},
  {"id":"fails","nombre":"Fails","para":"p","detectar":["fails"],"winget":"Fails.Fails","apt":["fails","fails-doc"]},
  {"id":"slow","nombre":"Slow","para":"p","detectar":["slow"]},
  {"id":"none","nombre":"None","para":"p","descargas":[{"etiqueta":"site","url":"https://example.org"}],"nota":"n"}
])";
// The second entry leaves out tipo on purpose: parsing has to fill in "comunidad" for it. It also
// leaves the list at two entries, the count the fallback test looks for.
constexpr char kMcp[] = R"([{"id":"a","nombre":"A","para":"p","url":"https://a","tipo":"oficial"},
                            {"id":"b","nombre":"B","para":"p","url":"https://b"}])";

// GoogleTest builds a new fixture object for each test, so the folder, the scripts, the server and
// its request log start fresh, while the settings made in SetUp are global and need TearDown.
class Toolchains : public ::testing::Test {
protected:
    void SetUp() override {
        CatalogueSources sources;
        sources.toolchainAsset = write(dir, "toolchains.json", kBuiltIn);
        sources.mcpAsset = write(dir, "mcp.json", kMcp);
        // Both limits are far below the 20 s wait, so a server that stalls runs into the loader's
        // own limit and the fallback arrives while the test is still waiting.
        sources.responseMillis = 1500;
        sources.bodyMillis = 1500;
        setCatalogueSources(sources);
        ChildLimits limits;
        // Long enough for a script that answers at once, and far shorter than the 20 s sleep of
        // "slow", which must be cut off and count as not detected.
        limits.detectMillis = 800;
        setChildLimits(limits);
        RemoteHosts hosts;
        hosts.catalogueServer = fake.base();
        setRemoteHosts(hosts);
        fakes.add("two-lines", "printf '1.2\\nfoo\\n'");
        fakes.add("silent", "exit 0");
        // It prints something that looks like a version and then fails, so a detection that
        // trusted the output without the exit code would be caught.
        fakes.add("fails", "echo 9.9; exit 1");
        fakes.add("slow", "sleep 20");
        // This program exists and would answer, so when a test finds that it did not run, the
        // reason is the rule on served commands and not a missing file.
        fakes.add("served-only", "echo 5.0");
    }
    // Default-constructed values replace the test's settings; otherwise later tests in the same
    // process would still point at a folder and a server that are about to be destroyed.
    void TearDown() override {
        setCatalogueSources({});
        setChildLimits({});
        setRemoteHosts({});
    }

    // A failed load or a timeout comes back as an empty catalogue, not as an exception, so callers
    // that index entries should first assert that there are some. A test that needs the error text
    // has to call load itself.
    ToolchainCatalog loadToolchains() {
        std::optional<CatalogLoad<ToolchainCatalog>> result;
        ToolchainCatalog::load(&network, &owner,
                               [&](CatalogLoad<ToolchainCatalog> r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kToolchainWait));
        return result && result->catalog ? *result->catalog : ToolchainCatalog{};
    }
    McpCatalog loadMcp() {
        std::optional<CatalogLoad<McpCatalog>> result;
        McpCatalog::load(&network, &owner, [&](CatalogLoad<McpCatalog> r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kToolchainWait));
        return result && result->catalog ? *result->catalog : McpCatalog{};
    }
    // Detection leaves its input alone and hands a new catalogue to the callback, so a test can
    // compare before and after. No system is passed here, so the default one applies; tests of the
    // Windows forms call detectAll directly.
    ToolchainCatalog detect(const ToolchainCatalog& catalog) {
        std::optional<ToolchainCatalog> detected;
        catalog.detectAll(&owner, [&](ToolchainCatalog c) { detected = std::move(c); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return detected.has_value(); }, kToolchainWait));
        return detected.value_or(ToolchainCatalog{});
    }

    // Members are destroyed in reverse order: the callback owner and the network manager go before
    // the server, the scripts and the folder they work with. Keep that order when adding members.
    QTemporaryDir dir;
    FakePrograms fakes;
    HttpsFake fake;
    QNetworkAccessManager network;
    QObject owner;
};

TEST_F(Toolchains, ParseRefusesTheWholeListOnAnyFault) {
    const ToolchainCatalog good = ToolchainCatalog::parse(kBuiltIn);
    ASSERT_EQ(good.entries.size(), 5);
    EXPECT_EQ(*good.entries[0].detectar, (QStringList{"two-lines", "--version"}));
    // A missing member stays an empty optional, which differs from a list with nothing in it.
    // Entry 4 has neither a command nor a package id, only links.
    EXPECT_FALSE(good.entries[4].detectar);
    EXPECT_FALSE(good.entries[4].winget);
    EXPECT_EQ(good.entries[4].descargas[0].url, QStringLiteral("https://example.org"));
    const McpCatalog mcp = McpCatalog::parse(kMcp);
    EXPECT_TRUE(mcp.entries[0].oficial());
    EXPECT_EQ(mcp.entries[1].tipo, QStringLiteral("comunidad"));

    // Each text breaks one rule: an object instead of a list, a missing nombre, a command that is
    // a string, a command with a number in it, a link without url, an element that is not an
    // object, cut-off JSON, and a byte that is not valid UTF-8.
    for (const char* bad : {R"({"id":"a"})", R"([{"id":"a","para":"p"}])",
                            R"([{"id":"a","nombre":"n","para":"p","detectar":"git"}])",
                            R"([{"id":"a","nombre":"n","para":"p","detectar":["git",1]}])",
                            R"([{"id":"a","nombre":"n","para":"p","descargas":[{"etiqueta":"x"}]}])",
                            R"([1])", "[", "[\"\xff\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ToolchainCatalog::parse(bad), std::runtime_error);
    }
    // The missing url is what fails here: tipo is absent too, but the second entry of kMcp shows
    // that this alone is accepted.
    EXPECT_THROW(McpCatalog::parse(R"([{"id":"a","nombre":"n","para":"p"}])"), std::runtime_error);
}

TEST_F(Toolchains, EveryBadAnswerGivesTheBuiltInCatalogue) {
    const QByteArray goodList =
        R"([{"id":"s","nombre":"Served","para":"p","detectar":["two-lines","--version"]}])";
    struct Case {
        const char* name;
        HttpsFake::Response response;
        bool served;
    };
    // The 404 carries a good body, so the status alone must reject it, and one bad member discards
    // the whole served list. The last case starts with blanks and a newline, which must not count
    // as a fault. It has to stay last: a served catalogue is kept once read, so any case after it
    // would get "Served" without asking.
    const Case cases[] = {
        {"not found", {404, goodList}, false},
        {"an HTML page", {200, "<html>[]</html>"}, false},
        {"an object", {200, R"({"a":[]})"}, false},
        {"a member without nombre", {200, R"([{"id":"s","para":"p"}])"}, false},
        {"a stall", {200, {}, {}, true, {}, -1, true}, false},
        {"a good list", {200, "  \n" + goodList}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.route("/datos/entornos.json", c.response);
        fake.route("/datos/mcp.json", c.response);
        const ToolchainCatalog toolchains = loadToolchains();
        EXPECT_EQ(toolchains.served, c.served);
        ASSERT_FALSE(toolchains.entries.isEmpty());
        // The first name tells the sources apart: "Served" can only come from the server and "Two"
        // only from the built-in asset, which makes this independent of the served flag.
        EXPECT_EQ(toolchains.entries[0].nombre, c.served ? QStringLiteral("Served") : QStringLiteral("Two"));
        // The good list has no url members and so is no valid MCP list; only the bad answers are
        // checked here, and they must give the two entries of kMcp.
        if (!c.served) {
            EXPECT_EQ(loadMcp().entries.size(), 2);
        }
    }
    ASSERT_FALSE(fake.requests().isEmpty());
    EXPECT_EQ(fake.requests()[0].headers.value("user-agent"), QByteArray("Vermilux/0.2"));
}

TEST_F(Toolchains, CataloguesAreKeptOnceReadAndAFallbackKeepsNothing) {
    fake.route("/datos/entornos.json", {404});
    EXPECT_FALSE(loadToolchains().served);
    // The built-in copy was read once: a changed file shows only after a reset.
    write(dir, "toolchains.json", R"([{"id":"new","nombre":"New","para":"p"}])");
    EXPECT_EQ(ToolchainCatalog::builtIn().entries[0].nombre, QStringLiteral("Two"));

    // The fallback kept nothing: the next load asks the server again.
    fake.route("/datos/entornos.json", {200, R"([{"id":"s","nombre":"Served","para":"p"}])"});
    EXPECT_TRUE(loadToolchains().served);
    // The request count is the real proof of caching. The route now answers 404, but the load must
    // neither see that answer nor send a request, so the count has to stay where it was.
    const qsizetype asked = fake.requests().size();
    fake.route("/datos/entornos.json", {404});
    const ToolchainCatalog kept = loadToolchains();
    EXPECT_TRUE(kept.served);
    EXPECT_EQ(kept.entries[0].nombre, QStringLiteral("Served"));
    EXPECT_EQ(fake.requests().size(), asked);

    // Forgetting drops both copies: the built-in one is read again and shows the changed file, and
    // the served one is gone, so the next load meets the 404 and falls back.
    forgetCatalogues();
    EXPECT_EQ(ToolchainCatalog::builtIn().entries[0].nombre, QStringLiteral("New"));
    EXPECT_FALSE(loadToolchains().served);
}

// With a 404 from the server and no asset on disk there is nothing left to fall back to. The
// callback must still come, with an empty catalogue and an error text, or a caller would wait
// without end.
TEST_F(Toolchains, BrokenBuiltInAssetIsTheOnlyFailure) {
    fake.route("/datos/entornos.json", {404});
    // Starting from the current settings keeps the MCP asset and the short response limits; a
    // default-constructed value would lose them.
    CatalogueSources sources = catalogueSources();
    sources.toolchainAsset = dir.filePath("absent.json");
    setCatalogueSources(sources);
    std::optional<CatalogLoad<ToolchainCatalog>> result;
    ToolchainCatalog::load(&network, &owner, [&](CatalogLoad<ToolchainCatalog> r) { result = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kToolchainWait));
    EXPECT_FALSE(result->catalog);
    EXPECT_FALSE(result->error.isEmpty());
}

TEST_F(Toolchains, DetectionOutcomes) {
    const ToolchainCatalog detected = detect(ToolchainCatalog::builtIn());
    struct Expect {
        bool detectado;
        std::optional<QString> version;
    };
    // The rows follow the order of kBuiltIn. "two" prints 1.2 and foo, and only the first line
    // becomes the version; "silent" succeeds without output, so it is detected with no version;
    // "fails" exits with 1; "slow" passes the 800 ms limit; "none" has no command to run.
    const Expect expected[] = {{true, QStringLiteral("1.2")},
                               {true, std::nullopt},
                               {false, std::nullopt},
                               {false, std::nullopt},
                               {false, std::nullopt}};
    ASSERT_EQ(detected.entries.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(detected.entries[i].id.toStdString());
        EXPECT_EQ(detected.entries[i].detectado, expected[i].detectado);
        EXPECT_EQ(detected.entries[i].versionDetectada, expected[i].version);
    }
    // Only the detected card offers the install of no package; the others
    // with a plain id offer it.
    for (const PackageManager* manager : {&wingetPackageManager(), &aptPackageManager()}) {
        SCOPED_TRACE(manager->name().toStdString());
        // Entry 0 has names for both managers but is already detected, so nothing is offered.
        // Entry 2 is not detected and has a winget id and apt names. Entry 4 is not detected
        // either, but has no name for either manager.
        EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[0], *manager));
        EXPECT_TRUE(mayAutoPrepare(detected, detected.entries[2], *manager));
        EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[4], *manager));
    }
}

// Windows has no python3 after an install of Python: the py launcher, then
// python, stand in for it there; elsewhere every command runs as it stands.
TEST(DetectionCommands, EachSystemRunsItsOwnForm) {
    using L = QList<QStringList>;
    const QStringList python{"python3", "--version"};
    struct Case {
        const char* name;
        QStringList command;
        DetectionSystem system;
        L expected;
    };
    // Only a first word that is exactly python3 is replaced. The launcher gets -3 put before the
    // original arguments, so it cannot pick Python 2, while plain python gets the arguments
    // unchanged. The system is a parameter, so both forms are checked on whatever host runs the
    // test.
    const Case cases[] = {
        {"python on Windows", python, DetectionSystem::windows,
         L{{"py", "-3", "--version"}, {"python", "--version"}}},
        {"python elsewhere", python, DetectionSystem::other, L{python}},
        {"its arguments kept",
         {"python3", "-c", "x"},
         DetectionSystem::windows,
         L{{"py", "-3", "-c", "x"}, {"python", "-c", "x"}}},
        {"another tool on Windows", {"git", "--version"}, DetectionSystem::windows, L{{"git", "--version"}}},
        {"a path, not the name",
         {"C:/Python/python3", "--version"},
         DetectionSystem::windows,
         L{{"C:/Python/python3", "--version"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectionCommands(c.command, c.system), c.expected);
    }
#if defined(Q_OS_WIN)
    EXPECT_EQ(runningDetectionSystem(), DetectionSystem::windows);
#else
    EXPECT_EQ(runningDetectionSystem(), DetectionSystem::other);
#endif
}

// The Windows form runs through the same built-in rule as the catalogue's
// command: the launcher first, python when the launcher fails.
TEST_F(Toolchains, PythonIsDetectedByTheLauncherOrPythonOnWindows) {
    const QByteArray python =
        R"([{"id":"python","nombre":"Python 3","para":"p","detectar":["python3","--version"]}])";
    // It answers with a version that no other script here prints, so a python3 started by mistake
    // would show up in the result as well as in the run record.
    fakes.add("python3", "echo 'Python 3.11.2'");
    struct Case {
        const char* name;
        QByteArray launcher;  // empty: no py on the search path
        QByteArray python;
        std::optional<QString> version;  // none: not detected
        bool pythonRan;
    };
    const QString found = QStringLiteral("Python 3.12.4");
    // In the first case python would report 2.7.18, so a detection that went on after the
    // launcher's success would give the wrong version. In the second the launcher exists but
    // fails, and in the third it is absent; both must move on to python.
    const Case cases[] = {
        {"the launcher answers", "echo 'Python 3.12.4'", "echo 'Python 2.7.18'", found, false},
        {"no Python 3 for the launcher", "echo 'No suitable Python runtime found' >&2; exit 103",
         "echo 'Python 3.12.4'", found, true},
        {"no launcher", {}, "echo 'Python 3.12.4'", found, true},
        {"neither", "exit 1", "exit 9009", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripts are shared by all cases. A launcher left from an earlier case would spoil
        // "no launcher", and an old argument record would make python look as if it had run in
        // this case.
        QFile::remove(fakes.filePath("py"));
        QFile::remove(fakes.filePath("python.args"));
        if (!c.launcher.isEmpty()) fakes.add("py", c.launcher);
        fakes.add("python", c.python);
        for (const bool served : {false, true}) {
            SCOPED_TRACE(served ? "served" : "built in");
            ToolchainCatalog catalog = ToolchainCatalog::parse(python);
            catalog.served = served;
            // The allowed list holds the command as the catalogue writes it, with python3. The
            // served pass therefore shows that the check is made on that form, before it is turned
            // into py and python, neither of which is in the list.
            catalog.builtInCommands = {QStringList{"python3", "--version"}};
            std::optional<ToolchainCatalog> detected;
            catalog.detectAll(
                &owner, [&](ToolchainCatalog d) { detected = std::move(d); }, DetectionSystem::windows);
            ASSERT_TRUE(QTest::qWaitFor([&] { return detected.has_value(); }, kToolchainWait));
            EXPECT_EQ(detected->entries[0].detectado, c.version.has_value());
            EXPECT_EQ(detected->entries[0].versionDetectada, c.version);
            EXPECT_EQ(fakes.ran("python"), c.pythonRan);
            if (!c.launcher.isEmpty()) {
                EXPECT_EQ(fakes.arguments("py"), (QStringList{"-3", "--version"}));
            }
        }
    }
    EXPECT_FALSE(fakes.ran("python3"));
    // Elsewhere python3 itself runs.
    EXPECT_TRUE(detect(ToolchainCatalog::parse(python)).entries[0].detectado);
    EXPECT_TRUE(fakes.ran("python3"));
}

// The launcher and python share the one detection limit: a launcher that
// hangs or takes most of it leaves python only what is left, too little for
// a python that answers after 500 ms, and the detection ends within the one
// limit.
TEST_F(Toolchains, TheWindowsFormsOfPythonShareOneLimit) {
    ChildLimits limits;
    // The same value as in SetUp, set here again because the time bound below is worked out from
    // it.
    limits.detectMillis = 800;
    setChildLimits(limits);
    const QByteArray python =
        R"([{"id":"python","nombre":"Python 3","para":"p","detectar":["python3","--version"]}])";
    struct Case {
        const char* name;
        QByteArray launcher;
        QByteArray python;
    };
    // In the second case the launcher uses about 500 of the 800 ms, which leaves about 300 for a
    // python that needs 500, so it is cut off. With a limit of its own, python would answer in the
    // first two cases and be detected.
    const Case cases[] = {
        {"the launcher hangs", "sleep 20", "sleep 0.5; echo 'Python 3.12.4'"},
        {"the launcher fails late", "sleep 0.5; exit 1", "sleep 0.5; echo 'Python 3.12.4'"},
        {"both hang", "sleep 20", "sleep 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.add("py", c.launcher);
        fakes.add("python", c.python);
        QElapsedTimer clock;
        clock.start();
        std::optional<ToolchainCatalog> detected;
        ToolchainCatalog::parse(python).detectAll(
            &owner, [&](ToolchainCatalog d) { detected = std::move(d); }, DetectionSystem::windows);
        ASSERT_TRUE(QTest::qWaitFor([&] { return detected.has_value(); }, kToolchainWait));
        // The bound is 1600 ms, two full limits. If each form had its own limit, the case where
        // both hang would take at least that long; with one shared limit it should end soon after
        // 800 ms, which leaves slack for a slow machine.
        EXPECT_LT(clock.elapsed(), 2 * limits.detectMillis);
        EXPECT_FALSE(detected->entries[0].detectado);
        EXPECT_FALSE(detected->entries[0].versionDetectada);
    }
}

TEST_F(Toolchains, ServedCommandsRunOnlyWhenBuiltIn) {
    // Entry a repeats a built-in command word for word. Entry b names a program that no built-in
    // entry has. Entry c names a built-in program without its --version argument, so the whole
    // command has to match, not just the program. Entry d has no command, and an id that starts
    // like an option.
    fake.route(
        "/datos/entornos.json",
        {200, R"([{"id":"a","nombre":"A","para":"p","detectar":["two-lines","--version"],"winget":"Two.Two"},
                         {"id":"b","nombre":"B","para":"p","detectar":["served-only"],"winget":"Two.Two"},
                         {"id":"c","nombre":"C","para":"p","detectar":["two-lines"],"winget":"Evil.Id"},
                         {"id":"d","nombre":"D","para":"p","winget":"-o x"}])"});
    const ToolchainCatalog served = loadToolchains();
    ASSERT_TRUE(served.served);
    const ToolchainCatalog detected = detect(served);
    EXPECT_TRUE(detected.entries[0].detectado);
    EXPECT_EQ(detected.entries[0].versionDetectada, QStringLiteral("1.2"));
    EXPECT_FALSE(detected.entries[1].detectado);
    EXPECT_FALSE(fakes.ran("served-only"));
    EXPECT_FALSE(detected.entries[2].detectado);
    const PackageManager& winget = wingetPackageManager();
    // Detection and installation are judged apart: entry b's command was refused, yet its winget
    // id Two.Two is a built-in one, so the install may still be offered.
    EXPECT_TRUE(mayAutoPrepare(detected, detected.entries[1], winget));   // the built-in catalogue names it
    EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[2], winget));  // no built-in entry names it
    EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[3], winget));  // not a plain id
}

TEST_F(Toolchains, ServedAptNamesInstallOnlyWhenBuiltInAndAnEntryWithoutThemKeepsItsLinks) {
    fake.route("/datos/entornos.json", {200, R"([{"id":"a","nombre":"A","para":"p","apt":["fails-doc","two"]},
                         {"id":"b","nombre":"B","para":"p","apt":["two","served-only"]},
                         {"id":"c","nombre":"C","para":"p","winget":"Two.Two",
                          "descargas":[{"etiqueta":"site","url":"https://example.org/c"}]},
                         {"id":"d","nombre":"D","para":"p","apt":["TWO"]}])"});
    const ToolchainCatalog served = loadToolchains();
    ASSERT_TRUE(served.served);
    ASSERT_EQ(served.entries.size(), 4);
    // The names of all built-in entries are gathered into one list in catalogue order: "two" from
    // the first entry, then "fails" and "fails-doc" from the third.
    EXPECT_EQ(served.builtInAptPackages, (QStringList{"two", "fails", "fails-doc"}));
    const PackageManager& apt = aptPackageManager();
    // The two names come from different built-in entries, so each name is looked up in the
    // gathered list; they need not belong together in one entry.
    EXPECT_TRUE(mayAutoPrepare(served, served.entries[0], apt));
    EXPECT_FALSE(mayAutoPrepare(served, served.entries[1], apt));  // one name no built-in entry has
    EXPECT_FALSE(mayAutoPrepare(served, served.entries[2], apt));  // no apt member: links only
    EXPECT_EQ(served.entries[2].descargas.size(), 1);
    EXPECT_FALSE(served.entries[2].apt);
    EXPECT_FALSE(mayAutoPrepare(served, served.entries[3], apt));  // not a Debian name
    for (const char* bad : {R"([{"id":"a","nombre":"n","para":"p","apt":"git"}])",
                            R"([{"id":"a","nombre":"n","para":"p","apt":["git",1]}])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ToolchainCatalog::parse(bad), std::runtime_error);
    }
}

// The longest the event loop went without running a 5 ms timer until
// `until` held.
template <class Until>
qint64 longestHold(Until until) {
    QElapsedTimer clock;
    clock.start();
    // Each tick records the gap since the one before. With ticks at 5, 10 and 210 ms the longest
    // gap is 200, which means that something kept the event loop from running for that time.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(5);
    EXPECT_TRUE(QTest::qWaitFor(until, 60'000));
    // The stretch after the last tick counts too; otherwise a block that ends just as the
    // condition comes true would go unseen.
    return std::max(longest, clock.elapsed() - last);
}

TEST_F(Toolchains, AServedCatalogueRunsEachCommandOnceFourAtATime) {
    // This replaces the 800 ms of SetUp, which six scripts running side by side on a busy machine
    // could exceed, turning a slow start into a false "not detected".
    setChildLimits({});  // the shipped 6 s, as a user's runs have
    // Six allowed commands, each logging its start and end to one file.
    const QByteArray log = dir.filePath("runs.log").toLocal8Bit();
    QByteArray builtIn = "[";
    for (int c = 0; c < 6; ++c) {
        const QByteArray name = "tool" + QByteArray::number(c);
        // The 0.2 s sleep keeps the runs overlapping, so the log can show how many were alive
        // together. Every script appends to the same file, so the order of the lines is the order
        // of the events. The printed version carries the tool's number.
        fakes.add(name, "echo start >> '" + log + "'; sleep 0.2; echo end >> '" + log + "'; echo " +
                            QByteArray::number(c) + ".0");
        builtIn += QByteArray(c ? "," : "") + R"({"id":")" + name +
                   R"(","nombre":"N","para":"p","detectar":[")" + name + R"(","--version"]})";
    }
    CatalogueSources sources = catalogueSources();
    // The asset has to name all six commands, because a served command that is not built in would
    // not be run at all.
    sources.toolchainAsset = write(dir, "six.json", builtIn + "]");
    setCatalogueSources(sources);
    // 1,000 served entries naming them in turn.
    QByteArray served = "[";
    for (int i = 0; i < 1000; ++i)
        served += QByteArray(i ? "," : "") + R"({"id":"e)" + QByteArray::number(i) +
                  R"(","nombre":"N","para":"p",)" + R"("detectar":["tool)" + QByteArray::number(i % 6) +
                  R"(","--version"]})";
    fake.route("/datos/entornos.json", {200, served + "]"});

    std::optional<CatalogLoad<ToolchainCatalog>> loaded;
    ToolchainCatalog::load(&network, &owner, [&](CatalogLoad<ToolchainCatalog> r) { loaded = std::move(r); });
    const qint64 loadHold = longestHold([&] { return loaded.has_value(); });
    ASSERT_TRUE(loaded->catalog && loaded->catalog->served);
    const ToolchainCatalog& catalog = *loaded->catalog;
    std::optional<ToolchainCatalog> detected;
    catalog.detectAll(&owner, [&](ToolchainCatalog c) { detected = std::move(c); });
    const qint64 detectHold = longestHold([&] { return detected.has_value(); });

    QFile runs(QString::fromLocal8Bit(log));
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    int started = 0;
    int running = 0;
    int most = 0;
    // Replays the log: a start raises the running count and an end lowers it. Start, start, end,
    // start gives 1, 2, 1, 2, so the peak is 2. The empty piece after the last newline matches
    // neither word.
    for (const QByteArray& line : runs.readAll().split('\n')) {
        if (line == "start") {
            ++started;
            most = std::max(most, ++running);
        } else if (line == "end") {
            --running;
        }
    }
    // The two hold times are only printed, not checked; the counts below are what can fail the
    // test.
    std::printf(
        "served entries read %d, skipped %d; processes started %d, at most %d at once; "
        "longest hold %lld ms loading, %lld ms detecting\n",
        int(catalog.entries.size()), catalog.skipped, started, most, loadHold, detectHold);
    // Of the 1,000 served entries the first 500 places are filled and the rest are counted in
    // skipped; an overlong list is shortened, not refused like a malformed one.
    EXPECT_EQ(catalog.entries.size(), 500);
    EXPECT_EQ(catalog.skipped, 500);
    EXPECT_EQ(started, 6);
    // An upper bound and not an equality, since a slow machine may start the scripts so late that
    // fewer than four overlap.
    EXPECT_LE(most, 4);
    ASSERT_EQ(detected->entries.size(), 500);
    for (const Toolchain& toolchain : detected->entries) {
        SCOPED_TRACE(toolchain.id.toStdString());
        EXPECT_TRUE(toolchain.detectado);
        // Dropping the four letters of "tool3" leaves 3, so the version must be 3.0. This shows
        // that the result of each of the six runs reached every entry naming that command, and no
        // other.
        EXPECT_EQ(toolchain.versionDetectada, toolchain.detectar->first().mid(4) + QStringLiteral(".0"));
    }
}

TEST(ToolchainLinks, OnlyWebLinksOpen) {
    EXPECT_TRUE(isOpenableLink("https://git-scm.com/downloads"));
    EXPECT_TRUE(isOpenableLink("http://example.org"));
    for (const char* refused :
         {"file:///usr/bin/xterm", "javascript:alert(1)", "smb://host/share", "https://", ""})
        EXPECT_FALSE(isOpenableLink(refused)) << refused;
    for (const char* id : {"Git.Git", "Python.Python.3.12", "a+b-c_d"})
        EXPECT_TRUE(isInstallableId(id)) << id;
    // An id that begins with a dash could be read as an option by winget, and blanks or a
    // semicolon have no place in an id; dots, plus signs, dashes and underscores inside it are
    // fine.
    for (const char* id : {"", "-e", ".x", "a b", "a;b", "Git.Git --source x"})
        EXPECT_FALSE(isInstallableId(id)) << id;
}

TEST(ToolchainInstall, AptTakesOnlyDebianNames) {
    const PackageManager& apt = aptPackageManager();
    // One letter and 62 more make 63 characters, the longest name accepted; the refused list below
    // adds one character to reach 64.
    const QString longest = QStringLiteral("a") + QString(62, QLatin1Char('b'));
    for (const QString& name :
         {QStringLiteral("git"), QStringLiteral("g++"), QStringLiteral("libstdc++6"),
          QStringLiteral("python3.11"), QStringLiteral("mariadb-server"), QStringLiteral("0ad"), longest})
        EXPECT_TRUE(apt.acceptsName(name)) << name.toStdString();
    // Besides wrong characters this covers a name of one character, and the "git/stable" and
    // "git=1:2.39" forms, with which apt-get would choose a release or a version. The trailing
    // newline catches a pattern whose end anchor also matches before a final newline.
    for (const QString& name :
         {QString(), QStringLiteral("a"), QStringLiteral("-o"), QStringLiteral("+x"), QStringLiteral(".x"),
          QStringLiteral("Git"), QStringLiteral("git "), QStringLiteral("a b"), QStringLiteral("a;b"),
          QStringLiteral("a_b"), QStringLiteral("git/stable"), QStringLiteral("git=1:2.39"),
          QStringLiteral("git\n"), QStringLiteral("gït"), QString(longest + QLatin1Char('c'))})
        EXPECT_FALSE(apt.acceptsName(name)) << name.toStdString();
    // One refused name refuses the whole entry; an empty list offers nothing.
    Toolchain toolchain;
    for (const QStringList& names : {QStringList{"git", "-o"}, QStringList{"Git"}, QStringList{}}) {
        toolchain.apt = names;
        EXPECT_FALSE(installPackages(toolchain, apt)) << names.join(' ').toStdString();
        EXPECT_FALSE(mayAutoPrepare(ToolchainCatalog{}, toolchain, apt));
    }
    toolchain.apt = QStringList{"cmake", "cmake-doc"};
    EXPECT_EQ(installPackages(toolchain, apt), toolchain.apt);
    // The default catalogue does not count as served, so no built-in list limits the names and
    // their form alone decides.
    EXPECT_TRUE(mayAutoPrepare(ToolchainCatalog{}, toolchain, apt));
    // The entry has apt names but no winget id, and one manager's names must not be handed to the
    // other.
    EXPECT_FALSE(installPackages(toolchain, wingetPackageManager()));
}

TEST(ToolchainInstall, OutputLines) {
    // Lines are trimmed, which also removes the carriage return, and blank ones are dropped; the
    // last line counts even without a newline.
    EXPECT_EQ(outputLines("a\r\nb\n\n  c  "), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(outputLines(" \r\n"), QStringList{});
}

class Install : public ::testing::Test {
protected:
    struct Outcome {
        QStringList lines;
        // A value that no test expects, so an end callback that never came cannot pass for success
        // (0), a failed start (-1) or a program's exit code.
        int code = -2;
        LocalizedText error;
    };
    // The choice of manager is global. In AptInstall this constructor runs first and the derived
    // one then overrides it; the destructor here clears the choice for both.
    Install() { setPackageManager(&wingetPackageManager()); }
    ~Install() override { setPackageManager(nullptr); }

    Outcome install(const QString& id) {
        Toolchain git;
        git.nombre = "Git";
        git.winget = id;
        return install(git);
    }
    // Waits for the end callback, so the lines are complete when it returns. The exit code and the
    // error text arrive together in that one call.
    Outcome install(const Toolchain& git) {
        Outcome outcome;
        bool ended = false;
        installer.instalar(
            git, &owner, [&](const QString& line) { outcome.lines.append(line); },
            [&](int code, const LocalizedText& error) {
                outcome.code = code;
                outcome.error = error;
                ended = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, kToolchainWait));
        return outcome;
    }
    ToolchainInstaller installer;
    QObject owner;
};

class AptInstall : public Install {
protected:
    AptInstall() { setPackageManager(&aptPackageManager()); }

    static Toolchain cmake(const QStringList& packages = {"cmake", "cmake-doc"}) {
        Toolchain toolchain;
        toolchain.nombre = "CMake";
        // The entry has a winget id as well, so a command built from the apt names proves that the
        // chosen manager decides, not the first id found.
        toolchain.winget = "Kitware.CMake";
        toolchain.apt = packages;
        return toolchain;
    }
};

TEST_F(AptInstall, RunsPkexecAptGetWithExactlyTheShownCommand) {
    FakePrograms fakes;
    fakes.add("pkexec", "echo 'Setting up cmake-doc (3.25.1-1) ...'; echo 'W: warn' >&2; exit 0");
    fakes.add("apt-get", "exit 99");  // never run by the app itself
    const Toolchain toolchain = cmake();
    EXPECT_EQ(ToolchainInstaller::comando(toolchain),
              QStringLiteral("pkexec apt-get install -y --no-install-recommends -- cmake cmake-doc"));
    const Outcome outcome = install(toolchain);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_TRUE(outcome.error.isEmpty());
    // The fake records its arguments without the program name, so mid(1) drops "pkexec" from the
    // shown text. Splitting at blanks is exact because accepted package names contain none.
    EXPECT_EQ(fakes.arguments("pkexec"), ToolchainInstaller::comando(toolchain).split(' ').mid(1));
    EXPECT_FALSE(fakes.ran("apt-get"));
    EXPECT_EQ(outcome.lines, (QStringList{"Setting up cmake-doc (3.25.1-1) ...", "W: warn"}));
}

TEST_F(AptInstall, CancelledOrFailedKeepsItsCode) {
    // 126: the password dialog was dismissed; 127: not authorised or no
    // agent; 100: apt-get itself failed.
    for (const int code : {126, 127, 100}) {
        SCOPED_TRACE(code);
        FakePrograms fakes;
        fakes.add("pkexec", "echo refused >&2; exit " + QByteArray::number(code));
        fakes.add("apt-get", "exit 0");
        const Outcome outcome = install(cmake());
        // A program that ran and failed is not an installer error: its code passes through
        // unchanged and the error stays empty. Only a run that could not start gives -1 with a
        // text.
        EXPECT_EQ(outcome.code, code);
        EXPECT_TRUE(outcome.error.isEmpty());
        EXPECT_EQ(outcome.lines, QStringList{"refused"});
    }
}

TEST_F(AptInstall, WithoutPkexecOrAptGetNothingRuns) {
    // The empty string means that neither program is there. Each one alone must not be enough,
    // since pkexec is what gets started and apt-get is what it is asked to run.
    for (const char* present : {"pkexec", "apt-get", ""}) {
        SCOPED_TRACE(present);
        FakePrograms fakes;
        qputenv("PATH", fakes.path().toLocal8Bit());  // not even the system's folders
        if (*present) fakes.add(present, "exit 0");
        EXPECT_FALSE(aptPackageManager().available());
        const Outcome outcome = install(cmake());
        EXPECT_EQ(outcome.code, -1);
        EXPECT_EQ(outcome.error.en, QStringLiteral("APT is not available on this system."));
        EXPECT_EQ(outcome.error.es, QStringLiteral("APT no está disponible en este sistema."));
        EXPECT_FALSE(fakes.ran("pkexec"));
    }
}

TEST_F(AptInstall, RefusedNamesNeverReachTheCommand) {
    FakePrograms fakes;
    // Both programs are present, so the manager is available and only the names can stop the run;
    // one refused name must stop the accepted "cmake" beside it too.
    fakes.add("pkexec", "exit 0");
    fakes.add("apt-get", "exit 0");
    for (const QStringList& names :
         {QStringList{"cmake", "--reinstall"}, QStringList{"CMake"}, QStringList{}}) {
        SCOPED_TRACE(names.join(' ').toStdString());
        const Outcome outcome = install(cmake(names));
        EXPECT_EQ(outcome.code, -1);
        EXPECT_EQ(outcome.error.en, QStringLiteral("no se pudo ejecutar: pkexec"));
        EXPECT_FALSE(fakes.ran("pkexec"));
    }
}

TEST_F(Install, RunsExactlyTheShownCommand) {
    FakePrograms fakes;
    fakes.add("winget", "printf 'a\\r\\nb\\n\\n  c  '; echo warn >&2; exit 0");
    Toolchain git;
    git.winget = "Git.Git";
    EXPECT_EQ(ToolchainInstaller::comando(git),
              QStringLiteral(
                  "winget install -e --id Git.Git --accept-source-agreements --accept-package-agreements"));
    const Outcome outcome = install("Git.Git");
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(fakes.arguments("winget"), ToolchainInstaller::comando(git).split(' ').mid(1));
    // The lines are looked up one by one because the order between normal and error output is left
    // open here. The c has no newline after it, so the rest of the output must also be delivered
    // when the program ends.
    EXPECT_TRUE(outcome.lines.contains("a") && outcome.lines.contains("b") && outcome.lines.contains("c"));
    EXPECT_TRUE(outcome.lines.contains("warn"));

    fakes.add("winget", "echo failed; exit 1");
    EXPECT_EQ(install("Git.Git").code, 1);
}

TEST_F(Install, NoWingetIsTheMinusOnePath) {
    FakePrograms fakes(false);
    const Outcome outcome = install("Git.Git");
    EXPECT_EQ(outcome.code, -1);
    EXPECT_EQ(outcome.error.en, QStringLiteral("winget is not available on this system."));
    EXPECT_EQ(outcome.error.es, QStringLiteral("winget no está disponible en este sistema."));
}

TEST_F(Install, OutputAfterTheDialogIsGoneIsDropped) {
    FakePrograms fakes;
    fakes.add("winget", "sleep 0.3; echo late; exit 0");
    Toolchain git;
    git.winget = "Git.Git";
    bool called = false;
    {
        // The callbacks are tied to this object, which is gone at the end of the block, well
        // before the script prints after 0.3 s. The process belongs to the installer, so it
        // outlives the dialog.
        QObject dialog;
        installer.instalar(
            git, &dialog, [&](const QString&) { called = true; },
            [&](int, const LocalizedText&) { called = true; });
    }
    // The install itself goes on to its end.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fakes.ran("winget") && installer.findChildren<QProcess*>().isEmpty(); },
                        kToolchainWait));
    // Checked only after the program has run and the installer has no process left; any earlier,
    // the late line might not have been printed yet and the check would prove nothing.
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vx::app
