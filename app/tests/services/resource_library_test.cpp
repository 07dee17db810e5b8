// The graphic resource library: the document's rules, the licence rule, the
// text filter and the load from the catalogue server with its asset copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <optional>

#include "services/remote_hosts.h"
#include "services/resource_library.h"
#include "support/https_fake.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// Decodes as UTF-8, so accented literals such as `menús` match the text that comes out of the
// parsed JSON.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// The bare numbers 3 and 7 inside the category lists must be skipped without failing the document.
// The second entry leaves out `licencia` and `ideal_para`, so it shows what missing fields turn
// into.
constexpr char kAsset[] = R"({"version": 2, "actualizado": "2026-01-01", "categorias": ["audio", 3],
  "recursos": [
    {"id": "iconos", "nombre": "Iconos lineales", "url": "https://example.org/i", "categorias": ["iconos-ui", 7],
     "licencia": "MIT", "resumen": "Trazo fino", "ideal_para": "Menús"},
    {"id": "sonidos", "nombre": "Efectos", "url": "https://example.org/s", "categorias": ["audio"],
     "resumen": "Saltos y monedas", "aviso": "Cada pista lleva su licencia"}
  ]})";

TEST(ResourceLibraryRead, DocumentRules) {
    const ResourceLibrary library = ResourceLibrary::parse(kAsset);
    ASSERT_EQ(library.recursos.size(), 2);
    EXPECT_EQ(library.recursos[0].categorias, QStringList{U("iconos-ui")});
    EXPECT_EQ(library.recursos[1].licencia, U("por-item"));
    // An absent optional text becomes an empty string and raises nothing; the licence is the
    // exception, since its absence gives `por-item`.
    EXPECT_EQ(library.recursos[1].idealPara, U(""));
    EXPECT_EQ(library.find(U("sonidos"))->aviso, U("Cada pista lleva su licencia"));
    EXPECT_EQ(library.find(U("nada")), nullptr);
    // Missing and null fields both count as absent, so the result is an empty library and not an
    // error.
    EXPECT_TRUE(ResourceLibrary::parse("{}").recursos.isEmpty());
    EXPECT_TRUE(ResourceLibrary::parse(R"({"recursos": null, "version": null})").recursos.isEmpty());

    // A field of the wrong type fails the whole document, and so does an entry without its `url`.
    // That is stricter than the category lists, where a stray number is only dropped: `"recursos":
    // [3]` throws, `"categorias": ["audio", 3]` does not.
    for (const char* bad : {
             "[]",
             "{",
             "\"texto\"",
             R"({"version": "1"})",
             R"({"actualizado": 20260101})",
             R"({"categorias": "audio"})",
             R"({"recursos": {}})",
             R"({"recursos": [3]})",
             R"({"recursos": [{"id": "a", "nombre": "A"}]})",
             R"({"recursos": [{"id": "a", "nombre": 1, "url": "u"}]})",
             R"({"recursos": [{"id": "a", "nombre": "A", "url": "u", "licencia": 0}]})",
             R"({"recursos": [{"id": "a", "nombre": "A", "url": "u", "aviso": []}]})",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ResourceLibrary::parse(bad), std::runtime_error);
    }
}

TEST(ResourceLibraryRead, FreeWithoutAttribution) {
    // The licence is compared whole and case-sensitively: `CC0` counts as free, while `cc0` and
    // `CC0 1.0` do not. A new spelling has to be added to the rule itself.
    const struct {
        const char* licence;
        bool free;
    } cases[] = {{"CC0", true},  {"MIT", true},      {"ISC", true},       {"SIL OFL", true}, {"OFL", true},
                 {"cc0", false}, {"CC0 1.0", false}, {"por-item", false}, {"CC-BY", false},  {"", false}};
    for (const auto& c : cases) {
        GraphicResource r;
        r.licencia = U(c.licence);
        EXPECT_EQ(r.libreSinAtribucion(), c.free) << c.licence;
    }
    EXPECT_FALSE(GraphicResource{}.libreSinAtribucion());  // the default "por-item"
}

TEST(ResourceLibraryRead, FilterMatchesTheWholeQuery) {
    const ResourceLibrary library = ResourceLibrary::parse(kAsset);
    // The query is trimmed, ignores case and must occur as one unbroken piece of an entry's joined
    // text. `fino menús iconos-ui` matches because the summary ends in `fino`, and `Menús` and the
    // category follow it. `lineales fino` fails because those words are never adjacent. A blank
    // query keeps everything.
    const struct {
        const char* query;
        QStringList kept;
    } cases[] = {
        {"", {U("iconos"), U("sonidos")}},
        {"   ", {U("iconos"), U("sonidos")}},
        {"  TRAZO fino ", {U("iconos")}},
        {"fino trazo", {}},  // the other order is another query
        {"lineales fino", {}},
        {"fino menús iconos-ui", {U("iconos")}},  // joined by single spaces
        {"audio", {U("sonidos")}},                // categories are searched
        {"licencia", {}},                         // the warning is not
    };
    for (const auto& c : cases) {
        QStringList kept;
        for (const GraphicResource& r : library.filtradas(U(c.query)))
            kept.append(r.id);
        // Comparing lists also checks that the entries stay in document order.
        EXPECT_EQ(kept, c.kept) << c.query;
    }
}

// Gives each test its own asset copy in a temporary folder and a local HTTPS server in place of
// the catalogue. `owner` is declared last, so it is destroyed before the server and the folder.
class ResourceLibraryLoad : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(dir.filePath(U("recursos.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are flushed to disk when `file` goes out of scope at the end of this method,
        // before a test body starts loading.
        file.write(kAsset);
        sources.asset = file.fileName();
        sources.connectMillis = 1500;
        sources.responseMillis = 1500;
        sources.bodyMillis = 1500;
        setResourceLibrarySources(sources);
        point(fake.base());
    }
    // Both settings outlive a single test, so they are put back to default values; otherwise later
    // tests would still point at this folder and server.
    void TearDown() override {
        setResourceLibrarySources({});
        setRemoteHosts({});
    }
    static void point(const QString& base) {
        RemoteHosts hosts;
        hosts.catalogueServer = base;
        setRemoteHosts(hosts);
    }
    // Turns the callback into a plain return value by running the event loop until it fires. The
    // 20 second cap is well above the fixture's three limits of 1.5 seconds. If it runs out, the
    // caller gets an empty `ResourceLoad`, and its own check on `library` fails before anything is
    // dereferenced.
    ResourceLoad load() {
        std::optional<ResourceLoad> result;
        ResourceLibrary::load(&owner, [&](ResourceLoad r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20'000));
        return result.value_or(ResourceLoad{});
    }

    QTemporaryDir dir;
    ResourceLibrarySources sources;
    HttpsFake fake;
    QObject owner;
};

TEST_F(ResourceLibraryLoad, AnyBadAnswerGivesTheAssetCopy) {
    // A valid library, sent with 404 in one case and 200 in another. The 404 case must still give
    // `iconos`, so the status decides even when the body would parse.
    const QByteArray served =
        R"({"recursos": [{"id": "r", "nombre": "Servido", "url": "https://example.org/r"}]})";
    const struct {
        const char* name;
        HttpsFake::Response response;
        const char* first;  // the first resource's id
    } cases[] = {
        {"a remote array", {200, R"([{"id": "r", "nombre": "R", "url": "u"}])"}, "iconos"},
        {"a cut-off object", {200, "{"}, "iconos"},
        {"an entry without url", {200, R"({"recursos": [{"id": "r", "nombre": "R"}]})"}, "iconos"},
        {"not found", {404, served}, "iconos"},
        {"malformed UTF-8", {200, "{\"recursos\": [], \"actualizado\": \"\xff\"}"}, "iconos"},
        {"a stalled response", {200, {}, {}, true, {}, -1, true}, "iconos"},
        {"a served library", {200, "\n  " + served}, "r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setResourceLibrarySources(sources);  // forgets the library of the case before
        fake.route("/datos/recursos.json", c.response);
        const ResourceLoad result = load();
        ASSERT_TRUE(result.library);
        // Falling back to the asset copy is not reported as an error; the caller sees an ordinary
        // success.
        EXPECT_TRUE(result.error.isEmpty());
        // `value(0)` gives a default entry for an empty list, so an unexpectedly empty library
        // fails the comparison instead of reading out of range.
        EXPECT_EQ(result.library->recursos.value(0).id, U(c.first));
        EXPECT_EQ(ResourceLibrary::shared(), result.library);
    }
    ASSERT_FALSE(fake.requests().isEmpty());
    EXPECT_EQ(fake.requests()[0].method, QByteArray("GET"));
    EXPECT_EQ(fake.requests()[0].path, QByteArray("/datos/recursos.json"));
    EXPECT_EQ(fake.requests()[0].headers.value("user-agent"), QByteArray("Vermilux-Studio/0.3"));
}

TEST_F(ResourceLibraryLoad, AnEmptyServedLibraryStaysForTheProcess) {
    fake.route("/datos/recursos.json", {200, "{}"});
    const ResourceLoad first = load();
    ASSERT_TRUE(first.library);
    EXPECT_TRUE(first.library->recursos.isEmpty());
    // The server now offers a different library, so a second fetch would show up both in the
    // result and in the request count.
    fake.route("/datos/recursos.json", {200, kAsset});
    const qsizetype asked = fake.requests().size();
    EXPECT_EQ(load().library, first.library);
    EXPECT_EQ(fake.requests().size(), asked);  // not fetched again
}

TEST_F(ResourceLibraryLoad, AStalledConnectGivesTheAssetCopyInTime) {
    // Accepted by the system, never answered: the TLS handshake never ends.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    point(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
    // Only the connect limit can end this load in time: the other two, at 60 seconds, lie beyond
    // the 20 seconds that `load()` waits.
    sources.connectMillis = 300;
    sources.responseMillis = 60'000;
    sources.bodyMillis = 60'000;
    setResourceLibrarySources(sources);
    const ResourceLoad result = load();
    ASSERT_TRUE(result.library);
    EXPECT_EQ(result.library->recursos.size(), 2);
}

TEST_F(ResourceLibraryLoad, ABrokenAssetCopyIsTheOnlyFailure) {
    fake.route("/datos/recursos.json", {500});
    // With the server answering 500 and no asset file, both sources fail, which is the one
    // combination that yields an error and no library.
    sources.asset = dir.filePath(U("absent.json"));
    setResourceLibrarySources(sources);
    const ResourceLoad missing = load();
    EXPECT_FALSE(missing.library);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_FALSE(ResourceLibrary::shared());
    // Nothing was kept: the next load tries again and finds the server.
    fake.route("/datos/recursos.json", {200, "{}"});
    ASSERT_TRUE(load().library);
}

TEST(ResourceLibraryShipped, AssetCopyIsValidAndPointsUnderExampleOrg) {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/resources/catalog.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ResourceLibrary library = ResourceLibrary::parse(file.readAll());
    ASSERT_FALSE(library.recursos.isEmpty());
    // The slash after the host belongs to the prefix, so a longer host name that merely begins the
    // same way does not pass.
    for (const GraphicResource& r : library.recursos)
        EXPECT_TRUE(r.url.startsWith(U("https://example.org/"))) << r.url.toStdString();
}

}  // namespace
}  // namespace vx::app
