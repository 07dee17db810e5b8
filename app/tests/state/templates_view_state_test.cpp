// The code-pieces screen's state: loading (and not loading once gone), the
// filters with the query, "Clear filters" and the all-files text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <memory>

#include "common/core_exception.h"
#include "common/json_parse.h"
#include "state/templates_view_state.h"

namespace vx::app {
namespace {

// Drives a TemplatesViewState built from a loader lambda, with the event loop turned by hand. The
// constructor only schedules the load, so each test decides through processEvents when the
// catalogue or the loader's error arrives. After that the setters narrow what _visible and
// visibleIndexes return, and the changed signal is counted to show which calls altered the state.
// The last test leaves the state aside and checks the text templateAllFiles builds from one
// template.
QString templatesText(const char* text) {
    return QString::fromUtf8(text);
}

// The entries overlap on purpose, so a single filter can keep one or two of them: "web" matches
// auth and ci, "TypeScript" matches auth and queue. queue has no database and ci no languages, so
// a filter on a missing field has to leave that entry out.
const char* kTemplatesCatalog = R"([
  {"id": "auth", "title": "Login", "kind": "scaffold", "platforms": ["web"], "languages": ["TypeScript"],
   "database": "PostgreSQL", "tags_es": ["autenticación"], "files": [{"path": "a.ts", "content": "A"}]},
  {"id": "queue", "title": "Worker", "platforms": ["backend"], "languages": ["Go", "TypeScript"],
   "gives": ["colas con reintentos"], "files": [{"path": "w.go", "content": "B"}]},
  {"id": "ci", "title": "Pipeline", "kind": "config", "platforms": ["web", "backend"], "database": "SQLite",
   "technologies": ["docker"], "files": [{"path": "ci.yml", "content": "C"}]}
])";

TemplateCatalog catalog() {
    return TemplateCatalog::parse(templatesText(kTemplatesCatalog));
}

// A state whose catalogue is in place.
std::unique_ptr<TemplatesViewState> loaded() {
    auto state = std::make_unique<TemplatesViewState>([] { return catalog(); });
    // One turn of the loop runs the scheduled load. Without it the state would still be loading
    // and callers would filter an empty list.
    QCoreApplication::processEvents();
    return state;
}

QStringList ids(const QList<CodeTemplate>& templates) {
    QStringList out;
    for (const CodeTemplate& t : templates)
        out.append(t.id);
    return out;
}

TEST(TemplatesViewStateTest, LoadsOnTheNextTurn) {
    int calls = 0;
    TemplatesViewState state([&] {
        ++calls;
        return catalog();
    });
    // Attached after the constructor and before the loop turns, so the single signal counted below
    // is the one the load emits when it ends.
    QSignalSpy changed(&state, &TemplatesViewState::changed);
    EXPECT_TRUE(state.loading());
    EXPECT_TRUE(state._visible().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.loadError(), QString());
    ASSERT_TRUE(state.catalog().has_value());
    EXPECT_EQ(ids(state._visible()),
              (QStringList{templatesText("auth"), templatesText("queue"), templatesText("ci")}));
    EXPECT_EQ(changed.count(), 1);
}

TEST(TemplatesViewStateTest, FailedLoadKeepsItsText) {
    TemplatesViewState state([]() -> TemplateCatalog {
        // The loader reports failure by throwing; the state has to catch it inside the event loop
        // and keep the message word for word.
        throw AppException(templatesText("no se pudo leer el catálogo de plantillas: No such file"));
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.loading());
    EXPECT_FALSE(state.catalog().has_value());
    EXPECT_EQ(state.loadError(), templatesText("no se pudo leer el catálogo de plantillas: No such file"));
    EXPECT_TRUE(state._visible().isEmpty());

    // A lone "{" is unfinished JSON, so here the parser itself fails. Only the prefix is compared,
    // since the rest is the parser's own wording.
    TemplatesViewState bad([] { return TemplateCatalog::parse(templatesText("{")); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(bad.loadError().startsWith(templatesText("catálogo de plantillas no válido: ")));
}

TEST(TemplatesViewStateTest, NoLoadOnceGone) {
    int calls = 0;
    {
        // The inner scope destroys the state while its load is still scheduled. The loader
        // captures calls by reference, so a load that ran later would show in the count.
        TemplatesViewState state([&] {
            ++calls;
            return catalog();
        });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(TemplatesViewStateTest, FiltersAndQueryCombine) {
    // An empty string in a filter column means no filter, and expected lists the ids in catalogue
    // order. Filters are joined with "and": "backend" leaves queue and ci, then "TypeScript"
    // leaves queue alone.
    struct Case {
        const char* platform;
        const char* language;
        const char* database;
        const char* query;
        QStringList expected;
    } cases[] = {
        {"", "", "", "", {templatesText("auth"), templatesText("queue"), templatesText("ci")}},
        {"web", "", "", "", {templatesText("auth"), templatesText("ci")}},
        {"Web", "", "", "", {}},  // exact text
        {"", "TypeScript", "", "", {templatesText("auth"), templatesText("queue")}},
        {"", "", "SQLite", "", {templatesText("ci")}},
        {"backend", "TypeScript", "", "", {templatesText("queue")}},
        {"", "", "", "autenticacion", {templatesText("auth")}},  // a Spanish tag, accents folded
        {"", "", "", "colas", {templatesText("queue")}},
        {"", "", "", "docker login", {templatesText("auth"), templatesText("ci")}},  // either term
        {"web", "", "", "worker", {}},
        {"",
         "",
         "",
         "x",
         {templatesText("auth"), templatesText("queue"), templatesText("ci")}},  // too short to be a term
    };
    for (const Case& c : cases) {
        // A fresh state for each row, so no filter carries over from the row before.
        const auto state = loaded();
        state->setPlatformFilter(templatesText(c.platform));
        state->setLanguageFilter(templatesText(c.language));
        state->setDatabaseFilter(templatesText(c.database));
        state->setQuery(templatesText(c.query));
        const QString row = QStringLiteral("%1|%2|%3|%4").arg(c.platform, c.language, c.database, c.query);
        EXPECT_EQ(ids(state->_visible()), c.expected) << row.toStdString();
        QStringList byIndex;
        // visibleIndexes gives positions in the whole catalogue, not in the filtered list. For
        // "web" these are 0 and 2, and looking them up must give the same ids as _visible.
        for (int index : state->visibleIndexes())
            byIndex.append(state->catalog()->templates[index].id);
        EXPECT_EQ(byIndex, c.expected) << row.toStdString();
    }
}

TEST(TemplatesViewStateTest, ClearFiltersResetsEverythingAtOnce) {
    using Setter = void (TemplatesViewState::*)(const QString&);
    // The four setters share one signature, so a member pointer lets the same sequence run on each
    // of them alone.
    const Setter setters[] = {&TemplatesViewState::setQuery, &TemplatesViewState::setPlatformFilter,
                              &TemplatesViewState::setLanguageFilter, &TemplatesViewState::setDatabaseFilter};
    for (Setter setter : setters) {
        const auto state = loaded();
        EXPECT_FALSE(state->filtered());
        // Created after loaded() has turned the loop, so the load's own signal is not in the
        // count.
        QSignalSpy changed(state.get(), &TemplatesViewState::changed);
        (state.get()->*setter)(templatesText("web"));
        (state.get()->*setter)(templatesText("web"));  // the same value again changes nothing
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(state->filtered());
        state->_clearFilters();
        // Clearing emits once for the whole reset, not once per field: the count goes from 1 to 2.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_FALSE(state->filtered());
        EXPECT_EQ(state->query(), QString());
        EXPECT_EQ(state->platformFilter(), QString());
        EXPECT_EQ(state->languageFilter(), QString());
        EXPECT_EQ(state->databaseFilter(), QString());
        state->_clearFilters();  // nothing left to clear
        EXPECT_EQ(changed.count(), 2);
    }
}

TEST(TemplatesViewStateTest, AllFilesText) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"id": "t", "files": [{"path": "a.txt", "content": "A"}, {"path": "b.txt", "content": "B"}]})",
         "// a.txt\nA\n\n// b.txt\nB\n\n"},
        // A content that ends with a line break keeps it; the separator follows.
        {R"({"id": "t", "files": [{"path": "a.txt", "content": "A\n"}]})", "// a.txt\nA\n\n\n"},
    };
    for (const Case& c : cases) {
        // Each file becomes "// path", a line break, the content and then two line breaks, the
        // last file included. Content "A\n" therefore ends in three breaks.
        const auto t = CodeTemplate::fromJson(parseOrderedJson(c.json));
        ASSERT_TRUE(t.has_value()) << c.json;
        EXPECT_EQ(templateAllFiles(*t), templatesText(c.expected)) << c.json;
    }
}

}  // namespace
}  // namespace vx::app
