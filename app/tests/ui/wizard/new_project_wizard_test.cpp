// The new-project wizard page used as a user would, offscreen, against the
// real core on a temporary database with HOME in a temporary folder: from the
// projects screen to the opened project, and every question it asks.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/new_project_wizard_state.h"
#include "support/fake_host.h"
#include "support/qtest_registry.h"
#include "support/test_support.h"
#include "ui/common/unsaved_guard.h"
#include "ui/mockups/mockup_preview.h"
#include "ui/projects/projects_view.h"
#include "ui/wizard/new_project_wizard.h"
#include "ui/wizard/wizard_design_step.h"
#include "ui/wizard/wizard_look_step.h"
#include "ui/wizard/wizard_widgets.h"

using namespace vx::app;

namespace {

// Decodes as UTF-8, so literals with accents or signs such as "Á" and "✓" reach the widgets and
// the comparisons as whole characters.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Types each character as a key press carrying its text (QTest's key clicks
// take ASCII only).
void typeText(QWidget* widget, const QString& text) {
    // The key code is 0, so an editor has just the event's text to go by. The loop steps through
    // UTF-16 units: a character outside the basic plane would arrive as two presses. sendEvent()
    // delivers at once, so the text has been handled when the loop ends.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

// The system's folder chooser, answering with the folder set last.
class ChosenFolderHost : public vx::app::testing::FakeHost {
public:
    // Hands back the stored value without opening a dialog. It is empty until a test sets it, and
    // cleanup() does not clear it, so a test that uses this host should set its folder before
    // clicking.
    std::optional<QString> chooseFolder(QWidget*) override { return folder; }
    std::optional<QString> folder;
};

}  // namespace

class NewProjectWizardTest : public QObject {
    Q_OBJECT

private slots:
    // Builds a fresh world for each test. HOME is redirected before the core is loaded and a page
    // is opened, because the default plan folder is worked out below it. The core comes before the
    // state and the state before the view, as each is handed a raw pointer to the one before.
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        previousHome_ = qgetenv("HOME");
        qputenv("HOME", folder_->filePath(QStringLiteral("home")).toLocal8Bit());
        qunsetenv("USERPROFILE");
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        state_->refreshProjects();
        window_ = std::make_unique<QWidget>();
        // Wide enough for the two-column layouts; screensFollowTheirSizes() starts from this width
        // and comes back to it.
        window_->resize(1280, 800);
        // The window is the parent and deletes the view, so projects_ is a borrowed pointer, valid
        // until cleanup() resets window_.
        projects_ = new ProjectsView(state_.get(), window_.get());
        projects_->setGeometry(window_->rect());
        window_->show();
        // isVisible() on a child is true only when its window is shown as well, and many lookups
        // here depend on it.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Takes things down in the reverse order of init(): the widgets use the state and the state
    // uses the core, so window_ goes first. The core is closed before the temporary folder is
    // removed, because its database file lies in that folder.
    void cleanup() {
        setHost(nullptr);
        AppLocalizations::setCurrent(QStringLiteral("en"));
        window_.reset();
        state_.reset();
        core_->close();
        core_.reset();
        qputenv("HOME", previousHome_);
        folder_.reset();
        // The provider set in leavingAsksOnlyAfterInput() refers to local variables of that test,
        // so it must not stay installed for the next one.
        setUnsavedChoiceProvider({});
    }

    // The whole road: name, intent, a suggested skill, rules design, finish.
    void fromTheProjectsScreenToTheOpenedProject() {
        // Done before the page opens, since the skills step below has to suggest at least one
        // skill.
        core_->skillSeed();
        NewProjectWizard* page = open();
        QVERIFY(page->geometry() == window_->rect());
        QCOMPARE(label(page, "wizard-step-counter"), QStringLiteral("Step 1 of 7"));
        QVERIFY(!find<QPushButton>(page, "wizard-back")->isVisible());
#ifndef Q_OS_WIN
        QCOMPARE(find<QLineEdit>(page, "wizard-folder")->placeholderText(),
                 QStringLiteral("~/repos/my-app (can be empty for now)"));
#endif

        type(page, "wizard-name", U("Árbol de Decisión!"));
        auto* intent = find<QPlainTextEdit>(page, "wizard-intent");
        intent->setFocus();
        typeText(intent, U("Arquitectura limpia para clasificar clientes con reglas de negocio"));
        QCOMPARE(page->state()->_nameCtrl.text(), U("Árbol de Decisión!"));
        // A refresh that rebuilt the editor or took its focus would show here, as the intent was
        // typed one key at a time.
        QVERIFY(intent->hasFocus());  // typing kept the focus through every refresh
        for (int i = 0; i < 3; ++i)
            next(page);
        // _phase counts from 0 and the counter label from 1: "Step 1 of 7" is phase 0, so three
        // clicks on Next lead to phase 3, the fourth step.
        QCOMPARE(page->state()->_phase, 3);

        // A suggested skill, ticked in its row.
        const QList<QWidget*> skills = rows(page, "wizard-skill");
        QVERIFY2(!skills.isEmpty(), "no skill was suggested");
        // The check box has the same object name in the different rows, so it is looked up inside
        // the first row and not from the page.
        skills.first()->findChild<QCheckBox*>(QStringLiteral("wizard-check"))->click();
        QCoreApplication::processEvents();
        QCOMPARE(page->state()->_skillIds.size(), 1);

        next(page);  // Team: the roles start ticked
        QVERIFY(!page->state()->_roles.isEmpty());
        next(page);  // Design: composed by rules at once
        QVERIFY(page->state()->_blueprint.has_value());
        QCOMPARE(page->state()->_designOrigin, QStringLiteral("determinista"));
        QVERIFY(!find<QPushButton>(page, "wizard-generate-ai")->isEnabled());
        next(page);  // Delivery
        QCOMPARE(page->state()->_phase, 6);
        // The folder's last part comes from the name: "Árbol de Decisión!" loses its accents,
        // capitals and exclamation mark, and its spaces become hyphens, giving
        // "arbol-de-decision". The part before it starts at the HOME set in init().
        const QString planFolder =
            folder_->filePath(QStringLiteral("home/Documents/Vermilux/arbol-de-decision"));
        QCOMPARE(page->state()->_folderCtrl.text(), planFolder);
        QVERIFY(find<QPushButton>(page, "wizard-finish")->isVisible());

        // Taken before the click, because finishing deletes the page. The QPointer turns null at
        // that moment, and QTRY_VERIFY keeps the event loop running until it does; page must not
        // be used after this.
        QPointer<NewProjectWizard> guard(page);
        find<QPushButton>(page, "wizard-finish")->click();
        QTRY_VERIFY(guard.isNull());

        // The page is gone, so the result is read back from the core: one project with one
        // blueprint, one mockup, one usage entry and one prompt project. The sizes are compared
        // exactly, so a finish that stored something twice would fail.
        const QList<Project> projects = core_->listProjects();
        QCOMPARE(projects.size(), 1);
        const Project& project = projects.first();
        QCOMPARE(project.name, U("Árbol de Decisión!"));
        QCOMPARE(project.path, planFolder);
        const ProjectDetail detail = core_->getProject(project.id);
        QCOMPARE(detail.blueprints.size(), 1);
        const Blueprint blueprint = core_->getBlueprint(detail.blueprints.first().id);
        QCOMPARE(blueprint.metadata["wizard"], Json(true));
        QCOMPARE(blueprint.metadata["design_origin"], Json("determinista"));
        QCOMPARE(blueprint.metadata["brief"]["schema"], Json(1));
        QCOMPARE(core_->listMockups(project.id).size(), 1);
        const Json usages = core_->call(QStringLiteral("usage.list"), Json::object());
        QCOMPARE(usages.size(), size_t(1));
        QCOMPARE(usages[0]["status"], Json("prepared"));
        const QList<PromptProjectSummary> prompts = core_->listPromptProjects(project.id);
        QCOMPARE(prompts.size(), 1);
        const PromptProject prompt = core_->getPromptProject(prompts.first().id);
        // Gathers the ids of the prompt's contexts and then looks for four of them, such as
        // "wizard-part-logica". Further contexts and a different order are accepted.
        QStringList contexts;
        for (const Json& context : prompt.document["contexts"])
            contexts << QString::fromStdString(context["id"].get<std::string>());
        for (const char* part : {"logica", "recursos", "equipo", "decisiones"})
            QVERIFY2(contexts.contains(U("wizard-part-") + U(part)), part);
        // Save was not clicked in this test, so the file must come from finishing itself.
        QVERIFY(QFile::exists(planFolder + QStringLiteral("/plan.md")));
        QVERIFY(state_->project() && state_->project()->id == project.id);
        QVERIFY(state_->view() == AppView::promptproject);
    }

    // Leaving with entered data asks; without it nothing is asked.
    void leavingAsksOnlyAfterInput() {
        int asked = 0;
        UnsavedChoice answer = UnsavedChoice::cancel;
        // Stands in for the question box. It captures by reference, so the test can change answer
        // between clicks and count the questions in asked.
        setUnsavedChoiceProvider([&] {
            ++asked;
            return answer;
        });
        NewProjectWizard* page = open();
        QPointer<NewProjectWizard> guard(page);
        find<QPushButton>(page, "wizard-close")->click();
        QCOMPARE(asked, 0);
        QTRY_VERIFY(guard.isNull());

        // Each way out, kept and then discarded.
        const QList<std::function<void(NewProjectWizard*)>> ways{
            [](NewProjectWizard* p) { find<QPushButton>(p, "wizard-close")->click(); },
            [](NewProjectWizard* p) { QTest::keyClick(p, Qt::Key_Escape); },
            [](NewProjectWizard* p) { find<QPushButton>(p, "wizard-from-template")->click(); },
            [this](NewProjectWizard*) { guardWindowClose(window_.get(), *state_); },
        };
        // Each round opens a new page and enters a name. With the answer "cancel", the way out
        // must ask exactly once and leave the page and its text alone; with "discard",
        // requestClose() then removes the page so that the next round starts clean.
        for (const auto& leave : ways) {
            page = open();
            guard = page;
            type(page, "wizard-name", U("x"));
            answer = UnsavedChoice::cancel;
            // Read again in each round, because the discarding close at the end of a round can
            // raise the count too.
            const int before = asked;
            leave(page);
            QCOMPARE(asked, before + 1);
            QCoreApplication::processEvents();
            QVERIFY(!guard.isNull());
            QCOMPARE(page->state()->_nameCtrl.text(), U("x"));
            answer = UnsavedChoice::discard;
            page->requestClose();
            QTRY_VERIFY(guard.isNull());
        }
        // "Start from a template" with nothing entered goes straight to the templates.
        page = open();
        find<QPushButton>(page, "wizard-from-template")->click();
        // Checked right after the click without waiting: with nothing entered, the view has to
        // change within the click itself.
        QVERIFY(state_->view() == AppView::templates);
    }

    // A plan.md the wizard did not write: declining writes and creates nothing.
    void foreignPlanIsReplacedOnlyWhenConfirmed() {
        NewProjectWizard* page = toDelivery();
        const QString planFolder = page->state()->_folderCtrl.text();
        // The folder does not exist yet at this point, so the test creates it in order to plant a
        // plan.md there before the page writes one.
        QVERIFY(QDir().mkpath(planFolder));
        QFile foreign(planFolder + QStringLiteral("/plan.md"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("theirs");
        foreign.close();

        // Armed before the click, because the question is modal and click() comes back only once
        // it has been answered.
        answerPlanQuestion(false);
        find<QPushButton>(page, "wizard-finish")->click();
        QCOMPARE(core_->listProjects().size(), 0);
        QVERIFY(foreign.open(QIODevice::ReadOnly));
        QCOMPARE(foreign.readAll(), QByteArray("theirs"));
        foreign.close();
        // The error line says that nothing was made.
        auto* error = find<QLabel>(page, "wizard-error");
        // isVisibleTo(page) asks whether the label would show whenever the page does, so the check
        // does not depend on the state of the window around it.
        QTRY_VERIFY(error->isVisibleTo(page));
        QCOMPARE(error->text(), U("plan.md was not replaced: the project was not created."));

        // The refusal left the foreign file in place, so saving asks again and needs a second
        // answer. This time the file must end up equal to the text the state produces.
        answerPlanQuestion(true);
        find<QPushButton>(page, "wizard-save-plan")->click();
        QVERIFY(foreign.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(foreign.readAll()), page->state()->_planMd());
        QCOMPARE(find<QPushButton>(page, "wizard-save-plan")->text(), U("Saved ✓"));
    }

    // Save with someone else's plan.md in the folder: after "Replace", the
    // notice says where the old one went, in the language in force.
    void aForeignPlanIsMovedAsideAndTheNoticeSaysWhere_data() {
        // Each row runs the test once in one language. In the notice, %1 stands for the plan
        // folder and appears twice: once for the new file and once for the .bak file.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("saved");
        QTest::newRow("en")
            << U("en")
            << U("plan.md saved at %1/plan.md. The plan.md that was there was moved to %1/plan.md.bak.")
            << U("Saved ✓");
        QTest::newRow("es")
            << U("es") << U("plan.md guardado en %1/plan.md. El plan.md que había se movió a %1/plan.md.bak.")
            << U("Guardado ✓");
    }
    void aForeignPlanIsMovedAsideAndTheNoticeSaysWhere() {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        QFETCH(QString, saved);
        // Set before the page is opened, so the page is built in that language; cleanup() goes
        // back to English between rows.
        AppLocalizations::setCurrent(language);
        NewProjectWizard* page = toDelivery();
        const QString planFolder = page->state()->_folderCtrl.text();
        QVERIFY(QDir().mkpath(planFolder));
        QFile foreign(planFolder + QStringLiteral("/plan.md"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("theirs");
        foreign.close();

        answerPlanQuestion(true);
        find<QPushButton>(page, "wizard-save-plan")->click();
        // A single arg() call replaces both %1 marks, since it fills every occurrence of the
        // lowest-numbered one.
        QCOMPARE(snackBarText(), notice.arg(planFolder));
        QCOMPARE(find<QPushButton>(page, "wizard-save-plan")->text(), saved);
        QVERIFY(!find<QLabel>(page, "wizard-error")->isVisibleTo(page));
        // The user's bytes must survive under the new name: replacing moves the old file and does
        // not overwrite its content.
        QFile aside(planFolder + QStringLiteral("/plan.md.bak"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("theirs"));
    }

    // A failed save's red line stays through two folder changes and goes
    // with the next save that succeeds.
    void aFailedSaveLineGoesWithTheNextSave_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("saved");
        QTest::newRow("en") << U("en") << U("Could not save plan.md: could not create the folder: %1")
                            << U("Saved ✓");
        QTest::newRow("es") << U("es") << U("No se pudo guardar plan.md: no se pudo crear la carpeta: %1")
                            << U("Guardado ✓");
    }
    void aFailedSaveLineGoesWithTheNextSave() {
        QFETCH(QString, language);
        QFETCH(QString, error);
        QFETCH(QString, saved);
        AppLocalizations::setCurrent(language);
        // The host is a member and not a local because a failing check returns from the test
        // early, and the registered host must still exist until cleanup() calls setHost(nullptr).
        ChosenFolderHost& chooser = chooser_;
        setHost(&chooser);
        NewProjectWizard* page = toDelivery();
        // An ordinary file takes the place of a folder, so creating "blocked/sub" fails on any
        // platform, whatever the user's permissions are.
        const QString blocked = folder_->filePath(QStringLiteral("blocked"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        chooser.folder = blocked + QStringLiteral("/sub");
        find<QPushButton>(page, "wizard-change-folder")->click();
        find<QPushButton>(page, "wizard-save-plan")->click();
        auto* line = find<QLabel>(page, "wizard-error");
        QVERIFY(line->isVisibleTo(page));
        QCOMPARE(line->text(), error.arg(*chooser.folder));

        // Both folders can be created, yet choosing them must not hide the line: it reports the
        // last save, and no save has happened since. The loop ends with "b" chosen, which is where
        // the next save goes.
        for (const char* name : {"a", "b"}) {
            chooser.folder = folder_->filePath(QString::fromLatin1(name));
            find<QPushButton>(page, "wizard-change-folder")->click();
        }
        QVERIFY(line->isVisibleTo(page));
        find<QPushButton>(page, "wizard-save-plan")->click();
        QVERIFY(!line->isVisibleTo(page));
        QCOMPARE(find<QPushButton>(page, "wizard-save-plan")->text(), saved);
        // Saves over the plan.md just written. No answer has been armed, so a question here would
        // block the test: the wizard has to recognise its own file.
        find<QPushButton>(page, "wizard-save-plan")->click();
        QVERIFY(!line->isVisibleTo(page));
    }

    // The phase screens' geometry rules and texts in both languages.
    void screensFollowTheirSizes() {
        NewProjectWizard* page = open();
        type(page, "wizard-name", U("Demo"));
        next(page);
        next(page);
        // step() is indexed like _phase, and two clicks on Next lead to index 2. The cast is
        // unchecked, so it has to change along with the order of the steps.
        auto* look = static_cast<WizardLookStep*>(page->step(2));
        QVERIFY(look->body()->sideBySide());  // 1280 wide
        window_->resize(800, 700);
        QCoreApplication::processEvents();
        QVERIFY(!look->body()->sideBySide());
        window_->resize(1280, 800);
        QCoreApplication::processEvents();
        QVERIFY(look->body()->sideBySide());
        // The widths are shared out 3:2:1, so a strip of 600 gives 300, 200 and 100.
        const QList<QRectF> bands = WizPaletteStrip::bands(QRectF(0, 0, 600, 18));
        QCOMPARE(bands[0].width(), 300.0);
        QCOMPARE(bands[1].width(), 200.0);
        QCOMPARE(bands[2].width(), 100.0);

        // The ribbon locks what Next has not reached.
        auto* locked = page->findChild<QWidget*>(QStringLiteral("wizard-phase-4"));
        QCOMPARE(locked->toolTip(), U("Complete the previous steps to unlock this phase"));
        AppLocalizations::setCurrent(QStringLiteral("es"));
        // Sent by hand so that the open page renews its texts in place. The counter then reads
        // "Paso 3 de 7", which is phase 2 counted from 1.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
        QCOMPARE(locked->toolTip(), U("Complete los pasos anteriores para desbloquear esta fase"));
        QCOMPARE(label(page, "wizard-step-counter"), U("Paso 3 de 7"));
        AppLocalizations::setCurrent(QStringLiteral("en"));

        // Three clicks lead from phase 2 to phase 5, Design.
        next(page);
        next(page);
        next(page);
        // The screen card's preview: a 960x600 mockup at half size in 488x320.
        QCOMPARE(MockupPreview::scaleFor(QSizeF(488, 320), 960, 600), 0.5);
        auto* design = static_cast<WizardDesignStep*>(page->step(5));
        // The cards get their width when the layout settles, hence the wait. From 720 on, the
        // height decides: 400 puts them side by side and 300 stacks them. The test accepts either
        // result as long as it matches the height.
        QTRY_VERIFY(design->cards()->width() >= 720);
        QVERIFY(design->cards()->sideBySide() == (design->cards()->height() >= 360));
    }

    // The screen's warnings lay out no more of a text than their two lines
    // can show: characters without width let any length fit a line, so what
    // follows them shows only where the label was given it.
    void longScreenWarningsShowOnlyTheirStart() {
        NewProjectWizard* page = open();
        type(page, "wizard-name", U("Demo"));
        for (int i = 0; i < 5; ++i)
            next(page);
        QVERIFY(page->state()->_blueprint.has_value());
        auto* design = static_cast<WizardDesignStep*>(page->step(5));
        auto* warnings = find<QLabel>(page, "wizard-screen-warnings");
        // Puts one warning straight into the state, refreshes just the design step and returns the
        // label as an image, so two texts can be compared by what is really drawn.
        const auto painted = [&](const QString& warning) {
            page->state()->_mockupWarnings = QStringList{warning};
            design->refresh();
            QCoreApplication::processEvents();
            return warnings->grab().toImage();
        };
        // The control case: with short texts the different endings must show in the image. Without
        // it, the equality below could also hold for a label that draws nothing.
        QVERIFY(painted(U("Short start TAIL")) != painted(U("Short start OTHER")));
        QVERIFY(warnings->isVisible());
        // U+200B has no width, so 200,000 of them would still leave room on the line for the
        // ending. Equal images therefore mean that the text was cut before " TAIL" and " OTHER".
        const QString start = U("Short start ") + QString(200'000, QChar(0x200B));
        QCOMPARE(painted(start + U(" TAIL")), painted(start + U(" OTHER")));
    }

    // The guide's question box starts at one line and grows with its text up
    // to three; what the user types reaches the phase's question.
    void theQuestionBoxGrowsToThreeLines() {
        NewProjectWizard* page = open();
        find<QPushButton>(page, "wizard-guide-toggle")->click();
        QCoreApplication::processEvents();
        auto* box = find<QPlainTextEdit>(page, "wizard-question-0");
        QVERIFY(box->isVisible());
        // heights[0] is the empty box. Each round adds a line break and an "x", so heights[1], [2]
        // and [3] belong to two, three and four lines; the last two must be equal because growth
        // stops at three.
        QList<int> heights{box->height()};
        box->setFocus();
        for (int line = 1; line <= 3; ++line) {
            QTest::keyClick(box, Qt::Key_Return);
            typeText(box, QStringLiteral("x"));
            QCoreApplication::processEvents();
            heights << box->height();
        }
        QVERIFY(heights[0] < heights[1]);
        QVERIFY(heights[1] < heights[2]);
        QCOMPARE(heights[3], heights[2]);
        // Starts with a line break because Return was pressed before the first "x". The Return key
        // must add a line here and not send the question.
        QCOMPARE(page->state()->_guideQuestionCtrls[0].text(), QStringLiteral("\nx\nx\nx"));
    }

private:
    template <class T>
    static T* find(QWidget* root, const char* name) {
        // findChild() returns hidden widgets as well, so finding a widget says nothing about its
        // being on screen. A missing one ends the whole run with qFatal(), since QVERIFY can't be
        // used in a function that returns a value.
        T* widget = root->findChild<T*>(QString::fromLatin1(name));
        if (!widget) qFatal("no widget named %s", name);
        return widget;
    }

    static QString label(QWidget* root, const char* name) {
        return find<QLabel>(root, name)->text();
    }

    static void type(QWidget* root, const char* name, const QString& text) {
        auto* edit = find<QLineEdit>(root, name);
        edit->setFocus();
        // The text goes in at the cursor, so it adds to what the field already holds and does not
        // replace it.
        typeText(edit, text);
    }

    static void next(NewProjectWizard* page) {
        // Clicking a disabled button does nothing and reports nothing, so a caller that depends on
        // the phase has to check _phase afterwards.
        find<QPushButton>(page, "wizard-next")->click();
        QCoreApplication::processEvents();
    }

    static QList<QWidget*> rows(QWidget* root, const char* name) {
        // Rows that are hidden at the moment are left out, so a test clicks only what a user could
        // see.
        QList<QWidget*> found;
        for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) found << w;
        return found;
    }

    NewProjectWizard* open() {
        find<QPushButton>(projects_, "projectsNew")->click();
        auto* page = window_->findChild<NewProjectWizard*>();
        if (!page) qFatal("the wizard did not open");
        // Earlier pages still being deleted are not this one.
        for (NewProjectWizard* candidate : window_->findChildren<NewProjectWizard*>())
            if (candidate->isVisible()) page = candidate;
        // Called directly so that the tests do not depend on when the page itself would load its
        // data.
        page->state()->_load();
        QCoreApplication::processEvents();
        return page;
    }

    NewProjectWizard* toDelivery() {
        NewProjectWizard* page = open();
        type(page, "wizard-name", U("Demo"));
        // Six clicks lead from phase 0 to phase 6. The check after the loop stops the run if a
        // step refused to move on, as the callers read the plan folder straight away.
        for (int i = 0; i < 6; ++i)
            next(page);
        if (page->state()->_phase != 6) qFatal("Delivery not reached");
        return page;
    }

    // The transient message on screen now.
    QString snackBarText() const {
        // Stays empty when no message is showing; with several visible, the last one found wins.
        QString text;
        for (QLabel* label : window_->findChildren<QLabel*>(QStringLiteral("snackBar")))
            if (label->isVisible()) text = label->text();
        return text;
    }

    static void answerPlanQuestion(bool replace) {
        // The timer fires once the event loop turns, which happens inside the modal question while
        // the caller's click() is still waiting. One call gives one answer, so each expected
        // question needs its own call beforehand.
        QTimer::singleShot(0, [replace] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            box->findChild<QPushButton*>(replace ? QStringLiteral("wizard-replace-plan-yes")
                                                 : QStringLiteral("wizard-replace-plan-no"))
                ->click();
        });
    }

    // Members are destroyed in reverse order of declaration, which matches cleanup(): window,
    // state, core, then folder. Keep this order, since the later ones use the earlier ones.
    std::unique_ptr<QTemporaryDir> folder_;
    ChosenFolderHost chooser_;
    // The HOME found by init(), which cleanup() puts back.
    QByteArray previousHome_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<QWidget> window_;
    ProjectsView* projects_ = nullptr;
};

VX_QTEST_MAIN(NewProjectWizardTest)
#include "new_project_wizard_test.moc"
