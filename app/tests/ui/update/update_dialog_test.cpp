// The update dialog as the user sees it: its texts in both languages, the
// download with its disabled actions, the errors it shows, the download page
// and the question about unsaved edits before anything is fetched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "platform/installer.h"
#include "services/update_service.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/onboarding_store.h"
#include "state/update_flow.h"
#include "support/fake_host.h"
#include "support/https_fake.h"
#include "support/private_temp.h"
#include "ui/common/unsaved_guard.h"
#include "ui/update/update_dialog.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// Upper limit in milliseconds for one wait. qWaitFor returns as soon as its condition holds, so a
// passing test rarely comes near it.
constexpr int kWait = 20000;

// Runs the real dialog against a fake server, a fake host and a private temporary folder. A test
// opens the dialog on an UpdateInfo, clicks its buttons by object name and reads back what is
// visible. The host, the exit handler, the unsaved-edits provider, the limits and the language are
// process-wide, so SetUp and TearDown have to stay paired.
class UpdateDialog_ : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fake.error(), QString());
        ASSERT_TRUE(temp.isValid());
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setHost(&host);
        // None of these tests gets as far as a finished installation, so any attempt to end the
        // app is reported as a failure.
        setAppExit([](int) { ADD_FAILURE() << "the app must not end"; });
        window.resize(1280, 820);
        window.show();
    }
    void TearDown() override {
        // The dialog goes first, while the host is still in place. The QPointer turns null once
        // its dialog is deleted, so a test that has already deleted it causes no second delete.
        delete dialog.data();
        setHost(nullptr);
        setAppExit({});
        // The provider may hold references to locals of the test body, which are gone by now.
        setUnsavedChoiceProvider({});
        updateLimits() = UpdateLimits{};
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    // The fields are filled by position: version, Spanish notes, English notes, installer address
    // and date.
    UpdateInfo info(const QString& setup, const QString& fecha = QStringLiteral("2025-03-01")) const {
        return {QStringLiteral("1.0.2"), QStringLiteral("Correcciones"), QStringLiteral("Fixes"), setup,
                fecha};
    }
    // Returns with the dialog on screen, without waiting for it to close. Tests that pass no state
    // get no question about unsaved edits.
    void open(const UpdateInfo& published, AppState* state = nullptr) {
        dialog = showUpdateDialog(&window, state, published);
        ASSERT_TRUE(dialog->isVisible());
    }
    // A missing part is recorded as a failure under its name, and null is returned to the caller.
    template <class T>
    T* part(const char* name) const {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        if (!found) ADD_FAILURE() << "no " << name;
        return found;
    }
    // The marker keeps a hidden label apart from a visible one whose text is empty.
    QString shown(const char* name) const {
        auto* label = part<QLabel>(name);
        return label && label->isVisibleTo(dialog) ? label->text() : QStringLiteral("<hidden>");
    }
    void switchTo(const char* language) {
        AppLocalizations::setCurrent(QString::fromLatin1(language));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(dialog, &change);
    }
    // Ends at the first visible error, whatever it says, so callers compare the text afterwards.
    // An error already on screen satisfies it at once.
    bool waitForError() {
        return QTest::qWaitFor([&] { return shown("updateError") != QStringLiteral("<hidden>"); }, kWait);
    }
    QStringList leftInTemp() const { return temp.left(); }

    HttpsFake fake;
    testing::PrivateTemp temp;
    testing::FakeHost host;
    QWidget window;
    // A guarded pointer, because the dialog can be deleted by a test or together with its parent
    // window.
    QPointer<UpdateDialog> dialog;
};

TEST_F(UpdateDialog_, TextsInBothLanguages) {
    open(info(fake.base() + QStringLiteral("/s.exe")));
    EXPECT_EQ(shown("updateTitle"), QStringLiteral("New version 1.0.2 available"));
    EXPECT_EQ(shown("updateSubtitle"), QStringLiteral("Updates from 0.9.8 · 2025-03-01"));
    EXPECT_EQ(shown("updateNotes"), QStringLiteral("Fixes"));
    EXPECT_EQ(part<QPushButton>("updateLater")->text(), QStringLiteral("Later"));
    EXPECT_EQ(part<QPushButton>("updateOpenPage")->text(), QStringLiteral("Open download page"));
    EXPECT_EQ(part<QPushButton>("updateNow")->text(), QStringLiteral("Update now"));
    EXPECT_EQ(shown("updateError"), QStringLiteral("<hidden>"));
    EXPECT_FALSE(part<QProgressBar>("updateProgress")->isVisibleTo(dialog));
    switchTo("es");
    EXPECT_EQ(shown("updateTitle"), QStringLiteral("Nueva versión 1.0.2 disponible"));
    EXPECT_EQ(shown("updateSubtitle"), QStringLiteral("Actualiza desde la 0.9.8 · 2025-03-01"));
    EXPECT_EQ(shown("updateNotes"), QStringLiteral("Correcciones"));
    EXPECT_EQ(part<QPushButton>("updateLater")->text(), QStringLiteral("Más tarde"));
    EXPECT_EQ(part<QPushButton>("updateOpenPage")->text(), QStringLiteral("Abrir página de descarga"));
    EXPECT_EQ(part<QPushButton>("updateNow")->text(), QStringLiteral("Actualizar ahora"));

    // The second dialog is built from scratch in English, this time without a date.
    delete dialog.data();
    AppLocalizations::setCurrent(QStringLiteral("en"));
    open(info(fake.base() + QStringLiteral("/s.exe"), QString()));
    // With an empty date the separator and its trailing space remain.
    EXPECT_EQ(shown("updateSubtitle"), QStringLiteral("Updates from 0.9.8 · "));
}

TEST_F(UpdateDialog_, AMissingInstallerIsReportedInBothLanguages) {
    for (const char* language : {"en", "es"}) {
        SCOPED_TRACE(language);
        // Set before opening, so the error is produced in this language from the start and not
        // translated afterwards.
        AppLocalizations::setCurrent(QString::fromLatin1(language));
        open(info(fake.base() + QStringLiteral("/missing.exe")));
        part<QPushButton>("updateNow")->click();
        ASSERT_TRUE(waitForError());
        EXPECT_EQ(shown("updateError"), QStringLiteral("El servidor respondió 404"));
        // A failed download gives the button back, so the user can try again, and leaves no file
        // behind.
        EXPECT_TRUE(part<QPushButton>("updateNow")->isEnabled());
        EXPECT_EQ(leftInTemp(), QStringList());
        part<QPushButton>("updateLater")->click();
        EXPECT_FALSE(dialog->isVisible());
        // "Later" only takes the dialog off the screen. It is deleted here so that the next
        // language starts with a new one.
        delete dialog.data();
    }
}

TEST_F(UpdateDialog_, NothingClosesItWhileDownloading) {
    // The body stalls, and this idle limit of 1.5 seconds ends the download by itself, well within
    // the 20 seconds that waitForError() allows.
    updateLimits().downloadIdleMillis = 1500;
    fake.route("/s.exe", {200, QByteArray(3000, 'x'), {}, true, {}, 1000});
    open(info(fake.base() + QStringLiteral("/s.exe")));
    // The point is in the dialog's own coordinates, close to its top left corner.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(dialog->isVisible()) << "a click beside it never closes it";
    part<QPushButton>("updateNow")->click();
    // Waits for both a file in the temporary folder and a request at the server, so the checks
    // that follow run in the middle of the download and not before it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !leftInTemp().isEmpty() && !fake.requests().isEmpty(); }, kWait));
    EXPECT_TRUE(part<QProgressBar>("updateProgress")->isVisibleTo(dialog));
    EXPECT_EQ(shown("updateDownloading"), QStringLiteral("Downloading installer…"));
    for (const char* action : {"updateLater", "updateOpenPage", "updateNow"})
        EXPECT_FALSE(part<QPushButton>(action)->isEnabled()) << action;
    // Three ways out are tried one after another: the Escape key, reject() and closing the window
    // behind. The key event is sent straight to the dialog, so it does not depend on the focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    dialog->reject();
    window.close();
    EXPECT_TRUE(dialog->isVisible());
    // The stalled body ends the download; then the dialog may close.
    ASSERT_TRUE(waitForError());
    EXPECT_EQ(shown("updateError"), QStringLiteral("The download took too long"));
    EXPECT_EQ(shown("updateDownloading"), QStringLiteral("<hidden>"));
    // The partly written file is removed once the download fails.
    EXPECT_EQ(leftInTemp(), QStringList());
    part<QPushButton>("updateLater")->click();
    EXPECT_FALSE(dialog->isVisible());
}

// Both actions refuse a plain http address with the same message. Opening the page keeps the
// dialog up when it is refused and closes it when the address is accepted.
TEST_F(UpdateDialog_, TheDownloadPageOpensOnlyOverHttps) {
    open(info(QStringLiteral("http://example.invalid/s.exe")));
    part<QPushButton>("updateOpenPage")->click();
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shown("updateError"), QStringLiteral("The download address is not secure (https)"));
    part<QPushButton>("updateNow")->click();
    ASSERT_TRUE(waitForError());
    EXPECT_EQ(shown("updateError"), QStringLiteral("The download address is not secure (https)"));
    EXPECT_TRUE(fake.requests().isEmpty());
    delete dialog.data();

    open(info(QStringLiteral("https://example.invalid/s.exe")));
    part<QPushButton>("updateOpenPage")->click();
    // The fake host records the address, so no browser is started.
    EXPECT_EQ(host.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.invalid/s.exe"))}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UpdateDialog_, UnsavedEditsAreAskedAboutFirst) {
    // Set before the core is loaded, so whatever reads this variable from here on is pointed at
    // the temporary folder.
    qputenv("APPDATA", temp.path().toLocal8Bit());
    std::unique_ptr<VermiluxCore> core = VermiluxCore::load();
    OnboardingStore seen(temp.filePath(QStringLiteral("settings.json")), true);
    // Declared after the core and the store because it is given plain pointers to both. Locals are
    // destroyed in reverse order, so the state goes first.
    AppState state(core.get(), nullptr, nullptr, &seen);
    state.init(QDir(temp.path()).filePath(QStringLiteral("db/vermilux.db")));
    ASSERT_FALSE(state.startupError()) << state.startupError()->toStdString();
    ASSERT_NE(state.editor(), nullptr);
    // Raising the flag is enough to count as unsaved work; no text has to be edited.
    state.editor()->dirty = true;

    int asked = 0;
    setUnsavedChoiceProvider([&] {
        ++asked;
        return UnsavedChoice::cancel;
    });
    // The address has no installer behind it, so the round that goes ahead ends in an error and
    // never reaches an installation.
    open(info(fake.base() + QStringLiteral("/missing.exe")), &state);
    part<QPushButton>("updateNow")->click();
    // The question is asked within the click itself, so the count can be read right away.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dialog->flow()->busy());
    // Gives a request started by mistake time to reach the server. Without the pause the empty
    // list would prove little.
    QTest::qWait(100);
    EXPECT_TRUE(fake.requests().isEmpty());

    setUnsavedChoiceProvider([&] {
        ++asked;
        return UnsavedChoice::discard;
    });
    part<QPushButton>("updateNow")->click();
    // The earlier answer is not remembered: a new click asks again.
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(waitForError());
    EXPECT_EQ(fake.requests().size(), 1);
    // The dialog was given the address of the local state, so it is deleted before the state goes
    // out of scope. TearDown would come too late for that.
    delete dialog.data();
}

}  // namespace
}  // namespace vx::app
