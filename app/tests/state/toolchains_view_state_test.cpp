// The environments screen's loading run: the built-in catalogues with their
// detection first, the spinner until the served stage has ended, and the
// served catalogues when the server has them.
#include "state/toolchains_view_state.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "services/child_run.h"
#include "services/remote_hosts.h"
#include "support/fake_programs.h"
#include "support/https_fake.h"

namespace vx::app {
namespace {

using testing::FakePrograms;
using testing::HttpsFake;

// Runs ToolchainsViewState against catalogue files written to a temporary folder, a fake HTTPS
// server and fake programs to detect. SetUp points the global sources and hosts at these before a
// test creates its state. _run puts the built-in lists in place before it returns, while detection
// and the served catalogues arrive later through the event loop, so the tests wait on conditions
// instead of reading results at once.
class ToolchainsScreenState : public ::testing::Test {
protected:
    void SetUp() override {
        auto write = [&](const char* name, const QByteArray& text) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(text);
            return file.fileName();
        };
        CatalogueSources sources;
        sources.toolchainAsset =
            write("t.json", R"([{"id":"t","nombre":"Built","para":"p","detectar":["tool"],"winget":"T.T"}])");
        sources.mcpAsset = write("m.json", R"([{"id":"m","nombre":"M","para":"p","url":"https://m"}])");
        // Both limits are 600 ms, far below the 10-second waits in the tests, so a server that
        // never delivers ends the stage in time.
        sources.responseMillis = 600;
        sources.bodyMillis = 600;
        setCatalogueSources(sources);
        RemoteHosts hosts;
        hosts.catalogueServer = fake.base();
        setRemoteHosts(hosts);
        // What the program prints is what detection reads: "3.1" comes back as versionDetectada.
        fakes.add("tool", "echo 3.1");
    }
    void TearDown() override {
        // Sources and hosts are global settings, so they go back to their defaults before the next
        // test.
        setCatalogueSources({});
        setRemoteHosts({});
    }
    QTemporaryDir dir;
    FakePrograms fakes;
    HttpsFake fake;
};

TEST_F(ToolchainsScreenState, ServerDownKeepsTheBuiltInListAndItsDetection) {
    fake.route("/datos/entornos.json", {200, {}, {}, true, {}, -1, true});
    fake.route("/datos/mcp.json", {200, {}, {}, true, {}, -1, true});
    ToolchainsViewState state;
    state._run();
    ASSERT_TRUE(state.toolchains());
    EXPECT_TRUE(state.loading());
    // The entry is there from the start; only its detectado flag is filled in later, when the
    // program has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.toolchains()->entries[0].detectado; }, 10'000));
    EXPECT_TRUE(state.loading());  // the served stage is still waiting
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading(); }, 10'000));
    EXPECT_EQ(state.toolchains()->entries[0].nombre, QStringLiteral("Built"));
    EXPECT_EQ(state.toolchains()->entries[0].versionDetectada, QStringLiteral("3.1"));
    // The built-in entry names a winget package and was detected, yet it still may not be prepared
    // automatically.
    EXPECT_FALSE(mayAutoPrepare(*state.toolchains(), state.toolchains()->entries[0]));
    EXPECT_FALSE(state.error());
}

TEST_F(ToolchainsScreenState, ServedCataloguesReplaceTheBuiltInOnes) {
    fake.route(
        "/datos/entornos.json",
        {200,
         R"([{"id":"s","nombre":"Served","para":"p","detectar":["tool"]},{"id":"x","nombre":"X","para":"p","detectar":["other"]}])"});
    fake.route("/datos/mcp.json",
               {200, R"([{"id":"s","nombre":"S","para":"p","url":"https://s","tipo":"oficial"}])"});
    // This program would answer if it were run. Only the served list names it, while "tool" is
    // also in the built-in one; the checks below expect "tool" detected and "other" never started.
    fakes.add("other", "echo no");
    ToolchainsViewState state;
    state._run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading(); }, 10'000));
    ASSERT_EQ(state.toolchains()->entries.size(), 2);
    EXPECT_TRUE(state.toolchains()->entries[0].detectado);
    EXPECT_FALSE(state.toolchains()->entries[1].detectado);
    EXPECT_FALSE(fakes.ran("other"));
    EXPECT_TRUE(state.mcp()->entries[0].oficial());
    state.setSegment(2);
    EXPECT_EQ(state.segment(), 2);
    // An index out of range is ignored, so the segment stays at 2.
    state.setSegment(7);
    EXPECT_EQ(state.segment(), 2);
}

TEST_F(ToolchainsScreenState, BrokenAssetShowsItsErrorAndTheServedStageStillRuns) {
    // Starts from the sources SetUp installed and changes one path, which keeps the short time
    // limits and the valid MCP file.
    CatalogueSources sources = catalogueSources();
    sources.toolchainAsset = dir.filePath("absent.json");
    setCatalogueSources(sources);
    fake.route("/datos/entornos.json", {404});
    ToolchainsViewState state;
    state._run();
    ASSERT_TRUE(state.error());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading(); }, 10'000));
    // With no built-in file and a 404 from the server there is no list at all, but loading still
    // ends.
    EXPECT_FALSE(state.toolchains());
}

}  // namespace
}  // namespace vx::app
