// The studio screen's state against the real core on a temporary database
// after skill.seed: the loading, the skills reload and its filters, and the
// actions that lead out of the studio, with a host that records messages and
// wizard starts.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/studio_view_state.h"
#include "support/await_open.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

// The expected texts hold accents and quotation marks as UTF-8 bytes, so they are decoded
// explicitly.
QString studioText(const char* text) {
    return QString::fromUtf8(text);
}

// Records what the studio asks of its host. These calls return nothing, so unlike a dialog host it
// needs no prepared answers.
class RecordingHost : public StudioHost {
public:
    void showMessage(const QString& message) override { messages.append(message); }
    void startWizard(const StudioWizardStart& start) override { starts.append(start); }
    void openUrl(const QUrl& url) override { opened.append(url); }
    QStringList messages;
    QList<QUrl> opened;
    QList<StudioWizardStart> starts;
};

// Reads the catalogue from the source tree, by a path relative to the fixtures folder, so the
// tests see the mockups the app ships.
QByteArray shippedMockups() {
    QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/mockups/catalog.json"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The shipped mockups, one more whose document the core refuses, and two
// experts.
std::shared_ptr<const StudioData> catalogue() {
    // The first expert brings facets that must turn up among the filter options; the second has
    // just an id and a name, so the remaining fields are optional.
    StudioData data = StudioData::parse(
        R"([{"id": "e", "name": "Experta", "starter_intent": "Una tienda", "templates": ["t-1", "t-missing"],
             "facets": {"languages": ["Rust"], "platforms": ["web"]}},
            {"id": "f", "name": "Otra"}])",
        shippedMockups(), {});
    // The root has height -1 and its child repeats the id “r”. fromJson still accepts the
    // document, so the refusal comes later, when it is added to a project.
    data.mockups.append(*PrefabMockup::fromJson(Json::parse(R"({"id": "bad", "title": "Rota", "doc":
        {"root": {"id": "r", "kind": "screen", "name": "R", "layout": {"w": 0, "h": -1},
                  "children": [{"id": "r", "kind": "panel", "name": "P", "layout": {"w": 10, "h": 10}}]}}})")));
    return std::make_shared<const StudioData>(std::move(data));
}

// Name and licence are fixed, since the tests compare messages and metadata built from them; id
// and address vary.
GraphicResource resource(const char* id, const char* url = "https://example.org/r") {
    GraphicResource r;
    r.id = studioText(id);
    r.nombre = studioText("Iconos");
    r.url = studioText(url);
    r.licencia = studioText("MIT");
    return r;
}

class StudioViewStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        AppLocalizations::setCurrent(QStringLiteral("en"));
        core = VermiluxCore::loadFrom(testing::realCorePath());
        app = std::make_unique<AppState>(core.get(), nullptr, nullptr, nullptr);
        app->init(folder.filePath(QStringLiteral("vermilux.db")));
        ASSERT_FALSE(app->startupError());
        // Seeding comes after init(), which opens the database the skills are written to.
        core->skillSeed();
    }
    void TearDown() override { AppLocalizations::setCurrent(QStringLiteral("en")); }
    // Fills in the loaders a test did not give, so a test can replace one and keep the other. A
    // second call in the same test replaces the state with a fresh one.
    void start(StudioViewState::Loaders loaders = {}) {
        if (!loaders.catalogue) loaders.catalogue = catalogue;
        if (!loaders.resources)
            loaders.resources = [](QObject*, const std::function<void(ResourceLoad)>& done) {
                // Answers through done before returning, so the state has to accept a result that
                // arrives during the call itself.
                auto library = std::make_shared<ResourceLibrary>();
                library->recursos = {resource("r-1")};
                done({library, {}});
            };
        state = std::make_unique<StudioViewState>(app.get(), &host, std::move(loaders));
        // Either outcome ends the wait; a load that is meant to fail would otherwise run into the
        // ten-second limit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->ready() || !state->errorText().isEmpty(); }, 10'000));
    }
    // Asks the core for the saved mockup, so the checks see what was stored and not what the
    // screen holds.
    Json stored(const QString& mockupId) {
        Json payload = Json::object();
        payload["mockup_id"] = mockupId.toStdString();
        return core->call(QStringLiteral("mockup.get"), payload);
    }

    // Destruction runs from the bottom up: the state before the host and app it points to, the app
    // before its core, and the folder with the database last.
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<AppState> app;
    RecordingHost host;
    std::unique_ptr<StudioViewState> state;
};

TEST_F(StudioViewStateTest, LoadsCatalogueOptionsSkillsAndResources) {
    start();
    ASSERT_TRUE(state->ready());
    EXPECT_EQ(state->catalogue()->experts.size(), 2);
    // The expert's “Rust” is offered in lower case.
    EXPECT_TRUE(state->options(StudioFacet::technologies).contains(studioText("rust")));
    // No test expert lists “pwa”; it comes from the fixed project types.
    EXPECT_TRUE(state->options(StudioFacet::projectTypes).contains(studioText("pwa")));
    ASSERT_FALSE(state->skills().isEmpty());
    // Newest first: an entry may not be older than the one after it, and equal times are allowed.
    for (qsizetype i = 1; i < state->skills().size(); ++i)
        EXPECT_GE(state->skills()[i - 1].updatedAt, state->skills()[i].updatedAt);
    ASSERT_TRUE(state->resources());
    EXPECT_EQ(state->resources()->recursos.size(), 1);
}

TEST_F(StudioViewStateTest, FailuresOfTheLoad) {
    // An exception from the catalogue loader has to end as errorText, with the state not ready.
    // The empty second loader is filled in by start().
    start(
        {[]() -> std::shared_ptr<const StudioData> { throw AppException(studioText("catálogo roto")); }, {}});
    EXPECT_EQ(state->errorText(), studioText("catálogo roto"));
    EXPECT_FALSE(state->ready());

    // A failed resource load keeps nothing and says nothing.
    start({{}, [](QObject*, const std::function<void(ResourceLoad)>& done) {
               // A null library with an error text is how a loader reports failure. The studio
               // still becomes ready, since resources are an extra.
               done({nullptr, studioText("sin copia")});
           }});
    EXPECT_TRUE(state->ready());
    EXPECT_FALSE(state->resources());
    EXPECT_TRUE(state->errorText().isEmpty());
}

TEST_F(StudioViewStateTest, SkillsFollowOnlyReloads) {
    start();
    const qsizetype all = state->skills().size();
    // The revision moves when the skills are reloaded, so comparing it tells a changed filter from
    // a new list.
    const int revision = state->skillsRevision();

    state->setSearch(studioText("zqxwv"));
    EXPECT_EQ(state->skillsRevision(), revision);  // typing does not reload
    state->submitSearch();
    EXPECT_TRUE(state->skills().isEmpty());

    // Unlike setSearch, clearing reloads by itself: the full list is back without a
    // submitSearch().
    state->_clear();
    EXPECT_EQ(state->search(), QString());
    EXPECT_EQ(state->skills().size(), all);

    // A choice in the dialog of further options waits for the next reload.
    const int before = state->skillsRevision();
    // Changes the choice but leaves both revision and list alone until submitSearch() below.
    state->toggleWithoutReload(StudioFacet::projectTypes, studioText("videojuegos"));
    EXPECT_EQ(state->skillsRevision(), before);
    EXPECT_EQ(state->skills().size(), all);
    state->submitSearch();
    // "videojuegos" is the category "Videojuegos" in lower case.
    EXPECT_GT(state->skills().size(), 0);
    EXPECT_LT(state->skills().size(), all);
    // Kept to compare with the same category written with a capital further down.
    const qsizetype games = state->skills().size();

    // A fixed project type no category has is not sent.
    state->_clear();
    // _toggle reloads at once. “pwa” is selected, yet the list stays complete because sending it
    // would match no category.
    state->_toggle(StudioFacet::projectTypes, studioText("pwa"));
    EXPECT_EQ(state->skills().size(), all);
    // Toggling a chosen value again removes it.
    state->_toggle(StudioFacet::projectTypes, studioText("pwa"));
    EXPECT_TRUE(state->selected(StudioFacet::projectTypes).isEmpty());
    state->_toggle(StudioFacet::projectTypes, studioText("Videojuegos"));
    // “Videojuegos” and “videojuegos” give the same number of skills, so the category is matched
    // without regard to case.
    EXPECT_EQ(state->skills().size(), games);
}

TEST_F(StudioViewStateTest, AddingAMockup) {
    start();
    // References into the state's catalogue: they hold as long as this state does, so start() must
    // not be called again in this test.
    const StudioData& data = *state->catalogue();
    const PrefabMockup& login = *data.mockup(studioText("pm-login"));
    const PrefabMockup& broken = *data.mockup(studioText("bad"));
    const QString demo = app->project()->id;
    const QString blueprint = app->editor()->blueprint.id;
    const qsizetype before = core->listMockups(demo).size();

    // The broken mockup comes first, to show that a refusal leaves one message, no stored mockup
    // and the view as it was.
    state->_addMockupToProject(broken);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains(studioText(" · "))) << host.messages[0].toStdString();
    EXPECT_EQ(core->listMockups(demo).size(), before);
    EXPECT_NE(app->view(), AppView::mockups);

    state->_addMockupToProject(login);
    EXPECT_EQ(host.messages.last(), studioText("Mockup “Acceso con correo” added to the project"));
    ASSERT_EQ(core->listMockups(demo).size(), before + 1);
    ASSERT_TRUE(app->selectedMockupId);
    // The new mockup becomes the selected one and is tied to the blueprint open in the editor.
    EXPECT_EQ(stored(*app->selectedMockupId)["blueprint_id"], blueprint.toStdString());
    EXPECT_EQ(app->view(), AppView::mockups);

    // A project without blueprints: no editor, so no blueprint.
    const Project empty = core->createProject(studioText("Vacío"), QString());
    app->openProject(empty.id);
    // Opening a project is not finished on return; without this wait the editor check could still
    // see the previous project.
    vx::app::testing::awaitOpen(*app);
    ASSERT_EQ(app->editor(), nullptr);
    AppLocalizations::setCurrent(QStringLiteral("es"));
    state->_addMockupToProject(login);
    EXPECT_EQ(host.messages.last(), studioText("Mockup «Acceso con correo» añadido al proyecto"));
    ASSERT_EQ(core->listMockups(empty.id).size(), 1);
    // Without an editor the mockup is stored with an empty blueprint id, and adding it still
    // succeeds.
    EXPECT_EQ(stored(core->listMockups(empty.id)[0].id)["blueprint_id"], "");

    // Deleting the open project leaves none open. The request to open one is in Spanish because
    // the language was switched above.
    app->deleteProject(empty.id);
    ASSERT_FALSE(app->project());
    state->_addMockupToProject(login);
    EXPECT_EQ(host.messages.last(), studioText("Abra primero un proyecto (o créelo desde un experto)."));
}

TEST_F(StudioViewStateTest, RecordingAResourceInTheBlueprint) {
    start();
    EditorController* editor = app->editor();
    ASSERT_TRUE(editor);
    ASSERT_FALSE(editor->dirty);
    state->_usarRecurso(resource("r-1"));
    EXPECT_EQ(host.messages.last(), studioText("Iconos recorded in the blueprint traceability."));
    // The same id again is recognised, so the list keeps one entry and the message changes.
    state->_usarRecurso(resource("r-1"));
    EXPECT_EQ(host.messages.last(), studioText("Iconos was already recorded."));
    // A reference into the live metadata, so it is read before the entry is replaced below.
    const Json& list = editor->blueprint.metadata["resources"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], "r-1");
    EXPECT_EQ(list[0]["nombre"], "Iconos");
    EXPECT_EQ(list[0]["licencia"], "MIT");
    EXPECT_EQ(list[0]["url"], "https://example.org/r");
    EXPECT_TRUE(editor->dirty);  // unsaved: the user saves it in the editor

    // Not a list: nothing changes and nothing is said.
    editor->blueprint.metadata["resources"] = "a text";
    // Counts the messages so that silence can be checked.
    const qsizetype said = host.messages.size();
    state->_usarRecurso(resource("r-2"));
    EXPECT_EQ(host.messages.size(), said);
    EXPECT_EQ(editor->blueprint.metadata["resources"], "a text");
    // Null counts as no list yet, unlike the text above: a new list is begun with this resource.
    editor->blueprint.metadata["resources"] = nullptr;
    state->_usarRecurso(resource("r-2"));
    EXPECT_EQ(editor->blueprint.metadata["resources"].size(), 1u);

    const Project empty = core->createProject(studioText("Vacío"), QString());
    // A project without blueprints has nowhere to record the licence, so the user is asked to open
    // one.
    app->openProject(empty.id);
    vx::app::testing::awaitOpen(*app);
    state->_usarRecurso(resource("r-1"));
    EXPECT_EQ(host.messages.last(),
              studioText("Open a project first: the license is recorded in its blueprint."));
}

TEST_F(StudioViewStateTest, WizardStartsAndSourceLinks) {
    start();
    state->startFromExpert(state->catalogue()->experts[0]);
    ASSERT_EQ(host.starts.size(), 1);
    // A start from an expert carries the expert itself; a start from a skill leaves it unset and
    // passes a prepared intent instead.
    ASSERT_TRUE(host.starts[0].expert);
    EXPECT_EQ(host.starts[0].expert->starterIntent, studioText("Una tienda"));
    SkillSummary skill;
    skill.name = studioText("tdd");
    skill.description = studioText("Tests first");
    state->startFromSkill(skill);
    EXPECT_FALSE(host.starts[1].expert);
    // The intent is the skill's name and description joined by a colon; the name also travels on
    // its own.
    EXPECT_EQ(host.starts[1].preIntent, studioText("tdd: Tests first"));
    EXPECT_EQ(host.starts[1].preSkillName, studioText("tdd"));

    for (const char* url : {"https://example.org/r", "http://example.org/x"})
        state->openSource(resource("r", url));
    for (const char* url : {"file:///usr/bin/xterm", "javascript:alert(1)", "https://", "custom://run"})
        state->openSource(resource("r", url));
    // Six calls, two opened: the http and https addresses of the first loop.
    ASSERT_EQ(host.opened.size(), 2);
    EXPECT_EQ(host.opened[1], QUrl(studioText("http://example.org/x")));

    EXPECT_TRUE(state->skillDetail(state->skills()[0].id));
    // An unknown id gives an empty result instead of an exception.
    EXPECT_FALSE(state->skillDetail(studioText("no-such-skill")));
}

}  // namespace
}  // namespace vx::app
