// The project-templates screen's state against the real core, a loopback
// catalogue server and the shipped studio catalogues: the initial load, the
// status line, the import notices and the review's contents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/vpp_package/vpp.h"
#include "state/app_state.h"
#include "state/project_templates_view_state.h"
#include "support/https_fake.h"
#include "support/template_catalogues.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// Each test scripts its answer on this path before calling load(), because building the state is
// what starts the first catalogue fetch.
const QByteArray kPath = QByteArrayLiteral("/datos/project_templates.json");

// A fixture that cannot be opened gives an empty object instead of a failure here, so a wrong
// fixture directory only shows later, in the assertions that count on an accepted document or a
// built package.
Json cleanDesign() {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_clean_design.json"));
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    return Json::parse(file.readAll().toStdString());
}

// Known and unknown values are mixed on purpose: "cohete" is no listed type and "no-such-piece" no
// listed piece, and ReviewAndLookups expects both to come through as written. Without a document
// argument the entry carries the clean design and is accepted; passing another one is how a test
// gets a rejected entry.
Json entry(const char* id, std::optional<Json> document = {}) {
    return {{"id", id},
            {"types", {"web", "cohete"}},
            {"name_es", std::string("Plantilla ") + id},
            {"name_en", std::string("Template ") + id},
            {"summary_es", "resumen"},
            {"summary_en", "summary"},
            {"expert_id", "exp-saas-web"},
            {"skills", {"unit-testing"}},
            {"pieces", {"ts-express-api", "no-such-piece"}},
            {"mockups", {"pm-login"}},
            {"resources", {"iconos-lineales"}},
            {"brief", Json::object()},
            {"document", document ? *document : cleanDesign()},
            {"customization", Json::array()}};
}

// The objects hang on each other by raw pointer: the view state uses appState, which uses core.
// load() is left to the tests, so that each can first script the server or change the sources.
class ProjectTemplatesStateTest : public ::testing::Test {
protected:
    // The language is set again for each test because it is shared by the whole process and some
    // tests switch it. AppState gets the core alone; the null second argument is the AI
    // controller's place.
    void SetUp() override {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        core = VermiluxCore::loadFrom(testing::realCorePath());
        core->open(dir.filePath(QStringLiteral("vermilux.db")));
        appState = std::make_unique<AppState>(core.get(), nullptr, nullptr, nullptr);
        catalogues.emplace(fake.base());
        sources = testing::shippedTemplateSources();
    }
    // Users go before what they use: the view state, then the catalogues and the app state, and
    // the core is closed only when nothing holds its pointer any more.
    void TearDown() override {
        state.reset();
        catalogues.reset();
        appState.reset();
        core->close();
    }

    // Waiting ends on a library or on an error, so the failure test can share this helper. A
    // timeout is recorded but does not stop the test, which is why callers assert library() before
    // they use it.
    ProjectTemplatesViewState& load() {
        state = std::make_unique<ProjectTemplatesViewState>(appState.get(), sources);
        EXPECT_TRUE(QTest::qWaitFor([&] { return state->library() || state->loadError(); }, 15'000));
        return *state;
    }

    QTemporaryDir dir;
    HttpsFake fake;
    std::optional<testing::ShippedTemplateCatalogues> catalogues;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<ProjectTemplatesViewState> state;
    TemplateLibrarySources sources;
};

TEST_F(ProjectTemplatesStateTest, StatusLine) {
    // A document with a name and nothing else lacks its scope, which gives the
    // identity.scope.missing code expected in the status line.
    const Json bad = Json{{"identity", {{"name", "x"}}}};
    // Five entries, of which a, b and c pass and x and y are refused: these are the 3 and the 2 in
    // the expected lines.
    fake.route(
        kPath,
        {200,
         QByteArray::fromStdString(
             Json::array({entry("a"), entry("b"), entry("c"), entry("x", bad), entry("y", bad)}).dump())});
    ProjectTemplatesViewState& s = load();
    ASSERT_TRUE(s.library()) << s.loadError().value_or(QString()).toStdString();
    // The date comes from the recorded sync and not from the clock, so a run that crosses midnight
    // still compares equal.
    const QDate today = s.library()->lastSync().time.date();
    struct Case {
        const char* language;
        QString line;
    } cases[] = {
        {"en", "Portal synced: " + QLocale(QLocale::English).toString(today, "MMM d, yyyy") +
                   " portal template(s) · 3 · x: identity.scope.missing, y: identity.scope.missing portal "
                   "entry(ies) rejected by evaluation: 2"},
        {"es", QString::fromUtf8("Portal sincronizado: ") +
                   QLocale(QLocale::Spanish).toString(today, "d MMM yyyy") +
                   QString::fromUtf8(
                       " plantilla(s) del portal · 3 · x: identity.scope.missing, y: "
                       "identity.scope.missing entrada(s) del portal rechazada(s) por evaluación: 2")},
    };
    // No new sync runs between the rounds: the same result must be worded afresh in whichever
    // language is current when syncStatus() is called.
    for (const Case& c : cases) {
        AppLocalizations::setCurrent(QString::fromUtf8(c.language));
        EXPECT_EQ(s.syncStatus(), c.line);
    }
    AppLocalizations::setCurrent(QStringLiteral("en"));
    // Scripting the path again changes what the second sync meets. In spite of the 200, this
    // response must end in the line for a portal that did not respond.
    fake.route(kPath, HttpsFake::Response(200, {}, {}, true, {}, -1, true));
    // sync() only starts the work: syncing() is true on return, and the outcome needs the event
    // loop that qWaitFor runs.
    s.sync();
    EXPECT_TRUE(s.syncing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.syncing(); }, 15'000));
    EXPECT_EQ(s.syncStatus(),
              QStringLiteral("The portal did not respond; keeping the bundled base and last synced copy."));
    // The accepted count belongs to the latest attempt and drops to 0, while the library keeps
    // what the earlier one brought: three shipped entries plus a, b and c make the 6 below.
    EXPECT_EQ(s.library()->lastSync().accepted, 0);
    // The three accepted entries stay, after the shipped ones.
    EXPECT_EQ(s.library()->all().size(), 6);
}

// The missing asset file is what prevents a library here. The 404 alone would not, as
// ImportNotices gets its library with the same answer. The source has to be changed before load(),
// which hands it to the state.
TEST_F(ProjectTemplatesStateTest, AFailedAssetLoadShowsItsText) {
    sources.assetFile = dir.filePath(QStringLiteral("missing.json"));
    fake.route(kPath, {404});
    ProjectTemplatesViewState& s = load();
    EXPECT_FALSE(s.library());
    ASSERT_TRUE(s.loadError());
    EXPECT_FALSE(s.loadError()->isEmpty());
}

TEST_F(ProjectTemplatesStateTest, ImportNotices) {
    fake.route(kPath, {404});
    ProjectTemplatesViewState& s = load();
    ASSERT_TRUE(s.library());
    // The file is closed when the lambda returns, so its bytes are written out before an import
    // opens the path.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // With nullopt the package is built without a template entry, which makes it a valid package
    // that still cannot be imported as a template.
    const auto package = [&](std::optional<Json> templateEntry) {
        VppBuildOptions options;
        options.templateEntry = std::move(templateEntry);
        return Vpp::exportZip(Vpp::build(cleanDesign(), "web", "Tienda", "web-app", options).files);
    };
    // This id is also that of the first shipped entry, so the import must replace that entry and
    // not append another.
    const QString withTemplate = write("t.vpp", package(entry("tienda-online")));
    const QString without = write("n.vpp", package(std::nullopt));
    // An older template file whose types are no list: the reader raises on
    // the worker, and the notice says why.
    Json badTypes = entry("t");
    badTypes["types"] = "web";
    const QString raising = write("t.json", QByteArray::fromStdString(badTypes.dump()));
    // A pipe nobody writes to is refused at once, named as the template file
    // it was to be; an older template file nested 60,000 deep is refused.
    const QString pipe = dir.filePath("pipe.json");
    // Opening a pipe for reading normally blocks until someone writes to it. A reader that opened
    // this one would hold the worker, and the wait for the notice would time out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The braces balance, 60,000 on each side of the 1, so the text is well-formed JSON and only
    // its depth can be the reason for the refusal.
    const QString deep =
        write("deep.json", QByteArray("{\"a\":").repeated(60'000) + "1" + QByteArray(60'000, '}'));
    // An empty notice means that only the Spanish prefix is checked, as for the absent file. The
    // pipe's reason follows the language, while the reasons for the other refusals are Spanish
    // even after the English prefix.
    struct Case {
        const char* language;
        QString path;
        QString notice;
    } cases[] = {
        {"en", withTemplate,
         "Template \"Template tienda-online\" loaded and validated; it stays in your local catalog."},
        {"es", withTemplate,
         QString::fromUtf8(
             "Plantilla «Plantilla tienda-online» cargada y validada; queda en su catálogo local.")},
        {"en", without,
         "Package rejected: El paquete no incluye vermilux/template.json: es inspeccionable pero no "
         "importable "
         "como plantilla"},
        {"es", dir.filePath("absent.vpp"), QString()},
        {"en", raising, "Package rejected: 'types' debe ser una lista"},
        {"en", pipe,
         "Package rejected: Not a regular file, so it is not read: " + pipe +
             ". Choose a template file, not a folder, a pipe or a device."},
        {"es", pipe,
         QString::fromUtf8("No se aceptó el paquete: No es un archivo normal y no se lee: ") + pipe +
             QString::fromUtf8(
                 ". Elija un archivo de plantilla, no una carpeta, una tubería ni un dispositivo.")},
        {"en", deep, "Package rejected: JSON de entrada ilegible: anidamiento demasiado profundo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        AppLocalizations::setCurrent(QString::fromUtf8(c.language));
        // The spy is connected before the import starts, so no notice can be missed, and is new in
        // each round, so a size of 1 counts this import alone.
        QSignalSpy notices(&s, &ProjectTemplatesViewState::notice);
        // True means that the import was started, not that it succeeded: even the absent file
        // returns true and reports its failure through the notice.
        ASSERT_TRUE(s.importFile(c.path));
        // The file is read on a worker: importing until the notice, and no
        // second import meanwhile.
        EXPECT_TRUE(s.importing());
        EXPECT_FALSE(s.importFile(c.path));
        ASSERT_TRUE(notices.wait(15'000));
        ASSERT_EQ(notices.size(), 1);
        const QString notice = notices.first().first().toString();
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(notice.startsWith(QString::fromUtf8("No se aceptó el paquete: ")))
                << notice.toStdString();
        } else {
            EXPECT_EQ(notice.toStdString(), c.notice.toStdString());
        }
        EXPECT_FALSE(s.importing());
    }
    // The variant took the shipped entry's place.
    EXPECT_EQ(s.library()->all()[0].id, QStringLiteral("tienda-online"));
    // The refused imports that ran after the two good ones have left the imported template in
    // place.
    EXPECT_TRUE(s.library()->isLocal("tienda-online"));
}

TEST_F(ProjectTemplatesStateTest, ReviewAndLookups) {
    fake.route(kPath, {200, QByteArray::fromStdString(Json::array({entry("r")}).dump())});
    ProjectTemplatesViewState& s = load();
    ASSERT_TRUE(s.library());
    // Portal entries follow the shipped ones, so the only one served is the last.
    const ProjectTemplate t = s.library()->all().last();
    ASSERT_EQ(t.id, QStringLiteral("r"));
    const TemplateReviewData review = s.review(t);
    EXPECT_EQ(review.title, QStringLiteral("Template r"));
    // Only the wording and the scale are fixed; the number itself may change with the evaluation
    // rules.
    EXPECT_TRUE(review.score.startsWith(QStringLiteral("Document evaluation: ")));
    EXPECT_TRUE(review.score.endsWith(QStringLiteral("/100")));
    QStringList titles;
    for (const TemplateReviewSection& section : review.sections)
        titles << section.title;
    // The order matters beyond this check, since the lines below pick sections by index: 0 for
    // identity, 4 for the preassigned items and 5 for the package.
    EXPECT_EQ(titles, (QStringList{"IDENTITY & SCOPE", "REQUIREMENTS", "ARCHITECTURE", "PROCESSES",
                                   "PREASSIGNED FROM THE STUDIO", "VPP 1.0 PACKAGE"}));
    // A type outside the table shows as written; unknown ids stand for themselves.
    EXPECT_EQ(review.sections[0].lines.value(1), QStringLiteral("Scope: Web, cohete"));
    // value() gives an empty string for a line that is not there, so a shorter section fails the
    // comparison instead of reading out of range.
    EXPECT_TRUE(review.sections[0].lines.value(0).endsWith(QStringLiteral("Arquitecta SaaS web")));
    EXPECT_TRUE(review.sections[4].lines.value(1).endsWith(QStringLiteral(", no-such-piece")));
    EXPECT_EQ(review.sections[4].lines.value(3),
              QStringLiteral("Resources: ") + s.resourceLabel("iconos-lineales"));
    // Without this the check above would prove little, as both of its sides would agree even if
    // resourceLabel() just returned the id.
    EXPECT_NE(s.resourceLabel("iconos-lineales"), QStringLiteral("iconos-lineales"));
    EXPECT_EQ(review.sections[5].lines.value(0), QStringLiteral("Profile: web-app"));
    // The label follows the language passed in, not the current one, which is still English.
    EXPECT_EQ(ProjectTemplatesViewState::typeLabel("juego 2d", "es"), QStringLiteral("Videojuego 2D"));
    EXPECT_EQ(ProjectTemplatesViewState::typeLabel("desktop", "en"), QStringLiteral("Desktop"));

    // A type, then a text: only templates of that type whose texts hold it.
    s.selectType("cohete");
    // The spaces and capitals must not matter: the text has to match the name "Template r".
    s.setSearchText(" TEMPLATE ");
    ASSERT_EQ(s.visible().size(), 1);
    s.selectType(QString());
    EXPECT_EQ(s.visible().size(), 1);
    s.setSearchText(QString());
    EXPECT_EQ(s.visible().size(), s.library()->all().size());
}

}  // namespace
}  // namespace vx::app
