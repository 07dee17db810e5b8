// The template wizard's state against the real core on a temporary database
// and a temporary home: the adoption and its Retry, the questions, the change
// review and the save.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup.h"
#include "services/studio_data.h"
#include "services/template_library.h"
#include "services/vpp_package/project_io.h"
#include "services/vpp_package/vpp.h"
#include "state/app_state.h"
#include "state/prompt_project_view_state.h"
#include "state/template_wizard_state.h"
#include "support/template_catalogues.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

// Stands in for the page that hosts the wizard: guardAnswer is what the test wants the
// unsaved-edits guard to say, and the other fields record what the wizard did. Tests that save
// several times assign a fresh value to the fixture's host, which clears the records while the
// wizard's pointer to it stays valid.
struct TemplateWizardFakeHost : TemplateWizardHost {
    bool guardAnswer = true;
    QStringList messages;
    int closed = 0;
    int guarded = 0;
    bool guardUnsavedEdits() override {
        ++guarded;
        return guardAnswer;
    }
    void showMessage(const QString& text) override { messages << text; }
    void closeWizard() override { ++closed; }
};

// An unreadable fixture gives an empty object instead of a failure at this point, so a wrong
// VX_APP_FIXTURES_DIR shows up only later, in whatever the test expects of the design.
Json wizardCleanDesign() {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_clean_design.json"));
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    return Json::parse(file.readAll().toStdString());
}

// Two questions: a platform choice whose second option drops a requirement,
// and the project name as free text.
ProjectTemplate shop(const char* id = "Tienda Online") {
    // The document already carries the English name: unchanged answers change nothing.
    Json document = wizardCleanDesign();
    document["identity"]["name"] = "Shop";
    // The skills and mockups lists carry one unknown id each, so adoption has to keep two of three
    // in both. In "extent", "full" has no ops, "lean" adds one scope entry, "broken" uses an op
    // the wizard does not know, and "empty" clears the scope, which the core reports as a blocking
    // finding. The id matters too, because the project folder is derived from it.
    ProjectTemplate t = ProjectTemplate::fromJson(
        Json{{"id", id},
             {"types", {"web"}},
             {"name_es", "Tienda"},
             {"name_en", "Shop"},
             {"summary_es", "Una tienda"},
             {"summary_en", "A shop"},
             {"expert_id", "ecommerce"},
             {"skills", {"unit-testing", "no-such-skill", "sql-modeling"}},
             {"pieces", {"ts-express-api"}},
             {"mockups", {"login", "no-such-mockup", "catalog"}},
             {"resources", Json::array()},
             {"brief", {{"platforms", {"web"}}, {"languages", {"TypeScript"}}, {"visual_style", "sobrio"}}},
             {"document", document},
             {"customization", Json::parse(R"([
           {"id": "extent", "question_es": "¿Alcance?", "question_en": "Extent?",
            "options": [{"id": "full", "label_es": "Completo", "label_en": "Full", "recommended": true},
                        {"id": "lean", "label_es": "Mínimo", "label_en": "Lean",
                         "ops": [{"op": "add", "module": "identity.scope", "value": "Catálogo"}]},
                        {"id": "broken", "label_es": "Roto", "label_en": "Broken",
                         "ops": [{"op": "replace", "module": "identity"}]},
                        {"id": "empty", "label_es": "Vacío", "label_en": "Empty",
                         "ops": [{"op": "set", "module": "identity", "field": "scope", "value": []}]}]},
           {"id": "name", "question_es": "¿Nombre?", "question_en": "Name?",
            "text_field": {"label_es": "Nombre", "label_en": "Name",
                           "op": {"op": "set", "module": "identity", "field": "name", "value_from": "text"}}}
         ])")}});
    return t;
}

// Answers the package's save dialog with `location`.
struct PackageLocation : PromptProjectDialogs {
    QString location;
    bool confirmReimport() override { return false; }
    void showPackage(const QList<ExportFile>&, qint64, bool) override {}
    // The optional is filled whatever the suggested name or file type, so the export goes on to
    // write at the path the test stored in location beforehand.
    std::optional<QString> savePackageLocation(const FileTypeGroup&, const QString&,
                                               const QString&) override {
        return location;
    }
};

// An asset that cannot be opened gives an empty array. The tests that read the template catalogue
// therefore ask for at least three templates, so that their loops cannot pass without running.
QByteArray shippedBytes(const char* relative) {
    QFile file(testing::shippedAsset(QString::fromUtf8(relative)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored design names the project's mockups: one reference per mockup,
// with its id and name, and no link to a mockup that is not there.
void expectOneReferencePerMockup(VermiluxCore& core, const QString& projectId,
                                 const QString& promptProjectId) {
    // Maps mockup id to name as the core lists them for the project. This is the side the stored
    // references are compared with.
    QHash<QString, QString> names;
    for (const MockupSummary& mockup : core.listMockups(projectId))
        names.insert(mockup.id, mockup.name);
    const Json document = core.getPromptProject(promptProjectId).document;
    const Json references = document.value("mockups", Json::array());
    EXPECT_EQ(qsizetype(references.size()), names.size()) << references.dump();
    // Equal counts alone would let a duplicate through: with mockups A and B and references A and
    // A, both sizes are 2 and each id is known, but this set ends with one entry and the last size
    // check fails.
    QSet<QString> named;
    for (const Json& reference : references) {
        const QString id = QString::fromStdString(reference.value("mockup_id", ""));
        EXPECT_TRUE(names.contains(id)) << reference.dump();
        EXPECT_EQ(reference.value("name", ""), names.value(id).toStdString());
        named.insert(id);
    }
    EXPECT_EQ(named.size(), names.size());
    // Looks for this one code and ignores the other findings, since a design may have those
    // without its mockup links being wrong.
    for (const Finding& finding : core.evaluatePromptProject(document).findings)
        EXPECT_NE(finding.code, QStringLiteral("link.broken")) << finding.message.toStdString();
}

// Gives each test its own database and home directory inside one temporary folder, with the real
// core and an AppState on top. Tests call start() to build a wizard and run its adoption, then
// look at the result through the wizard, the core, or SQL on the same database file.
class TemplateWizardStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is process-wide and one test below leaves it on Spanish, so it is set again
        // for each test. The expected names and messages depend on it.
        AppLocalizations::setCurrent(QStringLiteral("en"));
        previousHome = qgetenv("HOME");
        previousProfile = qgetenv("USERPROFILE");
        qputenv("HOME", folder.filePath(QStringLiteral("home")).toLocal8Bit());
        // The project folder is built under USERPROFILE when that is set and under HOME otherwise.
        // Without this line, a machine that sets USERPROFILE would get the test's projects outside
        // the temporary folder.
        qunsetenv("USERPROFILE");
        core = VermiluxCore::loadFrom(testing::realCorePath());
        core->open(database());
        // Fills the skill store, so that ids such as "unit-testing" and "sql-modeling" in the shop
        // template find a skill at adoption.
        core->skillSeed();
        appState = std::make_unique<AppState>(core.get(), nullptr, nullptr, nullptr);
        appState->refreshProjects();
        // Just two prefabs exist here, so the template's "no-such-mockup" has nothing to match.
        // Tests that need other prefabs set prefabSource.
        for (const char* id : {"login", "catalog"}) {
            PrefabMockup prefab;
            prefab.id = QString::fromUtf8(id);
            prefab.doc = MockupDoc(prefab.id).toJson();
            prefabs << prefab;
        }
    }
    void TearDown() override {
        // Torn down in reverse order of construction: the wizard points to the AppState and the
        // host, and the AppState points to the core, so each goes before what it uses.
        wizard.reset();
        appState.reset();
        core->close();
        qputenv("HOME", previousHome);
        // SetUp removed the variable, so when it had no value before, leaving it alone keeps it
        // unset instead of setting it to an empty string.
        if (!previousProfile.isEmpty()) qputenv("USERPROFILE", previousProfile);
    }
    QString database() const { return folder.filePath(QStringLiteral("vermilux.db")); }

    // Builds the wizard and runs the adoption before returning, so callers can check the stage at
    // once. A second call destroys the previous wizard, and any reference from an earlier start()
    // is then dangling.
    TemplateWizardState& start(const ProjectTemplate& t) {
        // The lambda looks at prefabSource each time the wizard asks for prefabs, not once at
        // construction. A test can therefore swap the source between a failed adoption and its
        // Retry.
        wizard = std::make_unique<TemplateWizardState>(
            appState.get(), t, [this] { return prefabSource ? prefabSource() : prefabs; }, &host);
        wizard->open();
        return *wizard;
    }
    // Runs an SQL script straight on the store beside the core (triggers that
    // make one step of the core fail, or count it); returns the first value
    // that `query` selects afterwards.
    std::string storeSql(const QString& script, const QString& query = QStringLiteral("SELECT ''")) {
        // Runs in a separate process with its own connection, so python3 must be on the path. The
        // triggers are stored in the database file, which is why they also act on statements the
        // core runs over its open connection. Script and query travel as arguments, so their
        // quotes need no escaping. The default query prints an empty line, which trims to an empty
        // string.
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1])\n"
                                     "c.executescript(sys.argv[2])\n"
                                     "print(c.execute(sys.argv[3]).fetchone()[0])\n"),
                      database(), script, query});
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return python.readAllStandardOutput().trimmed().toStdString();
    }
    qsizetype count(const char* op, const Json& payload) { return qsizetype(core->call(op, payload).size()); }
    // Lists the usages of the whole store, not of one project, so a test that adopts more than
    // once has to compare with the earlier count.
    QList<Json> usages() {
        QList<Json> out;
        for (const Json& u : core->call(QStringLiteral("usage.list")))
            out << u;
        return out;
    }

    // Declared first so that it is destroyed last: the directory with the database outlives the
    // core and the state that work on it.
    QTemporaryDir folder;
    QByteArray previousHome;
    QByteArray previousProfile;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<AppState> appState;
    std::unique_ptr<TemplateWizardState> wizard;
    QList<PrefabMockup> prefabs;
    std::function<QList<PrefabMockup>()> prefabSource;
    TemplateWizardFakeHost host;
};

TEST_F(TemplateWizardStateTest, AdoptionMakesTheBaseProject) {
    TemplateWizardState& w = start(shop());
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::questions) << w.message().toStdString();
    ASSERT_EQ(appState->projects().size(), 1);
    const Project& project = appState->projects()[0];
    EXPECT_EQ(project.name, QStringLiteral("Shop"));
    // The folder comes from the id "Tienda Online", not from the name: "T" becomes one dash, the
    // space and "O" together become another, which leaves "-ienda-nline".
    EXPECT_EQ(project.path,
              QDir::toNativeSeparators(folder.filePath("home/Documents/Vermilux/-ienda-nline")));

    const Blueprint blueprint = core->getBlueprint(*w.blueprintId());
    EXPECT_EQ(blueprint.name, QStringLiteral("Shop"));
    const Json metadata = blueprint.metadata;
    // Must hold before the checks below, because value() throws when it is called on something
    // that is not an object.
    ASSERT_TRUE(metadata["brief"].is_object()) << metadata.dump();
    EXPECT_EQ(metadata.value("template", ""), "Tienda Online");
    EXPECT_EQ(metadata.value("origin", ""), "project-template");
    EXPECT_EQ(metadata["brief"].value("schema", 0), 1);
    EXPECT_EQ(metadata["brief"].value("project_name", ""), "Shop");
    // The template's pieces end up in the brief under "templates".
    EXPECT_EQ(metadata["brief"]["templates"], Json::array({"ts-express-api"}));

    EXPECT_EQ(count("mockup.list", {{"project_id", project.id.toStdString()}}), 2);
    // The template's own references and the link to one of them are gone.
    expectOneReferencePerMockup(*core, project.id, *w.promptProjectId());
    const QList<Json> made = usages();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].value("status", ""), "prepared");
    // Two of the template's three skills: "no-such-skill" is left out without failing the
    // adoption.
    EXPECT_EQ(made[0]["skills"].size(), 2u);

    const PromptProject stored = core->getPromptProject(*w.promptProjectId());
    EXPECT_EQ(stored.document["identity"].value("name", ""), "Shop");
    const Json versions = core->call(QStringLiteral("promptproject.versions"),
                                     {{"prompt_project_id", w.promptProjectId()->toStdString()}});
    // Searches the whole dump, so the test fixes the label of the base version but not the field
    // that holds it.
    EXPECT_EQ(versions.dump().find("Base de plantilla Tienda Online") != std::string::npos, true);

    // Defaults: the recommended option, the template's name as the text.
    EXPECT_EQ(w.answers().value("extent").optionId, QStringLiteral("full"));
    EXPECT_EQ(w.answers().value("name").text, QStringLiteral("Shop"));
    EXPECT_EQ(w.name(), QStringLiteral("Shop"));
}

TEST_F(TemplateWizardStateTest, NoMatchingSkillMakesNoUsage) {
    ProjectTemplate t = shop();
    // With no known skill there is nothing to record, and the adoption still has to reach the
    // questions instead of stopping with an error.
    t.skills = QStringList{"no-such-skill"};
    t.mockups.clear();
    EXPECT_EQ(start(t).stage(), TemplateWizardState::Stage::questions);
    EXPECT_TRUE(usages().isEmpty());
}

TEST_F(TemplateWizardStateTest, NoQuestionsGoStraightToTheReview) {
    ProjectTemplate t = shop();
    t.customization.clear();
    TemplateWizardState& w = start(t);
    EXPECT_EQ(w.stage(), TemplateWizardState::Stage::review);
    EXPECT_TRUE(w.review().changes.isEmpty());
    // No tick was given: a review without changes can be saved as it is.
    EXPECT_TRUE(w.canSave());
}

TEST_F(TemplateWizardStateTest, RetryMakesEachThingOnce) {
    // The core goes away right after the project is made: the blueprint fails.
    bool closeOnce = true;
    // The signal arrives during adoption, once the project exists, so closing the core here makes
    // the next core call fail. The flag keeps later signals from closing it again during the
    // retries. The checks after start() confirm the point reached: there is a project id but no
    // blueprint id.
    QObject::connect(appState.get(), &AppState::changed, [&] {
        if (!closeOnce) return;
        closeOnce = false;
        core->close();
    });
    TemplateWizardState& w = start(shop());
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::error);
    EXPECT_FALSE(w.message().isEmpty());
    ASSERT_TRUE(w.projectId());
    EXPECT_FALSE(w.blueprintId());
    // Opens the same file again and keeps the same wizard. Its record of what was already made is
    // what the retries depend on, so a new start() would test something else.
    core->open(database());

    // Then the second prefab fails after the first was made.
    int calls = 0;
    // The first call damages the second prefab and later calls return the list intact. The first
    // adopt() below thus makes "login" and fails on "catalog", and the second has to make
    // "catalog" without a second "login".
    prefabSource = [&] {
        QList<PrefabMockup> list = prefabs;
        if (calls++ == 0) list[1].doc = Json{{"root", 5}};
        return list;
    };
    w.adopt();
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::error);
    w.adopt();
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::questions) << w.message().toStdString();

    // Three attempts were made in all, so a step that ignored its earlier result would show here
    // as a count above one.
    EXPECT_EQ(core->listProjects().size(), 1);
    const QString projectId = *w.projectId();
    EXPECT_EQ(core->getProject(projectId).blueprints.size(), 1);
    EXPECT_EQ(count("mockup.list", {{"project_id", projectId.toStdString()}}), 2);
    expectOneReferencePerMockup(*core, projectId, *w.promptProjectId());
    EXPECT_EQ(usages().size(), 1);
    EXPECT_EQ(core->listPromptProjects(projectId).size(), 1);
}

TEST_F(TemplateWizardStateTest, RetryAfterAFailedUsageStatusSetsItOnly) {
    // The store refuses the usage's status: the usage exists, its status is not set.
    storeSql(
        QStringLiteral("CREATE TABLE status_sets(usage_id TEXT);"
                       "CREATE TRIGGER refuse_status BEFORE UPDATE OF status ON skill_usages "
                       "BEGIN SELECT RAISE(ABORT, 'estado bloqueado'); END;"));
    TemplateWizardState& w = start(shop());
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::error);
    EXPECT_TRUE(w.message().contains(QStringLiteral("estado bloqueado"))) << w.message().toStdString();
    ASSERT_EQ(usages().size(), 1);
    const std::string usageId = usages()[0].value("id", "");
    // The prompt project comes after the usage's status, so it must not exist yet.
    EXPECT_FALSE(w.promptProjectId());

    // Retry sets the status once, then fails at the prompt project; the next
    // Retry neither makes a second usage nor sets the status again.
    const QString setsOfStatus = QStringLiteral("SELECT group_concat(usage_id) FROM status_sets");
    storeSql(
        QStringLiteral("DROP TRIGGER refuse_status;"
                       "CREATE TRIGGER count_status AFTER UPDATE OF status ON skill_usages "
                       "BEGIN INSERT INTO status_sets VALUES(new.id); END;"
                       "CREATE TRIGGER refuse_prompt BEFORE INSERT ON prompt_projects "
                       "BEGIN SELECT RAISE(ABORT, 'bloqueado'); END;"));
    w.adopt();
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::error);
    // The script runs before the query, so this one call lifts the block for the next adopt() and
    // reads the log left by the one that just failed.
    EXPECT_EQ(storeSql(QStringLiteral("DROP TRIGGER refuse_prompt;"), setsOfStatus), usageId);
    w.adopt();
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::questions) << w.message().toStdString();

    const QList<Json> made = usages();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].value("status", ""), "prepared");
    // An empty script changes nothing and just reads the log again. It still holds a single id, so
    // the last Retry did not touch the status.
    EXPECT_EQ(storeSql({}, setsOfStatus), usageId);
    EXPECT_EQ(core->listPromptProjects(*w.projectId()).size(), 1);
}

TEST_F(TemplateWizardStateTest, RetryAfterAStepTheStoreRefusedMakesEachThingOnce) {
    // One adoption per case, each refused at one step and retried once the store accepts again.
    struct Case {
        // The step labels a failure in the trace, and the trigger text is pasted into the SQL
        // below. The save case blocks updates rather than inserts, so the prompt project is
        // created first and then refused when its content is written.
        const char* step;
        const char* trigger;
    } cases[] = {
        {"blueprint", "BEFORE INSERT ON blueprints"},
        {"mockup", "BEFORE INSERT ON mockups"},
        {"prompt project save", "BEFORE UPDATE ON prompt_projects"},
    };
    // All cases share one store and each adoption leaves its usage there, so a case is judged by
    // the increase, not by the total.
    qsizetype usagesBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        storeSql(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'paso rechazado'); END;")
                     .arg(QString::fromUtf8(c.trigger)));
        TemplateWizardState& w = start(shop());
        ASSERT_EQ(w.stage(), TemplateWizardState::Stage::error);
        EXPECT_TRUE(w.message().contains(QStringLiteral("paso rechazado"))) << w.message().toStdString();
        // Has to go before adopt() so that the Retry can succeed, and before the next case, which
        // creates a trigger with the same name.
        storeSql(QStringLiteral("DROP TRIGGER refuse;"));
        w.adopt();
        ASSERT_EQ(w.stage(), TemplateWizardState::Stage::questions) << w.message().toStdString();

        const QString projectId = *w.projectId();
        EXPECT_EQ(core->getProject(projectId).blueprints.size(), 1);
        EXPECT_EQ(count("mockup.list", {{"project_id", projectId.toStdString()}}), 2);
        expectOneReferencePerMockup(*core, projectId, *w.promptProjectId());
        EXPECT_EQ(usages().size(), usagesBefore + 1);
        usagesBefore = usages().size();
        ASSERT_EQ(core->listPromptProjects(projectId).size(), 1);
        // The refused save left nothing: one creation and one base version.
        const Json versions = core->call(QStringLiteral("promptproject.versions"),
                                         {{"prompt_project_id", w.promptProjectId()->toStdString()}});
        EXPECT_EQ(versions.size(), 2u) << versions.dump();
    }
    // One project per case, although all of them use the same template id and so the same folder.
    EXPECT_EQ(core->listProjects().size(), std::size(cases));
}

TEST_F(TemplateWizardStateTest, QuestionsAndReview) {
    TemplateWizardState& w = start(shop());
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::questions);
    w.back();  // nothing before the first
    EXPECT_EQ(w.questionIndex(), 0);
    // The choice is kept under the question's id and takes effect when the review is built, not at
    // this point.
    w.chooseOption("extent", "lean");
    w.forward();
    EXPECT_EQ(w.questionIndex(), 1);
    ASSERT_TRUE(w.onLastQuestion());

    // Spaces alone count as no name. The wizard stays on the question and shows a message, which
    // the next successful forward() clears.
    w.setName("  ");
    w.forward();
    EXPECT_EQ(w.message(), QStringLiteral("Write a name for the project."));
    EXPECT_EQ(w.stage(), TemplateWizardState::Stage::questions);
    w.setName("Mi tienda");
    w.forward();
    EXPECT_EQ(w.message(), QString());
    ASSERT_EQ(w.stage(), TemplateWizardState::Stage::review);

    // Changes need the tick; going back clears it.
    TemplateReview review = w.review();
    EXPECT_FALSE(review.changes.isEmpty());
    EXPECT_FALSE(w.canSave());
    w.setApproved(true);
    EXPECT_TRUE(w.canSave());
    // Returns to the last question, index 1, not to the first, so a single forward() builds the
    // review again.
    w.backToQuestions();
    EXPECT_EQ(w.questionIndex(), 1);
    w.forward();
    EXPECT_FALSE(w.approved());

    // "Use recommendations" brings back the defaults: no changes, Save enabled.
    w.backToQuestions();
    // Replaces both earlier answers: "lean" goes back to "full" and "Mi tienda" to "Shop", which
    // is the name the document already has, so the review finds nothing to change.
    w.useRecommendations();
    EXPECT_EQ(w.answers().value("extent").optionId, QStringLiteral("full"));
    EXPECT_EQ(w.name(), QStringLiteral("Shop"));
    w.forward();
    EXPECT_TRUE(w.review().changes.isEmpty());
    EXPECT_TRUE(w.canSave());

    // An op that cannot apply: the review shows its error and lists nothing.
    w.backToQuestions();
    // Answers "extent" while the wizard stands on the name question: answers go by question id,
    // not by the current position.
    w.chooseOption("extent", "broken");
    w.forward();
    review = w.review();
    EXPECT_TRUE(review.changes.isEmpty());
    EXPECT_EQ(review.error, QStringLiteral("Op de plantilla desconocida: replace"));
    // Saving in this state repeats the review's error as the message and leaves the wizard in the
    // review with saving() false, so the user can still go back and choose another option.
    w.save();
    EXPECT_EQ(w.message(), QStringLiteral("Op de plantilla desconocida: replace"));
    EXPECT_EQ(w.stage(), TemplateWizardState::Stage::review);
    EXPECT_FALSE(w.saving());
}

TEST_F(TemplateWizardStateTest, ABlockingFindingStopsTheSave) {
    TemplateWizardState& w = start(shop());
    // Taken right after adoption, to show at the end that the refused save left the stored design
    // as it was.
    const QString before = core->getPromptProject(*w.promptProjectId()).document.dump().c_str();
    w.chooseOption("extent", "empty");
    w.forward();
    w.forward();
    // Ticked so that a missing approval cannot be what stops the save; the finding on the empty
    // scope is left as the reason.
    w.setApproved(true);
    w.save();
    EXPECT_EQ(w.message(),
              QStringLiteral("The review found serious problems (identity.scope.missing); go back to "
                             "the questions and adjust them before saving."));
    EXPECT_EQ(QString(core->getPromptProject(*w.promptProjectId()).document.dump().c_str()), before);
    EXPECT_EQ(host.closed, 0);
}

TEST_F(TemplateWizardStateTest, SaveOpensTheProject) {
    struct Case {
        const char* language;
        const char* notice;
    } cases[] = {
        {"en", "Project \"Mi tienda\" created from template and opened in Architecture."},
        {"es", "Proyecto «Mi tienda» creado desde plantilla y abierto en Arquitectura."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        AppLocalizations::setCurrent(QString::fromUtf8(c.language));
        // Clears the count of closings and the messages of the previous language, since the checks
        // below expect exactly one of each.
        host = TemplateWizardFakeHost{};
        // The language code doubles as the template id, so the two cases get separate folders. It
        // does not change the questions.
        TemplateWizardState& w = start(shop(c.language));
        w.forward();
        w.setName(" Mi tienda ");
        w.forward();
        ASSERT_EQ(w.stage(), TemplateWizardState::Stage::review);
        // The guard says no: nothing happens.
        host.guardAnswer = false;
        w.save();
        EXPECT_EQ(host.closed, 0);
        host.guardAnswer = true;
        // The new name is a change to the design, so the save needs the tick.
        w.setApproved(true);
        w.save();
        ASSERT_EQ(host.closed, 1) << w.message().toStdString();
        EXPECT_EQ(host.messages, QStringList{QString::fromUtf8(c.notice)});
        ASSERT_TRUE(appState->project());
        EXPECT_EQ(appState->project()->id, *w.projectId());
        // The typed name had a space on each side and is stored trimmed. The checks that follow
        // find the same name in the blueprint's brief and in the design's identity, so one save
        // has to update all three places.
        EXPECT_EQ(appState->project()->name, QStringLiteral("Mi tienda"));
        const Json metadata = core->getBlueprint(*w.blueprintId()).metadata;
        EXPECT_EQ(metadata["brief"].value("project_name", ""), "Mi tienda");
        EXPECT_EQ(core->getPromptProject(*w.promptProjectId()).document["identity"].value("name", ""),
                  "Mi tienda");
        expectOneReferencePerMockup(*core, *w.projectId(), *w.promptProjectId());
    }
}

TEST_F(TemplateWizardStateTest, EveryShippedTemplateOpensWithItsScreensAndTakesThemAlong) {
    const QList<ProjectTemplate> templates =
        TemplateLibrary::readCatalog(shippedBytes("project_templates/catalog.json"));
    ASSERT_GE(templates.size(), 3);
    // The shipped templates name shipped screens, which the fixture's two prefabs would not cover.
    prefabSource = [] { return StudioData::parseMockups(shippedBytes("mockups/catalog.json")); };
    for (const ProjectTemplate& t : templates) {
        SCOPED_TRACE(t.id.toStdString());
        TemplateWizardState& w = start(t);
        ASSERT_EQ(w.stage(), TemplateWizardState::Stage::questions) << w.message().toStdString();
        const QString projectId = *w.projectId();
        // Stricter than the shop tests: each mockup a shipped template lists must have a prefab,
        // so none may be dropped.
        EXPECT_EQ(core->listMockups(projectId).size(), t.mockups.size());
        expectOneReferencePerMockup(*core, projectId, *w.promptProjectId());

        // Saved with its default answers and opened, as the page does.
        while (w.stage() == TemplateWizardState::Stage::questions)
            w.forward();
        // Ticked whatever the review shows: with no changes it is not needed, and with changes the
        // save would not go through without it.
        w.setApproved(true);
        w.save();
        // Checks the opened project rather than host.closed, because the host is not reset between
        // templates here and its count keeps growing.
        ASSERT_EQ(appState->project() ? appState->project()->id : QString(), projectId)
            << w.message().toStdString();
        expectOneReferencePerMockup(*core, projectId, *w.promptProjectId());

        // Its package, imported again, brings the screens and the project's description.
        PromptProjectViewState screen(appState.get());
        PackageLocation dialogs;
        // One file per template inside the temporary folder, so no package overwrites another and
        // all of them go away with the test.
        dialogs.location = folder.filePath(t.id + QStringLiteral(".vpp"));
        screen.setDialogs(&dialogs);
        screen.setAssetLoader(testing::shippedSchemas());
        screen._exportVpp();
        ASSERT_FALSE(screen.errorText()) << screen.errorText()->in(AppLocalizations::of()).toStdString();
        QFile package(dialogs.location);
        ASSERT_TRUE(package.open(QIODevice::ReadOnly));
        // Imports into the same core, so the original project is still there and the copy gets its
        // own project id. The last check of the loop then shows that the copy's design names the
        // copy's mockups and not those of the original.
        const VppProjectImport imported =
            VppProjectIo::importBytes(*core, package.readAll(), testing::shippedSchemas());
        // The message shows the first finding of the report when there is one, because a missing
        // project id by itself does not say why the import was refused.
        ASSERT_TRUE(imported.projectId) << (imported.report && !imported.report->findings.isEmpty()
                                                ? imported.report->findings.first().toString().toStdString()
                                                : std::string());
        EXPECT_EQ(imported.mockups, int(t.mockups.size()));
        // The description is the template's summary in English, the language SetUp selects.
        EXPECT_EQ(core->getProject(*imported.projectId).project.description.toStdString(),
                  t.summary(QStringLiteral("en")).toStdString());
        const QList<PromptProjectSummary> copies = core->listPromptProjects(*imported.projectId);
        ASSERT_EQ(copies.size(), 1);
        expectOneReferencePerMockup(*core, *imported.projectId, copies[0].id);
    }
}

// Each shipped template links a requirement to one of the prefab screens it
// lists, valid in the template itself; the project made from it links the
// mockup made from that prefab instead, before and after the save.
TEST_F(TemplateWizardStateTest, ARequirementLinkedToAShippedPrefabFollowsItsMockup) {
    const QList<ProjectTemplate> templates =
        TemplateLibrary::readCatalog(shippedBytes("project_templates/catalog.json"));
    ASSERT_GE(templates.size(), 3);
    // Kept next to prefabSource, which parses the catalogue again on each call, so the test can
    // map the mockups it finds back to their prefab ids.
    const QList<PrefabMockup> shipped = StudioData::parseMockups(shippedBytes("mockups/catalog.json"));
    prefabSource = [] { return StudioData::parseMockups(shippedBytes("mockups/catalog.json")); };
    const std::string prefix = "mockup:";
    for (const ProjectTemplate& t : templates) {
        SCOPED_TRACE(t.id.toStdString());
        // Requirement code -> the listed prefab its link names.
        std::map<std::string, QString> linked;
        for (const Json& requirement : t.document.value("requirements", Json::array())) {
            for (const Json& link : requirement.value("links", Json::array())) {
                // A link that is not a string becomes empty text and is dropped by the prefix
                // check. From "mockup:login" the target is "login", and it counts only when the
                // template lists that prefab.
                const std::string text = link.is_string() ? link.get<std::string>() : std::string();
                if (!text.starts_with(prefix)) continue;
                const QString target = QString::fromStdString(text.substr(prefix.size()));
                // Keeps one target per requirement code: a later matching link of the same
                // requirement replaces the earlier one.
                if (t.mockups.contains(target)) linked[requirement.value("code", "")] = target;
            }
        }
        // An empty map would let the link checks below pass without comparing anything.
        ASSERT_FALSE(linked.empty());

        // The template as it ships: its links resolve and its package passes
        // the checks of its profile.
        const QString profile = t.vppProfile ? *t.vppProfile : Vpp::profileForTypes(t.types);
        const VppBuild package = Vpp::build(t.document, t.id, t.name(QStringLiteral("en")), profile);
        const VppValidationReport report =
            Vpp::validate(package.files, testing::shippedSchemas(), VppProjectIo::coreDocumentCheck(*core));
        for (const VppFinding& error : report.errors())
            ADD_FAILURE() << error.toString().toStdString();

        TemplateWizardState& w = start(t);
        ASSERT_EQ(w.stage(), TemplateWizardState::Stage::questions) << w.message().toStdString();
        // Prefab id -> the mockup made from it (shipped prefabs have names of their own).
        std::map<QString, std::string> made;
        for (const MockupSummary& mockup : core->listMockups(*w.projectId())) {
            // A mockup summary does not lead back to its prefab, so the two are matched by title.
            // This needs titles that differ between shipped prefabs, because two alike would both
            // map to the same mockup.
            for (const PrefabMockup& prefab : shipped)
                if (prefab.title == mockup.name) made[prefab.id] = mockup.id.toStdString();
        }
        // Runs once after adoption and once after the save, and reads the stored design anew each
        // time. A failed ASSERT in here leaves the lambda but not the test, which then goes on
        // with the save.
        const auto expectLinksToMade = [&](const char* when) {
            SCOPED_TRACE(when);
            const Json document = core->getPromptProject(*w.promptProjectId()).document;
            for (const auto& [code, prefabId] : linked) {
                ASSERT_TRUE(made.contains(prefabId)) << prefabId.toStdString();
                bool found = false;
                for (const Json& requirement : document["requirements"]) {
                    if (requirement.value("code", "") != code) continue;
                    found = true;
                    const Json links = requirement.value("links", Json::array());
                    const auto holds = [&](const std::string& link) {
                        return std::find(links.begin(), links.end(), Json(link)) != links.end();
                    };
                    // If "catalog" was made as mockup X, the requirement must hold "mockup:X" and
                    // no longer "mockup:catalog". Checking both catches a link that was added
                    // beside the old one instead of replacing it.
                    EXPECT_TRUE(holds(prefix + made[prefabId])) << code << " " << links.dump();
                    EXPECT_FALSE(holds(prefix + prefabId.toStdString())) << code << " " << links.dump();
                }
                EXPECT_TRUE(found) << code;
            }
            // No link to a mockup that is not there.
            expectOneReferencePerMockup(*core, *w.projectId(), *w.promptProjectId());
        };
        expectLinksToMade("adopted");

        while (w.stage() == TemplateWizardState::Stage::questions)
            w.forward();
        w.setApproved(true);
        w.save();
        ASSERT_EQ(host.closed, 1) << w.message().toStdString();
        // Reset for the next template, whose save again expects exactly one closing.
        host = TemplateWizardFakeHost{};
        expectLinksToMade("saved");
    }
}

TEST_F(TemplateWizardStateTest, CancelAndOpenBaseProject) {
    TemplateWizardState& w = start(shop());
    // Leaves the wizard without answering any question: the page closes and the project made by
    // the adoption becomes the open one.
    w.openBaseProject();
    EXPECT_EQ(host.closed, 1);
    ASSERT_TRUE(appState->project());
    EXPECT_EQ(appState->project()->id, *w.projectId());
    EXPECT_EQ(core->listProjects().size(), 1);  // the base project stays
}

TEST(TemplateFolder, RunsOutsideLowerLettersAndDigitsBecomeOneDash) {
    // This test does not use the fixture, so it saves both variables itself and puts them back at
    // the end. The checks in between are EXPECT, which do not return early and so cannot skip
    // that.
    const QByteArray home = qgetenv("HOME");
    const QByteArray profile = qgetenv("USERPROFILE");
    qunsetenv("USERPROFILE");
    qputenv("HOME", "/h");
    struct Case {
        const char* id;
        // The double space and the double underscore in "a  b__c" each collapse into one dash. In
        // "crm-2" the dash is itself outside the set and is replaced by a dash, so the id stays
        // the same. The accented letter at the end becomes a trailing dash, which is not trimmed.
        const char* folder;
    } cases[] = {{"Tienda Online", "/h/Documents/Vermilux/-ienda-nline"},
                 {"crm-2", "/h/Documents/Vermilux/crm-2"},
                 {"a  b__c", "/h/Documents/Vermilux/a-b-c"},
                 {"caf\xc3\xa9", "/h/Documents/Vermilux/caf-"}};
    for (const Case& c : cases)
        EXPECT_EQ(TemplateWizardState::templateFolder(QString::fromUtf8(c.id)),
                  QDir::toNativeSeparators(QString::fromUtf8(c.folder)));
    // Now both variables are set, and the expected "/p" shows that USERPROFILE comes before HOME.
    qputenv("USERPROFILE", "/p");
    EXPECT_EQ(TemplateWizardState::templateFolder("x"), QDir::toNativeSeparators("/p/Documents/Vermilux/x"));
    qputenv("HOME", home);
    // An unset variable and an empty one read the same through qgetenv, so an empty value is
    // restored by unsetting it.
    if (profile.isEmpty()) {
        qunsetenv("USERPROFILE");
    } else {
        qputenv("USERPROFILE", profile);
    }
}

}  // namespace
}  // namespace vx::app
