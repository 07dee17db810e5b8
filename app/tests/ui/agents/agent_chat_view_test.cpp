// The agent screen used as a user would, offscreen, against the real core
// after `skill.seed` and a loopback provider behind the real AI controller:
// what is sent, what is refused, the history it carries and the usage it
// leaves recorded.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "services/secret_store_memory.h"
#include "state/agent_chat_state.h"
#include "state/app_state.h"
#include "support/fake_provider.h"
#include "support/openai_fake.h"
#include "support/qtest_registry.h"
#include "support/test_support.h"
#include "ui/agents/agent_chat_view.h"

using namespace vx::app;
using vx::app::testing::FakeProvider;
using vx::app::testing::FakeReply;
using vx::app::testing::FakeRequest;

namespace {

// The literals here are UTF-8 with accents and middle dots, so they are decoded as UTF-8 and not
// as Latin-1, which would turn "respondió" into other characters and fail the comparison.
QString chatText(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// Each test gets a fresh folder, database, settings file, state and provider from init(). The view
// is left to open(), so that a test can first connect the provider, script replies or change the
// language. Tests then drive the widgets or the view's slots, wait for busy() to fall, and read
// the result from the chat state, the labels, the requests the provider recorded, or the usage
// list in the core.
class AgentChatViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        folder_ = std::make_unique<QTemporaryDir>();
        // The core must be open and seeded before the state and the view are built on it, because
        // the screen offers the skills it reads from that database.
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        core_->skillSeed();
        ai_ = AiController::load(folder_->filePath(QStringLiteral("settings.json")), &store_);
        state_ = std::make_unique<AppState>(core_.get(), ai_.get(), nullptr, nullptr);
        provider_ = std::make_unique<FakeProvider>();
    }

    void cleanup() {
        // Teardown runs from user to used: the view holds a raw pointer to the state, and the
        // state holds raw pointers to the core and the AI controller. The core is closed before
        // the folder goes, so the database file is no longer in use when the directory is removed.
        view_.reset();
        state_.reset();
        ai_.reset();
        provider_.reset();
        core_->close();
        core_.reset();
        folder_.reset();
    }

    void notConfiguredPutsTheErrorAboveTheUserEntryAndSendsNothing() {
        open();
        // A skill is chosen first, so that the unconnected provider is the one reason left to
        // refuse the task.
        choose(0);
        type(chatText("Plan the login"));
        view_->_send();
        const auto& entries = chat()->entries();
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].kind == ChatEntry::Kind::error);
        QCOMPARE(entries[0].text.en, chatText("Connect an AI provider first (AI connection section)."));
        QVERIFY(entries[1].kind == ChatEntry::Kind::user);
        QCOMPARE(entries[1].text.en, chatText("Plan the login"));
        // The input is emptied because the task now stands in the conversation as a user entry. A
        // task refused for want of a skill stays in the input instead.
        QCOMPARE(find<QPlainTextEdit>("chatTask")->toPlainText(), QString());
        QVERIFY(find<QLabel>("chatWarning")->isVisible());
        QVERIFY(provider_->requests().isEmpty());
    }

    void blankTasksAndMissingSkillsSendNothing() {
        configure();
        open();
        // Spaces alone count as no task: not even a notice is added to the conversation.
        type(chatText("   "));
        view_->_send();
        QVERIFY(chat()->entries().isEmpty());

        type(chatText("Plan the login"));
        QTest::keyClick(find<QPlainTextEdit>("chatTask"), Qt::Key_Return);  // the submit action
        // One entry means the notice alone: the refused task is not added as a user entry, and its
        // text stays in the input so the user can pick a skill and send again.
        QCOMPARE(chat()->entries().size(), 1);
        QCOMPARE(chat()->entries()[0].text.en, chatText("Pick at least one context skill."));
        QCOMPARE(find<QPlainTextEdit>("chatTask")->toPlainText(), chatText("Plan the login"));
        QVERIFY(!find<QLabel>("chatWarning")->isVisible());
        QVERIFY(provider_->requests().isEmpty());
    }

    void aFifthSkillIsRefusedAndAChosenChipRemovesIt() {
        open();
        QVERIFY(chat()->availableSkills().size() >= 5);
        // Five different skills are toggled. The first four are taken and the fifth leaves one
        // notice, hence 4 skills and 1 entry below.
        for (int i = 0; i < 5; ++i)
            choose(i);
        QCOMPARE(chat()->contextSkills().size(), 4);
        QCOMPARE(chat()->entries().size(), 1);
        QCOMPARE(chat()->entries()[0].text.en, chatText("Up to 4 skills per conversation."));
        // The strip of chips follows the state on a later turn of the event loop, so events are
        // run before chips are counted, here and after the click.
        QCoreApplication::processEvents();
        const QList<QPushButton*> chosen = chips("chatChosenChip");
        QCOMPARE(chosen.size(), 4);
        chosen[1]->click();
        QCoreApplication::processEvents();
        QCOMPARE(chat()->contextSkills().size(), 3);
        QCOMPARE(chips("chatChosenChip").size(), 3);
    }

    void theStripFillsWhenTheCatalogueIsLoadedMeanwhile() {
        // A database without skills yet, as at a first start.
        core_->close();
        // The same core object is reopened on another file. The state keeps its raw pointer to it,
        // so nothing else has to be rebuilt to see the empty database.
        core_->open(folder_->filePath(QStringLiteral("empty.db")));
        open();
        QVERIFY(chat()->availableSkills().isEmpty());
        QVERIFY(chips("chatSkillChip").isEmpty());

        // The catalogue is loaded on another screen while this one stays
        // alive, hidden; shown again, the strip offers the skills.
        view_->hide();
        core_->skillSeed();
        view_->show();
        QCoreApplication::processEvents();
        QVERIFY(!chat()->availableSkills().isEmpty());
        // Comparing with the state's own list shows that the chips were rebuilt one for one, with
        // no doubles left from the earlier, empty reading.
        QCOMPARE(chips("chatSkillChip").size(), int(chat()->availableSkills().size()));
        // A skill chosen stays chosen through the next reading.
        choose(0);
        view_->hide();
        view_->show();
        QCOMPARE(chat()->contextSkills().size(), 1);
        QCOMPARE(chips("chatChosenChip").size(), 1);
    }

    void searchFiltersByNameOrSpecialtyInAnyCase() {
        open();
        QLineEdit* search = find<QLineEdit>("chatSearch");
        // The typed text has outer spaces and capitals, while the check below looks for "sql" in
        // lower-cased fields, so the filter has to ignore both.
        QTest::keyClicks(search, QStringLiteral("  SQL "));
        QCoreApplication::processEvents();
        const QList<SkillSummary> found = chat()->candidates();
        QVERIFY(!found.isEmpty());
        for (const SkillSummary& skill : found)
            QVERIFY(skill.name.toLower().contains(chatText("sql")) ||
                    skill.specialty.toLower().contains(chatText("sql")));
        QCOMPARE(chips("chatSkillChip").size(), found.size());
        // This looks at the whole list on offer, not just the search result: a skill with one of
        // these three marks must not reach the strip even with no filter typed.
        for (const SkillSummary& skill : chat()->availableSkills()) {
            QVERIFY(skill.licenseCode != chatText("incompatible"));
            QVERIFY(skill.validation != chatText("rejected"));
            QVERIFY(skill.status != chatText("removed"));
        }
    }

    void aReplyIsShownAsPlainTextAndTheUsageExecuted() {
        configure();
        provider_->script({FakeReply::json(testing::openAiReplyBody("<b>x</b>"))});
        open();
        choose(0);
        type(chatText("Plan the login"));
        find<QPushButton>("chatSend")->click();
        // busy() must be true as soon as click() returns, before the event loop has run, or a
        // second click could send the task twice.
        QVERIFY(chat()->busy());
        QCoreApplication::processEvents();
        QVERIFY(!find<QPushButton>("chatSend")->isEnabled());
        QVERIFY(find<QLabel>("chatWorking") != nullptr);
        QTRY_VERIFY(!chat()->busy());
        QCOMPARE(chat()->entries().size(), 2);
        QVERIFY(chat()->entries()[1].kind == ChatEntry::Kind::agent);
        QCoreApplication::processEvents();
        QLabel* bubble = nullptr;
        // The user's message is a bubble with the same object name, so the "kind" property tells
        // the two apart.
        for (QLabel* label : view_->findChildren<QLabel*>(QStringLiteral("chatBubble")))
            if (label->property("kind").toString() == chatText("agent")) bubble = label;
        QVERIFY(bubble);
        // The markup must come back letter for letter. With rich or automatic text format the
        // label would show a bold x instead of the tags.
        QCOMPARE(bubble->text(), chatText("<b>x</b>"));
        QCOMPARE(bubble->textFormat(), Qt::PlainText);
        QVERIFY(bubble->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(bubble->maximumWidth() <= 720);
        QCOMPARE(lastUsageStatus(), chatText("executed"));
        QVERIFY(find<QPushButton>("chatSend")->isEnabled());
    }

    // A reply that shows nothing: spaces and characters a reader does not see
    // (zero-width and format characters, variation selectors, the grapheme
    // joiner, tags, a Hangul filler).
    void aBlankReplyIsANoticeAndTheMessageGoesWithTheNextCall() {
        struct Case {
            std::string reply;
            const char* language;
            const char* notice;
        };
        const char* en = "The AI answered nothing; you can send the task again.";
        const char* es = "La IA no respondió nada; puede enviar la tarea de nuevo.";
        const std::string blanks[] = {
            "", " \n\t ", "\u200B", " \u200B\u2060\uFEFF\u00AD\n", "\uFE0F\u034F\U000E0041", "\u3164 \uFFA0",
        };
        // Six blank replies in two languages make twelve cases.
        QList<Case> cases;
        for (const std::string& blank : blanks)
            cases += {Case{blank, "en", en}, Case{blank, "es", es}};
        configure();
        for (const Case& c : std::as_const(cases)) {
            AppLocalizations::setCurrent(QString::fromLatin1(c.language));
            // Two replies are queued for the two sends of a case: the blank one answers the first
            // task and "ok" the second.
            provider_->script({FakeReply::json(testing::openAiReplyBody(c.reply)),
                               FakeReply::json(testing::openAiReplyBody("ok"))});
            // A new view brings a new chat state, so every case starts with an empty history. The
            // provider is kept and its request list grows, which is why the check below reads the
            // last request.
            open();
            choose(0);
            type(chatText("Plan the login"));
            view_->_send();
            QTRY_VERIFY(!chat()->busy());
            QCoreApplication::processEvents();
            QCOMPARE(bubbles(), (QStringList{chatText("user: Plan the login"),
                                             QStringLiteral("error: ") + chatText(c.notice)}));

            // The unanswered message goes again, with no empty assistant turn.
            type(chatText("And the logout"));
            view_->_send();
            QTRY_VERIFY(!chat()->busy());
            const Json body = Json::parse(provider_->requests().last().body.toStdString());
            const Json& messages = body["messages"];
            // Three messages are the system text and the two user tasks. Had the blank reply been
            // kept as an assistant turn there would be four.
            QCOMPARE(int(messages.size()), 3);
            QVERIFY(messages[1] == Json({{"role", "user"}, {"content", "Plan the login"}}));
            QVERIFY(messages[2] == Json({{"role", "user"}, {"content", "And the logout"}}));
        }
        AppLocalizations::setCurrent(QStringLiteral("en"));
        // One character that shows is an answer.
        provider_->script({FakeReply::json(testing::openAiReplyBody("\u200B.\u200B"))});
        open();
        choose(0);
        type(chatText("Plan the login"));
        view_->_send();
        QTRY_VERIFY(!chat()->busy());
        QCoreApplication::processEvents();
        // The reply is shown whole: the invisible characters around the dot are kept, not trimmed
        // away.
        QCOMPARE(bubbles(),
                 (QStringList{chatText("user: Plan the login"), chatText("agent: \u200B.\u200B")}));
    }

    void aFailedCallLeavesTheUsagePrepared() {
        configure();
        provider_->script({FakeReply::json(R"({"error":{"message":"boom"}})", 500)});
        open();
        choose(0);
        type(chatText("Plan the login"));
        view_->_send();
        QTRY_VERIFY(!chat()->busy());
        QCOMPARE(chat()->entries().size(), 2);
        QVERIFY(chat()->entries()[1].kind == ChatEntry::Kind::error);
        // The app's words in the language in force, the provider's as it gave them.
        QCOMPARE(chat()->entries()[1].text.en, chatText("The provider responded 500: boom"));
        // An entry holds both languages at once, so the Spanish text can be checked without
        // switching the app to Spanish.
        QCOMPARE(chat()->entries()[1].text.es, chatText("El proveedor respondió 500: boom"));
        // The usage is recorded before the call is answered and turns to "executed" on a usable
        // reply, so a failure leaves it at "prepared".
        QCOMPARE(lastUsageStatus(), chatText("prepared"));
    }

    void afterTwentyExchangesTheCallCarriesTheBriefAndThirteenMessages() {
        configure();
        int answered = 0;
        // The counter is raised before it is used, so "task 0" gets "answer 1" and "task 19" gets
        // "answer 20". It is captured by reference, which holds because the loop waits for each
        // reply before going on.
        provider_->respond([&answered](const FakeRequest&) {
            return FakeReply::json(testing::openAiReplyBody("answer " + std::to_string(++answered)));
        });
        open();
        choose(0);
        // The bounds give 21 sends, tasks 0 to 20: twenty full exchanges and then the call under
        // test.
        for (int i = 0; i <= 20; ++i) {
            type(QStringLiteral("task %1").arg(i));
            view_->_send();
            QTRY_VERIFY(!chat()->busy());
        }
        QCOMPARE(provider_->requests().size(), 21);
        const Json body = Json::parse(provider_->requests().last().body.toStdString());
        const Json& messages = body["messages"];
        // Before the last send the history has 20 x 2 = 40 items. The call carries the brief, the
        // last 12 of them and the new task: 1 + 12 + 1 = 14. Those 12 are six pairs, from "task
        // 14" to "answer 20".
        QCOMPARE(int(messages.size()), 1 + 13);
        QVERIFY(messages[0]["role"] == "system");
        // The expected brief is asked of the core with the same task, role and skill, so the test
        // does not depend on the wording of the brief.
        const QString brief = core_
                                  ->createSkillUsage(chatText("task 20"), chatText("arquitecto"),
                                                     {chat()->contextSkills()[0].id})
                                  .brief;
        QVERIFY(!brief.isEmpty());
        QCOMPARE(toQString(messages[0]["content"].get<std::string>()), brief);
        QVERIFY(messages[1]["content"] == "task 14");  // the last 12 history items start here
        QVERIFY(messages[12]["content"] == "answer 20");
        QVERIFY(messages[13]["content"] == "task 20");
        // An even number of history items keeps whole pairs, so the messages after the brief start
        // with a user turn: odd positions are the user's, even ones the assistant's.
        for (std::size_t i = 1; i < messages.size(); ++i)
            QVERIFY(messages[i]["role"] == (i % 2 == 1 ? "user" : "assistant"));
    }

    void spanishTexts() {
        AppLocalizations::setCurrent(QStringLiteral("es"));
        open();
        QCOMPARE(find<QLabel>("chatTitle")->text(), chatText("Agente"));
        QCOMPARE(find<QPushButton>("chatSend")->text(), chatText("Enviar"));
        QCOMPARE(find<QLabel>("chatFooter")->text(),
                 chatText("Máximo 4 skills por conversación. · Registrado en Skills → Actividad"));
        QCOMPARE(find<QComboBox>("chatRoleMenu")->currentText(), chatText("1 · Mapa del sistema completo"));
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

private:
    // A QVERIFY that fails in a helper returns from the helper alone; the test is marked as failed
    // but its next lines still run.
    void configure() {
        testing::connectOpenAi(*ai_, *provider_);
        QVERIFY(ai_->isConfigured());
    }
    // Called again, this builds the new view before the old one is destroyed, and pointers into
    // the old view or its chat state are then dead. The wait matters because the helpers below
    // judge widgets by isVisible().
    void open() {
        view_ = std::make_unique<AgentChatView>(state_.get());
        view_->resize(1200, 800);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }
    AgentChatState* chat() const { return view_->chatState(); }
    // Gives null when no child has that type and name, and may give a hidden child, so callers
    // that care about visibility check it themselves.
    template <class T>
    T* find(const char* name) const {
        return view_->findChild<T*>(QString::fromLatin1(name));
    }
    // Chips that a rebuild has hidden but not yet deleted are still children of the view; counting
    // them would give too many.
    QList<QPushButton*> chips(const char* name) const {
        QList<QPushButton*> result;
        for (QPushButton* chip : view_->findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (chip->isVisible()) result.append(chip);
        return result;
    }
    // The bubbles shown, in order, as "kind: text".
    QStringList bubbles() const {
        QStringList result;
        for (QLabel* bubble : view_->findChildren<QLabel*>(QStringLiteral("chatBubble")))
            if (bubble->isVisible())
                result.append(bubble->property("kind").toString() + QStringLiteral(": ") + bubble->text());
        return result;
    }
    // Acts on the chat state directly, so it does not need the chip to be drawn or to pass the
    // search filter. The index must be below the number of available skills.
    void choose(int index) { chat()->_toggleSkill(chat()->availableSkills().at(index)); }
    // Sets the whole text at once without key events, so nothing is submitted by it and earlier
    // text is replaced.
    void type(const QString& text) {
        auto* task = find<QPlainTextEdit>("chatTask");
        task->setPlainText(text);
    }
    QString lastUsageStatus() const {
        const Json list = core_->call(QStringLiteral("usage.list"), {{"limit", 50}});
        // The answer is accepted either as a bare array or as an object with an "items" array.
        const Json& items = list.is_array() ? list : list["items"];
        if (items.empty()) return QString();
        qint64 newest = -1;
        QString status;
        for (const Json& usage : items) {
            const qint64 at = usage.value("created_at", qint64(0));
            // Starting from -1 lets an item without a date, read as 0, still count. With >= the
            // later item in the list wins a tie: two usages created at 7 give the status of the
            // second.
            if (at >= newest) {
                newest = at;
                status = toQString(usage.value("status", std::string()));
            }
        }
        return status;
    }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    // The AI controller keeps this store's address, so it is declared before the controller and
    // destroyed after it. Unlike the other fields it is not renewed by init().
    MemorySecretStore store_;
    std::unique_ptr<AiController> ai_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<FakeProvider> provider_;
    // Null until a test calls open(); the helpers that look up widgets or the chat state need it
    // set.
    std::unique_ptr<AgentChatView> view_;
};

VX_QTEST_MAIN(AgentChatViewTest)
#include "agent_chat_view_test.moc"
