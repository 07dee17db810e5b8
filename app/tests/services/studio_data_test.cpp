// The studio catalogue: reading the two catalogues, the facet test, the three
// matchers and the options of the facet rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/core_exception.h"
#include "services/studio_data.h"
#include "services/template_catalog.h"

namespace vx::app {
namespace {

QString studioText(const char* text) {
    return QString::fromUtf8(text);
}

QStringList L(std::initializer_list<const char*> values) {
    QStringList out;
    for (const char* v : values)
        out.append(studioText(v));
    return out;
}

// The last four entries are unusable: not an object, or an id that is empty, a number or missing.
// The others mix case and language, such as "Móvil" and "desktop", to exercise the folding and the
// facet table.
constexpr char kExperts[] = R"([
  {"id": "mobile", "name": "Móvil", "tagline": "Tiendas", "bio": "Catálogos sin conexión",
   "facets": {"platforms": ["Móvil"], "languages": ["Dart"], "databases": ["SQLite"], "project_types": ["Comercio"]}},
  {"id": "g3", "name": "Juegos 3D", "facets": {"platforms": ["desktop"], "project_types": ["juego 3d"]}},
  {"id": "games", "name": "Juegos", "facets": {"project_types": ["Videojuegos"], "languages": ["GDScript"]}},
  {"id": "web", "name": "Panel web", "tagline": "gestión de pedidos", "facets": {"platforms": ["web"], "languages": ["TypeScript", "SQL"],
   "databases": ["PostgreSQL"], "project_types": ["Gestión", "web"]}},
  "not an object", {"id": ""}, {"id": 4}, {"name": "no id"}
])";

// A mockup needs an object as its "doc"; a list or no doc at all drops it. "m-shop" holds
// "postgresql" only inside a longer line, which separates whole-value matching from a substring
// search.
constexpr char kMockups[] = R"([
  {"id": "m-web", "title": "Panel", "description": "Métricas y tablas", "domain": "web", "platform": "Desktop",
   "outline": ["navbar", "PostgreSQL", 3], "doc": {}},
  {"id": "m-shop", "title": "Tienda", "description": "Catálogo", "domain": "comercio", "platform": "móvil",
   "outline": ["list: productos postgresql"], "doc": {}},
  {"id": "m-game", "title": "Partida", "domain": "videojuegos", "platform": "desktop", "outline": null, "doc": {}},
  {"id": "m-nodoc", "doc": []}, {"id": "m-nodoc2"}
])";

// The result is dereferenced unchecked, so each text passed here must be a template that fromJson
// accepts.
CodeTemplate piece(const char* json) {
    return *CodeTemplate::fromJson(Json::parse(json));
}

// The three differ in what they lack: "t-none" has neither category nor platforms, so a chosen
// facet must not let it through by default.
QList<CodeTemplate> pieces() {
    return {piece(R"({"id": "t-pwa", "title": "Manifiesto", "category": "PWA", "platforms": ["web"],
                      "languages": ["TypeScript"], "tags_en": ["offline"], "files": [{"path": "a", "content": "b"}]})"),
            piece(R"({"id": "t-sql", "title": "Esquema", "description": "tablas base", "category": "database",
                      "database": "PostgreSQL", "languages": ["SQL"], "tags_es": ["migraciones"],
                      "files": [{"path": "a", "content": "b"}]})"),
            piece(R"({"id": "t-none", "title": "Utilidad", "languages": ["Go"], "technologies": ["Docker"],
                      "files": [{"path": "a", "content": "b"}]})")};
}

StudioData catalogue() {
    return StudioData::parse(kExperts, kMockups, pieces());
}

// The four lists share one type and run technologies, project types, platforms, databases. A
// swapped pair would compile and quietly test another group.
StudioSelection sel(const char* search, QStringList technologies = {}, QStringList projectTypes = {},
                    QStringList platforms = {}, QStringList databases = {}) {
    StudioSelection s;
    s.search = studioText(search);
    s.technologies = std::move(technologies);
    s.projectTypes = std::move(projectTypes);
    s.platforms = std::move(platforms);
    s.databases = std::move(databases);
    return s;
}

// Keeps the order of the list, so comparing ids checks the sequence as well as the selection.
template <class Entry>
QStringList ids(const QList<Entry>& list) {
    QStringList out;
    for (const Entry& e : list)
        out.append(e.id);
    return out;
}

TEST(StudioDataRead, KeepsUsableEntriesInFileOrder) {
    const StudioData data = catalogue();
    EXPECT_EQ(ids(data.experts), L({"mobile", "g3", "games", "web"}));
    EXPECT_EQ(ids(data.mockups), L({"m-web", "m-shop", "m-game"}));
    // The number 3 in the outline is dropped without losing the mockup.
    EXPECT_EQ(data.mockups[0].outline, L({"navbar", "PostgreSQL"}));
    EXPECT_EQ(data.experts[1].avatar, studioText("🧩"));
    EXPECT_EQ(data.experts[1].name, studioText("Juegos 3D"));
    EXPECT_EQ(data.expert(studioText("web"))->tagline, studioText("gestión de pedidos"));
    EXPECT_EQ(data.mockup(studioText("nope")), nullptr);
    EXPECT_EQ(data.codeTemplate(studioText("t-sql"))->database, studioText("PostgreSQL"));
    // The languages of the experts come first, then those of the pieces, in lower case and once
    // each: "go" is added by "t-none", while its technology "Docker" and the databases stay out.
    EXPECT_EQ(data.expertTechnologies(), L({"dart", "gdscript", "typescript", "sql", "go"}));
}

TEST(StudioDataRead, ShapesThatLoadEmptyOrFail) {
    // Another top-level value is an empty list, not an error.
    EXPECT_TRUE(StudioData::parseExperts(R"({"experts": []})").isEmpty());
    EXPECT_TRUE(StudioData::parseMockups("3").isEmpty());
    // Null takes the default; a list key of another type is empty.
    const QList<DomainExpert> lenient =
        StudioData::parseExperts(R"([{"id": "a", "name": null, "skills": "x", "facets": []}])");
    ASSERT_EQ(lenient.size(), 1);
    // The null name falls back to the id.
    EXPECT_EQ(lenient[0].name, studioText("a"));
    EXPECT_TRUE(lenient[0].skills.isEmpty());
    // Each row spoils one catalogue and leaves the other an empty list, so the throw can only come
    // from the spoiled one. Text keys reject numbers and lists, and a mockup's outline given as
    // plain text fails, whereas the expert's "skills" above merely loads empty.
    const struct {
        const char* experts;
        const char* mockups;
    } failing[] = {
        {R"([{"id": "a", "name": 5}])", "[]"},
        {R"([{"id": "a", "starter_intent": ["x"]}])", "[]"},
        {"[", "[]"},
        {"[]", R"([{"id": "m", "title": 1, "doc": {}}])"},
        {"[]", R"([{"id": "m", "outline": "a line", "doc": {}}])"},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(std::string(f.experts) + " / " + f.mockups);
        EXPECT_ANY_THROW(StudioData::parse(f.experts, f.mockups, {}));
    }
}

TEST(StudioDataRead, LoadSharesOneCatalogueAndRetriesAfterAFailure) {
    QTemporaryDir dir;
    // Opening for writing truncates, so a second call replaces the text under the same path. The
    // file is closed when the local goes out of scope, before anyone loads it.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile file(dir.filePath(studioText(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    StudioDataSources sources;
    sources.expertsAsset = write("experts.json", R"([{"id": "a", "name": 1}])");
    sources.mockupsAsset = write("mockups.json", kMockups);
    sources.templatesAsset = QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/templates/catalog.json");
    setStudioDataSources(sources);
    // The numeric name makes the load throw. Nothing may be kept from it, since the next load uses
    // the same sources and must read the corrected file.
    EXPECT_ANY_THROW(StudioData::load());
    write("experts.json", kExperts);
    const auto first = StudioData::load();
    EXPECT_EQ(first->experts.size(), 4);
    EXPECT_FALSE(first->templates.isEmpty());
    write("experts.json", "[]");
    // Compares the pointers: the same object comes back although the file now holds an empty list.
    EXPECT_EQ(StudioData::load(), first);  // kept, never read again

    // The shipped catalogues load, and every reference of an expert resolves.
    sources.expertsAsset = QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/experts/catalog.json");
    sources.mockupsAsset = QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/mockups/catalog.json");
    // The catalogue from the temporary files is still kept at this point; setting the sources has
    // to discard it for the next load to read the new paths.
    setStudioDataSources(sources);
    const auto shipped = StudioData::load();
    EXPECT_FALSE(shipped->experts.isEmpty());
    EXPECT_FALSE(shipped->mockups.isEmpty());
    for (const DomainExpert& e : shipped->experts) {
        for (const QString& id : e.templates)
            EXPECT_NE(shipped->codeTemplate(id), nullptr) << id.toStdString();
        for (const QString& id : e.mockups)
            EXPECT_NE(shipped->mockup(id), nullptr) << id.toStdString();
    }
    // The sources are shared by the process, and the temporary folder disappears with this test.
    setStudioDataSources({});
}

TEST(StudioFacets, FacetTest) {
    // Each wanted value is lowered and must be in the pool itself or have an accepted alternative
    // there. Alternatives run in one direction: "juego 2d" accepts "videojuegos" and that accepts
    // "juego 3d", but the two steps are not chained. The pool is not lowered, so callers must do
    // it: "Rust" does not satisfy "rust".
    const struct {
        QStringList wanted;
        QStringList pool;
        bool passes;
    } cases[] = {
        {{}, {}, true},
        {L({"Web"}), L({"web"}), true},
        {L({"mobile"}), L({"móvil"}), true},
        {L({"pwa"}), L({"web"}), true},
        {L({"web"}), L({"pwa"}), false},  // the table is one-way
        {L({"juego 2d"}), L({"juego 3d"}), false},
        {L({"juego 2d"}), L({"videojuegos"}), true},
        {L({"videojuegos"}), L({"juego 3d"}), true},
        {L({"web", "sqlite"}), L({"web"}), false},  // every value, never any
        {L({"rust"}), L({"Rust"}), false},          // the pool is taken as it is
        {L({"comercio"}), L({"pwa"}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.wanted.join(',') + " in " + c.pool.join(',')).toStdString());
        EXPECT_EQ(matchesAllFacets(c.wanted, c.pool), c.passes);
    }
}

TEST(StudioFacets, SelectionUnionAndEmptiness) {
    StudioSelection s;
    EXPECT_TRUE(s.isEmpty());
    // A search of spaces alone counts as no choice.
    s.search = studioText("  ");
    EXPECT_TRUE(s.isEmpty());
    s.technologies = L({"web", "dart"});
    s.platforms = L({"web", "móvil"});
    s.databases = L({"dart"});
    // The union keeps the first place of each value: "web" and "dart" come from the technologies,
    // "móvil" from the platforms, and the repeats add nothing.
    EXPECT_EQ(s.all(), L({"web", "dart", "móvil"}));
    EXPECT_FALSE(s.isEmpty());
}

TEST(StudioMatchers, Selections) {
    const StudioData data = catalogue();
    // The search is trimmed and lowered. For "  Tablas OFFLINE " one word is enough for a piece or
    // mockup: "offline" is a tag of "t-pwa", "tablas" is in the descriptions of "t-sql" and
    // "m-web". An expert needs "tablas offline" as one run of text, and none has it. Facet groups
    // must all hold: "mobile" has Dart but no web platform, so that row is empty.
    const struct {
        const char* name;
        StudioSelection selection;
        QStringList experts;
        QStringList pieces;
        QStringList mockups;
    } cases[] = {
        {"nothing chosen keeps all",
         {},
         L({"mobile", "g3", "games", "web"}),
         L({"t-pwa", "t-sql", "t-none"}),
         L({"m-web", "m-shop", "m-game"})},
        {"mobile keeps Móvil", sel("", {}, {}, L({"mobile"})), L({"mobile"}), {}, L({"m-shop"})},
        {"pwa as a project type", sel("", {}, L({"pwa"})), L({"web"}),  // its "web" is in the pwa row
         L({"t-pwa"}),  // the category in capitals; an empty one is dropped
         L({"m-web"})},
        {"juego 2d keeps videojuegos only", sel("", {}, L({"juego 2d"})), L({"games"}), {}, L({"m-game"})},
        {"a value chosen twice counts as a project type",
         sel("", L({"web"}), L({"web"})),
         L({"web"}),
         {},
         L({"m-web"})},
        {"a database by whole values", sel("", {}, {}, {}, L({"postgresql"})), L({"web"}), L({"t-sql"}),
         L({"m-web"})},  // "list: productos postgresql" is not a whole line
        {"groups combine all-of", sel("", L({"dart"}), {}, L({"web"})), {}, {}, {}},
        {"two words: either for pieces and mockups",
         sel("  Tablas OFFLINE "),
         {},
         L({"t-pwa", "t-sql"}),
         L({"m-web"})},
        {"two words: one substring for experts",
         sel("gestión de"),
         L({"web"}),
         {},
         L({"m-game"})},  // "de" in "videojuegos"
        {"the same words apart do not match an expert", sel("panel pedidos"), {}, {}, L({"m-web"})},
        {"search finds languages and project types of experts", sel("gdscript"), L({"games"}), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(data.expertsMatching(c.selection)), c.experts);
        EXPECT_EQ(ids(data.templatesMatching(c.selection)), c.pieces);
        EXPECT_EQ(ids(data.mockupsMatching(c.selection)), c.mockups);
    }
}

TEST(StudioFacets, OptionsFromExpertsAndSkills) {
    // Spellings of one database fold together: "postgres" becomes "postgresql", "MariaDB" joins
    // "mysql", and all leave the technologies. Platforms are lowered, lose "ux" and are sorted.
    // Project types keep their case, so "Salud" and "salud" both stay, sorted with capitals first
    // beside values such as "pwa" that the input lacks.
    const StudioFacetOptions o =
        StudioFacetOptions::build(L({"dart", "typescript", "postgres"}), L({"Salud", "salud", "Web"}),
                                  L({"Web", "web", "CLI", "ux", "móvil"}),
                                  L({"Rust", "React", "sql server", "SQLServer", "MariaDB", "mysql", "Zig"}));
    EXPECT_EQ(o.technologies, L({"rust", "dart", "typescript", "react", "zig"}));
    EXPECT_EQ(o.databases, L({"mysql", "postgresql", "sql server"}));
    EXPECT_EQ(o.platforms, L({"cli", "móvil", "web"}));
    EXPECT_EQ(o.projectTypes, L({"Salud", "Web", "gestión", "pwa", "salud", "videojuegos"}));

    // 61 distinct others: the priority values present first, then the rest, 60 in all.
    QStringList many{studioText("swift"), studioText("go")};
    // The number is padded to two digits, so sorting by text matches counting order: "lib00" to
    // "lib58".
    for (int i = 0; i < 59; ++i)
        many.append(QStringLiteral("lib%1").arg(i, 2, 10, QLatin1Char('0')));
    const StudioFacetOptions cut = StudioFacetOptions::build({}, {}, {}, many);
    ASSERT_EQ(cut.technologies.size(), 60);
    // "go" precedes "swift" although it was added second: priority values follow their own order,
    // not that of the input.
    EXPECT_EQ(cut.technologies.mid(0, 3), L({"go", "swift", "lib00"}));
    // Two priority values leave room for 58 others, "lib00" to "lib57"; "lib58" is cut.
    EXPECT_EQ(cut.technologies.last(), studioText("lib57"));
}

}  // namespace
}  // namespace vx::app
