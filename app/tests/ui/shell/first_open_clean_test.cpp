// Projects nobody has touched yet open clean in the whole window, against the
// real core on a temporary database: the demo of a fresh start, a project the
// wizard makes by rules and one made from a template show no unsaved-changes
// badge and leave nothing for the window close to ask about; the wizard's
// blueprint validates clean and its design holds the entities the user took.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/new_project_wizard_state.h"
#include "support/app_window.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/project_templates/template_wizard.h"
#include "ui/wizard/new_project_wizard.h"

using namespace vx::app;

namespace {

// One window per data row, since the language goes into the settings the window is built on. The
// tests below differ in how they get a project open, then pass the window to the same helpers.
struct CleanOpenWindow : testing::AppWindow {
    explicit CleanOpenWindow(const QString& language)
        : AppWindow(true, testing::localeSettings(language), testing::WindowStart::withShippedCatalogues()) {}
};

// Shared by the _data slots of two tests. Qt Test runs such a slot before the test of the same
// name, which then runs once for each row.
void inBothLanguages() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Spanish") << "es";
}

// Clicks the shown, enabled control of that name, scrolled into view first.
void clickNamed(const CleanOpenWindow& w, const QString& name) {
    // Starts empty because the check below fills it. A failed check returns from this helper
    // alone, so a caller that clicks in a loop has to look at QTest::currentTestFailed() itself.
    QWidget* control = nullptr;
    // The lookup is part of the retried expression, so a control that is built late or enabled
    // late is still found.
    QTRY_VERIFY2((control = w.shown(name)) && control->isEnabled(), qPrintable(name));
    // Goes through all the parents instead of stopping at the first scroll area: with nested areas
    // the outer one may hide the control too.
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(control);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// Each character as a key press carrying its text, as a keyboard types it.
void typeInto(QWidget* widget, const QString& text) {
    // The widget is used at once, so the caller has to pass one that exists.
    widget->setFocus();
    for (const QChar c : text) {
        // The key code is 0 and the letter travels in the event's text, which is what Qt's text
        // fields insert. "citas" becomes five press and release pairs, with no keyboard layout
        // involved.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

// The design screen of the open project, as the user finds it: its header
// drawn, no badge in it, and a window close that asks nothing.
void opensClean(const CleanOpenWindow& w, const char* what) {
    QTRY_VERIFY2(w.state->view() == AppView::promptproject, what);
    // Waiting for the header gives the next check its meaning: on a screen not built yet the badge
    // would be missing as well.
    QTRY_VERIFY2(w.shown(QStringLiteral("pp-revision")), what);
    QVERIFY2(!w.shown(QStringLiteral("pp-unsaved")), what);
    // Counts the questions. The provider below holds this local by reference, so it must not
    // outlive the function.
    int asked = 0;
    setUnsavedChoiceProvider([&asked] {
        ++asked;
        return UnsavedChoice::cancel;
    });
    const bool mayClose = guardWindowClose(w.root.get(), *w.state);
    // Taken away before the check that follows, because a failing check returns at once and would
    // leave the provider behind.
    setUnsavedChoiceProvider({});
    // Both halves are needed: a guard that refused without asking would also leave the count at 0.
    QVERIFY2(mayClose && asked == 0, what);
}

// Keeps the document's order. A document with no data model or no entities gives an empty list,
// and an entity without a name adds an empty string, so the count still matches.
QStringList entityNames(const Json& document) {
    QStringList names;
    const auto model = document.find("data_model");
    if (model == document.end() || !model->contains("entities")) return names;
    for (const Json& entity : (*model)["entities"])
        names << QString::fromStdString(entity.value("name", std::string()));
    return names;
}

QString messagesOf(const QList<ValidationIssue>& issues) {
    QStringList messages;
    for (const ValidationIssue& issue : issues)
        messages << issue.message;
    return messages.join(QStringLiteral("; "));
}

}  // namespace

// Each test makes its own window, while the unsaved-changes provider and HOME belong to the whole
// process. init and cleanup therefore put both back around each test.
class FirstOpenCleanTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        setUnsavedChoiceProvider({});
        previousHome_ = qgetenv("HOME");
    }
    // Qt Test runs this after a failed test too, so an early return cannot leave HOME pointing at
    // a folder that is gone.
    void cleanup() {
        qputenv("HOME", previousHome_);
        setUnsavedChoiceProvider({});
    }

    void theDemoOfAFreshStart_data() { inBothLanguages(); }
    void theDemoOfAFreshStart() {
        QFETCH(QString, language);
        CleanOpenWindow w(language);
        w.state->init(_dbPath());
        // Checked without waiting: init alone has to leave a project open by the time it returns.
        QVERIFY(w.state->project());
        clickNamed(w, QStringLiteral("architecture-rail"));
        opensClean(w, "demo");
    }

    void aProjectTheWizardMakesByRules_data() { inBothLanguages(); }
    void aProjectTheWizardMakesByRules() {
        QFETCH(QString, language);
        CleanOpenWindow w(language);
        // Set before init, so that paths worked out from HOME from here on lie in the window's own
        // folder.
        qputenv("HOME", w.folder.filePath(QStringLiteral("home")).toLocal8Bit());
        w.state->init(_dbPath());
        clickNamed(w, QStringLiteral("rail-projects"));
        clickNamed(w, QStringLiteral("projectsNew"));
        NewProjectWizard* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<NewProjectWizard*>(w.shown(QStringLiteral("new-project-wizard")))));
        // The test acts through the controls and reads this state to follow the phase, the
        // entities and the blueprint.
        NewProjectWizardState* wizard = page->state();
        QTRY_VERIFY(w.shown(QStringLiteral("wizard-name")));
        typeInto(w.shown(QStringLiteral("wizard-name")), QStringLiteral("Clinica"));
        typeInto(w.shown(QStringLiteral("wizard-intent")), QStringLiteral("Agenda de citas para pacientes"));
        while (wizard->_phase < 5) {
            clickNamed(w, QStringLiteral("wizard-next"));
            // Without this return a click that failed would leave the phase where it is, and the
            // loop would go on for ever.
            if (QTest::currentTestFailed()) return;
        }
        // Two entities taken in the design phase, then the design by rules.
        for (const QString& entity : {QStringLiteral("pacientes"), QStringLiteral("citas")}) {
            // Looked up again for each entity, in case the page rebuilds its field after taking
            // one.
            QWidget* input = nullptr;
            QTRY_VERIFY((input = w.shown(QStringLiteral("wizard-entity-input"))));
            typeInto(input, entity);
            QTest::keyClick(input, Qt::Key_Return);
        }
        QCOMPARE(wizard->_entities, QStringList({QStringLiteral("pacientes"), QStringLiteral("citas")}));
        if (!wizard->_blueprint) clickNamed(w, QStringLiteral("wizard-generate-rules"));
        QTRY_VERIFY(wizard->_blueprint.has_value());
        QVERIFY2(wizard->_blueprintWarnings.isEmpty(), qPrintable(wizard->_blueprintWarnings.join(';')));
        clickNamed(w, QStringLiteral("wizard-next"));
        QTRY_COMPARE(wizard->_phase, 6);
        clickNamed(w, QStringLiteral("wizard-finish"));
        // The name is compared as well because init already left a project open, and its mere
        // presence would prove nothing.
        QTRY_VERIFY(w.state->project() && w.state->project()->name == QStringLiteral("Clinica"));
        opensClean(w, "wizard");

        const QString projectId = w.state->project()->id;
        const QList<PromptProjectSummary> designs = w.core->listPromptProjects(projectId);
        QCOMPARE(designs.size(), 1);
        // Read back from the core, so it is the stored document that is checked and not what the
        // wizard holds.
        QCOMPARE(entityNames(w.core->getPromptProject(designs.first().id).document),
                 QStringList({QStringLiteral("pacientes"), QStringLiteral("citas")}));

        // The editor validates the blueprint and finds nothing to tell.
        clickNamed(w, QStringLiteral("rail-editor"));
        EditorController* editor = nullptr;
        // Waits for two things in turn, the editor and then its report, taking the pointer anew at
        // each try.
        QTRY_VERIFY((editor = w.state->editor()) && editor->report.has_value());
        QVERIFY2(editor->report->errors.isEmpty(), qPrintable(messagesOf(editor->report->errors)));
        QVERIFY2(editor->report->warnings.isEmpty(), qPrintable(messagesOf(editor->report->warnings)));
        // A second validation, run on the blueprint as the core stored it and independent of the
        // report the editor holds.
        const ValidationReport stored =
            w.core->validate(w.core->getBlueprint(editor->blueprint.id).documentPayload());
        QVERIFY(stored.errors.isEmpty() && stored.warnings.isEmpty());
    }

    void aProjectMadeFromATemplate() {
        CleanOpenWindow w(QStringLiteral("en"));
        qputenv("HOME", w.folder.filePath(QStringLiteral("home")).toLocal8Bit());
        w.state->init(_dbPath());
        clickNamed(w, QStringLiteral("rail-templates"));
        clickNamed(w, QStringLiteral("template-use-juego-plataformas"));
        TemplateWizard* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<TemplateWizard*>(w.shown(QStringLiteral("template-wizard")))));
        TemplateWizardState* wizard = page->state();
        // Either stage may come first, so a template that asks nothing passes straight to the
        // review.
        QTRY_VERIFY(wizard->stage() == TemplateWizardState::Stage::questions ||
                    wizard->stage() == TemplateWizardState::Stage::review);
        // The recommended answers, question by question.
        for (int turn = 0; turn < 20 && wizard->stage() == TemplateWizardState::Stage::questions; ++turn) {
            clickNamed(w, QStringLiteral("template-wizard-next"));
            if (QTest::currentTestFailed()) return;
        }
        // Also catches a wizard that still asks after the 20 turns allowed above.
        QVERIFY(wizard->stage() == TemplateWizardState::Stage::review);
        // Changes on review wait for the user's approval.
        if (!wizard->canSave()) {
            QAbstractButton* approve = nullptr;
            QTRY_VERIFY(
                (approve = qobject_cast<QCheckBox*>(w.shown(QStringLiteral("template-wizard-approve")))));
            approve->click();
        }
        // The wizard's own message becomes the failure text, to tell why it refuses to save.
        QVERIFY2(wizard->canSave(), qPrintable(wizard->message()));
        clickNamed(w, QStringLiteral("template-wizard-save"));
        QTRY_VERIFY(w.state->project().has_value());
        opensClean(w, "template");
    }

private:
    QByteArray previousHome_;
};

VX_QTEST_MAIN(FirstOpenCleanTest)

#include "first_open_clean_test.moc"
