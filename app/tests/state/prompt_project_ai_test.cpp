// The design-document screen's AI aids through the AI controller to a
// loopback provider and the real core: what the assistant bar sends, an edit
// while it thinks, and a plan whose document changed during the wizard.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "services/secret_store_memory.h"
#include "state/app_state.h"
#include "state/prompt_project_view_state.h"
#include "support/fake_provider.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"

using namespace vx::app;
using testing::FakeProvider;
using testing::FakeReply;

namespace {

// The content is itself JSON text, placed as a string inside the completion's
// choices[0].message.content. It is therefore encoded twice, and the reader has to parse it a
// second time.
QByteArray chatReply(const QString& content) {
    Json body = {{"choices",
                  Json::array({{{"message", {{"role", "assistant"}, {"content", content.toStdString()}}}}})}};
    return QByteArray::fromStdString(body.dump());
}

// Holds the wizard's continuation until the test closes it. Only allocation
// can throw in its implicit members, and that ends the run anyway.
struct HeldWizard : PromptProjectDialogs {  // NOLINT(bugprone-exception-escape)
    // Calling it with nullopt plays a cancelled wizard, and with a document a finished one. It is
    // empty until openPlanningWizard() has run, and calling it then would throw.
    std::function<void(std::optional<Json>)> done;
    Json document;
    QString language;
    bool confirmReimport() override { return false; }
    void showPackage(const QList<ExportFile>&, qint64, bool) override {}
    // Returns at once with the wizard still open, which leaves the test free to change things
    // before it calls done. The document and language are copied because the references need not
    // outlive this call; the assistant is not kept, so this object does not prolong its life.
    void openPlanningWizard(std::shared_ptr<PlanningAssistant>, const Json& doc, const QString& lang,
                            std::function<void(std::optional<Json>)> finish) override {
        document = doc;
        language = lang;
        done = std::move(finish);
    }
};

}  // namespace

// QtTest runs init() and cleanup() around every test slot, so the pointers are rebuilt each time.
// secrets_ and dialogs_ are plain members and last for the whole run: what one slot leaves in them
// is still there for the next.
class PromptProjectAiTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<VermiluxCore> core_;
    MemorySecretStore secrets_;
    std::unique_ptr<AiController> ai_;
    std::unique_ptr<AppState> app_;
    std::unique_ptr<FakeProvider> provider_;
    std::unique_ptr<PromptProjectViewState> screen_;
    HeldWizard dialogs_;

private slots:
    // The order follows the dependencies: the AI controller and the core come before the app state
    // that points to them, and the stored project before the screen that shows it.
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        dir_ = std::make_unique<QTemporaryDir>();
        core_ = VermiluxCore::load();
        provider_ = std::make_unique<FakeProvider>();
        ai_ = std::make_unique<AiController>(dir_->filePath(QStringLiteral("settings.json")), &secrets_);
        app_ = std::make_unique<AppState>(core_.get(), ai_.get(), nullptr, nullptr);
        app_->init(dir_->filePath(QStringLiteral("vermilux.db")));
        // The project need not be there when init() returns, so the event loop runs until it is;
        // the lines below dereference it.
        QTRY_VERIFY(app_->project().has_value());
        // Whatever design documents the new database starts with are removed, which leaves
        // "Tienda" as the only one the screen can open. No test selects a project by hand.
        for (const PromptProjectSummary& s : core_->listPromptProjects(app_->project()->id))
            core_->deletePromptProject(s.id);
        core_->createPromptProject(QStringLiteral("Tienda"), app_->project()->id,
                                   Json{{"identity", {{"name", "Tienda"}, {"vision", "Vender"}}}});
        screen_ = std::make_unique<PromptProjectViewState>(app_.get());
        // The screen gets a plain pointer to a member of the test object, which outlives it
        // because cleanup() destroys the screen first.
        screen_->setDialogs(&dialogs_);
        // The scripted answers fill the field "vision", which belongs to this module.
        screen_->_selectModule(QStringLiteral("identity"));
    }
    // Tears down from the user to the used: the screen points to the app state, and that to the
    // controller and the core. The directory goes last because the database and the settings file
    // lie in it.
    void cleanup() {
        screen_.reset();
        app_.reset();
        ai_.reset();
        provider_.reset();
        core_.reset();
        dir_.reset();
    }

    void theBarFollowsTheProvider() {
        QVERIFY(!screen_->_assistantAvailable());
        // Nothing below calls the screen to change it, so any signal counted here comes from the
        // screen following the controller.
        QSignalSpy changed(screen_.get(), &PromptProjectViewState::changed);
        ai_->selectProvider(QStringLiteral("openai"));
        ai_->update({.apiKey = QStringLiteral("k"), .baseUrl = provider_->url(QStringLiteral("/v1"))});
        QVERIFY(screen_->_assistantAvailable());
        QVERIFY(changed.count() > 0);
    }

    void askSendsTheChipAndTheNote() {
        ai_->selectProvider(QStringLiteral("openai"));
        ai_->update({.apiKey = QStringLiteral("k"), .baseUrl = provider_->url(QStringLiteral("/v1"))});
        // A single reply is scripted, and the request count below makes sure that one question
        // costs one request.
        provider_->script({FakeReply::json(
            chatReply(QStringLiteral(R"({"summary":"Visión","fields":{"vision":"Vender en línea"}})")))});
        // The padding must be gone when the note arrives: the prompt is expected to hold the
        // instruction, an empty line and then just "solo web".
        screen_->setAssistantNote(QStringLiteral("  solo web  "));
        screen_->_askAssistant(PromptProjectViewState::findGapsInstruction());
        // Busy is set before _askAssistant() returns; the reply can only be handled once the event
        // loop runs in the wait below.
        QVERIFY(screen_->assistantBusy());
        QTRY_VERIFY(!screen_->assistantBusy());
        QCOMPARE(provider_->requests().size(), 1);
        const Json body = Json::parse(provider_->requests()[0].body.toStdString());
        QCOMPARE(body["max_tokens"].get<int>(), 2200);
        QCOMPARE(QString::fromStdString(body["response_format"]["type"].get<std::string>()),
                 QStringLiteral("json_object"));
        // The user's text is the last message of the request. Its heading is Spanish while the
        // instruction follows the current language, here English.
        const QString user = QString::fromStdString(body["messages"].back()["content"].get<std::string>());
        QVERIFY(
            user.contains(QStringLiteral("NOTA DEL PROGRAMADOR:\nIdentify what this module lacks for a "
                                         "verifiable MEGAPROMPT; do not invent "
                                         "decisions.\n\nsolo web\n")));
        QVERIFY(screen_->draft().has_value());
        // The answer is held as a draft first. Only _applyDraft() writes it to the working
        // document, where "Vender" becomes "Vender en línea".
        QVERIFY(screen_->_canApplyDraft());
        screen_->_applyDraft();
        QCOMPARE(QString::fromStdString(
                     screen_->editor()->workingDocument()["identity"]["vision"].get<std::string>()),
                 QStringLiteral("Vender en línea"));
    }

    void aKeystrokeWhileThinkingDropsTheAnswer() {
        ai_->selectProvider(QStringLiteral("openai"));
        ai_->update({.apiKey = QStringLiteral("k"), .baseUrl = provider_->url(QStringLiteral("/v1"))});
        provider_->script({FakeReply::json(chatReply(QStringLiteral(R"({"fields":{"vision":"x"}})")))});
        screen_->_askAssistant();
        QVERIFY(screen_->assistantBusy());
        // The edit touches "problem" while the answer is about "vision": the answer is dropped
        // although the two fields do not clash.
        screen_->_edit([](PromptProjectEditor& e) {
            e.setString(QStringLiteral("identity"), QStringLiteral("problem"), QStringLiteral("p"));
        });
        // The edit itself ends the busy state, with no wait for the network.
        QVERIFY(!screen_->assistantBusy());
        // The request still reaches the provider and its reply is sent, so there really is a late
        // answer to ignore.
        QTRY_COMPARE(provider_->requests().size(), 1);
        // That nothing happens cannot be waited for, so the late reply gets a moment to arrive
        // before the checks. Without this pause they could pass simply by running too early.
        QTest::qWait(100);
        QVERIFY(!screen_->draft());
        QVERIFY(!screen_->assistantMessage());
        QVERIFY(!screen_->assistantBusy());
    }

    // The bar's failure line keeps both languages, chosen when it is drawn.
    void aFailedAskIsWordedInBothLanguages() {
        // The first reply is an error whose status and message must both reach the user; the
        // second has a body that cannot be parsed at all.
        const struct {
            FakeReply reply;
            const char* en;
            const char* es;
        } cases[] = {
            {FakeReply::json(R"({"error":{"message":"boom"}})", 500), "The provider responded 500: boom",
             "El proveedor respondió 500: boom"},
            {FakeReply::json("not json"), "The provider returned a non-JSON response",
             "El proveedor devolvió una respuesta que no es JSON"},
        };
        ai_->selectProvider(QStringLiteral("openai"));
        ai_->update({.apiKey = QStringLiteral("k"), .baseUrl = provider_->url(QStringLiteral("/v1"))});
        for (const auto& [reply, en, es] : cases) {
            // Both rounds use the same screen, so the second also shows that a failed question
            // does not block the next one.
            provider_->script({reply});
            screen_->_askAssistant();
            QTRY_VERIFY(!screen_->assistantBusy());
            QVERIFY(screen_->assistantMessage().has_value());
            QCOMPARE(screen_->assistantMessage()->en, QString::fromUtf8(en));
            QCOMPARE(screen_->assistantMessage()->es, QString::fromUtf8(es));
        }
    }

    void planningNeedsAnUnchangedProject() {
        // With no provider selected the call must stop at an error text; the wizard cases start
        // below, after one is connected.
        screen_->_completePlanning();
        QCOMPARE(screen_->errorText()->en,
                 QStringLiteral("Connect a provider in the AI section to get help with your design."));
        ai_->selectProvider(QStringLiteral("openai"));
        ai_->update({.apiKey = QStringLiteral("k"), .baseUrl = provider_->url(QStringLiteral("/v1"))});

        // Cancelled: nothing changes and nothing is shown.
        screen_->_completePlanning();
        QVERIFY(screen_->planning());
        // The error from the attempt without a provider has to be cleared by the new start, not
        // just covered by a later message.
        QVERIFY(!screen_->errorText());
        dialogs_.done(std::nullopt);
        QVERIFY(!screen_->planning());
        QVERIFY(!screen_->errorText());

        // Another revision stored while the wizard is open.
        screen_->_completePlanning();
        QCOMPARE(dialogs_.language, QStringLiteral("en"));
        Json planned = dialogs_.document;
        planned["identity"]["vision"] = "Planeada";
        // The revision is saved directly through the core, past the screen, with the very same
        // document. A comparison of contents would see no difference, so the refusal has to come
        // from the revision.
        PromptProject stored = core_->getPromptProject(screen_->promptProjectId());
        core_->savePromptProject(stored.id, stored.document, QStringLiteral("otra herramienta"));
        dialogs_.done(planned);
        QVERIFY(!screen_->planning());
        QCOMPARE(screen_->errorText()->en,
                 QStringLiteral(
                     "The project changed during planning. The proposal was not applied; your changes are "
                     "preserved. Start another review."));
        // A refused plan must leave no trace in the editor, not even a part of it.
        QVERIFY(!screen_->editor()->changed());

        // Nothing changed: the plan becomes the unsaved draft.
        screen_->_completePlanning();
        // The document is taken again from the newly opened wizard. That this run is accepted
        // without reopening the screen shows that the plan is measured against the state at the
        // wizard's own start, not against the older one.
        planned = dialogs_.document;
        planned["identity"]["vision"] = "Planeada";
        dialogs_.done(planned);
        QVERIFY(!screen_->errorText());
        QVERIFY(screen_->editor()->changed());
        QVERIFY(screen_->statusText()->en.startsWith(QStringLiteral("Planning applied to the draft.")));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included here for its
// meta-object code to be compiled.
VX_QTEST_MAIN(PromptProjectAiTest)
#include "prompt_project_ai_test.moc"
