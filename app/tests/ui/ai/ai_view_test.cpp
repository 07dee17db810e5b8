// The AI connection screen driven as a user would, offscreen, against a
// scripted provider on loopback and an in-memory credential store.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "services/secret_store_memory.h"
#include "state/ai_view_state.h"
#include "state/app_state.h"
#include "support/fake_provider.h"
#include "support/qtest_registry.h"
#include "ui/ai/ai_model_picker.h"
#include "ui/ai/ai_provider_card.h"
#include "ui/ai/ai_view.h"

using namespace vx::app;
using vx::app::testing::FakeProvider;
using vx::app::testing::FakeReply;

namespace {

// Builds a real AiView over a real controller and state for each test, acts on it mostly with
// clicks and key presses, then reads labels, fields and settings back. Replies are queued on the
// fake provider before the click that asks for them, and waitIdle() runs the event loop until the
// view state is neither testing nor fetching. Two tests about stored keys write their own settings
// file and build the same chain by hand, because the file must exist before the controller loads.
QByteArray modelList(int count) {
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        // No comma before the first entry; a count of 0 gives an empty array.
        if (i > 0) data += ',';
        data += "{\"id\":\"model-" + QByteArray::number(i) + "\"}";
    }
    return "{\"data\":[" + data + "]}";
}

// Member order matters. Members are destroyed in reverse, so the view goes before the state it
// points to, the state before the controller, and the controller before the store and the folder
// with its settings file.
struct Screen {
    QTemporaryDir folder;
    MemorySecretStore store;
    std::unique_ptr<AiController> ai;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AiView> view;
    FakeProvider provider;

    // The view has to be shown: a child of a hidden window reports isVisible() as false, and the
    // shown() checks would fail.
    Screen() {
        ai = AiController::load(folder.filePath(QStringLiteral("settings.json")), &store);
        state = std::make_unique<AppState>(nullptr, ai.get(), nullptr, nullptr);
        view = std::make_unique<AiView>(state.get());
        view->resize(1360, 900);
        view->show();
    }

    // Gives null when no child has both this name and this type. The helpers below use the result
    // unchecked, so a renamed widget crashes the test instead of failing it.
    template <class T = QWidget>
    T* find(const char* name) const {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    AiProviderCard* card(const char* id) const {
        for (auto* card : view->findChildren<AiProviderCard*>())
            if (card->providerId() == QLatin1String(id)) return card;
        return nullptr;
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    bool shown(const char* name) const { return find<QWidget>(name)->isVisible(); }
    // Reads the property set on the label, not the colour painted.
    bool green(const char* name) const { return find<QLabel>(name)->property("succeeded").toBool(); }
    // Replaces the whole content by key events, as a user would. An empty text just leaves the
    // field empty.
    void type(const char* field, const QString& text) {
        QLineEdit* edit = find<QLineEdit>(field);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }
    // The card comes first, since choosing one refills the fields and would overwrite an address
    // typed earlier.
    void connectTo(const QString& key) {
        QTest::mouseClick(card("openai"), Qt::LeftButton);
        type("aiKeyField", key);
        type("aiBaseUrlField", provider.url(QStringLiteral("/v1")));
    }
    // Returns at once when nothing is running, so the click that starts the work must come before
    // it. False means that work was still going after 10 seconds.
    bool waitIdle() const {
        return QTest::qWaitFor(
            [&] { return !view->viewState()->testing() && !view->viewState()->fetching(); }, 10000);
    }
};

}  // namespace

// Qt Test runs each private slot as a test of its own, apart from init(), which it calls before
// every one of them.
class AiViewTest : public QObject {
    Q_OBJECT

private slots:
    // The current language is shared by the whole process, so each test starts by putting English
    // back.
    void init() { AppLocalizations::setCurrent(QStringLiteral("en")); }

    void successfulTestShowsBothLinesInGreen() {
        Screen screen;
        QVERIFY(!screen.find<QWidget>("aiStatus")->property("configured").toBool());
        QCOMPARE(screen.text("aiStatusText"), QStringLiteral("No provider connected"));
        screen.connectTo(QStringLiteral("sk-test"));
        // One reply is queued, and both the fetch line and the test line report its 12 models.
        screen.provider.script({FakeReply::json(modelList(12))});
        QTest::mouseClick(screen.find<QPushButton>("aiTestButton"), Qt::LeftButton);
        // Must be read before waitIdle() lets the reply in, as the buttons are enabled again once
        // the work ends.
        QVERIFY(!screen.find<QPushButton>("aiTestButton")->isEnabled());
        QVERIFY(!screen.find<QPushButton>("aiFetchButton")->isEnabled());
        QVERIFY(screen.waitIdle());

        QCOMPARE(screen.text("aiFetchMessage"), QStringLiteral("12 models available"));
        QCOMPARE(screen.text("aiTestMessage"), QStringLiteral("Connected: 12 models"));
        QVERIFY(screen.green("aiFetchMessage") && screen.green("aiTestMessage"));
        QVERIFY(screen.shown("aiPickButton"));
        QVERIFY(screen.find<QPushButton>("aiTestButton")->isEnabled());
        QVERIFY(screen.find<QWidget>("aiStatus")->property("configured").toBool());
        // No model was typed: gpt-4o-mini is in place once the OpenAI card is chosen.
        QCOMPARE(screen.text("aiStatusText"), QStringLiteral("Active: OpenAI · gpt-4o-mini"));
        QCOMPARE(screen.provider.requests().at(0).headers.value("authorization"),
                 QByteArray("Bearer sk-test"));

        // Another card refills the fields, hides the test line and the picker button.
        QTest::mouseClick(screen.card("anthropic"), Qt::LeftButton);
        QCOMPARE(screen.find<QLineEdit>("aiModelField")->text(), QStringLiteral("claude-sonnet-4-5"));
        QCOMPARE(screen.find<QLineEdit>("aiBaseUrlField")->text(), QString());
        QVERIFY(!screen.shown("aiTestMessage"));
        QVERIFY(!screen.shown("aiPickButton"));
        // The key field is the one that a change of card leaves alone.
        QCOMPARE(screen.find<QLineEdit>("aiKeyField")->text(), QStringLiteral("sk-test"));
        QVERIFY(screen.card("anthropic")->isChosen() && !screen.card("openai")->isChosen());
    }

    void blankKeyAsksForItFirst() {
        Screen screen;
        screen.connectTo(QString());
        QTest::mouseClick(screen.find<QPushButton>("aiTestButton"), Qt::LeftButton);
        QVERIFY(screen.waitIdle());
        QCOMPARE(screen.text("aiFetchMessage"), QStringLiteral("Enter the API key first"));
        QVERIFY(!screen.green("aiFetchMessage"));
        QVERIFY(!screen.shown("aiTestMessage"));
        // Nothing reached the provider, so the blank key is caught before any request is made.
        QVERIFY(screen.provider.requests().isEmpty());
        // The fields were saved all the same.
        QCOMPARE(screen.ai->settings().baseUrl, screen.provider.url(QStringLiteral("/v1")));
        QVERIFY(!screen.ai->isConfigured());

        QTest::mouseClick(screen.find<QPushButton>("aiFetchButton"), Qt::LeftButton);
        // No wait is needed here: with a blank key the message is set during the click itself.
        QCOMPARE(screen.text("aiFetchMessage"), QStringLiteral("Enter the API key first"));
    }

    void refusedKeyShowsTheProvidersMessage() {
        Screen screen;
        screen.connectTo(QStringLiteral("sk-bad"));
        // The second argument is the HTTP status. The expected line joins the fetch prefix, the
        // wording for 401 and the provider's own message.
        screen.provider.script({FakeReply::json(R"({"error":{"message":"bad key"}})", 401)});
        QTest::mouseClick(screen.find<QPushButton>("aiTestButton"), Qt::LeftButton);
        QVERIFY(screen.waitIdle());
        QCOMPARE(screen.text("aiFetchMessage"),
                 QStringLiteral("Could not fetch models: Invalid API key (401): bad key"));
        QVERIFY(!screen.green("aiFetchMessage"));
        // The fetch line already carries the failure, so the test line stays hidden.
        QVERIFY(!screen.shown("aiTestMessage"));
        QVERIFY(!screen.shown("aiPickButton"));
    }

    // A failed fetch reads in the language in force, and a switch reaches it.
    void aFailedFetchFollowsTheLanguage() {
        // One error with a message in its body and one body that can't be parsed. The provider's
        // own "boom" stays as sent in both languages.
        const struct {
            FakeReply reply;
            const char* en;
            const char* es;
        } cases[] = {
            {FakeReply::json(R"({"error":{"message":"boom"}})", 500),
             "Could not fetch models: The provider responded 500: boom",
             "No se pudieron traer los modelos: El proveedor respondió 500: boom"},
            {FakeReply::json("not json"), "Could not fetch models: The provider returned a non-JSON response",
             "No se pudieron traer los modelos: El proveedor devolvió una respuesta que no es JSON"},
        };
        // A failed QCOMPARE returns from the test at once, so the language is put back by a guard
        // and not by a last line.
        const auto restore = qScopeGuard([] { AppLocalizations::setCurrent(QStringLiteral("en")); });
        for (const auto& [reply, en, es] : cases) {
            // Both directions are tried, so a message kept as finished text in either language
            // would show up after the switch.
            for (const bool spanishFirst : {false, true}) {
                AppLocalizations::setCurrent(spanishFirst ? QStringLiteral("es") : QStringLiteral("en"));
                Screen screen;
                screen.connectTo(QStringLiteral("sk-test"));
                screen.provider.script({reply});
                QTest::mouseClick(screen.find<QPushButton>("aiFetchButton"), Qt::LeftButton);
                QVERIFY(screen.waitIdle());
                QCOMPARE(screen.text("aiFetchMessage"), QString::fromUtf8(spanishFirst ? es : en));

                AppLocalizations::setCurrent(spanishFirst ? QStringLiteral("en") : QStringLiteral("es"));
                // The event is sent by hand to the view. sendEvent() returns after it has been
                // handled, so the label can be read right away.
                QEvent change(QEvent::LanguageChange);
                QApplication::sendEvent(screen.view.get(), &change);
                QCOMPARE(screen.text("aiFetchMessage"), QString::fromUtf8(spanishFirst ? en : es));
            }
        }
    }

    void pickerFiltersAndPicks() {
        Screen screen;
        screen.connectTo(QStringLiteral("sk-test"));
        // Only "beta" has a name, and the search for "SEC" below can match it only through that
        // name.
        screen.provider.script(
            {FakeReply::json(R"({"data":[{"id":"alpha"},{"id":"beta","name":"Second"},{"id":"gamma"}]})")});
        QTest::mouseClick(screen.find<QPushButton>("aiFetchButton"), Qt::LeftButton);
        QVERIFY(screen.waitIdle());
        QCOMPARE(screen.text("aiFetchMessage"), QStringLiteral("3 models available"));

        // The spaces around the id must not keep the picker from preselecting its row.
        screen.type("aiModelField", QStringLiteral(" beta "));
        bool checked = false;
        // _pickModel() doesn't return until the dialog closes, so the checks are queued first and
        // run inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<AiModelPicker*>(QApplication::activeModalWidget());
            // In here a failed check returns from the lambda only. The checked flag, set on its
            // last line, tells the test whether all of them passed.
            QVERIFY(picker);
            // A failed check must not leave the dialog open.
            const auto closer = qScopeGuard([picker] {
                // A picker that the click on the row has already closed is left alone.
                if (picker->isVisible()) picker->reject();
            });
            QCOMPARE(picker->card()->size(), QSize(640, 460));
            auto* list = picker->findChild<QListWidget*>(QStringLiteral("aiModelList"));
            auto* search = picker->findChild<QLineEdit*>(QStringLiteral("aiModelSearch"));
            QCOMPARE(picker->focusWidget(), search);
            QCOMPARE(list->count(), 3);
            // Rows carry the model id as user data, so the id is compared whatever text the row
            // shows.
            QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("beta"));
            QTest::keyClicks(search, QStringLiteral("zzz"));
            QVERIFY(picker->findChild<QLabel*>(QStringLiteral("aiModelEmpty"))->isVisible());
            QCOMPARE(picker->findChild<QLabel*>(QStringLiteral("aiModelEmpty"))->text(),
                     QStringLiteral("The provider returned no models"));
            search->clear();
            QTest::keyClicks(search, QStringLiteral("SEC"));
            QCOMPARE(list->count(), 1);
            // The row's rectangle is in viewport coordinates, so the click goes to the viewport
            // and not to the list.
            const QRect row = list->visualItemRect(list->item(0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            checked = true;
        });
        screen.view->_pickModel();
        QVERIFY(checked);
        QCOMPARE(screen.find<QLineEdit>("aiModelField")->text(), QStringLiteral("beta"));
        QCOMPARE(screen.ai->settings().model, QStringLiteral("beta"));

        // Cancel leaves everything as it was.
        QTimer::singleShot(0, [] {
            auto* picker = QApplication::activeModalWidget();
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("aiModelCancel")),
                              Qt::LeftButton);
        });
        // The Cancel click is queued before this call for the same reason as above. The model
        // stays at the "beta" picked the first time.
        screen.view->_pickModel();
        QCOMPARE(screen.ai->settings().model, QStringLiteral("beta"));
    }

    void usagePanelFollowsTheLedger() {
        Screen screen;
        // With no calls recorded the cost is a dash, there is nothing to reset, and the reasoning
        // line is hidden.
        QCOMPARE(screen.text("aiUsageCost"), QStringLiteral("—"));
        QVERIFY(!screen.find<QToolButton>("aiUsageReset")->isEnabled());
        QVERIFY(screen.shown("aiUsageEmpty"));
        QVERIFY(!screen.shown("aiUsageReasoning"));

        AiUsage usage;
        usage.model = QStringLiteral("qwen-plus");
        usage.prompt = 1234567;
        usage.completion = 89;
        usage.reasoning = 3;
        usage.time = QDateTime::currentDateTime();
        // The call goes straight into the controller, with no provider involved. The labels are
        // read on the next line, so the panel has to update before this returns.
        screen.ai->_recordUsage(usage.withCost(0.00042));
        QCOMPARE(screen.text("aiUsageCost"), QStringLiteral("$0.0004"));
        QCOMPARE(screen.text("aiUsageInput"), QStringLiteral("1,234,567"));
        QCOMPARE(screen.text("aiUsageReasoning"), QStringLiteral("3 of them are reasoning"));
        QCOMPARE(screen.text("aiUsageCount"), QStringLiteral("1 calls"));
        QVERIFY(!screen.shown("aiUsageEmpty"));
        QVERIFY(screen.find<QToolButton>("aiUsageReset")->isEnabled());
        // Reset brings back the starting figures: a dash for the cost and 0 calls.
        QTest::mouseClick(screen.find<QToolButton>("aiUsageReset"), Qt::LeftButton);
        QCOMPARE(screen.text("aiUsageCost"), QStringLiteral("—"));
        QCOMPARE(screen.text("aiUsageCount"), QStringLiteral("0 calls"));
    }

    void levelMenuSavesAtOnceAndSpanishLabelsAreCapitals() {
        Screen screen;
        auto* menu = screen.find<QComboBox>("aiLevelMenu");
        // Fresh settings start at the fifth entry of the menu.
        QCOMPARE(menu->currentIndex(), 4);
        menu->setCurrentIndex(0);
        // QComboBox emits activated() for a user's choice, not for setCurrentIndex(), so the test
        // emits it itself.
        emit menu->activated(0);
        QVERIFY(screen.ai->settings().reasoning == ReasoningLevel::off);

        AppLocalizations::setCurrent(QStringLiteral("es"));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(screen.view.get(), &change);
        // Field labels turn to capitals, while the status line and the panel title further down
        // keep their normal case.
        QCOMPARE(screen.text("aiLevelLabel"), QStringLiteral("PROFUNDIDAD DE PENSAMIENTO"));
        QCOMPARE(screen.text("aiKeyLabel"), QStringLiteral("CLAVE DE API"));
        QCOMPARE(screen.text("aiStatusText"), QStringLiteral("Sin proveedor conectado"));
        // The entries are translated in place: the menu pointer taken before the switch is still
        // good.
        QCOMPARE(menu->itemText(0), QStringLiteral("Apagado"));
        QCOMPARE(screen.text("aiUsageTitle"), QStringLiteral("Consumo (esta sesión)"));
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void keyArrivingLateFillsAnUntouchedField() {
        QTemporaryDir folder;
        MemorySecretStore store;
        // The key is in the store before the controller loads; the settings file holds just a
        // reference to it.
        store.write(QStringLiteral("ai/api_key"), QStringLiteral("sk-stored"), nullptr, [](bool) {});
        const QString path = folder.filePath(QStringLiteral("settings.json"));
        {
            // The inner block closes the file, which flushes it to disk before load() reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"ai":{"provider":"openai","api_key_ref":"ai/api_key","model":"m"}})");
        }
        auto ai = AiController::load(path, &store);
        AppState state(nullptr, ai.get(), nullptr, nullptr);
        AiView view(&state);
        auto* key = view.findChild<QLineEdit*>(QStringLiteral("aiKeyField"));
        // The view is built before the key has been read from the store, so the field starts empty
        // and is filled once the event loop runs.
        QCOMPARE(key->text(), QString());
        QVERIFY(QTest::qWaitFor([&] { return key->text() == QLatin1String("sk-stored"); }, 5000));
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        view.show();
        // "sk-stored" has nine characters, hence nine bullets.
        QCOMPARE(key->displayText(), QString(9, QChar(0x2022)));
        view.findChild<QAction*>(QStringLiteral("aiKeyToggle"))->trigger();
        QCOMPARE(key->echoMode(), QLineEdit::Normal);
    }

    // An older file's clear key stays there while the credential store
    // refuses it, and the screen says so until the store takes it.
    void aClearKeyLeftInTheFileIsSaid() {
        QTemporaryDir folder;
        MemorySecretStore store;
        // Set before load(), so that the first attempt to move the key meets a store that refuses
        // it.
        store.setRefusing(true);
        const QString path = folder.filePath(QStringLiteral("settings.json"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The key itself is under api_key here, not a reference under api_key_ref as in the
            // test above.
            file.write(R"({"ai":{"provider":"openai","api_key":"sk-old","model":"m"}})");
        }
        auto ai = AiController::load(path, &store);
        AppState state(nullptr, ai.get(), nullptr, nullptr);
        AiView view(&state);
        view.show();
        auto* note = view.findChild<QLabel*>(QStringLiteral("aiKeyClearNote"));
        // Refused writes count too. Waiting for one shows that the move was tried before the note
        // is checked.
        QVERIFY(QTest::qWaitFor([&] { return store.writes() > 0; }, 5000));
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("settings.json")));
        store.setRefusing(false);
        // Only the key is named in this update. Once the store accepts it, the note goes away and
        // the controller no longer reports a clear key; the wait gives that write time to finish.
        ai->update({.apiKey = QStringLiteral("sk-new")});
        QVERIFY(QTest::qWaitFor([&] { return !note->isVisible(); }, 5000));
        QVERIFY(!ai->hasClearKey());
    }
};

// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file, and it has
// to come after that class.
VX_QTEST_MAIN(AiViewTest)
#include "ai_view_test.moc"
