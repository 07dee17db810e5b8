// The new-project wizard's state against the real core on a temporary
// database, with HOME in a temporary folder and a host that records what it
// is asked and shown; shared by the wizard's state tests.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/new_project_wizard_state.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::realCorePath;

// Decodes as UTF-8, which keeps accented text such as "había" whole. The unnamed namespace gives
// each test source its own copy, so defining functions in this header causes no clash at link
// time.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Answers are set before the wizard acts and calls are recorded for checking after. Replacing a
// plan is declined unless a test says otherwise.
struct FakeHost : WizardHost {
    bool replaceAnswer = false;
    bool guardAnswer = true;
    // Empty until a test sets it, and handed back as it is by chooseFolder().
    std::optional<QString> folder;
    QStringList asked;
    QStringList messages;
    int closed = 0;
    int guarded = 0;
    // Runs while the question is open, as another program might.
    std::function<void()> whileAsked;

    bool confirmReplacePlan(const QString& path) override {
        // Recorded before the hook and the answer, so a declined question counts as well.
        asked << path;
        // Calling an empty std::function throws, hence the check.
        if (whileAsked) whileAsked();
        return replaceAnswer;
    }
    bool guardUnsavedEdits() override {
        ++guarded;
        return guardAnswer;
    }
    std::optional<QString> chooseFolder() override { return folder; }
    void showMessage(const QString& text) override { messages << text; }
    void copyToClipboard(const QString&) override {}
    void closeWizard() override { ++closed; }
    // Declines at once, inside the call itself, so no test waits for an answer.
    void approveProposal(const WizardProposal&, std::function<void(bool)> answer) override { answer(false); }
};

const char* kCatalog = R"({"templates": [
  {"id": "api", "title": "API", "platforms": ["backend"], "languages": ["TypeScript"], "gives": ["rutas", "errores"],
   "files": [{"path": "a.ts", "content": "x"}]},
  {"id": "db", "title": "Esquema", "platforms": ["backend"], "languages": ["SQL"], "database": "PostgreSQL",
   "gives": ["tablas"], "files": [{"path": "db.sql", "content": "y"}]}
]})";

class WizardStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        ASSERT_TRUE(folder.isValid());
        previousHome = qgetenv("HOME");
        previousProfile = qgetenv("USERPROFILE");
        // The path lies in the temporary folder, but nothing here creates it; whoever writes below
        // it makes the folders first.
        qputenv("HOME", folder.filePath(QStringLiteral("home")).toLocal8Bit());
        // Cleared so that a lookup through it cannot lead to the real home folder.
        qunsetenv("USERPROFILE");
        core = VermiluxCore::loadFrom(realCorePath());
        core->open(folder.filePath(QStringLiteral("vermilux.db")));
        appState = std::make_unique<AppState>(core.get(), nullptr, nullptr, nullptr);
        appState->refreshProjects();
    }

    void TearDown() override {
        // Taken down from user to used: the wizard holds a raw pointer to the app state, and that
        // one holds a raw pointer to the core.
        wizard.reset();
        appState.reset();
        core->close();
        qputenv("HOME", previousHome);
        // An unset variable reads as empty, and is then left unset.
        if (!previousProfile.isEmpty()) qputenv("USERPROFILE", previousProfile);
    }

    // Replaces the wizard held by the fixture, so a reference from an earlier call is no longer
    // valid.
    NewProjectWizardState& make(std::optional<DomainExpert> expert = std::nullopt,
                                const QString& preIntent = {}, const QString& preSkill = {}) {
        wizard = std::make_unique<NewProjectWizardState>(appState.get(), std::move(expert), preIntent,
                                                         preSkill, &host);
        // The catalog and the clock are replaced before _load(), so loading cannot run with the
        // default ones. The fixed time, 4 March 2026 at 05:06, keeps results repeatable.
        wizard->catalogLoader = [] { return TemplateCatalog::parse(QString::fromUtf8(kCatalog)); };
        wizard->clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6)); };
        wizard->_load();
        return *wizard;
    }

    // Next from Intent to Delivery with a name and an intent.
    NewProjectWizardState& toDelivery(const char* name = "Demo", const char* intent = "webhook") {
        NewProjectWizardState& w = make();
        w._nameCtrl.setText(U(name));
        w._intentCtrl.setText(U(intent));
        // Six steps are counted by hand and their outcome is not checked here, so a step added to
        // or taken from the wizard changes this number.
        for (int i = 0; i < 6; ++i)
            w._goNext();
        return w;
    }

    QString home() const { return folder.filePath(QStringLiteral("home")); }

    // Members are destroyed in reverse order, so the folder, declared first, is removed last,
    // after the objects that use files in it.
    QTemporaryDir folder;
    QByteArray previousHome;
    QByteArray previousProfile;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<AppState> appState;
    // Shared by every wizard built in one test; make() does not reset its answers or records.
    FakeHost host;
    std::unique_ptr<NewProjectWizardState> wizard;
};

}  // namespace
}  // namespace vx::app
