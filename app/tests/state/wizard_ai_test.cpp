// The new-project wizard's AI steps through the real AI controller to a
// loopback provider and the real core: what each request carries, how each
// reply lands (only after approval where it replaces work) and how a reply
// that arrives after the context moved is dropped.
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "services/mockup_spec.h"
#include "services/secret_store_memory.h"
#include "services/wizard_draft.h"
#include "state/app_state.h"
#include "state/new_project_wizard_state.h"
#include "support/fake_provider.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/wizard/wizard_guide_panel.h"

using namespace vx::app;
using testing::FakeProvider;
using testing::FakeReply;

namespace {

// Sends the wizard's AI requests to a fake provider over loopback and checks both ends: the JSON
// that went out and what the reply did to the wizard. init builds core, AI controller, app state
// and wizard afresh for each test, and HeldHost stands in for the dialogs. A test usually moves to
// a phase with no provider connected, connects one, scripts the replies, starts a feature and
// calls settle. Where a reply would replace work, it then waits in HeldHost until decide is
// called. The helpers body, format and message read the recorded requests by their order of
// arrival.
QByteArray wizardChatReply(const QString& content) {
    Json body = {{"choices",
                  Json::array({{{"message", {{"role", "assistant"}, {"content", content.toStdString()}}}}})}};
    return QByteArray::fromStdString(body.dump());
}

FakeReply answer(const char* content) {
    return FakeReply::json(wizardChatReply(QString::fromUtf8(content)));
}

// The message "down" and status 500 come back in the texts the tests expect, as in "The provider
// responded 500: down".
FakeReply failure() {
    return FakeReply::json(R"({"error":{"message":"down"}})", 500);
}

// Holds each approval until the test answers it.
struct HeldHost : WizardHost {
    // Every proposal is kept, so its size tells whether a dialog was asked for at all.
    QList<WizardProposal> proposals;
    std::function<void(bool)> pending;
    QStringList messages;

    // The two guards answer yes at once, so leaving a phase or replacing a plan never stops a
    // test.
    bool confirmReplacePlan(const QString&) override { return true; }
    bool guardUnsavedEdits() override { return true; }
    std::optional<QString> chooseFolder() override { return std::nullopt; }
    void showMessage(const QString& text) override { messages << text; }
    void copyToClipboard(const QString&) override {}
    void closeWizard() override {}
    // Returns without answering, which leaves the wizard in the state it has while a dialog is
    // open.
    void approveProposal(const WizardProposal& proposal, std::function<void(bool)> answer) override {
        proposals << proposal;
        pending = std::move(answer);
    }
    void decide(bool approve) {
        // The callback is taken out before it runs, so a new proposal made inside it is not wiped
        // afterwards, and a second decide does nothing.
        auto answer = std::move(pending);
        pending = nullptr;
        if (answer) answer(approve);
    }
};

// Two nodes and one connection, which is where the counts "0 to 2" and "0 to 1" in compose come
// from. n2 has no kind and must still be accepted.
const char* kValidBlueprint =
    R"({"title":"Agenda","nodes":[{"id":"n1","kind":"application","name":"App"},{"id":"n2","name":"Agenda"}],)"
    R"("connections":[{"source":"n1","target":"n2"}]})";
// It has a node, so the reply can be read, but the empty name fails validation. That is the case
// that leads to a second attempt.
const char* kUnnamedBlueprint = R"({"nodes":[{"id":"n1","name":""}]})";
const char* kSpec =
    R"({"title":"Panel","sections":[{"kind":"menu","items":["Inicio","Citas","Pacientes"]}]})";

// Compared as a whole with the system message sent, so any change to the wording of that prompt
// has to be made here too.
const char* kImproveSystem =
    "You are a requirements analyst. Propose clearer intent and description in the original language, "
    "without inventing scope or decisions. This is design, not software production. Return ONLY JSON: "
    "{\"intencion\":\"...\",\"descripcion\":\"...\"}.";

}  // namespace

// Each test slot runs between init and cleanup, and a slot with a matching _data slot runs once
// per row. The objects hold raw pointers to each other, so they are built from the core up to the
// wizard and released the other way round.
class WizardAiTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<VermiluxCore> core_;
    MemorySecretStore secrets_;
    std::unique_ptr<AiController> ai_;
    std::unique_ptr<AppState> app_;
    std::unique_ptr<FakeProvider> provider_;
    HeldHost host_;
    std::unique_ptr<NewProjectWizardState> wizard_;

    void connectProvider() {
        ai_->selectProvider(QStringLiteral("openai"));
        // Sets the key and the loopback address together; from then on aiConfigured is true and
        // requests go to the fake provider.
        ai_->update({.apiKey = QStringLiteral("k"), .baseUrl = provider_->url(QStringLiteral("/v1"))});
    }

    NewProjectWizardState& w() { return *wizard_; }

    // The index counts all requests since init, so after a second call to a feature its request is
    // number 1.
    Json body(qsizetype i) const { return Json::parse(provider_->requests().at(i).body.toStdString()); }
    // The JSON mode asked for, or "" when none.
    QString format(qsizetype i) const {
        const Json b = body(i);
        // A missing field gives an empty string, which lets a test tell JSON mode from plain text.
        if (!b.contains("response_format")) return QString();
        return QString::fromStdString(b["response_format"].value("type", std::string()));
    }
    QString message(qsizetype i, const char* role) const {
        const Json sent = body(i);
        // Returns the first message with that role, or an empty string when there is none.
        for (const Json& m : sent["messages"])
            if (m.value("role", std::string()) == role)
                return QString::fromStdString(m.value("content", std::string()));
        return QString();
    }

    // Next from Intent up to `phase`, composed by rules while no provider is connected.
    void advanceTo(int phase) {
        w()._nameCtrl.setText(QStringLiteral("Clínica"));
        // The blanks around the intent are deliberate: prompts must carry it trimmed, while the
        // field itself must keep them.
        w()._intentCtrl.setText(QStringLiteral("  citas de una clínica  "));
        // Name and intent are filled in first because the loop counts on each _goNext being
        // accepted. Reaching phase 5 also composes a design by rules.
        while (w()._phase < phase)
            w()._goNext();
        QCOMPARE(w()._phase, phase);
    }

    // Waits until the provider has had `count` requests and their replies landed.
    void settle(qsizetype count) {
        // The request count alone is not enough, as the server sees a request before the wizard
        // has its reply; the fixed wait after it lets the reply be handled.
        QTRY_COMPARE(provider_->requests().size(), count);
        QTest::qWait(150);
    }

    QString tramaOrigin() const {
        // Before a plan exists there is no _mega, and the result is then an empty string instead
        // of a crash.
        const MegaPart* part = wizard_->_mega ? wizard_->_mega->part(QStringLiteral("trama")) : nullptr;
        return part ? part->origin : QString();
    }

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        dir_ = std::make_unique<QTemporaryDir>();
        // Points the home folder into the temporary directory, so nothing that looks there touches
        // the real one.
        qputenv("HOME", dir_->filePath(QStringLiteral("home")).toLocal8Bit());
        qunsetenv("USERPROFILE");
        core_ = VermiluxCore::load();
        provider_ = std::make_unique<FakeProvider>();
        ai_ = std::make_unique<AiController>(dir_->filePath(QStringLiteral("settings.json")), &secrets_);
        app_ = std::make_unique<AppState>(core_.get(), ai_.get(), nullptr, nullptr);
        app_->init(dir_->filePath(QStringLiteral("vermilux.db")));
        // The app state opens its project through the event loop, and the wizard must not be
        // created before it is there.
        QTRY_VERIFY(app_->project().has_value());
        // Drops the proposals and the held callback of the test before.
        host_ = HeldHost();
        wizard_ =
            std::make_unique<NewProjectWizardState>(app_.get(), std::nullopt, QString(), QString(), &host_);
        // Set before _load, so the wizard takes this empty catalogue instead of the real one.
        wizard_->catalogLoader = [] { return TemplateCatalog::parse(QStringLiteral(R"({"templates":[]})")); };
        wizard_->_load();
    }
    void cleanup() {
        // The wizard goes first because it points to the app state, which in turn points to the AI
        // controller and the core.
        wizard_.reset();
        app_.reset();
        ai_.reset();
        provider_.reset();
        core_.reset();
        dir_.reset();
    }

    void theControlsFollowTheProvider() {
        QVERIFY(!w().aiConfigured());
        // The wizard has to announce the change itself, so that its AI controls are redrawn when a
        // provider is connected elsewhere.
        QSignalSpy changed(wizard_.get(), &NewProjectWizardState::changed);
        connectProvider();
        QVERIFY(w().aiConfigured());
        QVERIFY(changed.count() > 0);
        // Without a provider nothing is sent.
        ai_->update({.apiKey = QString()});
        w()._improveIntent();
        w()._askGuide();
        // Both calls return without starting anything: neither the busy flag nor the loading mark
        // is set.
        QVERIFY(!w()._aiBusy);
        QVERIFY(!w()._guides[0].loading);
    }

    // error is empty when the reply is good enough for a proposal. intent and description are what
    // the fields must hold at the end, starting from "citas" and "breve".
    void improveIntent_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Invalid AI proposal / Propuesta IA no válida");
        // The JSON sits in a code fence after some text and has to be found there; " Agenda clara
        // " is stored without its outer blanks.
        QTest::newRow("fenced, approved")
            << QByteArray("Here:\n```json\n{\"intencion\":\" Agenda clara \",\"descripcion\":\"Citas\"}\n```")
            << true << "Agenda clara"
            << "Citas" << QString();
        QTest::newRow("rejected") << QByteArray(R"({"intencion":"Otra","descripcion":"Otra"})") << false
                                  << "citas"
                                  << "breve" << QString();
        // An empty description is a valid proposal and clears the field, whereas the last row,
        // with no description at all, is refused.
        QTest::newRow("empty description empties the field")
            << QByteArray(R"({"intencion":"Agenda","descripcion":""})") << true << "Agenda"
            << "" << QString();
        QTest::newRow("blank intent")
            << QByteArray(R"({"intencion":"   ","descripcion":"x"})") << true << "citas"
            << "breve" << invalid;
        QTest::newRow("no description") << QByteArray(R"({"intencion":"Agenda"})") << true << "citas"
                                        << "breve" << invalid;
    }
    void improveIntent() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, approve);
        connectProvider();
        w()._intentCtrl.setText(QStringLiteral("citas"));
        w()._descriptionCtrl.setText(QStringLiteral("breve"));
        provider_->script({FakeReply::json(wizardChatReply(QString::fromUtf8(reply)))});
        w()._improveIntent();
        // Busy is set before the call returns, so a second click cannot start another request
        // while this one is out.
        QVERIFY(w()._aiBusy);
        settle(1);
        QCOMPARE(body(0)["max_tokens"].get<int>(), 900);
        QCOMPARE(format(0), QStringLiteral("json_object"));
        QCOMPARE(message(0, "system"), QString::fromUtf8(kImproveSystem));
        // _phase counts from 0 and the text sent to the model from 1, so the first phase goes out
        // as number 1.
        QVERIFY(message(0, "user").startsWith(QStringLiteral("phase: {\"number\":1,")));
        QFETCH(QString, error);
        if (error.isEmpty()) {
            QCOMPARE(host_.proposals.size(), 1);
            // The text shown as current joins intent and description with an empty line.
            QCOMPARE(host_.proposals[0].current, QStringLiteral("citas\n\nbreve"));
            host_.decide(approve);
        } else {
            // An invalid reply is refused before any dialog, so the user is never asked to approve
            // it.
            QCOMPARE(host_.proposals.size(), 0);
            QVERIFY(w()._error);
            QCOMPARE(w()._error->in(AppLocalizations::of()), error);
        }
        QFETCH(QString, intent);
        QFETCH(QString, description);
        QCOMPARE(w()._intentCtrl.text(), intent);
        QCOMPARE(w()._descriptionCtrl.text(), description);
        // The flag must be cleared on every path: approved, rejected and invalid.
        QVERIFY(!w()._aiBusy);
    }

    void guide_data() {
        // An empty reply stands for a provider failure. The other bad rows break one rule each: no
        // answer, a blank reason, and a number where a pending text belongs.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("guidance")
            << QByteArray(
                   R"({"answer":"<b>x</b>","recommendations":[{"action":"Acotar","reason":"Foco"}],"pending":["¿Quién?"]})")
            << QString();
        QTest::newRow("no answer") << QByteArray(R"({"recommendations":[],"pending":[]})")
                                   << "Invalid AI guidance / Guía IA no válida";
        QTest::newRow("blank reason")
            << QByteArray(R"({"answer":"a","recommendations":[{"action":"b","reason":" "}],"pending":[]})")
            << "Recommendation needs a reason / Falta la razón";
        QTest::newRow("pending number") << QByteArray(R"({"answer":"a","recommendations":[],"pending":[3]})")
                                        << "Invalid pending decisions / Pendientes no válidos";
        QTest::newRow("provider failure") << QByteArray() << "down";
    }
    void guide() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        connectProvider();
        provider_->script(
            {reply.isEmpty() ? failure() : FakeReply::json(wizardChatReply(QString::fromUtf8(reply)))});
        w()._askGuide();
        QVERIFY(w()._guides[0].loading);
        settle(1);
        QCOMPARE(body(0)["max_tokens"].get<int>(), 1800);
        QCOMPARE(format(0), QStringLiteral("json_object"));
        QVERIFY(
            message(0, "system").startsWith(QStringLiteral("You are the design coach in Vermilux Studio.")));
        // No question was typed, so the request ends with the default one for phase 0.
        QVERIFY(message(0, "user").endsWith(QStringLiteral("\nQUESTION / PREGUNTA:\n") + _phaseDecisions(0)));
        const WizardPhaseGuide& guide = w()._guides[0];
        QVERIFY(!guide.loading);
        if (!error.isEmpty()) {
            QVERIFY(!guide.guidance);
            // Tested with contains because the provider's "down" arrives inside a longer sentence,
            // while the other messages are complete.
            QVERIFY(guide.error && guide.error->in(AppLocalizations::of()).contains(error));
            return;
        }
        QVERIFY(guide.guidance);
        // AI text shows as it came, never as markup.
        WizardGuidePanel panel(wizard_.get(), nullptr);
        // The panel is created after the reply landed, so it is filled from the state by this
        // call.
        panel.refresh();
        auto* shown = panel.findChild<QLabel*>(QStringLiteral("wizard-guidance-answer"));
        QVERIFY(shown);
        // The tags must still be in the label's text; with the format left on automatic, Qt could
        // read them as rich text and show a bold x.
        QCOMPARE(shown->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        auto* rec = panel.findChild<QLabel*>(QStringLiteral("wizard-guidance-recommendation"));
        QVERIFY(rec);
        QCOMPARE(rec->text(), QStringLiteral("Acotar\nWhy: Foco"));
    }

    void aQuestionIsBoundedAndTypingDropsTheAnswer() {
        connectProvider();
        provider_->script({answer(R"({"answer":"a","recommendations":[],"pending":[]})"),
                           answer(R"({"answer":"b","recommendations":[],"pending":[]})")});
        // 3000 characters are more than the question may have, so the request must end with the
        // truncation mark.
        w()._guideQuestionCtrls[0].setText(QString(3000, QLatin1Char('q')));
        w()._askGuide();
        // Changed after the request was started and before the loop runs its reply. Answer "a"
        // thus belongs to a question that is no longer there.
        w()._guideQuestionCtrls[0].setText(QStringLiteral("other"));
        settle(1);
        QVERIFY(message(0, "user").endsWith(QStringLiteral("\n[TRUNCATED / TRUNCADO]\n")));
        QVERIFY(!w()._guides[0].guidance);
        // The guide is marked stale instead of failed: no guidance and a hint to ask again.
        QVERIFY(w()._guides[0].stale);
        WizardGuidePanel panel(wizard_.get(), nullptr);
        panel.refresh();
        auto* stale = panel.findChild<QLabel*>(QStringLiteral("wizard-guide-stale"));
        QVERIFY(stale && !stale->isHidden());
        QCOMPARE(stale->text(),
                 QStringLiteral("Context changed. Ask again; the previous answer was discarded."));
        // Asking again clears the mark and takes the new answer.
        w()._askGuide();
        // The count is cumulative, so 2 means one new request, answered with the second scripted
        // reply.
        settle(2);
        QVERIFY(w()._guides[0].guidance);
        QCOMPARE(w()._guides[0].guidance->answer, QStringLiteral("b"));
        QVERIFY(!w()._guides[0].stale);
    }

    void theContextCoversEveryPhaseAndPart() {
        // Phase 6 is the last one used here, and by then the design and the plan exist, so their
        // sections are present as well.
        advanceTo(6);
        const Json sections = w()._aiSections(6);
        // Fourteen fixed sections and the plan's eight parts.
        QCOMPARE(sections.size(), size_t(22));
        QCOMPARE(sections["phase"]["number"].get<int>(), 7);
        QVERIFY(sections.contains("part:trama"));
        QVERIFY(sections["blueprint"].is_object());
        // Even with every section filled, the text built for the model must stay within 32000
        // characters.
        QVERIFY(wizardBoundedContext(sections).size() <= 32000);
    }

    void theGuideAnswersInTheAppLanguage() {
        // The language is switched after the wizard was built in English, so the prompt must read
        // it when the question is asked. init sets it back for the next test.
        AppLocalizations::setCurrent(QStringLiteral("es"));
        connectProvider();
        provider_->script({answer(R"({"answer":"a","recommendations":[],"pending":[]})")});
        w()._askGuide();
        settle(1);
        QVERIFY(message(0, "system").contains(QStringLiteral("Answer in Spanish.")));
        QVERIFY(message(0, "user").endsWith(QStringLiteral("\nQUESTION / PREGUNTA:\n") +
                                            QString::fromUtf8("Decide: usuarios, alcance, exclusiones y un "
                                                              "criterio observable de éxito.")));
    }

    // Replies are used in order: the mockup spec, the design, then a second design if the first
    // fails validation. The number of replies is also the number of requests expected, so a row
    // shows whether a retry takes place.
    void compose_data() {
        QTest::addColumn<bool>("byNext");
        QTest::addColumn<QList<QByteArray>>("replies");  // "" stands for a provider failure
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("origin");  // "" = the design before stays
        QTest::addColumn<QString>("error");
        const QByteArray spec(kSpec);
        const QByteArray valid(kValidBlueprint);
        const QByteArray unnamed(kUnnamedBlueprint);
        // Only this row starts with no design, because Next itself triggers the composition.
        QTest::newRow("spec, valid, by Next")
            << true << QList<QByteArray>{spec, valid} << true << true << "ia" << QString();
        QTest::newRow("spec, invalid then valid")
            << false << QList<QByteArray>{spec, unnamed, valid} << true << true << "ia" << QString();
        // After two invalid designs the wizard falls back to the one made by rules, marked
        // "determinista". The spec did arrive, and approval is still asked.
        QTest::newRow("spec, two invalid") << false << QList<QByteArray>{spec, unnamed, unnamed} << true
                                           << true << "determinista" << QString();
        QTest::newRow("failed spec, valid")
            << false << QList<QByteArray>{QByteArray(), valid} << true << true << "ia" << QString();
        // Neither the spec nor a design could be used, so the design by rules stands and no dialog
        // opens.
        QTest::newRow("failed spec, two invalid")
            << false << QList<QByteArray>{QByteArray(), unnamed, unnamed} << false << false << "determinista"
            << QString();
        // An object without nodes is an error at once: two requests, no retry and no fallback, and
        // the earlier design stays.
        QTest::newRow("no nodes") << false << QList<QByteArray>{spec, QByteArray("{}")} << false << false
                                  << QString() << "The model did not return nodes";
        QTest::newRow("rejected") << false << QList<QByteArray>{spec, valid} << true << false << QString()
                                  << QString();
    }
    void compose() {
        QFETCH(bool, byNext);
        QFETCH(QList<QByteArray>, replies);
        QList<FakeReply> script;
        for (const QByteArray& reply : replies)
            script << (reply.isEmpty() ? failure()
                                       : FakeReply::json(wizardChatReply(QString::fromUtf8(reply))));
        provider_->script(script);
        std::optional<Json> before;
        if (byNext) {
            // Stops one phase short of the design and connects only then, so that the next _goNext
            // composes with the provider.
            advanceTo(4);
            connectProvider();
            w()._goNext();
        } else {
            advanceTo(5);
            // Taken from the design made by rules, to prove later that a rejected or failed run
            // left it untouched.
            before = w()._blueprint;
            QVERIFY(before);
            connectProvider();
            w()._composeDesign(true);
        }
        QVERIFY(w()._working);
        // Waits for exactly as many requests as there are replies in the row.
        settle(replies.size());

        // Request 0 asks for the mockup spec with a limit of 1600 tokens, request 1 for the design
        // with 4000.
        QCOMPARE(body(0)["max_tokens"].get<int>(), 1600);
        QCOMPARE(format(0), QStringLiteral("json_object"));
        QCOMPARE(message(0, "system"), mockupSpecSystemPrompt(w()._patternLabel()));
        QCOMPARE(body(1)["max_tokens"].get<int>(), 4000);
        QCOMPARE(format(1), QStringLiteral("json_object"));
        // The idea goes out trimmed, although the field still has its outer blanks.
        QVERIFY(message(1, "user").startsWith(QStringLiteral("IDEA:\ncitas de una clínica\n")));
        // Applies to rows with a retry: the third request must tell the model what was wrong, here
        // the missing name.
        if (replies.size() > 2 && replies[1] == kUnnamedBlueprint)
            QVERIFY(message(2, "user").endsWith(
                QStringLiteral("\n\nThe previous structure failed validation. Return the complete corrected "
                               "JSON.\nErrors:\n- The node has no name")));

        QFETCH(bool, dialog);
        QFETCH(QString, origin);
        QFETCH(QString, error);
        QCOMPARE(host_.proposals.size(), dialog ? 1 : 0);
        if (dialog) {
            // The wizard counts as working until the dialog is answered, not just until the reply
            // is in.
            QVERIFY(w()._working);
            const WizardDesignPreview& preview = *host_.proposals[0].preview;
            // The earlier counts are 0 because no design existed before Next; the new ones are
            // those of the valid reply.
            if (byNext) QCOMPARE(preview.counts, QStringLiteral("Components: 0 to 2. Connections: 0 to 1."));
            if (origin == QLatin1String("determinista")) {
                QStringList ids;
                for (const Json& node : preview.nodes)
                    ids << QString::fromStdString(node["id"].get<std::string>());
                // These four ids belong to the design by rules. Seeing them in the preview shows
                // that the fallback is proposed, not the invalid reply.
                QCOMPARE(ids, (QStringList{"n1", "n2", "n3", "n4"}));
            }
            QFETCH(bool, approve);
            host_.decide(approve);
        }
        QVERIFY(!w()._working);
        if (origin.isEmpty()) {
            // Rejection and error both leave the design exactly as it was.
            QVERIFY(w()._blueprint == before);
        } else {
            QVERIFY(w()._blueprint);
            QCOMPARE(w()._designOrigin, origin);
            QVERIFY(w()._blueprintErrors.isEmpty());
        }
        if (error.isEmpty()) {
            // An invalid design that was replaced by the rules must not leave an error on screen.
            QVERIFY(!w()._error);
        } else {
            QVERIFY(w()._error);
            QCOMPARE(w()._error->in(AppLocalizations::of()), error);
        }
    }

    void theProposalShowsWhatChanges() {
        advanceTo(5);
        // n2 alone has a spec, so only the second component can show an objective and pseudocode.
        RoomBlueprint proposal = RoomEngine::parseBlueprint(QString::fromUtf8(
            R"({"title":"T","summary":"S","nodes":[{"id":"n1","kind":"application","name":"App"},)"
            R"({"id":"n2","kind":"process","name":"Agenda","description":"d","x":300,"y":0}],)"
            R"("connections":[{"source":"n1","target":"n2","label":"abre"}],)"
            R"("specs":[{"node_id":"n2","objective":"o","statements":[{"op":"devolver","value":"x"}]}]})"));
        // The list {"i"} stands for validation messages; the preview must carry it through
        // unchanged.
        const WizardDesignPreview preview = w()._designProposalContent(proposal, *w()._mockup, {"i"});
        QCOMPARE(preview.title, QStringLiteral("T"));
        // Compared with the design by rules from phase 5: both new names count as added, and
        // "Gestionar registros", which only the old design has, as removed.
        QCOMPARE(preview.added, (QStringList{"App", "Agenda"}));
        QVERIFY(preview.removed.contains(QStringLiteral("Gestionar registros")));
        QCOMPARE(preview.components.size(), 2);
        QCOMPARE(preview.components[1].objective, QStringLiteral("o"));
        QVERIFY(!preview.components[1].pseudocode.isEmpty());
        QCOMPARE(preview.flows.size(), 1);
        // A connection refers to ids, n1 to n2, but the preview must show names the user can
        // recognise.
        QCOMPARE(preview.flows[0].source, QStringLiteral("App"));
        QCOMPARE(preview.flows[0].target, QStringLiteral("Agenda"));
        QCOMPARE(preview.flows[0].label, QStringLiteral("abre"));
        QCOMPARE(preview.issues, QStringList{"i"});
    }

    void anApprovedAiDesignIsFinishedAsAi() {
        advanceTo(4);
        connectProvider();
        provider_->script({answer(kSpec), answer(kValidBlueprint)});
        w()._goNext();
        settle(2);
        // Approval is what puts the design in place, so the origin is read only after it.
        host_.decide(true);
        QCOMPARE(w()._designOrigin, QStringLiteral("ia"));
        w()._goNext();
        QCOMPARE(w()._phase, 6);
        // Saves the project through the real core, and the checks below read it back from there
        // instead of from the wizard.
        w()._finish();
        QVERIFY(!w()._error);
        QVERIFY(app_->project());
        const ProjectDetail detail = core_->getProject(app_->project()->id);
        QVERIFY(!detail.blueprints.isEmpty());
        // The origin must survive the save in the blueprint's metadata, since the wizard's own
        // field is gone once it closes.
        const Blueprint stored = core_->getBlueprint(detail.blueprints.first().id);
        QCOMPARE(QString::fromStdString(stored.metadata.value("design_origin", std::string())),
                 QStringLiteral("ia"));
    }

    void weave() {
        advanceTo(6);
        connectProvider();
        // The blank reply has to be refused, and the second one accepted without its outer blanks.
        provider_->script({answer("   "), answer("  Une todo con cuidado.  ")});
        w()._weaveWithAi();
        QVERIFY(w()._aiBusy);
        settle(1);
        QCOMPARE(body(0)["max_tokens"].get<int>(), 1800);
        // The weave asks for plain text, so unlike the other features it sends no JSON mode.
        QVERIFY(!body(0).contains("response_format"));
        QVERIFY(message(0, "system").endsWith(QStringLiteral("Return only the proposed text in en.")));
        QVERIFY(w()._error);
        QCOMPARE(w()._error->in(AppLocalizations::of()),
                 QStringLiteral("Empty AI proposal / Propuesta IA vacía"));
        // The failure must free the wizard, or the second try below would not start.
        QVERIFY(!w()._aiBusy);

        w()._weaveWithAi();
        settle(2);
        QCOMPARE(host_.proposals.size(), 1);
        // The dialog compares the present text of the part with the proposed one, so the plan must
        // still be unchanged at this point.
        QCOMPARE(host_.proposals[0].current, w()._mega->bodyOf());
        QCOMPARE(host_.proposals[0].proposed, QStringLiteral("Une todo con cuidado."));
        host_.decide(true);
        QVERIFY(!w()._aiBusy);
        QCOMPARE(tramaOrigin(), QStringLiteral("ia"));
        QCOMPARE(w()._mega->bodyOf(), QStringLiteral("Une todo con cuidado."));
        // The origin is written into the plan's text too, next to the heading of the part.
        QVERIFY(w()._planMd().contains(QStringLiteral(
            "## 8. Instrucciones generales (lo que une todo) · _instrucciones · origen: ia_")));
        w().selectPart(QStringLiteral("trama"));
        // Editing a part that came from the AI turns its origin from "ia" to "mixto", so the plan
        // does not pass off mixed work as the model's.
        w().editSelectedPart(QStringLiteral("Une todo, a mano."));
        QCOMPARE(tramaOrigin(), QStringLiteral("mixto"));
    }

    void review_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("error");
        // The critical finding comes second in the reply and must be shown first: B, A becomes A,
        // B.
        QTest::newRow("ordered by severity")
            << QByteArray(R"({"findings":[{"severity":"warning","problem":"B"},)"
                          R"({"severity":"critical","problem":"A","why":"w"}]})")
            << QStringList{"A", "B"} << QString();
        QTest::newRow("no findings") << QByteArray(R"({"findings":[]})") << QStringList() << QString();
        // One blank problem makes the whole review invalid, unlike an empty list, which is a valid
        // review with nothing to report.
        QTest::newRow("blank problem")
            << QByteArray(R"({"findings":[{"severity":"warning","problem":"  "}]})") << QStringList()
            << QString::fromUtf8(
                   "La IA no devolvió una revisión válida. Reintente; el proyecto no se ha dado "
                   "por aprobado.");
    }
    void review() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, problems);
        QFETCH(QString, error);
        advanceTo(6);
        connectProvider();
        provider_->script({FakeReply::json(wizardChatReply(QString::fromUtf8(reply)))});
        w()._runReview();
        QVERIFY(w()._reviewing);
        // Already true while the request is out, so it means that a review was asked for, not that
        // one has arrived.
        QVERIFY(w()._reviewed);
        settle(1);
        QCOMPARE(body(0)["max_tokens"].get<int>(), 1800);
        QCOMPARE(format(0), QStringLiteral("json_object"));
        QVERIFY(message(0, "user").startsWith(
            QString::fromUtf8("PLAN DEL PROYECTO (contrato que recibirá el agente):\n")));
        QVERIFY(!w()._reviewing);
        QStringList got;
        for (const Critique& c : w()._critique)
            got << c.problem;
        QCOMPARE(got, problems);
        // Only the critical finding has a reason, so finding "w" in first place shows that each
        // reason moved along with its problem.
        if (!problems.isEmpty()) QCOMPARE(w()._critique[0].why, QStringLiteral("w"));
        QCOMPARE(w()._reviewError ? w()._reviewError->in(AppLocalizations::of()) : QString(), error);
    }

    // A provider's failure reads in the language in force.
    void aProviderFailureIsWorded_data() {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        // Four features in two languages make eight rows, all answered with the same failure.
        for (const char* feature : {"improve", "guide", "weave", "review"}) {
            QTest::newRow((QByteArray(feature) + ", en").constData()) << feature << "en"
                                                                      << "The provider responded 500: down";
            QTest::newRow((QByteArray(feature) + ", es").constData())
                << feature << "es" << QString::fromUtf8("El proveedor respondió 500: down");
        }
    }
    void aProviderFailureIsWorded() {
        QFETCH(QString, feature);
        QFETCH(QString, language);
        QFETCH(QString, shown);
        const bool onDelivery = feature == QLatin1String("weave") || feature == QLatin1String("review");
        // Weave and review work on the finished plan and need phase 6. The phases are passed
        // before connecting, so no request is spent on them.
        advanceTo(onDelivery ? 6 : 0);
        connectProvider();
        AppLocalizations::setCurrent(language);
        provider_->script({failure()});
        if (feature == QLatin1String("improve")) w()._improveIntent();
        if (feature == QLatin1String("guide")) w()._askGuide();
        if (feature == QLatin1String("weave")) w()._weaveWithAi();
        if (feature == QLatin1String("review")) w()._runReview();
        settle(1);
        // Failures are kept in different places: the guide's in its phase, the review's in
        // _reviewError, and the others in _error, which is looked at first.
        const std::optional<LocalizedText>& kept =
            feature == QLatin1String("guide") ? w()._guides[0].error : w()._reviewError;
        // A reference to the wizard's own value, so the check after the language switch reads what
        // is stored and not a copy.
        const std::optional<LocalizedText>& failure = w()._error ? w()._error : kept;
        QVERIFY(failure);
        QCOMPARE(failure->in(AppLocalizations::of()), shown);
        // Kept in both languages, so a later switch reaches it too.
        AppLocalizations::setCurrent(language == QLatin1String("en") ? QStringLiteral("es")
                                                                     : QStringLiteral("en"));
        QCOMPARE(failure->in(AppLocalizations::of()) == shown, false);
        AppLocalizations::setCurrent(language);
    }

    // Every AI feature pending, then the context moves: the late reply changes nothing.
    void lateReplies_data() {
        // Five features with three changes, less one pair, plus the row for the guide, make 15
        // rows.
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("change");
        for (const char* feature : {"improve", "guide", "compose", "weave", "review"})
            for (const char* change : {"answer", "phase", "closed"}) {
                if (QByteArray(feature) == "compose" && QByteArray(change) == "phase") continue;
                QTest::newRow((QByteArray(feature) + ", " + change).constData()) << feature << change;
            }
        QTest::newRow("guide, design lands") << "guide"
                                             << "design";
    }
    void lateReplies() {
        QFETCH(QString, feature);
        QFETCH(QString, change);
        const bool onDelivery = feature == QLatin1String("weave") || feature == QLatin1String("review");
        // Each feature starts where it can run: weave and review at 6, composing or a landing
        // design at 5, improve and guide at 0.
        advanceTo(onDelivery                                                                 ? 6
                  : feature == QLatin1String("compose") || change == QLatin1String("design") ? 5
                                                                                             : 0);
        connectProvider();
        const int phase = w()._phase;
        const std::optional<Json> design = w()._blueprint;
        // One reply with the fields of all the JSON features, so each would find something to
        // take. If nothing lands, it was dropped for being late and not for being malformed.
        provider_->respond([](const testing::FakeRequest&) {
            return FakeReply::json(wizardChatReply(QStringLiteral(
                R"({"intencion":"Nueva","descripcion":"Nueva","answer":"a","recommendations":[],"pending":[],)"
                R"("findings":[{"severity":"warning","problem":"P"}],"nodes":[{"id":"n1","name":"X"}]})")));
        });
        if (feature == QLatin1String("improve")) w()._improveIntent();
        if (feature == QLatin1String("guide")) w()._askGuide();
        if (feature == QLatin1String("compose")) w()._composeDesign(true);
        if (feature == QLatin1String("weave")) w()._weaveWithAi();
        if (feature == QLatin1String("review")) w()._runReview();

        // The change is made right after the request started, before settle runs the event loop,
        // so the reply always comes later.
        if (change == QLatin1String("answer")) w()._descriptionCtrl.setText(QStringLiteral("editada"));
        // At phase 0 there is no way back, so the move goes forward there and backward everywhere
        // else.
        if (change == QLatin1String("phase")) phase > 0 ? w()._goBack() : w()._goNext();
        if (change == QLatin1String("closed")) w().dispose();
        // With false the design is made by rules even though a provider is connected, so the
        // guide's request remains the only one.
        if (change == QLatin1String("design")) w()._composeDesign(false);
        // The request is still expected to reach the server, also after dispose; it is the reply
        // that must have no effect.
        settle(1);
        QTest::qWait(150);

        QCOMPARE(host_.proposals.size(), 0);
        // The outer blanks prove that the field was not written again.
        QCOMPARE(w()._intentCtrl.text(), QStringLiteral("  citas de una clínica  "));
        for (const WizardPhaseGuide& guide : w()._guides)
            QVERIFY(!guide.guidance && !guide.error);
        QVERIFY(w()._critique.isEmpty());
        QVERIFY(!w()._reviewError);
        QVERIFY(!w()._error);
        QVERIFY(tramaOrigin() != QLatin1String("ia"));
        // A closed wizard is done, so its busy flags are not checked; the others must be ready for
        // the next request.
        if (change == QLatin1String("closed")) return;
        QVERIFY(!w()._aiBusy);
        QVERIFY(!w()._reviewing);
        if (feature == QLatin1String("compose")) {
            QVERIFY(!w()._working);
            // If a design is present it must be the one by rules, because the model's was late.
            QVERIFY(!w()._blueprint || w()._designOrigin == QLatin1String("determinista"));
        }
        // A new design is part of what the guide was told, so the guide of the current phase is
        // marked for asking again.
        if (change == QLatin1String("design")) QVERIFY(w()._guides[size_t(w()._phase)].stale);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after it
// for the slots to be found.
VX_QTEST_MAIN(WizardAiTest)
#include "wizard_ai_test.moc"
