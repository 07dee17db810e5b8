// The code-template catalogue: parsing rules, the query's terms and the filter.
#include <gtest/gtest.h>

#include <QDir>

#include "common/core_exception.h"
#include "services/template_catalog.h"

namespace vx::app {
namespace {

// Decodes as UTF-8, which the accented query further down needs to keep its letters.
QString catalogText(const char* text) {
    return QString::fromUtf8(text);
}

// Five entries, two of them usable. The one with an empty id, "c" whose single file has no
// content, and the bare string are all dropped. Entries a and b also carry bad members of their
// own, which cost them that member but not their place.
const char* kCatalog = R"({"templates": [
  {"id": "a", "title": "  ", "kind": "config", "platforms": ["web", "Backend"], "languages": ["TypeScript"],
   "database": "PostgreSQL", "tags_es": ["pruebas"], "gives": ["rutas"],
   "files": [{"path": "a.ts", "content": "x", "language": "ts"}, {"path": "", "content": "y"}, 3]},
  {"id": "b", "title": "Docker", "platforms": "web", "languages": ["Go", 4], "technologies": ["docker"],
   "files": [{"path": "compose.yml", "content": "services: {}"}]},
  {"id": "", "files": [{"path": "x", "content": "y"}]},
  {"id": "c", "files": [{"path": "x"}]},
  "not an object"
]})";

TEST(TemplateCatalogTest, ParseKeepsUsableTemplates) {
    const TemplateCatalog catalog = TemplateCatalog::parse(catalogText(kCatalog));
    ASSERT_EQ(catalog.templates.size(), 2);
    EXPECT_EQ(catalog.templates[0].title, catalogText("a"));  // a blank title shows the id
    // Entry a lists three files: the one with an empty path and the number 3 are skipped, which
    // leaves a.ts.
    EXPECT_EQ(catalog.templates[0].files.size(), 1);
    EXPECT_EQ(catalog.templates[0].kind, catalogText("config"));
    // Entry b names no kind, so it gets "snippet".
    EXPECT_EQ(catalog.templates[1].kind, catalogText("snippet"));
    EXPECT_TRUE(catalog.templates[1].platforms.isEmpty());  // not a list
    EXPECT_EQ(catalog.templates[1].languages, QStringList{catalogText("Go")});
    // The expected order is sorted, not the order of appearance: a lists "web" before "Backend".
    // Entry b adds nothing here because its platforms value is plain text.
    EXPECT_EQ(catalog.platforms(), (QStringList{catalogText("Backend"), catalogText("web")}));
    EXPECT_EQ(catalog.languages(), (QStringList{catalogText("Go"), catalogText("TypeScript")}));
    EXPECT_EQ(catalog.databases(), QStringList{catalogText("PostgreSQL")});

    // An object without a "templates" list reads as an empty catalogue and does not throw.
    EXPECT_TRUE(TemplateCatalog::parse(catalogText(R"({"other": []})")).templates.isEmpty());
    // A bare array is accepted as well as the wrapped form.
    EXPECT_EQ(
        TemplateCatalog::parse(catalogText(R"([{"id": "z", "files": [{"path": "p", "content": "c"}]}])"))
            .templates.size(),
        1);
}

TEST(TemplateCatalogTest, ParseFailures) {
    // A title or a file language of the wrong type fails the whole parse, unlike a platforms value
    // that is not a list or a file that is not an object, which are passed over.
    for (const char* text : {"{", R"([{"id": "z", "title": 5, "files": [{"path": "p", "content": "c"}]}])",
                             R"([{"id": "z", "files": [{"path": "p", "content": "c", "language": 1}]}])"}) {
        EXPECT_THROW(TemplateCatalog::parse(catalogText(text)), AppException) << text;
    }
}

TEST(TemplateCatalogTest, QueryTerms) {
    struct Case {
        const char* query;
        // Compared as a list, so order counts: a word comes first and its synonyms right after it,
        // as in pruebas, test, tests, testing. Words are lower-cased and lose their accents. "x"
        // gives nothing, yet "c#" stays, so "de" and "la" are not dropped for having two
        // characters.
        QStringList terms;
    } cases[] = {
        {"Pruebas de integración",
         {catalogText("pruebas"), catalogText("test"), catalogText("tests"), catalogText("testing"),
          catalogText("integracion")}},
        {"x", {}},
        {"c#", {catalogText("c#")}},
        {"C++ API", {catalogText("c++"), catalogText("api"), catalogText("rest")}},
        {"i18n, la base", {catalogText("i18n"), catalogText("base"), catalogText("database")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_expandQuery(catalogText(c.query)), c.terms) << c.query;
}

TEST(TemplateCatalogTest, FilterCombinesSelectorsAndTerms) {
    const TemplateCatalog catalog = TemplateCatalog::parse(catalogText(kCatalog));
    // Keeps the order of the result, so the comparisons below also check that filtering preserves
    // catalogue order.
    const auto ids = [](const QList<CodeTemplate>& list) {
        QStringList out;
        for (const CodeTemplate& t : list)
            out << t.id;
        return out;
    };
    EXPECT_EQ(ids(catalog.filtered({}, {}, {})), (QStringList{catalogText("a"), catalogText("b")}));
    // Entry b is absent although its source says "web", since that value was not a list and was
    // read as no platforms.
    EXPECT_EQ(ids(catalog.filtered(catalogText("web"), {}, {})), QStringList{catalogText("a")});
    EXPECT_TRUE(catalog.filtered(catalogText("backend"), {}, {}).isEmpty());  // exact text
    EXPECT_EQ(ids(catalog.filtered({}, catalogText("Go"), {})), QStringList{catalogText("b")});
    EXPECT_EQ(ids(catalog.filtered({}, {}, catalogText("PostgreSQL"))), QStringList{catalogText("a")});
    // Any term is enough; Spanish words reach English tags through their synonyms.
    EXPECT_EQ(ids(catalog.filtered({}, {}, {}, catalogText("contenedor pruebas"))),
              (QStringList{catalogText("a"), catalogText("b")}));
    EXPECT_EQ(ids(catalog.filtered({}, {}, {}, catalogText("despliegue"))), QStringList{catalogText("b")});
    // Selectors and terms must both hold: a has the platform but not the word, b the word but not
    // the platform.
    EXPECT_EQ(ids(catalog.filtered(catalogText("web"), {}, {}, catalogText("docker"))), QStringList{});
    // A query that yields no terms does not filter at all, so both templates come back.
    EXPECT_EQ(catalog.filtered({}, {}, {}, catalogText("z")).size(), 2);  // no terms
}

TEST(TemplateCatalogTest, ShippedCatalogueLoads) {
    const QString path = QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/templates/catalog.json");
    const TemplateCatalog catalog = TemplateCatalog::loadFrom(path);
    // A lower bound, so adding templates to the shipped catalogue does not break the test.
    EXPECT_GE(catalog.templates.size(), 12);
    EXPECT_THROW(TemplateCatalog::loadFrom(QDir::tempPath() + catalogText("/no-such-catalog.json")),
                 AppException);
}

}  // namespace
}  // namespace vx::app
