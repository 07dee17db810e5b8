// The project-template library: catalogue shapes, the sync against a loopback
// catalogue server with the real core's evaluation, imports and the merge.
#include <gtest/gtest.h>

#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "services/remote_hosts.h"
#include "services/resource_library.h"
#include "services/studio_data.h"
#include "services/template_catalog.h"
#include "services/template_customize.h"
#include "services/template_library.h"
#include "services/vpp_package/vpp.h"
#include "services/vpp_package/vpp_fixture.h"
#include "support/https_fake.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// Milliseconds, and an upper bound: the waits return as soon as their condition holds. It has to
// stay well above the sync limit set in SetUp, because the stalled cases run until that limit.
constexpr int kLibraryWait = 15'000;
const QByteArray kPath = QByteArrayLiteral("/datos/project_templates.json");

// A missing fixture gives an empty object instead of a crash, so the problem shows up as failed
// expectations in the tests that use it.
Json cleanDesign() {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_clean_design.json"));
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    return Json::parse(file.readAll().toStdString());
}

// A readable entry; `document` defaults to one the evaluation finds no fault in.
Json entry(const char* id, const QStringList& types, const char* name, std::optional<Json> document = {}) {
    Json types_ = Json::array();
    for (const QString& t : types)
        types_.push_back(t.toStdString());
    // Writes out the whole set of members, so a test can make an entry unreadable by erasing a
    // single one, as Imports does with "skills". The one name serves both languages.
    return {{"id", id},
            {"types", types_},
            {"name_es", name},
            {"name_en", name},
            {"summary_es", "resumen"},
            {"summary_en", "summary"},
            {"expert_id", "e"},
            {"skills", Json::array()},
            {"pieces", Json::array()},
            {"mockups", Json::array()},
            {"resources", Json::array()},
            {"brief", Json::object()},
            {"document", document ? *document : cleanDesign()},
            {"customization", Json::array()}};
}

QByteArray libraryText(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

// Nested arrays, so deep(3) is "[[[]]]". From two levels on, the outermost array holds exactly one
// element, which is why the 128-level case below expects a count of 1.
QByteArray deep(int levels) {
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

QStringList templateIdsOf(const QList<ProjectTemplate>& list) {
    QStringList out;
    for (const ProjectTemplate& t : list)
        out << t.id;
    return out;
}

// Counting elements does not look at their shape: a good entry and the number 1 make 2. A missing
// or null list counts as 0, while a list of another kind is a failure. Nesting is accepted up to
// 128 levels and refused from 129.
TEST(TemplateCatalogShape, ElementsAndFailures) {
    const Json one = entry("a", {"web"}, "A");
    struct Case {
        const char* name;
        QByteArray text;
        int elements;  // -1: the reading fails
    } cases[] = {
        {"bare array", libraryText(Json::array({one, 1})), 2},
        {"wrapped array", libraryText(Json{{"plantillas", Json::array({one, 1})}}), 2},
        {"null list", R"({"plantillas": null})", 0},
        {"no list", "{}", 0},
        {"a number", "1", -1},
        {"a list of another kind", R"({"plantillas": {"a": 1}})", -1},
        {"not JSON", "[", -1},
        {"129 levels", deep(129), -1},
        {"10^5 levels", deep(100'000), -1},
        {"128 levels", deep(128), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.elements < 0) {
            EXPECT_THROW(TemplateLibrary::catalogElements(c.text), std::runtime_error);
        } else {
            EXPECT_EQ(TemplateLibrary::catalogElements(c.text).size(), c.elements);
        }
    }
    // Unreadable entries of a catalogue are skipped without a word.
    EXPECT_EQ(
        templateIdsOf(TemplateLibrary::readCatalog(libraryText(Json::array({one, 1, Json{{"id", "x"}}})))),
        QStringList{"a"});
}

// Gives each test its own temporary directory, catalogue server, core and asset file. A test sets
// the route first and then calls load(), because loading already runs a sync against that server.
class TemplateLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        core = VermiluxCore::loadFrom(testing::realCorePath());
        core->open(dir.filePath(QStringLiteral("vermilux.db")));
        RemoteHosts hosts;
        hosts.catalogueServer = fake.base();
        // The hosts are set through a free function, not on the library, so they outlive the test.
        // TearDown puts the defaults back.
        setRemoteHosts(hosts);
        sources.assetFile = dir.filePath(QStringLiteral("catalog.json"));
        sources.schemas = testing::shippedSchemas();
        sources.limitMillis = 2000;  // the stalled cases wait it out
        // These two entries are the baseline of the tests: "web" and "api" stay first in the lists
        // below unless a test rewrites the file. They share the type "pwa", which the filter cases
        // rely on.
        writeAsset(Json{{"plantillas", Json::array({entry("web", {"web", "pwa"}, "Tienda Web"),
                                                    entry("api", {"pwa", "api"}, "Servicio")})}});
    }
    void TearDown() override {
        setRemoteHosts({});
        // SetUp may have stopped before the core was loaded, and TearDown still runs when a fatal
        // assertion ended it.
        if (core) core->close();
    }

    // Returns void because ASSERT_TRUE needs that; a failure leaves this helper, not its caller.
    // The file is flushed and closed when the local QFile goes out of scope.
    void writeAsset(const Json& catalog) {
        QFile file(sources.assetFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(libraryText(catalog));
    }

    // Turns the asynchronous load into a blocking call by running the event loop until the
    // callback sets done. The callback writes to locals of this call, so it has to come before the
    // return. A failed load gives a null library, and its message goes to error when the caller
    // passes one.
    std::unique_ptr<TemplateLibrary> load(QString* error = nullptr) {
        std::unique_ptr<TemplateLibrary> library;
        bool done = false;
        TemplateLibrary::load(
            *core, &owner,
            [&](std::unique_ptr<TemplateLibrary> l, const QString& e) {
                library = std::move(l);
                if (error) *error = e;
                done = true;
            },
            sources);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kLibraryWait));
        return library;
    }

    // Starts a sync and runs the event loop until its report arrives. It suits a sync that does
    // report; one that a newer sync replaces never calls back, so that test calls library->sync
    // directly.
    TemplateSyncReport sync(TemplateLibrary& library) {
        std::optional<TemplateSyncReport> report;
        library.sync([&](const TemplateSyncReport& r) { report = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, kLibraryWait));
        return report.value_or(TemplateSyncReport{});
    }

    // Members are destroyed in reverse order, so this directory, which holds the database and the
    // asset file, is removed after the core and the server are gone.
    QTemporaryDir dir;
    HttpsFake fake;
    std::unique_ptr<VermiluxCore> core;
    TemplateLibrarySources sources;
    QObject owner;
};

TEST_F(TemplateLibraryTest, RemoteEntriesAreEvaluatedOneByOne) {
    // Without its style the design still yields findings, but none that blocks, so the entry
    // "warn" is accepted.
    Json warningsOnly = cleanDesign();
    warningsOnly["architecture"].erase("style");
    const Json catalog = Json::array({
        entry("web", {"web"}, "Tienda remota"),
        1,
        Json{{"name_es", "x"}},
        entry("bad", {"web"}, "Mala", Json{{"identity", {{"name", "Mala"}}}}),
        Json{{"id", 5}},
        entry("warn", {"api"}, "Avisos", warningsOnly),
    });
    fake.route(kPath, {200, libraryText(catalog)});
    const std::unique_ptr<TemplateLibrary> library = load();
    ASSERT_TRUE(library);
    const TemplateSyncReport& report = library->lastSync();
    EXPECT_TRUE(report.synced);
    EXPECT_EQ(report.error, QString());
    // Of the six entries, "web" and "warn" pass. The other four are refused one by one, without
    // failing the sync, and are listed in catalogue order. An entry without a readable shape is
    // named by whatever id it has, even the number 5.
    EXPECT_EQ(report.accepted, 2);
    EXPECT_EQ(report.rejected, (QStringList{"entrada sin forma de objeto", "(sin id): esquema inválido",
                                            "bad: identity.scope.missing", "5: esquema inválido"}));
    // The remote entry takes the asset entry's place; a variant takes it again.
    EXPECT_EQ(templateIdsOf(library->all()), (QStringList{"web", "api", "warn"}));
    EXPECT_EQ(library->all()[0].nameEs, QStringLiteral("Tienda remota"));
    EXPECT_FALSE(library->isLocal("web"));
    ProjectTemplate variant = library->all()[0];
    variant.nameEs = QStringLiteral("Mía");
    // The variant has the same id as the remote entry, so it takes over the slot at index 0 and
    // the length of the list does not change.
    library->addUserVariant(variant);
    EXPECT_EQ(templateIdsOf(library->all()), (QStringList{"web", "api", "warn"}));
    EXPECT_EQ(library->all()[0].nameEs, QStringLiteral("Mía"));
    EXPECT_TRUE(library->isLocal("web"));
    // value(0) gives an empty request if none was made, so the comparison fails instead of reading
    // out of range.
    EXPECT_EQ(fake.requests().value(0).headers.value("user-agent"), QByteArray("Vermilux-Studio/templates"));
}

TEST_F(TemplateLibraryTest, ABareArrayAndTheWrappedFormGiveOneLibrary) {
    const Json entries = Json::array({entry("r1", {"api"}, "Uno"), entry("web", {"web"}, "Otra")});
    fake.route(kPath, {200, libraryText(entries)});
    const auto bare = load();
    fake.route(kPath, {200, libraryText(Json{{"plantillas", entries}})});
    const auto wrapped = load();
    ASSERT_TRUE(bare && wrapped);
    EXPECT_EQ(templateIdsOf(bare->all()), templateIdsOf(wrapped->all()));
    // Equal ids alone would prove little: if neither catalogue had been read, both libraries would
    // hold just the asset entries. The counts show that both entries were taken each time.
    EXPECT_EQ(bare->lastSync().accepted, 2);
    EXPECT_EQ(wrapped->lastSync().accepted, 2);
}

// Separates three results of a sync. A catalogue that reads, even as an empty list, replaces the
// remote entries. A 404 or a blank body is no error but leaves the earlier ones in place. A body
// that cannot be read, or does not arrive in time, sets an error and leaves them too.
TEST_F(TemplateLibraryTest, SyncOutcomes) {
    struct Case {
        const char* name;
        const char* error;  // checked when not null
        HttpsFake::Response response;
        bool errorSet;
        bool decoded = false;  // the catalogue read: its (empty) list replaces the remote entries
    } cases[] = {
        {"empty list", "", {200, R"({"plantillas": null})"}, false, true},
        {"no list", "", {200, "{}"}, false, true},
        {"not found", "", {404, libraryText(Json::array({entry("x", {"web"}, "X")}))}, false},
        {"blank body", "", {200, "  \n"}, false},
        {"not JSON", "JSON ilegible", {200, "{"}, true},
        {"too deep", "JSON ilegible", {200, deep(100'000)}, true},
        {"a number", "JSON ilegible", {200, "1"}, true},
        {"not UTF-8", nullptr, {200, "[\"\xff\"]"}, true},
        {"stalled", nullptr, HttpsFake::Response(200, {}, {}, true, {}, -1, true), true},
        {"body held", nullptr, HttpsFake::Response(200, "[1, 2, 3]", {}, true, {}, 2), true},
    };
    const HttpsFake::Response two(
        200, libraryText(Json::array({entry("r1", {"api"}, "Uno"), entry("r2", {"api"}, "Dos")})));
    fake.route(kPath, two);
    const auto library = load();
    ASSERT_TRUE(library);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two remote entries first; only a catalogue that reads replaces them.
        fake.route(kPath, two);
        // Puts r1 and r2 back before each case, since a case that reads an empty list has just
        // removed them.
        ASSERT_EQ(sync(*library).accepted, 2);
        fake.route(kPath, c.response);
        const TemplateSyncReport report = sync(*library);
        // True after a failure as well, so this flag does not say whether the catalogue was read;
        // the error does.
        EXPECT_TRUE(report.synced);
        EXPECT_EQ(report.accepted, 0);
        EXPECT_TRUE(report.rejected.isEmpty());
        EXPECT_EQ(!report.error.isEmpty(), c.errorSet) << report.error.toStdString();
        if (c.error) {
            EXPECT_EQ(report.error, QString::fromUtf8(c.error));
        }
        EXPECT_EQ(templateIdsOf(library->all()),
                  c.decoded ? (QStringList{"web", "api"}) : (QStringList{"web", "api", "r1", "r2"}));
    }
    // A catalogue that drops an entry drops it from the library.
    fake.route(kPath, {200, libraryText(Json::array({entry("r2", {"api"}, "Dos")}))});
    EXPECT_EQ(sync(*library).accepted, 1);
    EXPECT_EQ(templateIdsOf(library->all()), (QStringList{"web", "api", "r2"}));
}

// The cap counts entries read, not entries accepted. Indexes 0 to 499 are read, index 3 is a
// number and is refused, which leaves 499. The refused entry does not make room for r500.
TEST_F(TemplateLibraryTest, AtMost500ServedEntriesAreRead) {
    Json catalog = Json::array();
    for (int i = 0; i < 501; ++i)
        catalog.push_back(i == 3 ? Json(1) : entry(("r" + std::to_string(i)).c_str(), {"api"}, "R"));
    fake.route(kPath, {200, libraryText(catalog)});
    const auto library = load();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->lastSync().accepted, 499);
    EXPECT_EQ(library->lastSync().rejected, QStringList{"entrada sin forma de objeto"});
    const QStringList ids = templateIdsOf(library->all());
    EXPECT_TRUE(ids.contains(QStringLiteral("r499")));
    EXPECT_FALSE(ids.contains(QStringLiteral("r500")));
}

TEST_F(TemplateLibraryTest, OnlyTheNewestSyncIsKept) {
    // The library starts with no remote entries, and this load accounts for the first of the two
    // requests counted below.
    fake.route(kPath, {404});
    const auto library = load();
    ASSERT_TRUE(library);
    // The first sync's catalogue stalls after a few bytes until its limit.
    fake.route(kPath, HttpsFake::Response(200, libraryText(Json::array({entry("old", {"api"}, "Vieja")})), {},
                                          true, {}, 10));
    bool firstDone = false;
    library->sync([&](const TemplateSyncReport&) { firstDone = true; });
    // The route may change only once the server has the first sync's request; otherwise that sync
    // could be given the new catalogue and there would be nothing stale to discard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.requests().size() == 2; }, kLibraryWait));
    fake.route(kPath, {200, libraryText(Json::array({entry("new", {"api"}, "Nueva")}))});
    EXPECT_EQ(sync(*library).accepted, 1);
    // Past the first one's limit: it ends, and nothing of it is kept.
    QTest::qWait(sources.limitMillis + 500);
    // A sync that a newer one replaced does not report at all, not even as a failure.
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(templateIdsOf(library->all()), (QStringList{"web", "api", "new"}));
    EXPECT_EQ(library->lastSync().accepted, 1);
}

TEST_F(TemplateLibraryTest, ALibraryGoneBeforeItsCatalogueIsReadIsNotCalledBack) {
    Json catalog = Json::array();
    // Enough entries for their evaluation to last a while, so the library can be destroyed in the
    // middle of it.
    for (int i = 0; i < 400; ++i)
        catalog.push_back(entry(("r" + std::to_string(i)).c_str(), {"api"}, "R"));
    fake.route(kPath, {404});
    auto library = load();
    ASSERT_TRUE(library);
    fake.route(kPath, {200, libraryText(catalog)});
    bool called = false;
    library->sync([&](const TemplateSyncReport&) { called = true; });
    // Gone once the catalogue has arrived, while its entries are evaluated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->findChildren<QFutureWatcherBase*>().size() == 1; },
                                kLibraryWait));
    // The future watcher found among the library's children shows that background work is under
    // way at this point. Destroying the library must cut off its callback.
    library.reset();
    // Keeps the event loop running so that a late callback would have time to arrive and set the
    // flag.
    QTest::qWait(1500);
    EXPECT_FALSE(called);
}

TEST_F(TemplateLibraryTest, TheBodyCapIsAFailure) {
    // Has to be set before load(), which is what hands the sources to the library. The body served
    // next is far longer than 64 bytes.
    sources.maxBodyBytes = 64;
    fake.route(kPath, {200, libraryText(Json::array({entry("r1", {"api"}, "Uno")}))});
    const auto library = load();
    // Going over the cap fails the sync but not the load, so the library still opens with its
    // asset entries.
    ASSERT_TRUE(library);
    EXPECT_FALSE(library->lastSync().error.isEmpty());
    EXPECT_EQ(templateIdsOf(library->all()), (QStringList{"web", "api"}));
}

// This library was loaded while the asset was good. Its later syncs throw all the same, so a sync
// reads the asset file again instead of relying on what was loaded. The four bad files are broken
// JSON, a number, a list of the wrong kind and nesting that is too deep.
TEST_F(TemplateLibraryTest, AnUnreadableAssetFailsTheLoadAndLaterSyncs) {
    fake.route(kPath, {404});
    const auto library = load();
    ASSERT_TRUE(library);
    for (const QByteArray& bad :
         {QByteArray("{"), QByteArray("3"), QByteArray(R"({"plantillas": 1})"), deep(100'000)}) {
        SCOPED_TRACE(bad.left(20).toStdString());
        QFile file(sources.assetFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
        // The file object is still in scope during the load below, so it has to be closed here for
        // its content to reach the disk first.
        file.close();
        QString error;
        EXPECT_FALSE(load(&error));
        EXPECT_FALSE(error.isEmpty());
        // The exception leaves the call to sync itself; it is not delivered through the report.
        EXPECT_THROW(library->sync([](const TemplateSyncReport&) {}), std::runtime_error);
    }
    sources.assetFile = dir.filePath(QStringLiteral("missing.json"));
    EXPECT_FALSE(load());
}

TEST_F(TemplateLibraryTest, FilterAndTypes) {
    fake.route(kPath, {404});
    const auto library = load();
    ASSERT_TRUE(library);
    // A copy of "api" that keeps its Spanish summary. With new names and types, the word WEB
    // remains in the English summary alone, so a match on "web" has to come from there.
    ProjectTemplate other = library->all()[1];
    other.id = QStringLiteral("crm");
    other.types = QStringList{"gestión"};
    other.nameEs = other.nameEn = QStringLiteral("CRM");
    other.summaryEn = QStringLiteral("A WEB back office");
    library->addUserVariant(other);
    struct Case {
        // The query is trimmed and ignores case, while the type must match exactly, so "Pwa" finds
        // nothing. Both have to hold: "servicio" with "pwa" finds "api", but with "web" it finds
        // nothing.
        const char* query;
        const char* type;
        QStringList ids;
    } cases[] = {
        {" WEB ", "", {"web", "crm"}},  // a name, a type and a summary
        {"", "pwa", {"web", "api"}},
        {"", "", {"web", "api", "crm"}},
        {"servicio", "pwa", {"api"}},
        {"servicio", "web", {}},
        {"", "Pwa", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(templateIdsOf(library->filtered(QString::fromUtf8(c.query), QString::fromUtf8(c.type))),
                  c.ids);
    }
    // Types come in order of first appearance and without repeats: "pwa" is in two templates and
    // is listed once.
    EXPECT_EQ(library->types(), (QStringList{"web", "pwa", "api", "gestión"}));
}

TEST_F(TemplateLibraryTest, Imports) {
    fake.route(kPath, {404});
    const auto library = load();
    ASSERT_TRUE(library);
    const Json design = cleanDesign();
    // Builds a package in memory around the clean design. The template entry is the one thing that
    // varies, and without it the package can be inspected but not imported.
    const auto package = [&](std::optional<Json> templateEntry) {
        VppBuildOptions options;
        options.templateEntry = std::move(templateEntry);
        const VppBuild build = Vpp::build(design, QStringLiteral("web"), QStringLiteral("Tienda"),
                                          QStringLiteral("web-app"), options);
        return Vpp::exportZip(build.files);
    };

    const TemplateImportReport noTemplate = library->importBytes(package(std::nullopt), "t.vpp");
    EXPECT_FALSE(noTemplate.projectTemplate);
    EXPECT_EQ(noTemplate.error, QStringLiteral("El paquete no incluye vermilux/template.json: es "
                                               "inspeccionable pero no importable como plantilla"));
    EXPECT_EQ(noTemplate.errors, QStringList{"import.no_template"});

    Json first = entry("web", {"web"}, "Primera");
    // The upper-case extension is deliberate: it is recognised like "t.vpp".
    const TemplateImportReport accepted = library->importBytes(package(first), "t.VPP");
    ASSERT_TRUE(accepted.projectTemplate);
    EXPECT_FALSE(accepted.error);
    EXPECT_TRUE(accepted.errors.isEmpty());
    EXPECT_TRUE(library->isLocal("web"));

    // A legacy file with the same id replaces the variant.
    const TemplateImportReport legacy =
        library->importBytes(libraryText(entry("web", {"web"}, "Segunda")), "t.json");
    ASSERT_TRUE(legacy.projectTemplate);
    // Still one variant: the import with the same id replaced the earlier one and did not add a
    // second.
    EXPECT_EQ(library->userVariants.size(), 1);
    EXPECT_EQ(library->all()[0].nameEs, QStringLiteral("Segunda"));

    Json unreadable = entry("z", {"web"}, "Z");
    unreadable.erase("skills");
    const TemplateImportReport bad = library->importBytes(libraryText(unreadable), "z.json");
    EXPECT_FALSE(bad.projectTemplate);
    // An entry with the wrong shape is explained in error, with no codes in errors. Package
    // problems, such as the missing template above or the broken zip below, do give a code.
    EXPECT_TRUE(bad.errors.isEmpty());
    ASSERT_TRUE(bad.error);
    EXPECT_TRUE(bad.error->startsWith(QStringLiteral("esquema inválido: "))) << bad.error->toStdString();

    const TemplateImportReport broken = library->importBytes("PK-not-a-zip", "z.zip");
    EXPECT_FALSE(broken.projectTemplate);
    EXPECT_EQ(broken.errors.value(0), QStringLiteral("zip.unreadable"));
    // Neither failed import touched the variants already held.
    EXPECT_EQ(library->userVariants.size(), 1);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// A file that cannot be opened gives empty bytes, so the failure appears in the reader that
// receives them.
QByteArray shipped(const char* path) {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/") + QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(TemplateLibraryTest, ShippedTemplatesAreCleanUnderEveryOptionAndNameRealIds) {
    const QList<ProjectTemplate> templates =
        TemplateLibrary::readCatalog(shipped("project_templates/catalog.json"));
    // Keeps the loops below from passing over an empty list without checking anything.
    ASSERT_GE(templates.size(), 3);
    const StudioData studio = StudioData::parse(
        shipped("experts/catalog.json"), shipped("mockups/catalog.json"),
        TemplateCatalog::parse(QString::fromUtf8(shipped("templates/catalog.json"))).templates);
    const ResourceLibrary resources = ResourceLibrary::parse(shipped("resources/catalog.json"));
    QSet<QString> skillNames;
    // Has to come before listSkills: the database was created for this test, and seeding is what
    // fills it with the skills that the templates name.
    core->skillSeed();
    for (const SkillSummary& skill : core->listSkills())
        skillNames.insert(skill.name);

    for (const ProjectTemplate& t : templates) {
        SCOPED_TRACE(t.id.toStdString());
        EXPECT_TRUE(studio.expert(t.expertId));
        for (const QString& id : t.mockups)
            EXPECT_TRUE(studio.mockup(id)) << id.toStdString();
        for (const QString& id : t.pieces)
            EXPECT_TRUE(studio.codeTemplate(id)) << id.toStdString();
        for (const QString& id : t.resources)
            EXPECT_TRUE(resources.find(id)) << id.toStdString();
        for (const QString& name : t.skills)
            EXPECT_TRUE(skillNames.contains(name)) << name.toStdString();

        // The starting answers take the recommended option of each question, or none if there is
        // no recommendation, and use the template's name where there is a text field.
        TemplateAnswers defaults;
        for (const TemplateQuestion& q : t.customization) {
            const TemplateOption* recommended = q.recommended();
            defaults.insert(q.id, {recommended ? std::optional(recommended->id) : std::nullopt,
                                   q.textField ? t.nameEs : QString()});
        }
        // Changes one answer at a time and does not try the combinations. Three questions with
        // three options each give 1 + 9 = 10 variants, not 27, so a conflict between two options
        // that are not recommended would not show up here.
        QList<TemplateAnswers> variants{defaults};
        for (const TemplateQuestion& q : t.customization) {
            for (const TemplateOption& option : q.options) {
                // Starts again from the defaults for each option, so changes do not pile up; the
                // text of the answer stays as it was.
                TemplateAnswers answers = defaults;
                answers[q.id].optionId = option.id;
                variants << answers;
            }
        }
        for (const TemplateAnswers& answers : variants) {
            const Json document = customizedDocument(t, answers);
            // Only blocking findings fail the test; warnings are let through, as they are for
            // catalogue entries in a sync. The loop refers to a member of a temporary result,
            // which stays alive until the loop ends.
            for (const Finding& finding : core->evaluatePromptProject(document).findings)
                EXPECT_FALSE(isBlocking(finding)) << finding.code.toStdString();
        }
    }
}

}  // namespace
}  // namespace vx::app
