// The engineering room used as a user would, offscreen, against the real core
// after `skill.seed` and a loopback provider behind the real AI controller
// that answers each request by its system text.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/brief.h"
#include "services/ai/ai_controller.h"
#include "services/room_engine.h"
#include "services/secret_store_memory.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/room_state.h"
#include "support/await_open.h"
#include "support/fake_provider.h"
#include "support/openai_fake.h"
#include "support/qtest_registry.h"
#include "ui/agents/room_view.h"
#include "ui/common/unsaved_guard.h"
#include "ui/shell/root_shell.h"

using namespace vx::app;
using vx::app::testing::FakeProvider;
using vx::app::testing::FakeReply;
using vx::app::testing::FakeRequest;

namespace {

// The expected texts hold characters such as "¿", "ñ" and "…", which need decoding as UTF-8 to
// compare equal.
QString roomText(const char* text) {
    return QString::fromUtf8(text);
}

// The sizes matter to the tests: three nodes, one connection and one spec with statements are the
// counts that a stored blueprint reports later on.
const char* const kValidBlueprint = R"({"title":"Panadería","summary":"Pedidos con reparto",
  "nodes":[{"id":"n1","kind":"application","name":"App"},{"id":"n2","kind":"screen","name":"Pedidos","parent_id":"n1"},
           {"id":"n3","kind":"process","name":"Cobrar","parent_id":"n1"}],
  "connections":[{"source":"n2","target":"n3"}],
  "specs":[{"node_id":"n3","objective":"Cobrar","statements":[{"op":"recibir","variable":"pedido"},{"op":"finalizar"}]}]})";
// One node that names itself as parent breaks two rules at once, self-parenting and the cycle
// check, so the tests expect two errors from it.
const char* const kInvalidBlueprint =
    R"({"title":"Mal","nodes":[{"id":"n1","name":"Uno","parent_id":"n1"}]})";
// The smallest useful mockup: one panel with a button nested inside it, which the core accepts and
// stores.
const char* const kMockup =
    R"({"name":"Pedidos","nodes":[{"id":"m1","kind":"panel","name":"Card","x":300,"y":96,
  "w":360,"h":408,"children":[{"kind":"button","text":"Pedir","x":24,"y":340,"w":312,"h":44}]}]})";
// This is readable JSON with a usable node, so it passes the room's reader and is refused by the
// core. The wording of the refusal is the core's, so tests just look for "v-screen" in it.
const char* const kInvalidMockup = R"({"nodes":[{"id":"v-screen","kind":"panel","name":"Dup"}]})";

// A reply that nests deeper than any reply is read.
std::string deeplyNested() {
    // The object and the 200 arrays inside it make 201 levels, well over the limit of 128 named in
    // the expected message. The brackets are balanced, so depth is the one thing wrong with it.
    return "{\"nodes\":" + std::string(200, '[') + std::string(200, ']') + "}";
}

// Why the room could not use what the AI gave, in the language in force: the
// app's own words in each language, the provider's ("unscripted", "slow
// down") as it gave them. Each case: its name, the whole HTTP reply (none:
// the reply text below), the reply text (none: the provider answers 500),
// and the reason in English and in Spanish.
struct ReasonCase {
    const char* name;
    QList<FakeReply> raw;
    QList<std::string> replies;
    // Both texts are null for a reason in the core's own words, which the tests then check by a
    // fragment.
    const char* en;
    const char* es;
};

// The failures that end a request to the provider and the replies no
// reader can use, alike for every step.
QList<ReasonCase> failedReplies() {
    // In the first case both lists are empty, so the provider's handler falls through to its
    // "unscripted" 500. That differs from the "empty text" case, whose list holds one reply with
    // nothing in it: an HTTP success with an empty message.
    return {
        {"provider error",
         {},
         {},
         "The provider responded 500: unscripted",
         "El proveedor respondió 500: unscripted"},
        {"rate limit",
         {FakeReply::json(R"({"error":{"message":"slow down"}})", 429)},
         {},
         "Rate limit reached (429): slow down",
         "Se alcanzó el límite de solicitudes (429): slow down"},
        {"refused key",
         {FakeReply::json("{}", 401)},
         {},
         "Invalid API key (401)",
         "Clave de API no válida (401)"},
        {"a body that is not JSON",
         {FakeReply::json("<html>")},
         {},
         "The provider returned a non-JSON response",
         "El proveedor devolvió una respuesta que no es JSON"},
        {"a reply of another shape",
         {FakeReply::json(R"({"choices":[]})")},
         {},
         "The provider returned an unexpected response",
         "El proveedor devolvió una respuesta inesperada"},
        {"unreadable reply",
         {},
         {"no es JSON"},
         "The model did not return JSON",
         "El modelo no devolvió JSON"},
        {"empty text", {}, {""}, "The model did not return JSON", "El modelo no devolvió JSON"},
        {"too deeply nested",
         {},
         {deeplyNested()},
         "JSON nests deeper than 128 levels",
         "El JSON anida más de 128 niveles"},
    };
}

}  // namespace

// A test queues replies by kind of request, opens the room alone with open() or inside the
// workspace with openInWorkspace(), and convenes a team before it asks for a design. The handler
// set in init() sorts each request by its system text, records it and answers from the queues.
// Results are read from the room state, the visible widgets, the stored projects and mockups, and
// the usage list. A queue that is empty answers with an error 500, so an unscripted analysis
// leaves the room with its default team.
class RoomViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        // The answer to the unsaved-changes question is set globally, outside this object, so it
        // is cleared both before and after a test to keep one test's answer from reaching another.
        setUnsavedChoiceProvider({});
        folder_ = std::make_unique<QTemporaryDir>();
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        core_->skillSeed();
        ai_ = AiController::load(folder_->filePath(QStringLiteral("settings.json")), &store_);
        state_ = std::make_unique<AppState>(core_.get(), ai_.get(), nullptr, nullptr);
        provider_ = std::make_unique<FakeProvider>();
        // These three maps are plain members that outlive a test, so leftovers of the last one
        // have to be emptied here. The same holds within a test that calls cleanup() and init()
        // itself.
        replies_.clear();
        rawReplies_.clear();
        requests_.clear();
        provider_->respond([this](const FakeRequest& request) {
            const Json body = Json::parse(request.body.toStdString());
            const std::string system = body["messages"][0]["content"].get<std::string>();
            // rfind with position 0 can match at the start alone, so it tests for a prefix. The
            // system text must therefore be the first message, and whatever fits none of the four
            // openings counts as a "resolution" request.
            const std::string kind = system.rfind("You are the chief of engineering", 0) == 0 ? "analysis"
                                     : system.rfind("You are the chief architect", 0) == 0    ? "blueprint"
                                     : system.rfind("You are the product designer", 0) == 0   ? "mockup"
                                     : system.rfind("You are the engineering room", 0) == 0   ? "review"
                                                                                              : "resolution";
            // Recorded before an answer is picked, so requests that end in an error are counted
            // too.
            requests_[kind].append(body);
            // Whole HTTP replies go first, then reply texts, then the 500. With one raw 429 and
            // one text queued, the first request gets the 429 and the second the text. Each reply
            // is used once.
            if (QList<FakeReply>& raw = rawReplies_[kind]; !raw.isEmpty()) return raw.takeFirst();
            QList<std::string>& queue = replies_[kind];
            if (queue.isEmpty()) return FakeReply::json(R"({"error":{"message":"unscripted"}})", 500);
            return FakeReply::json(testing::openAiReplyBody(queue.takeFirst()));
        });
    }

    void cleanup() {
        // The view and the workspace go first because both hold raw pointers to the state, which
        // in turn points to the core and the AI controller. The tracked pointer to the current
        // room becomes null by itself when its widget is destroyed.
        view_.reset();
        body_.reset();
        state_.reset();
        ai_.reset();
        provider_.reset();
        core_->close();
        core_.reset();
        folder_.reset();
        setUnsavedChoiceProvider({});
    }

    void withoutAiTheTeamComesFromRecommendationsAndNothingIsSent() {
        open();
        QVERIFY(!room()->automatic);  // Granular when AI is off
        // The idea names SQL and an API so that the recommendations of the seeded catalogue find
        // skills to build a team from.
        typeIdea(roomText("Una app de pedidos con base de datos SQL y API REST"));
        click("roomConvene");
        QCOMPARE(room()->phase, roomText("experts"));
        QVERIFY(!room()->experts.isEmpty());
        QVERIFY(room()->experts[0].roleName.startsWith(roomText("Especialista en ")));
        QCOMPARE(room()->questions.size(), 3);
        // The default questions are in Spanish although the app runs in English here.
        QCOMPARE(room()->questions[0].question, roomText("¿Dónde vivirá la aplicación?"));
        // With the automatic mode off the experts are proposed but none is picked, which is what
        // makes the first click on generate fail below.
        QVERIFY(room()->selected.isEmpty());
        QVERIFY(provider_->requests().isEmpty());
        QVERIFY(find<QWidget>("roomGenerateWarning"));

        click("roomGenerate");
        // The refusals come in order: first the lack of a selected expert, and once one is
        // selected, the lack of a provider. Neither click sends a request.
        QCOMPARE(room()->error->en, roomText("Select at least one expert"));
        clickExpert(0);
        click("roomGenerate");
        QCOMPARE(room()->error->en,
                 roomText("Connect a provider in the AI section to get help with your design."));
        QVERIFY(provider_->requests().isEmpty());

        // The steps card after the analysis: steps 1 and 2 done.
        const QList<QWidget*> steps = shown("roomStep");
        QCOMPARE(steps.size(), 5);
        QCOMPARE(steps[0]->property("state").toString(), roomText("done"));
        QCOMPARE(steps[1]->property("state").toString(), roomText("done"));
        QCOMPARE(steps[2]->property("state").toString(), roomText("todo"));
    }

    void anAnalysisWithoutUsableExpertsKeepsTheTeamButTakesItsQuestions() {
        configure();
        replies_["analysis"] = {
            R"({"experts":[{"role_name":"X","skill_ids":["no-such-skill"]}],)"
            R"("questions":[{"question":"¿Pagos?","options":[{"label":"a"},{"label":"b","recommended":true}]}]})"};
        convene();
        QCOMPARE(requests_["analysis"].size(), 1);
        const QString user = userText(requests_["analysis"][0]);
        QVERIFY(user.startsWith(roomText("IDEA:\nUna app de pedidos")));
        // The bound allows one line break for each of the 30 catalogue lines and five for the text
        // around them.
        QVERIFY(user.count(QLatin1Char('\n')) <= 30 + 5);  // at most 30 catalogue lines
        QVERIFY(room()->experts[0].roleName.startsWith(roomText("Especialista en ")));
        QCOMPARE(room()->questions.size(), 1);
        // The answer is filled in from the option marked as recommended: "b" is the second of the
        // two, so question 0 gets index 1.
        QCOMPARE(room()->answers.value(0), 1);
        QCOMPARE(room()->selected.size(), room()->experts.size());  // automatic with AI on
    }

    void anInvalidBlueprintIsAskedForOnceMoreAndNeverStored() {
        configure();
        // No analysis reply is scripted, so that request fails and the blueprint is asked of the
        // default team.
        replies_["analysis"] = {};
        // Two invalid replies cover the first request and the one repeat. A third request would
        // show in the count below.
        replies_["blueprint"] = {kInvalidBlueprint, kInvalidBlueprint};
        convene();
        QVERIFY(room()->automatic);
        QCOMPARE(room()->selected.size(), room()->experts.size());
        click("roomGenerate");
        QTRY_VERIFY(!room()->busy);
        QCOMPARE(requests_["blueprint"].size(), 2);
        const QString first = userText(requests_["blueprint"][0]);
        const QString second = userText(requests_["blueprint"][1]);
        // The repeat is the whole first prompt with the errors added at its end. Cutting off the
        // length of the first prompt leaves exactly that addition for the comparison.
        QVERIFY(second.startsWith(first));
        QCOMPARE(
            second.mid(first.size()),
            roomText(
                "\n\nThe previous structure failed validation. Return the complete corrected JSON.\nErrors:\n"
                "- A node cannot be its own parent\n- Cycle in the containment hierarchy"));
        QVERIFY(core_->listProjects().isEmpty());
        // The two errors sent to the AI are also the two notes shown to the user, and the phase
        // stays at "experts" so that generating can be tried again.
        QCOMPARE(room()->notes.size(), 2);
        QCOMPARE(room()->notes[0].en, roomText("A node cannot be its own parent"));
        QCOMPARE(room()->phase, roomText("experts"));
        QVERIFY(find<QWidget>("roomNotes"));
        QVERIFY(requests_["mockup"].isEmpty());
    }

    // Opening the new project replaces the room mid-step: the mockup is still
    // stored, and the view stays on the editor.
    void aValidDesignOpensTheEditorAndStoresTheMockupToo() {
        configure();
        replies_["blueprint"] = {kValidBlueprint};
        replies_["mockup"] = {kMockup};
        convene(true);
        // A QPointer turns null when its object is destroyed, which is how the test later sees
        // that the room was rebuilt. A raw pointer would be left dangling.
        QPointer<RoomState> first(room());
        click("roomGenerate");
        QTRY_VERIFY(state_->editor());
        QCOMPARE(snackText(),
                 roomText("Blueprint generated: opened in the editor. Next flow step: Validate."));
        const QList<Project> projects = core_->listProjects();
        // No project was open, so the room made one and named it after the blueprint's title.
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects[0].name, roomText("Panadería"));
        QCOMPARE(state_->editor()->blueprint.nodes.size(), 3);
        QVERIFY(state_->view() == AppView::editor);
        QTRY_VERIFY(first.isNull());  // the workspace rebuilt the room for the new project
        // The mockup request outlives the room that started it, so the result is awaited in the
        // core's store and not through room(), whose state is gone by now.
        QTRY_COMPARE(core_->listMockups(projects[0].id).size(), 1);
        QCOMPARE(requests_["mockup"].size(), 1);
        QVERIFY(state_->view() == AppView::editor);
        // One executed usage for the blueprint and one for the mockup. The analysis was left
        // unscripted and failed, and adds none.
        QTRY_COMPARE(executedUsages(), 2);
    }

    // With a project open the room survives the switch to the editor; the
    // mockup half still stores its mockup but leaves the user in the editor.
    void aFullDesignFromAnOpenProjectLeavesTheUserInTheEditor() {
        configure();
        const Project project = core_->createProject(roomText("P"), roomText(""));
        state_->openProject(project.id);
        // The opening finishes later, on the event loop, so it is waited for here; otherwise the
        // room could be opened before the project is there.
        vx::app::testing::awaitOpen(*state_);
        replies_["blueprint"] = {kValidBlueprint};
        replies_["mockup"] = {kMockup};
        convene(true);
        click("roomGenerate");
        QTRY_VERIFY(state_->view() == AppView::editor);
        QCOMPARE(snackText(),
                 roomText("Blueprint generated: opened in the editor. Next flow step: Validate."));
        // The mockup goes into the project that was already open, and is awaited because it
        // arrives after the switch to the editor.
        QTRY_COMPARE(core_->listMockups(project.id).size(), 1);
        QTRY_COMPARE(executedUsages(), 2);
        // Gives late events time to run. Without the pause the two checks after it could pass
        // before a wrong switch of view or a second message had a chance to happen.
        QTest::qWait(50);
        QVERIFY(state_->view() == AppView::editor);
        QCOMPARE(snackText(),
                 roomText("Blueprint generated: opened in the editor. Next flow step: Validate."));
    }

    // The mockup half of a full design that brings no mockup: the window says
    // in one line that the blueprint was made and the mockup was not, and the
    // user stays in the editor. In English the room's screen is gone by then
    // (a new project was made); in Spanish a project is open and only the
    // room's state is gone.
    void aFullDesignWhoseMockupFailsSaysSoOnTheWindow() {
        // The two openings are indexed by language, 0 for English and 1 for Spanish, like the loop
        // variable below. What follows the opening in the message is the reason.
        const QString line[2] = {
            roomText("The Blueprint was generated and opened, but the mockup was not. Reason: "),
            roomText("El Blueprint se generó y se abrió, pero el mockup no. Motivo: ")};
        // Eight shared cases and the four added here make 12, run in two languages: 24 rounds.
        QList<ReasonCase> cases = failedReplies();
        cases += {
            {"empty object",
             {},
             {"{}"},
             "The model did not return mockup nodes",
             "El modelo no devolvió nodos de mockup"},
            {"empty node list",
             {},
             {R"({"name":"X","nodes":[]})"},
             "The model did not return mockup nodes",
             "El modelo no devolvió nodos de mockup"},
            {"nothing usable",
             {},
             {R"({"nodes":[1,"x",null]})"},
             "The model returned no valid mockup nodes",
             "El modelo no devolvió ningún nodo de mockup válido"},
            {"refused by the core", {}, {kInvalidMockup}, nullptr, nullptr},  // the core's own words
        };
        for (const ReasonCase& c : std::as_const(cases)) {
            for (const int language : {0, 1}) {
                // Each round needs its own database, because the checks at the end count projects,
                // mockups and executed usages from zero. The test's own init() has already run, so
                // its objects are torn down first.
                cleanup();
                init();
                // Set after init(), which puts the language back to English, and before the room
                // is built.
                AppLocalizations::setCurrent(language == 0 ? QStringLiteral("en") : QStringLiteral("es"));
                configure();
                if (language == 1) {
                    state_->openProject(core_->createProject(roomText("P"), roomText("")).id);
                    vx::app::testing::awaitOpen(*state_);
                }
                replies_["blueprint"] = {kValidBlueprint};
                // For the provider error case both queues stay empty on purpose: the handler's
                // fallback is then the failure under test.
                replies_["mockup"] = c.replies;
                rawReplies_["mockup"] = c.raw;
                convene(true);
                click("roomGenerate");
                QTRY_VERIFY(state_->editor());
                QTRY_COMPARE(requests_["mockup"].size(), 1);
                // The message that the blueprint was generated may still be on the window at
                // first, so the test waits until the failure line takes its place.
                QTRY_VERIFY2(snackText().startsWith(line[language]), qPrintable(snackText()));
                // Cutting off the known opening leaves the reason alone, which is compared as a
                // whole so that extra words at its end would fail too.
                const QString reason = snackText().mid(line[language].size());
                if (c.en)
                    QVERIFY2(reason == roomText(language == 0 ? c.en : c.es),
                             qPrintable(QString::fromUtf8(c.name) + ": " + reason));
                else
                    QVERIFY2(reason.contains(roomText("v-screen")), qPrintable(reason));
                // The reason has to fit the single line of the message, even where the core or the
                // provider worded it.
                QVERIFY(!reason.contains(QLatin1Char('\n')));
                QVERIFY(state_->view() == AppView::editor);
                // One project in both languages: the English round made it from the blueprint, the
                // Spanish round had it open already. The failed mockup does not undo the stored
                // blueprint.
                const QList<Project> projects = core_->listProjects();
                QCOMPARE(projects.size(), 1);
                QVERIFY(core_->listMockups(projects[0].id).isEmpty());
                QCOMPARE(executedUsages(), 1);  // the blueprint's alone
            }
        }
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    // Leaving the room drops its state: back in it, nothing of the last visit
    // is left, and a late answer for the old state changes nothing.
    void leavingTheRoomStartsItAfresh() {
        configure();
        const Project project = core_->createProject(roomText("P"), roomText(""));
        state_->openProject(project.id);
        vx::app::testing::awaitOpen(*state_);
        // The reply brings a question but no experts, so the default team stays and generating is
        // possible, while there is an answer to lose on leaving.
        replies_["analysis"] = {
            R"({"questions":[{"question":"¿Pagos?","options":[{"label":"a"},{"label":"b","recommended":true}]}]})"};
        convene(true);
        // The window is made low so that the content overflows and the scroll bar has a range to
        // move in.
        body_->resize(1200, 500);
        // The recommended option gave answer 1; choosing 0 makes it the user's own choice, which
        // has to be gone after coming back.
        room()->answer(0, 0);
        auto* scroll = current_->findChild<QScrollArea*>(QStringLiteral("roomScroll"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Scrolled to the very end, so that finding the bar at 0 later proves a reset and not a
        // bar that had never moved.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QPointer<RoomState> old(room());
        click("roomGenerate");  // the blueprint request stays unanswered while the user leaves
        QVERIFY(room()->busy);

        state_->setView(AppView::projects);
        // The state is destroyed within the call to setView(), with no wait for the event loop, so
        // a pending answer has no old state left to write to.
        QVERIFY(old.isNull());
        state_->setView(AppView::room);
        // The widget is the same one as before; its state and content are what was renewed. That
        // is why the scroll area found earlier can still be used below.
        QCOMPARE(qobject_cast<RoomView*>(body_->screen(AppView::room)), current_.data());
        QVERIFY(room());
        QCOMPARE(room()->phase, roomText("idle"));
        QVERIFY(room()->experts.isEmpty());
        QVERIFY(room()->answers.isEmpty());
        QVERIFY(!room()->busy);
        QVERIFY(room()->idea.isEmpty());
        QVERIFY(find<QPlainTextEdit>("roomIdea")->toPlainText().isEmpty());
        QVERIFY(find<QPushButton>("roomConvene")->isEnabled());
        QVERIFY(!find<QWidget>("roomSteps"));
        QVERIFY(!find<QPushButton>("roomGenerate"));
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // The blueprint request of the first visit does reach the provider. Its answer, the
        // unscripted 500, then gets time to arrive, and the checks after the pause show that the
        // new state took nothing from it.
        QTRY_COMPARE(requests_["blueprint"].size(), 1);
        QTest::qWait(50);
        QCOMPARE(room()->phase, roomText("idle"));
        QVERIFY(state_->view() == AppView::room);
    }

    // An analysis reply the room cannot use keeps the default team, says why
    // in one calm line, and ticks no step: the AI convened nobody.
    void anUnusableAnalysisSaysSoBesideTheDefaults() {
        // Two openings for two outcomes: keptAll when experts and questions are both the defaults,
        // keptTeam when the reply's own questions were used and the experts alone are the
        // defaults.
        const QString keptAll[2] = {
            roomText(
                "The AI could not convene the team, so the default experts and questions stay. Reason: "),
            roomText("La IA no pudo convocar al equipo, así que se mantienen los expertos y las preguntas "
                     "predeterminados. Motivo: ")};
        const QString keptTeam[2] = {
            roomText("The AI could not convene the team, so the default experts stay. Reason: "),
            roomText("La IA no pudo convocar al equipo, así que se mantienen los expertos predeterminados. "
                     "Motivo: ")};
        const char* const noExpert[2] = {"The reply named no expert backed by the catalog",
                                         "La respuesta no nombró ningún experto respaldado por el catálogo"};
        struct Case {
            ReasonCase reason;
            // Points at the first element of one of the local arrays above, which live as long as
            // the list of cases does.
            const QString* line;  // the line's opening, English then Spanish
            int questions;        // 3: the defaults; 1: the reply's own
        };
        // The eight shared failures and the five added below make 13 cases.
        QList<Case> cases;
        for (const ReasonCase& failed : failedReplies())
            cases.append({failed, keptAll, 3});
        cases += {
            {{"no answer in time",
              {FakeReply::silent()},
              {},
              "The provider did not respond in time",
              "El proveedor no respondió a tiempo"},
             keptAll,
             3},
            {{"empty object", {}, {"{}"}, noExpert[0], noExpert[1]}, keptAll, 3},
            {{"empty experts list", {}, {R"({"experts":[]})"}, noExpert[0], noExpert[1]}, keptAll, 3},
            {{"experts of no catalogue skill",
              {},
              {R"({"experts":[{"role_name":"X","skill_ids":["no-such-skill"]},"x",{},null]})"},
              noExpert[0],
              noExpert[1]},
             keptAll,
             3},
            {{"no expert but questions",
              {},
              {R"({"experts":[],"questions":[{"question":"¿Pagos?","options":[{"label":"a"},{"label":"b"}]}]})"},
              noExpert[0],
              noExpert[1]},
             keptTeam,
             1},
        };
        // A provider that keeps silent is given up on soon.
        ai_->client().setTimeouts({.connectMs = 5'000, .postMs = 1'500});
        // The time limit of 1.5 seconds also keeps the silent case within the five seconds that
        // QTRY_VERIFY waits by default in convene(). All cases share one core and one provider,
        // and convene() builds a new room for each, so no failure line is carried over.
        for (const Case& c : std::as_const(cases)) {
            const char* name = c.reason.name;
            AppLocalizations::setCurrent(QStringLiteral("en"));
            configure();
            replies_["analysis"] = c.reason.replies;
            rawReplies_["analysis"] = c.reason.raw;
            convene();
            QVERIFY2(room()->experts[0].roleName.startsWith(roomText("Especialista en ")), name);
            QVERIFY2(room()->questions.size() == c.questions, name);
            QCOMPARE(room()->phase, roomText("experts"));
            // An analysis that fails is not an error of the room: the red box stays empty, and the
            // reason stands in a line of its own beside the default team.
            QVERIFY2(!room()->error, name);
            QVERIFY2(shown("roomAnalysisFailure").size() == 1, name);
            QCOMPARE(labelOf("roomAnalysisFailure"), c.line[0] + roomText(c.reason.en));
            const QList<QWidget*> steps = shown("roomStep");
            QCOMPARE(steps.size(), 5);
            // Contrast with the run without AI, where steps 1 and 2 are ticked on the recommended
            // team. With the AI on and its analysis unusable, all five stay open.
            for (QWidget* step : steps)
                QVERIFY2(step->property("state").toString() == roomText("todo"), name);
            AppLocalizations::setCurrent(QStringLiteral("es"));
            // The view is told of the new language by an event sent straight to it. The line
            // already on screen must be worded anew from the stored failure, without asking the
            // provider again.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(current_.data(), &change);
            QCOMPARE(labelOf("roomAnalysisFailure"), c.line[1] + roomText(c.reason.es));
        }
        AppLocalizations::setCurrent(QStringLiteral("en"));
        // A reply that names an expert of the catalogue convened the team.
        Json expert = Json::object();
        expert["role_name"] = "Arquitecta";
        // The id is taken from the core's own list so that it exists in the catalogue whatever the
        // seed holds. With a made-up id the expert would be dropped, as in the cases above.
        expert["skill_ids"] = Json::array({core_->listSkills().first().id.toStdString()});
        replies_["analysis"] = {Json{{"experts", Json::array({expert})}}.dump()};
        convene();
        // The one expert named in the reply replaces the default team and is not added to it.
        QCOMPARE(room()->experts.size(), 1);
        QCOMPARE(room()->experts[0].roleName, roomText("Arquitecta"));
        QVERIFY(!room()->analysisFailure);
        QVERIFY(shown("roomAnalysisFailure").isEmpty());
        QCOMPARE(shown("roomStep")[0]->property("state").toString(), roomText("done"));
        QCOMPARE(shown("roomStep")[1]->property("state").toString(), roomText("done"));
    }

    // An empty catalogue convenes nobody: the red box says so, and no step
    // claims a team was convened or requirements defined.
    void anEmptyCatalogueTicksNoStep() {
        // One round with the AI off and one with it on, because the two reach the empty result by
        // different paths and must end alike.
        for (const bool ai : {false, true}) {
            core_->close();
            // Each round opens a file of its own and does not seed it, so the catalogue is empty
            // both times.
            core_->open(folder_->filePath(ai ? QStringLiteral("empty-ai.db") : QStringLiteral("empty.db")));
            if (ai) configure();
            open();
            // These steps repeat those of convene(), which cannot be used here since it requires
            // at least one expert.
            typeIdea(roomText("Una app de pedidos con base de datos SQL y API REST"));
            click("roomConvene");
            QTRY_VERIFY(!room()->busy);
            QVERIFY(room()->experts.isEmpty());
            QCOMPARE(room()->phase, roomText("experts"));
            // Unlike a failed analysis, which falls back to a default team, an empty catalogue
            // leaves no team at all, so this is a real error of the room.
            QVERIFY(room()->error);
            QCOMPARE(labelOf("roomError"),
                     roomText("No relevant skills found. Load the catalog in Skills first."));
            const QList<QWidget*> steps = shown("roomStep");
            QCOMPARE(steps.size(), 5);
            for (QWidget* step : steps)
                QVERIFY2(step->property("state").toString() == roomText("todo"), ai ? "AI on" : "AI off");
            QVERIFY(provider_->requests().isEmpty());  // nothing to offer the AI
        }
    }

    void aStoredBlueprintReportsItsCountsWhileTheRoomIsShown() {
        configure();
        replies_["blueprint"] = {kValidBlueprint};
        const Project project = core_->createProject(roomText("P"), roomText(""));
        state_->openProject(project.id);
        vx::app::testing::awaitOpen(*state_);
        convene();
        // Calls the blueprint step alone. The button in automatic mode goes on to the mockup,
        // which would switch to the editor and hide the room whose note is checked here.
        room()->_generate();
        QTRY_VERIFY(!room()->busy);
        QCOMPARE(room()->phase, roomText("generated"));
        QCOMPARE(room()->notes.size(), 1);
        // The counts are those of the scripted blueprint: nodes n1 to n3, the connection from n2
        // to n3, and the spec of n3.
        QCOMPARE(room()->notes[0].en, roomText("3 nodos · 1 conexiones · 1 con pseudocódigo"));
        QCOMPARE(core_->listProjects().size(), 1);  // stored in the open project
        QVERIFY(requests_["mockup"].isEmpty());
        QCOMPARE(executedUsages(), 1);
    }

    void anInvalidMockupIsListedAndNotStored() {
        configure();
        const Project project = core_->createProject(roomText("P"), roomText(""));
        state_->openProject(project.id);
        vx::app::testing::awaitOpen(*state_);
        replies_["mockup"] = {kInvalidMockup};
        convene();
        // The mockup step is run on its own, with no blueprint generated before it; the open
        // project is what it would store into.
        room()->_generateMockup();
        QTRY_VERIFY(!room()->busy);
        QVERIFY(!room()->notes.isEmpty());
        // The core's message names the id it refused, so the user can see which node was at fault.
        QVERIFY(room()->notes[0].en.contains(roomText("v-screen")));
        QVERIFY(core_->listMockups(project.id).isEmpty());
    }

    void pendingDecisionsAreAskedOnceAndApplyAllResolvesMatches() {
        configure();
        // Four pending decisions: two that the resolutions further down will match and two that
        // they will not.
        openBriefProject({roomText("¿Pagos en línea?"), roomText("Reparto a domicilio"),
                          roomText("¿Multimoneda?"), roomText("Inventario")});
        // The third entry has an empty question. It is still kept when the reply is read, hence
        // three resolutions below, and is sorted out when they are applied.
        replies_["resolution"] = {
            R"J({"resoluciones":[{"pregunta":"¿Pagos?","respuesta":"Sí","razon":"r","riesgo":"bajo"},)J"
            R"J({"pregunta":"Reparto","respuesta":"No","razon":"r2"},{"pregunta":"","respuesta":"x"}]})J"};
        // Two clicks on generate, each with a first request and one repeat, use up all four
        // replies. Request 2 is thus the first one of the second click.
        replies_["blueprint"] = {kInvalidBlueprint, kInvalidBlueprint, kInvalidBlueprint, kInvalidBlueprint};
        convene();
        // The brief's pending decisions are the default questions.
        QCOMPARE(room()->questions.size(), 4);
        QCOMPARE(room()->questions[0].options[2].label, roomText("Importa en fases posteriores"));
        click("roomGenerate");
        QTRY_VERIFY(!room()->busy);
        QCOMPARE(requests_["resolution"].size(), 1);
        QVERIFY(userText(requests_["blueprint"][0])
                    .contains(roomText("The brief is the agreed planning contract")));
        QCOMPARE(room()->resolutions.size(), 3);
        QVERIFY(find<QPushButton>("roomApplyAll"));

        click("roomGenerate");
        QTRY_VERIFY(!room()->busy);
        QCOMPARE(requests_["resolution"].size(), 1);  // once per screen life
        QVERIFY(!userText(requests_["blueprint"][2])
                     .contains(roomText("The brief is the agreed planning contract")));

        // Equal, containing and contained questions resolve a pending decision; others none.
        room()->resolutions = {Json::parse(R"J({"pregunta":"¿Pagos en línea? (tarjeta)","respuesta":"Sí"})J"),
                               Json::parse(R"({"pregunta":"Reparto","respuesta":"No"})"),
                               Json::parse(R"({"pregunta":"","respuesta":"x"})"),
                               Json::parse(R"({"pregunta":"Stock","respuesta":"No"})")};
        // "¿Pagos en línea? (tarjeta)" contains a pending question and "Reparto" is contained in
        // "Reparto a domicilio", so 4 - 2 = 2 stay pending. The empty question would be contained
        // in any text and must match nothing.
        room()->_aplicarResoluciones();
        const std::optional<ProjectBrief> brief = room()->brief();
        QVERIFY(brief);
        QCOMPARE(brief->pendingDecisions, (QStringList{roomText("¿Multimoneda?"), roomText("Inventario")}));
        // Three of the four resolutions are recorded though two pending decisions were removed: a
        // resolution can be recorded without having matched one.
        QCOMPARE(brief->resolvedDecisions.size(), 3);
        QCOMPARE(brief->resolvedDecisions[0]["por"], Json("experto-ia"));
        QVERIFY(room()->resolutions.isEmpty());
        // The changed brief must not be left behind as an unsaved edit, or the next opening of a
        // blueprint would stop to ask the user.
        QVERIFY(!state_->editor()->dirty);
    }

    void reviewNeedsAnOpenBlueprintAndShowsFindings() {
        configure();
        // The room is opened with no project, so the review is refused before a request is made.
        open();
        click("roomReview");
        QCOMPARE(room()->error->en, roomText("Open a project to submit it for review."));
        QVERIFY(provider_->requests().isEmpty());

        // A brief without pending decisions will do, since the review works on the blueprint. The
        // room is opened again afterwards to start from the project now open.
        openBriefProject({});
        // Besides "error" and "warning" there is a severity the room does not know, to show that
        // such a finding is listed and not dropped.
        replies_["review"] = {
            R"({"findings":[{"severity":"error","statement":"<b>x</b>","recommendation":"r"},)"
            R"({"severity":"warning","statement":"w"},{"severity":"other","statement":"i"}]})"};
        open();
        click("roomReview");
        QTRY_VERIFY(!room()->busy);
        const QString listing = userText(requests_["review"][0]);
        // The empty text after "App: " is the node's description, which the scripted blueprint
        // leaves out.
        QVERIFY(
            listing.startsWith(roomText("BLUEPRINT (nodes and connections):\n- n1 [application] App: \n")));
        const QList<QWidget*> cards = shown("roomFinding");
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0]->property("border").toString(), roomText("#EF5350"));
        QCOMPARE(cards[1]->property("border").toString(), roomText("#F5B84C"));
        // The unknown severity "other" falls to this third colour.
        QCOMPARE(cards[2]->property("border").toString(), roomText("#3E7CA6"));
        auto* statement = cards[0]->findChild<QLabel*>(QStringLiteral("roomFindingStatement"));
        // The provider's text is shown as it came: the tags stay visible and are not read as
        // markup.
        QCOMPARE(statement->text(), roomText("<b>x</b>"));
        QCOMPARE(statement->textFormat(), Qt::PlainText);
    }

    void aDirtyEditorIsAskedBeforeTheStoredBlueprintOpens() {
        configure();
        openBriefProject({});
        // Renaming a node is enough to make the editor dirty, which is what triggers the question.
        state_->editor()->renameNode(roomText("n1"), roomText("Cambiado"));
        QVERIFY(state_->editor()->dirty);
        const QString openBlueprint = state_->editor()->blueprint.id;
        int asked = 0;
        // Stands in for the dialog: it counts how often it is asked and answers cancel. The
        // counter is a local captured by reference, so cleanup() takes this function out again
        // after the test.
        setUnsavedChoiceProvider([&asked] {
            ++asked;
            return UnsavedChoice::cancel;
        });
        replies_["blueprint"] = {kValidBlueprint};
        convene();
        click("roomGenerate");
        QTRY_VERIFY(!room()->busy);
        // Once for the whole design: after the cancel the room does not ask again.
        QCOMPARE(asked, 1);
        QCOMPARE(room()->error->en,
                 roomText("The Blueprint was stored but not opened: the editor has unsaved changes."));
        // The editor still holds the old blueprint with the user's edit in it. The new one is in
        // the store, so cancelling loses neither.
        QCOMPARE(state_->editor()->blueprint.id, openBlueprint);
        QVERIFY(state_->editor()->dirty);
        // The full design stops here: with the blueprint not opened, no mockup is asked for.
        QVERIFY(requests_["mockup"].isEmpty());
    }

    void specialtyColourIsStable() {
        // The remainder is 5, so a specialty without a name has a fixed colour index too.
        QCOMPARE(RoomState::_specialtyColor(QString()), int(2166136261u % 8));
        QCOMPARE(RoomState::_specialtyColor(roomText("Backend")),
                 RoomState::_specialtyColor(roomText("Backend")));
        // The limit counts the characters kept, not the result: six characters cut to 3 give four
        // with the ellipsis. A text exactly at the limit is left alone.
        QCOMPARE(RoomState::_trim(roomText("abcdef"), 3), roomText("abc…"));
        QCOMPARE(RoomState::_trim(roomText("abc"), 3), roomText("abc"));
    }

private:
    // Called before the room is opened where a test relies on the automatic mode, which is off in
    // a room opened without AI.
    void configure() { testing::connectOpenAi(*ai_, *provider_); }
    // The room as a window of its own, with no workspace around it: nothing rebuilds it when a
    // project opens, so a test that needs the new project opens it again.
    void open() {
        view_ = std::make_unique<RoomView>(state_.get());
        view_->resize(1200, 900);
        view_->show();
        current_ = view_.get();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }
    // The room inside the workspace, which rebuilds it when another project opens.
    void openInWorkspace() {
        body_ = std::make_unique<WorkspaceBody>(state_.get());
        // The workspace follows the state through this signal. When a generated project opens, the
        // refresh replaces the room, and pointers into the old one must not be used after that.
        connect(state_.get(), &AppState::changed, body_.get(), &WorkspaceBody::refresh);
        body_->resize(1200, 900);
        // The view is chosen before the refresh so that the workspace has the room as its screen
        // when it is looked up below.
        state_->setView(AppView::room);
        body_->refresh();
        body_->show();
        current_ = qobject_cast<RoomView*>(body_->screen(AppView::room));
        QVERIFY(current_);
    }
    // Leaves the room in its phase with a team and questions, ready for generating. A test that
    // expects no experts cannot use it, since the last check would fail.
    void convene(bool inWorkspace = false) {
        if (inWorkspace)
            openInWorkspace();
        else
            open();
        typeIdea(roomText("Una app de pedidos con base de datos SQL y API REST"));
        click("roomConvene");
        // With the AI on, the analysis is answered on the event loop, so the team is complete when
        // busy falls. Without AI this passes at once.
        QTRY_VERIFY(!room()->busy);
        QVERIFY(!room()->experts.isEmpty());
    }
    // A project whose blueprint carries a brief with these pending decisions.
    void openBriefProject(const QStringList& pending) {
        const Project project = core_->createProject(roomText("Panadería"), roomText(""));
        ProjectBrief brief;
        brief.projectName = roomText("Panadería");
        brief.intent = roomText("Pedidos");
        brief.pendingDecisions = pending;
        // The text goes through the room's own parser first, so the core gets the document in the
        // form it stores. The brief is added to the metadata before the blueprint is created,
        // which keeps the editor free of unsaved changes.
        Json document = RoomEngine::parseBlueprint(roomText(kValidBlueprint)).document;
        document["metadata"]["brief"] = brief.toMetadataJson();
        const Blueprint blueprint = core_->createBlueprint(project.id, roomText("B"), roomText(""), document);
        // Two openings, each awaited: the blueprint belongs to the project, so the project has to
        // be in place first.
        state_->openProject(project.id);
        vx::app::testing::awaitOpen(*state_);
        state_->openBlueprint(blueprint.id);
        vx::app::testing::awaitOpen(*state_);
        QVERIFY(state_->editor());
    }
    // Needs a live room: after the workspace has replaced it, current_ is null and this must not
    // be called.
    RoomState* room() const { return current_->roomState(); }
    // The shown widget of that name (rebuilt sections leave hidden ones behind until deleted).
    template <class T>
    T* find(const char* name) const {
        QCoreApplication::processEvents();  // widgets added to a shown layout appear on the next turn
        for (T* widget : current_->findChildren<T*>(QString::fromLatin1(name)))
            if (widget->isVisible()) return widget;
        // Null means that nothing of that name is visible, so tests also use this to check that a
        // section is absent.
        return nullptr;
    }
    // Events are run first for the same reason as in find(). Hidden leftovers of rebuilt sections
    // are left out, so the size of the list can be compared with what the user sees.
    QList<QWidget*> shown(const char* name) const {
        QCoreApplication::processEvents();
        QList<QWidget*> result;
        for (QWidget* widget : current_->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (widget->isVisible()) result.append(widget);
        return result;
    }
    // Gives an empty text when the widget is absent or is no label, so a failed comparison shows
    // up as text and not as a crash.
    QString labelOf(const char* name) const {
        const QList<QWidget*> widgets = shown(name);
        auto* label = widgets.isEmpty() ? nullptr : qobject_cast<QLabel*>(widgets.first());
        return label ? label->text() : QString();
    }
    QString snackText() const {
        // The workspace is preferred because its window outlives the room: the messages about a
        // finished design appear when the room may already be gone.
        QWidget* window = body_ ? body_->window() : current_->window();
        for (QLabel* label : window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            if (!label->isHidden()) return label->text();
        return {};
    }
    void typeIdea(const QString& text) { find<QPlainTextEdit>("roomIdea")->setPlainText(text); }
    // Events run before the click so that a button just added is found, and after it so that the
    // rebuilt sections are in place for the next check. A disabled button ignores click(), so the
    // test would go on with nothing done.
    void click(const char* name) {
        QCoreApplication::processEvents();
        auto* button = find<QPushButton>(name);
        QVERIFY2(button, name);
        button->click();
        QCoreApplication::processEvents();
    }
    // The card is found by its "index" property and not by its place among the children, where
    // hidden cards of an earlier build may still stand.
    void clickExpert(int index) {
        for (QPushButton* card : current_->findChildren<QPushButton*>(QStringLiteral("roomExpert")))
            if (card->isVisible() && card->property("index").toInt() == index) card->click();
        QCoreApplication::processEvents();
    }
    // Counts among at most 50 listed usages, far above what a test makes. A usage without a status
    // counts as not executed.
    int executedUsages() const {
        const Json usages = core_->call(QStringLiteral("usage.list"), {{"limit", 50}});
        int executed = 0;
        for (const Json& usage : usages.is_array() ? usages : usages["items"])
            executed += usage.value("status", std::string()) == "executed" ? 1 : 0;
        return executed;
    }
    // The prompt is the last message of the request; the first is the system text by which the
    // handler sorted it.
    static QString userText(const Json& body) {
        return toQString(body["messages"].back()["content"].get<std::string>());
    }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    MemorySecretStore store_;
    std::unique_ptr<AiController> ai_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<FakeProvider> provider_;
    std::unique_ptr<RoomView> view_;
    std::unique_ptr<WorkspaceBody> body_;
    // A tracked pointer to the room in use, owned by view_ or by body_. It turns null when the
    // workspace destroys the room.
    QPointer<RoomView> current_;
    // Reply texts still to be given, by kind of request and in order. Each is taken out when used.
    std::map<std::string, QList<std::string>> replies_;
    // Whole HTTP replies, taken before the texts above.
    std::map<std::string, QList<FakeReply>> rawReplies_;
    // The parsed bodies of the requests received, by kind and in order of arrival, so index 0 is
    // the first of that kind in the test.
    std::map<std::string, QList<Json>> requests_;
};

VX_QTEST_MAIN(RoomViewTest)
#include "room_view_test.moc"
