// The toolchain and MCP catalogues (served, with the built-in fallback),
// detection with fake tools on PATH, and the winget installer with a fake
// winget.
#include "services/toolchains.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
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

constexpr int kWait = 20'000;

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

// The built-in catalogues of the tests, with fakes for every command.
constexpr char kBuiltIn[] = R"([
  {"id":"two","nombre":"Two","para":"p","detectar":["two-lines","--version"],"winget":"Two.Two"},
  {"id":"silent","nombre":"Silent","para":"p","detectar":["silent"]},
  {"id":"fails","nombre":"Fails","para":"p","detectar":["fails"],"winget":"Fails.Fails"},
  {"id":"slow","nombre":"Slow","para":"p","detectar":["slow"]},
  {"id":"none","nombre":"None","para":"p","descargas":[{"etiqueta":"site","url":"https://example.org"}],"nota":"n"}
])";
constexpr char kMcp[] = R"([{"id":"a","nombre":"A","para":"p","url":"https://a","tipo":"oficial"},
                            {"id":"b","nombre":"B","para":"p","url":"https://b"}])";

class Toolchains : public ::testing::Test {
protected:
    void SetUp() override {
        CatalogueSources sources;
        sources.toolchainAsset = write(dir, "toolchains.json", kBuiltIn);
        sources.mcpAsset = write(dir, "mcp.json", kMcp);
        sources.responseMillis = 1500;
        sources.bodyMillis = 1500;
        setCatalogueSources(sources);
        ChildLimits limits;
        limits.detectMillis = 800;
        setChildLimits(limits);
        RemoteHosts hosts;
        hosts.catalogueServer = fake.base();
        setRemoteHosts(hosts);
        fakes.add("two-lines", "printf '1.2\\nfoo\\n'");
        fakes.add("silent", "exit 0");
        fakes.add("fails", "echo 9.9; exit 1");
        fakes.add("slow", "sleep 20");
        fakes.add("served-only", "echo 5.0");
    }
    void TearDown() override {
        setCatalogueSources({});
        setChildLimits({});
        setRemoteHosts({});
    }

    ToolchainCatalog loadToolchains() {
        std::optional<CatalogLoad<ToolchainCatalog>> result;
        ToolchainCatalog::load(&network, &owner,
                               [&](CatalogLoad<ToolchainCatalog> r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWait));
        return result && result->catalog ? *result->catalog : ToolchainCatalog{};
    }
    McpCatalog loadMcp() {
        std::optional<CatalogLoad<McpCatalog>> result;
        McpCatalog::load(&network, &owner, [&](CatalogLoad<McpCatalog> r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWait));
        return result && result->catalog ? *result->catalog : McpCatalog{};
    }
    ToolchainCatalog detect(const ToolchainCatalog& catalog) {
        std::optional<ToolchainCatalog> detected;
        catalog.detectAll(&owner, [&](ToolchainCatalog c) { detected = std::move(c); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return detected.has_value(); }, kWait));
        return detected.value_or(ToolchainCatalog{});
    }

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
    EXPECT_FALSE(good.entries[4].detectar);
    EXPECT_FALSE(good.entries[4].winget);
    EXPECT_EQ(good.entries[4].descargas[0].url, QStringLiteral("https://example.org"));
    const McpCatalog mcp = McpCatalog::parse(kMcp);
    EXPECT_TRUE(mcp.entries[0].oficial());
    EXPECT_EQ(mcp.entries[1].tipo, QStringLiteral("comunidad"));

    for (const char* bad : {R"({"id":"a"})", R"([{"id":"a","para":"p"}])",
                            R"([{"id":"a","nombre":"n","para":"p","detectar":"git"}])",
                            R"([{"id":"a","nombre":"n","para":"p","detectar":["git",1]}])",
                            R"([{"id":"a","nombre":"n","para":"p","descargas":[{"etiqueta":"x"}]}])",
                            R"([1])", "[", "[\"\xff\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ToolchainCatalog::parse(bad), std::runtime_error);
    }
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
        EXPECT_EQ(toolchains.entries[0].nombre, c.served ? QStringLiteral("Served") : QStringLiteral("Two"));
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
    const qsizetype asked = fake.requests().size();
    fake.route("/datos/entornos.json", {404});
    const ToolchainCatalog kept = loadToolchains();
    EXPECT_TRUE(kept.served);
    EXPECT_EQ(kept.entries[0].nombre, QStringLiteral("Served"));
    EXPECT_EQ(fake.requests().size(), asked);

    forgetCatalogues();
    EXPECT_EQ(ToolchainCatalog::builtIn().entries[0].nombre, QStringLiteral("New"));
    EXPECT_FALSE(loadToolchains().served);
}

TEST_F(Toolchains, BrokenBuiltInAssetIsTheOnlyFailure) {
    fake.route("/datos/entornos.json", {404});
    CatalogueSources sources = catalogueSources();
    sources.toolchainAsset = dir.filePath("absent.json");
    setCatalogueSources(sources);
    std::optional<CatalogLoad<ToolchainCatalog>> result;
    ToolchainCatalog::load(&network, &owner, [&](CatalogLoad<ToolchainCatalog> r) { result = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWait));
    EXPECT_FALSE(result->catalog);
    EXPECT_FALSE(result->error.isEmpty());
}

TEST_F(Toolchains, DetectionOutcomes) {
    const ToolchainCatalog detected = detect(ToolchainCatalog::builtIn());
    struct Expect {
        bool detectado;
        std::optional<QString> version;
    };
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
    EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[0]));
    EXPECT_TRUE(mayAutoPrepare(detected, detected.entries[2]));
    EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[4]));
}

TEST_F(Toolchains, ServedCommandsRunOnlyWhenBuiltIn) {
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
    EXPECT_TRUE(mayAutoPrepare(detected, detected.entries[1]));   // the built-in catalogue names it
    EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[2]));  // no built-in entry names it
    EXPECT_FALSE(mayAutoPrepare(detected, detected.entries[3]));  // not a plain id
}

TEST(ToolchainLinks, OnlyWebLinksOpen) {
    EXPECT_TRUE(isOpenableLink("https://git-scm.com/downloads"));
    EXPECT_TRUE(isOpenableLink("http://example.org"));
    for (const char* refused :
         {"file:///usr/bin/xterm", "javascript:alert(1)", "smb://host/share", "https://", ""})
        EXPECT_FALSE(isOpenableLink(refused)) << refused;
    for (const char* id : {"Git.Git", "Python.Python.3.12", "a+b-c_d"})
        EXPECT_TRUE(isInstallableId(id)) << id;
    for (const char* id : {"", "-e", ".x", "a b", "a;b", "Git.Git --source x"})
        EXPECT_FALSE(isInstallableId(id)) << id;
}

TEST(ToolchainInstall, OutputLines) {
    EXPECT_EQ(outputLines("a\r\nb\n\n  c  "), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(outputLines(" \r\n"), QStringList{});
}

class Install : public ::testing::Test {
protected:
    struct Outcome {
        QStringList lines;
        int code = -2;
        LocalizedText error;
    };
    Outcome install(const QString& id) {
        Toolchain git;
        git.nombre = "Git";
        git.winget = id;
        Outcome outcome;
        bool ended = false;
        installer.instalar(
            git, &owner, [&](const QString& line) { outcome.lines.append(line); },
            [&](int code, const LocalizedText& error) {
                outcome.code = code;
                outcome.error = error;
                ended = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, kWait));
        return outcome;
    }
    ToolchainInstaller installer;
    QObject owner;
};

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
        QObject dialog;
        installer.instalar(
            git, &dialog, [&](const QString&) { called = true; },
            [&](int, const LocalizedText&) { called = true; });
    }
    // The install itself goes on to its end.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fakes.ran("winget") && installer.findChildren<QProcess*>().isEmpty(); }, kWait));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vx::app
