// The welcome tour: what each of its buttons marks and where it leads, what
// closes it without marking anything, and its texts in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/onboarding_store.h"
#include "ui/onboarding/onboarding_dialog.h"
#include "ui/wizard/new_project_wizard.h"

namespace vx::app {
namespace {

// Exercises the welcome tour against a real settings file in a temporary folder. Each test starts
// with a store loaded from a path where no file exists yet, an AppState built over that store, and
// the dialog shown inside a 1280 by 820 window. The tests then click buttons or send key, mouse
// and language events, and check the store, the bytes on disk, the view the state moved to and
// where the focus went. The dialog is held through a QPointer, which tells one that is merely
// closed from one already deleted.
class Tour : public ::testing::Test {
protected:
    // The order matters: the language is set before any text is built, the path before the store
    // that reads it, and the store and state before the dialog that takes their raw pointers.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        AppLocalizations::setCurrent(QStringLiteral("en"));
        path = folder.filePath(QStringLiteral("settings.json"));
        store = OnboardingStore::load(path);
        state = std::make_unique<AppState>(nullptr, nullptr, nullptr, store.get());
        window.resize(1280, 820);
        window.show();
        dialog = OnboardingDialog::show(&window, state.get(), store.get());
    }
    // The dialog goes first, while the store and state it was given still exist; if it has already
    // deleted itself, the pointer is null and the delete does nothing. The language is global to
    // the process, so it is put back for the next test.
    void TearDown() override {
        delete dialog.data();
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    // Looks a child up by object name. ADD_FAILURE is used because ASSERT macros cannot sit in a
    // function that returns a value; a missing part is reported by name and comes back null.
    template <class T>
    T* part(const char* name) const {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!found) ADD_FAILURE() << "no " << name;
        return found;
    }
    QByteArray written() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // Members are destroyed in reverse order, so the window and any child left in it go before the
    // state and the store, and the folder is removed last.
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<OnboardingStore> store;
    std::unique_ptr<AppState> state;
    QWidget window;
    QPointer<OnboardingDialog> dialog;
};

TEST_F(Tour, EveryButtonMarksItSeenThenActs) {
    const struct {
        const char* button;
        AppView view;
        const char* section;
    } cases[] = {
        {"onboardingStep2Button", AppView::studio, "overview"},
        {"onboardingStep3Button", AppView::promptproject, "requirements"},
        {"onboardingStep4Button", AppView::promptproject, "megaprompt"},
        {"onboardingStep5Button", AppView::ai, "overview"},
        {"onboardingDismiss", AppView::projects, "overview"},
        {"onboardingStartDesigning", AppView::projects, "overview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Without the file the reloaded store starts unseen, so a mark left by the previous button
        // cannot pass for this one's.
        QFile::remove(path);
        store = OnboardingStore::load(path);
        state = std::make_unique<AppState>(nullptr, nullptr, nullptr, store.get());
        dialog = OnboardingDialog::show(&window, state.get(), store.get());
        ASSERT_TRUE(dialog->isVisible());
        int notified = 0;
        QObject::connect(state.get(), &AppState::changed, [&] {
            // The action runs once the tour is marked and closed.
            EXPECT_TRUE(store->seen());
            EXPECT_FALSE(dialog && dialog->isVisible());
            ++notified;
        });
        part<QPushButton>(c.button)->click();
        EXPECT_TRUE(store->seen());
        EXPECT_EQ(written(), QByteArray(R"({"onboarding":{"visto":true}})"));
        EXPECT_EQ(state->view(), c.view);
        EXPECT_EQ(state->designSection(), QString::fromLatin1(c.section));
        // The state already starts on the projects view, so the two buttons that stay there
        // announce no change. Each of the others announces exactly one, even where both view and
        // section differ from the start.
        EXPECT_EQ(notified, c.view == AppView::projects ? 0 : 1);
        // deleteLater() only posts an event; sending the deferred deletes here runs it at once,
        // and the null QPointer then proves the dialog is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog);
        EXPECT_TRUE(OnboardingStore::load(path)->seen());
    }
}

TEST_F(Tour, TheFirstStepOpensTheNewProjectWizardOverTheWindow) {
    part<QPushButton>("onboardingStep1Button")->click();
    EXPECT_TRUE(store->seen());
    // The tour is destroyed before the wizard is looked for, so the wizard must belong to the
    // window and not to the tour that opened it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    auto* wizard = window.findChild<NewProjectWizard*>();
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->isVisible());
}

TEST_F(Tour, EscapeOrAClickBesideItMarksNothing) {
    // Sent straight to the dialog, so the result does not depend on which widget has the focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(store->seen());
    EXPECT_EQ(written(), QByteArray("<none>"));
    EXPECT_EQ(state->view(), AppView::projects);

    QPointer<OnboardingDialog> again = OnboardingDialog::show(&window, state.get(), store.get());
    // The dialog fills the 1280 wide window and its card is 580 wide and centred, so the card
    // starts at x = (1280 - 580) / 2 = 350 and the point (4, 4) lies well beside it.
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(again->isVisible());
    EXPECT_FALSE(store->seen());
    EXPECT_EQ(written(), QByteArray("<none>"));
    // TearDown deletes only the dialog held by the fixture, not this second one.
    delete again.data();
}

TEST_F(Tour, FiveStepsIn580) {
    EXPECT_EQ(dialog->card()->width(), 580);
    EXPECT_TRUE(dialog->isModal());
    QCoreApplication::processEvents();
    // Where the window has room, all of it shows at once.
    EXPECT_EQ(part<QScrollArea>("onboardingScroll")->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(part<QLabel>("onboardingTitle")->text(), QStringLiteral("Welcome to Vermilux Studio"));
    EXPECT_TRUE(part<QLabel>("onboardingIntro")
                    ->text()
                    .startsWith(QStringLiteral("From an idea to a coherent megaprompt.")));
    const char* english[] = {"Start", "Studio", "Design", "Megaprompt", "Connect AI"};
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "onboardingStep" + QByteArray::number(i + 1) + "Button";
        EXPECT_EQ(part<QPushButton>(name.constData())->text(), QString::fromUtf8(english[i]));
    }
    EXPECT_TRUE(part<QPushButton>("onboardingStep1Button")->isEnabled());
    EXPECT_EQ(part<QPushButton>("onboardingDismiss")->text(), QStringLiteral("Do not show again"));
    EXPECT_EQ(part<QPushButton>("onboardingStartDesigning")->text(), QStringLiteral("Start designing"));
    EXPECT_TRUE(
        part<QLabel>("onboardingStep5Text")->text().startsWith(QStringLiteral("Connect your AI provider")));

    AppLocalizations::setCurrent(QStringLiteral("es"));
    // The event goes to the dialog already open, which has to replace its texts in place.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(dialog, &change);
    EXPECT_EQ(part<QLabel>("onboardingTitle")->text(), QStringLiteral("Bienvenido a Vermilux Studio"));
    const char* spanish[] = {"Empezar", "Estudio", "Diseño", "Megaprompt", "Conectar IA"};
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "onboardingStep" + QByteArray::number(i + 1) + "Button";
        EXPECT_EQ(part<QPushButton>(name.constData())->text(), QString::fromUtf8(spanish[i]));
    }
    EXPECT_EQ(part<QPushButton>("onboardingDismiss")->text(), QStringLiteral("No mostrar de nuevo"));
    EXPECT_EQ(part<QPushButton>("onboardingStartDesigning")->text(), QStringLiteral("Empezar a diseñar"));
    EXPECT_TRUE(part<QLabel>("onboardingStep1Text")->text().startsWith(QStringLiteral("Defina su proyecto")));
}

// Drawn inside its window yet modal: it covers the window as it is resized,
// Tab goes round its own controls only, and the window's shortcuts are off.
TEST_F(Tour, ItIsModalInsideItsWindow) {
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->geometry(), window.rect());
    window.resize(1000, 700);
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(dialog->card()->geometry().center(), dialog->rect().center());

    // A focusable control outside the tour, which Tab would reach if the focus could leave the
    // dialog.
    auto* beneath = new QPushButton(QStringLiteral("beneath"), &window);
    beneath->show();
    int shortcuts = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcuts; });
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    dialog->raise();
    ASSERT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    for (int i = 0; i < 20; ++i) {
        // Steps 0, 3, 6 and so on go backwards and the others forwards, so both ends of the tab
        // order are tried, starting with a step back.
        QTest::keyClick(QApplication::focusWidget(), i % 3 ? Qt::Key_Tab : Qt::Key_Backtab);
        ASSERT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "step " << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shortcuts, 0);

    // The focus is put outside the tour before the next one opens, so there is a known place for
    // it to return to.
    beneath->setFocus();
    QPointer<OnboardingDialog> again = OnboardingDialog::show(&window, state.get(), store.get());
    EXPECT_TRUE(again->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(again && again->isVisible());
    // The focus goes back where it was, and the shortcut works again.
    EXPECT_EQ(QApplication::focusWidget(), beneath);
    // The same keys now count one, which shows that the earlier zero was the tour's doing and not
    // a shortcut that never fires.
    QTest::keyClick(beneath, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shortcuts, 1);
    delete again.data();
    delete shortcut;
    delete beneath;
}

TEST_F(Tour, ItScrollsInASmallWindow) {
    // The tour is opened anew so that it is laid out for the small window from the start: the card
    // keeps its 580 width within 700, and only its height gives way.
    delete dialog.data();
    window.resize(700, 420);
    dialog = OnboardingDialog::show(&window, state.get(), store.get());
    EXPECT_LE(dialog->card()->height(), 420);
    EXPECT_EQ(dialog->card()->width(), 580);
    QCoreApplication::processEvents();
    EXPECT_GT(part<QScrollArea>("onboardingScroll")->verticalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace vx::app
