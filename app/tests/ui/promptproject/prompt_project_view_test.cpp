// The design-document screen against the real core: a temporary database
// with the demo project, a prompt project made from a small document, the
// screen shown offscreen. Each editing module's control is typed into and the
// saved document must hold the text under the exact key; a finding is
// followed to its field; the window close asks about a buffered draft.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup.h"
#include "services/ai/ai_exception.h"
#include "services/ai/ai_replies.h"
#include "services/prompt_project_editor.h"
#include "state/app_state.h"
#include "support/demo_editor.h"
#include "support/prompt_project_screen.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/promptproject/form_controls.h"
#include "ui/promptproject/module_page.h"
#include "ui/promptproject/prompt_project_view.h"
#include "ui/promptproject/record_card.h"

using namespace vx::app;
using namespace vx::app::pp;

namespace {

// One requirement without acceptance criteria, one planned screen.
Json smallDocument() {
    // The empty acceptance list gives r-1 the finding that the follow tests look for. The planned
    // mockup, with no mockup_id, gives the mockups page a row to edit without adding one first.
    // Lists left out here start empty, which is why records added by the tests land at index 0.
    return Json{
        {"identity", {{"name", "Tienda"}}},
        {"requirements", Json::array({{{"id", "r-1"},
                                       {"code", "FR-001"},
                                       {"kind", "functional"},
                                       {"title", "Alta"},
                                       {"statement", "El cliente se registra."},
                                       {"priority", "must"},
                                       {"status", "draft"},
                                       {"acceptance", Json::array()},
                                       {"links", Json::array()}}})},
        {"mockups", Json::array({{{"mockup_id", ""}, {"name", "Plan"}, {"screen", ""}, {"notes", ""}}})}};
}

// Runs `inspect` on the modal dialog `name` as soon as it shows; the dialog
// is rejected afterwards unless `inspect` closed it.
void whenShown(const QString& name, const std::function<void(QDialog*)>& inspect, int tries = 200) {
    // Call this before the click that opens the dialog: the click does not return until the dialog
    // closes, and the timer fires in the dialog's own event loop. Name and function are captured
    // by copy because the caller's temporaries are gone by then. With 200 tries it looks 201
    // times, 10 ms apart, about two seconds; after that it gives up without a word, and the
    // caller's results stay as they were.
    QTimer::singleShot(10, [name, inspect, tries] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || dialog->objectName() != name || !dialog->isVisible()) continue;
            inspect(dialog);
            // A dialog left open would keep the click that opened it from returning, and the test
            // would hang.
            if (dialog->isVisible()) dialog->reject();
            return;
        }
        if (tries > 0) whenShown(name, inspect, tries - 1);
    });
}

// The ids the list offers, in order.
QStringList offeredIds(const QListWidget* list) {
    // An id's index in the result is its row in the list, so indexOf on it can be used to reach
    // the item again.
    QStringList ids;
    for (int i = 0; i < list->count(); ++i)
        ids << list->item(i)->data(Qt::UserRole).toString();
    return ids;
}

// Null gives false, so a check on the focus widget can be retried until something has the focus.
bool isInsideView(const QWidget* widget, const QWidget* root) {
    for (; widget; widget = widget->parentWidget())
        if (widget == root) return true;
    return false;
}

}  // namespace

// Each test works on a design newly made from smallDocument(). Tests act through the widgets where
// the user's path matters and through state() where they need to get somewhere quickly, then read
// the result from the screen, from the working document or, after a save, from the core.
class PromptProjectViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editingWritesTheKey_data();
    void editingWritesTheKey();
    void followingAFindingFocusesItsField();
    void aSavedCorrectionLeavesNoFindingShown_data();
    void aSavedCorrectionLeavesNoFindingShown();
    void aModuleChangeBeforeTheFrameCancelsTheFollow();
    void closingWithABufferedDraftAsks();
    void theBuildPanelKeepsItsTaskAfterSave();
    void theErrorBandShowsTheWholeMessage();
    void theErrorBandFollowsTheLanguage();
    void theSkillPickerOffersOnlyWhatMayBeLinked();
    void theMockupDialogOffersOnlyUnlinkedMockups();
    void theOverviewShowsOnlyTheStartOfALongDescription();

private:
    PromptProjectViewState& state() const { return view_->state(); }
    // The first text piece with that caption on the module page shown.
    EditText* textPiece(const QString& caption) const;

    std::unique_ptr<VermiluxCore> core_;
    testing::DemoEditor demo_;
    QString promptProjectId_;
    std::unique_ptr<PromptProjectView> view_;
};

void PromptProjectViewTest::initTestCase() {
    core_ = VermiluxCore::load();
    AppLocalizations::setCurrent(QStringLiteral("en"));
}

void PromptProjectViewTest::init() {
    QVERIFY2(demo_.start(core_.get(), false), qPrintable(demo_.failure));
    view_ = testing::showPromptProject(*core_, demo_, smallDocument(), promptProjectId_);
    QVERIFY(view_);
    QCOMPARE(state().promptProjectId(), promptProjectId_);
}

void PromptProjectViewTest::cleanup() {
    // The provider set in the closing test captures a local variable by reference, so it must not
    // outlive that test, even one that stopped at a failed check.
    setUnsavedChoiceProvider({});
    view_.reset();
    demo_.stop();
}

// A caption may also belong to a field that is hidden at the moment. isVisibleTo(page) skips those
// without requiring the window itself to be on screen. Captions are compared as shown, so they
// have to be in the language in force. Null when there is no page or no match.
EditText* PromptProjectViewTest::textPiece(const QString& caption) const {
    ModulePage* page = view_->modulePage();
    if (!page) return nullptr;
    for (EditText* piece : page->findChildren<EditText*>()) {
        if (piece->label() == caption && piece->isVisibleTo(page)) return piece;
    }
    return nullptr;
}

// A row without an add button edits something that is there already: a section of the document, or
// the small document's own requirement or mockup. The others click the button once, and the new
// record takes index 0 of an empty list. The build module's records are stored under /tasks, not
// under the module's name.
void PromptProjectViewTest::editingWritesTheKey_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("addButton");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pointer");

    QTest::newRow("identity") << "identity"
                              << ""
                              << "Name"
                              << "/identity/name";
    QTest::newRow("requirements") << "requirements"
                                  << ""
                                  << "Title"
                                  << "/requirements/0/title";
    QTest::newRow("contexts") << "contexts"
                              << "add-context"
                              << "Summary"
                              << "/contexts/0/summary";
    QTest::newRow("architecture") << "architecture"
                                  << ""
                                  << "Platform"
                                  << "/architecture/platform";
    QTest::newRow("data_model") << "data_model"
                                << "add-entity"
                                << "Description"
                                << "/data_model/entities/0/description";
    QTest::newRow("processes") << "processes"
                               << "add-process"
                               << "Trigger"
                               << "/processes/0/trigger";
    QTest::newRow("diagrams") << "diagrams"
                              << "add-diagram"
                              << "Title"
                              << "/diagrams/0/title";
    QTest::newRow("visual") << "visual"
                            << ""
                            << "Identity"
                            << "/visual/identity";
    QTest::newRow("mockups") << "mockups"
                             << ""
                             << "Screen or process"
                             << "/mockups/0/screen";
    QTest::newRow("skills") << "skills"
                            << "define-skill-need"
                            << "Purpose"
                            << "/skills/0/purpose";
    QTest::newRow("testing") << "testing"
                             << ""
                             << "Strategy"
                             << "/testing/strategy";
    QTest::newRow("deliverables") << "deliverables"
                                  << "add-deliverable"
                                  << "Format"
                                  << "/deliverables/0/format";
    QTest::newRow("instructions") << "instructions"
                                  << ""
                                  << "Notes"
                                  << "/instructions/notes";
    QTest::newRow("notes") << "notes"
                           << "add-note"
                           << "Text"
                           << "/notes/0/text";
    QTest::newRow("build") << "build"
                           << "build-add-task"
                           << "Objective"
                           << "/tasks/0/objective";
}

void PromptProjectViewTest::editingWritesTheKey() {
    QFETCH(QString, module);
    QFETCH(QString, addButton);
    QFETCH(QString, caption);
    QFETCH(QString, pointer);

    state()._selectModule(module);
    QVERIFY(view_->modulePage());
    if (!addButton.isEmpty()) {
        auto* add = view_->modulePage()->findChild<QPushButton*>(addButton);
        QVERIFY2(add, qPrintable(addButton));
        add->click();
        // Lets the page show the new record before its field is searched for.
        QApplication::processEvents();
    }
    EditText* piece = textPiece(caption);
    QVERIFY2(piece, qPrintable(caption));
    QWidget* input = piece->input();
    // Typing replaces the whole text, keystroke by keystroke.
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        line->selectAll();
    } else {
        qobject_cast<QPlainTextEdit*>(input)->selectAll();
    }
    QTest::keyClicks(input, QStringLiteral("typed text"));
    // The piece stays: an edit re-syncs, it does not rebuild.
    QCOMPARE(textPiece(caption), piece);
    QVERIFY(state()._dirty());
    QVERIFY(state()._save());

    // Read from the core and not from the editor, so the text must have gone through the save.
    // contains() comes first because at() throws on a missing key, while this way the failure
    // names the pointer.
    const Json stored = core_->getPromptProject(promptProjectId_).document;
    const Json::json_pointer at(pointer.toStdString());
    QVERIFY2(stored.contains(at), qPrintable(pointer));
    QCOMPARE(QString::fromStdString(stored.at(at).get<std::string>()), QStringLiteral("typed text"));
}

void PromptProjectViewTest::followingAFindingFocusesItsField() {
    // The message of the finding plays no part in the search; code and target identify it. The
    // copy stays valid when the report is computed again.
    std::optional<Finding> missing;
    for (const Finding& finding : state().report().findings) {
        if (finding.code == QLatin1String("requirement.acceptance.missing") &&
            finding.target == QLatin1String("r-1"))
            missing = finding;
    }
    QVERIFY(missing);
    state()._followFinding(*missing);
    QCOMPARE(state().selectedModule(), QStringLiteral("requirements"));
    QVERIFY(view_->modulePage());
    auto* card = view_->modulePage()->findChild<RecordCard*>(QStringLiteral("architecture-record-") +
                                                             promptProjectId_ + QStringLiteral("-r-1"));
    QVERIFY(card);
    // Opening, anchor and focus arrive with later events, so they are waited for in that order.
    // The outline is checked after the focus has landed.
    QTRY_VERIFY(card->expanded());
    AnchorFrame* anchor = nullptr;
    QTRY_VERIFY((anchor = view_->modulePage()->anchors().find(
                     QStringLiteral("requirement-r-1-acceptance"))) != nullptr);
    QTRY_VERIFY(isInsideView(QApplication::focusWidget(), anchor));
    QVERIFY(anchor->outlined());

    // The fix, then "Check correction".
    auto* add = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The field is taken from the focus and not searched for by name: this shows that a user can
    // start typing the criterion right after following the finding. Return adds it to the list.
    QVERIFY(add);
    QTest::keyClicks(add, QStringLiteral("Recibe un correo"));
    QTest::keyClick(add, Qt::Key_Return);
    auto* check = view_->findChild<QPushButton*>(QStringLiteral("check-correction"));
    QVERIFY(check && check->isVisible());
    check->click();
    QVERIFY(state().statusText());
    QCOMPARE(state().statusText()->en,
             QStringLiteral("Finding resolved in the draft. Press Save to keep the correction."));
    QVERIFY(!state().focusFinding());
    // The header is rebuilt on a change and an old button may linger for a while, so either
    // outcome is accepted: no such button, or one that is not visible.
    QVERIFY(!view_->findChild<QPushButton*>(QStringLiteral("check-correction")) ||
            !view_->findChild<QPushButton*>(QStringLiteral("check-correction"))->isVisible());
}

// Three ways to the same end state. The first checks the correction and then saves it, the second
// saves without checking, and the third drops a draft that had lost a correction stored earlier.
void PromptProjectViewTest::aSavedCorrectionLeavesNoFindingShown_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("checked, then saved") << "check-save";
    QTest::newRow("saved at once") << "save";
    QTest::newRow("discarded back to a saved correction, then checked") << "discard-check";
}

void PromptProjectViewTest::aSavedCorrectionLeavesNoFindingShown() {
    QFETCH(QString, path);
    // Returns the finding as well as following it, because its message is needed at the end to
    // show that no visible label still holds it. An empty result means that the report has no such
    // finding, and the callers fail on it.
    const auto followMissing = [this]() -> std::optional<Finding> {
        for (const Finding& finding : state().report().findings) {
            if (finding.code == QLatin1String("requirement.acceptance.missing") &&
                finding.target == QLatin1String("r-1")) {
                state()._followFinding(finding);
                return finding;
            }
        }
        return std::nullopt;
    };
    // The header is built anew on a change: the save button is the one shown.
    const auto shownButton = [this](const QString& name) -> QPushButton* {
        for (QPushButton* button : view_->findChildren<QPushButton*>(name))
            if (button->isVisibleTo(view_.get())) return button;
        return nullptr;
    };
    const QString saveName = QStringLiteral("pp-save");
    const QString checkName = QStringLiteral("check-correction");
    std::optional<Finding> missing;
    if (path == QLatin1String("discard-check")) {
        // The correction is stored, then undone in the draft and followed;
        // the draft goes back to the stored document.
        const QString r1 = QStringLiteral("r-1");
        state().editor()->setMapList(QStringLiteral("requirements"), r1, QStringLiteral("acceptance"),
                                     {QStringLiteral("Recibe un correo")});
        QVERIFY(state()._save());
        state().editor()->setMapList(QStringLiteral("requirements"), r1, QStringLiteral("acceptance"), {});
        // The lists are changed directly in the editor, so the report is brought up to date before
        // it is searched for the finding.
        state()._reevaluate();
        QVERIFY((missing = followMissing()));
        state()._discard();
        // After the discard the draft equals the stored document, which has the criterion. The
        // finding being followed is therefore stale, and the check button must still be there to
        // settle it.
        QVERIFY(!state()._dirty());
        QTRY_VERIFY(shownButton(checkName));
        shownButton(checkName)->click();
    } else {
        QVERIFY((missing = followMissing()));
        AnchorFrame* anchor = nullptr;
        QTRY_VERIFY((anchor = view_->modulePage()->anchors().find(
                         QStringLiteral("requirement-r-1-acceptance"))) != nullptr);
        QTRY_VERIFY(isInsideView(QApplication::focusWidget(), anchor));
        auto* add = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(add);
        QTest::keyClicks(add, QStringLiteral("Recibe un correo"));
        QTest::keyClick(add, Qt::Key_Return);
        // On the "save" path this click is left out, so the save by itself has to clear the
        // followed finding.
        if (path == QLatin1String("check-save")) shownButton(checkName)->click();
        QTRY_VERIFY(shownButton(saveName) && shownButton(saveName)->isEnabled());
        shownButton(saveName)->click();
    }
    QCoreApplication::processEvents();

    // The correction is stored: the screen shows neither the finding nor a
    // call to save it.
    QVERIFY(!state()._dirty());
    // A disabled save button must be present; its absence would not show that there is nothing
    // left to save. The wait covers the rebuild of the header.
    QTRY_VERIFY(shownButton(saveName) && !shownButton(saveName)->isEnabled());
    QVERIFY(!state().focusFinding());
    QVERIFY(!shownButton(checkName));
    auto* banner = view_->modulePage()->findChild<QLabel*>(QStringLiteral("module-focus"));
    QVERIFY(banner && !banner->isVisibleTo(view_.get()));
    for (AnchorFrame* frame : view_->modulePage()->findChildren<AnchorFrame*>())
        QVERIFY2(!frame->outlined(), qPrintable(frame->objectName()));
    for (QLabel* label : view_->findChildren<QLabel*>()) {
        // Labels of a replaced header may still exist as children of the view, so what is not
        // visible is left out of the search.
        if (!label->isVisibleTo(view_.get())) continue;
        QVERIFY2(!label->text().contains(QStringLiteral("Press Save")), qPrintable(label->text()));
        QVERIFY2(!label->text().contains(missing->message), qPrintable(label->text()));
    }
}

void PromptProjectViewTest::aModuleChangeBeforeTheFrameCancelsTheFollow() {
    std::optional<Finding> missing;
    for (const Finding& finding : state().report().findings) {
        if (finding.code == QLatin1String("requirement.acceptance.missing")) missing = finding;
    }
    QVERIFY(missing);
    state()._followFinding(*missing);
    // Both calls run without the event loop in between, so the rest of the follow is still waiting
    // when the module changes. The 400 ms give it time to run if it was not cancelled; it would
    // then show as another module, a scrolled page or the requirement's anchor.
    state()._selectModule(QStringLiteral("identity"));
    QTest::qWait(400);
    QCOMPARE(state().selectedModule(), QStringLiteral("identity"));
    QCOMPARE(view_->pageArea()->verticalScrollBar()->value(), 0);
    QVERIFY(!view_->modulePage()->anchors().find(QStringLiteral("requirement-r-1-acceptance")));
}

void PromptProjectViewTest::closingWithABufferedDraftAsks() {
    // A second prompt project: the first one's draft goes to its buffer.
    core_->createPromptProject(QStringLiteral("Otra"), demo_.state->project()->id, std::nullopt);
    // The project was created in the core behind the screen's back, so the list has to be read
    // again before summaries() can offer it.
    state()._reloadList();
    state()._selectModule(QStringLiteral("identity"));
    EditText* name = textPiece(QStringLiteral("Name"));
    QVERIFY(name);
    // One keystroke is enough to make the draft differ from what is stored.
    QTest::keyClicks(name->input(), QStringLiteral("!"));
    QString other;
    for (const PromptProjectSummary& summary : state().summaries()) {
        if (summary.id != promptProjectId_) other = summary.id;
    }
    QVERIFY(!other.isEmpty());
    state()._switchTo(other);
    QCOMPARE(state().promptProjectId(), other);
    // The first draft has left the screen with its edit unsaved. From here on the project shown
    // has no changes of its own, so a question at closing can come from the buffer alone.
    QVERIFY(state().buffers().value(promptProjectId_).editor->changed());

    int asked = 0;
    // Answers in place of the dialog and counts the questions. With cancel the guard must return
    // false, which keeps the window open, and it must ask once.
    setUnsavedChoiceProvider([&asked] {
        ++asked;
        return UnsavedChoice::cancel;
    });
    QVERIFY(!guardWindowClose(view_.get(), *demo_.state));
    QCOMPARE(asked, 1);
    // Cancel keeps everything: the buffered draft is still dirty.
    QVERIFY(state().anyDirty());
}

// Save builds the module page anew; the panel's task stays selected.
void PromptProjectViewTest::theBuildPanelKeepsItsTaskAfterSave() {
    state()._selectModule(QStringLiteral("build"));
    auto* add = view_->modulePage()->findChild<QPushButton*>(QStringLiteral("build-add-task"));
    QVERIFY(add);
    add->click();
    QApplication::processEvents();
    QVERIFY(view_->modulePage()->findChild<QWidget*>(QStringLiteral("build-inspector")));
    // Kept for comparing addresses only. Save replaces the page, so nothing may be read through
    // this pointer afterwards.
    const ModulePage* before = view_->modulePage();
    // The header is built anew on each change; the one before goes later.
    QPushButton* save = nullptr;
    for (auto* button : view_->findChildren<QPushButton*>(QStringLiteral("pp-save")))
        if (button->isVisibleTo(view_.get())) save = button;
    QVERIFY(save && save->isEnabled());
    save->click();
    QApplication::processEvents();
    QVERIFY(!state()._dirty());
    // Without a new page the next checks would find the old inspector and show nothing about the
    // selection being carried over.
    QVERIFY(view_->modulePage() != before);
    QWidget* inspector = view_->modulePage()->findChild<QWidget*>(QStringLiteral("build-inspector"));
    QVERIFY(inspector);
    QVERIFY(inspector->isVisibleTo(view_->modulePage()));
}

// A long message is shown whole, wrapped (a long word too) and selectable,
// with no tooltip holding the rest; past a few lines it scrolls in the band.
void PromptProjectViewTest::theErrorBandShowsTheWholeMessage() {
    // 25 + 300 + 120 × 8 = 1285 characters. The run of 300 letters has no place to break, which
    // tests that a word wider than a line is split; the repeated word adds enough lines to reach
    // the height limit.
    const QString message = QStringLiteral("Concurrent edits: design.") + QString(300, QLatin1Char('x')) +
                            QString(QStringLiteral(" palabra")).repeated(120);
    state()._showFailure(StateError(message));
    QApplication::processEvents();
    auto* band = view_->findChild<QWidget*>(QStringLiteral("pp-error-band"));
    auto* text = view_->findChild<QTextBrowser*>(QStringLiteral("pp-error"));
    if (!band || !text) QFAIL("no error band");
    QVERIFY(band->isVisible());
    QCOMPARE(text->toPlainText(), message);
    QVERIFY(text->toolTip().isEmpty());
    QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // The long word must not push the window wider, and a horizontal range of 0 means that no line
    // sticks out of the text.
    QCOMPARE(view_->width(), 1440);
    QVERIFY(text->width() < view_->width());
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    // Several lines: the long word is broken too.
    QTRY_VERIFY(text->height() > 3 * text->fontMetrics().height());
    // The upper bound is what makes the rest scroll inside the band instead of taking the page's
    // room.
    QVERIFY(text->height() <= 220);

    // A short message takes the band's height of one line.
    state()._showFailure(StateError(QStringLiteral("No se pudo leer.")));
    QApplication::processEvents();
    QCOMPARE(text->toPlainText(), QStringLiteral("No se pudo leer."));
    QTRY_VERIFY(text->height() < 2 * text->fontMetrics().height());
}

// An AI failure in the band reads in the language in force, a switch included.
void PromptProjectViewTest::theErrorBandFollowsTheLanguage() {
    // The other tests rely on English captions, which are set once for the whole run. The guard
    // restores it even when a comparison fails and returns early in the Spanish step.
    const auto restore = qScopeGuard([] { AppLocalizations::setCurrent(QStringLiteral("en")); });
    state()._showFailure(AiException(statusMessage(500, R"({"error":{"message":"boom"}})"), 500));
    QApplication::processEvents();
    auto* text = view_->findChild<QTextBrowser*>(QStringLiteral("pp-error"));
    if (!text) QFAIL("no error band");
    QCOMPARE(text->toPlainText(), QStringLiteral("The provider responded 500: boom"));
    // Spanish comes first because the band already reads in English: switching to English at once
    // would change nothing and show nothing.
    const struct {
        const char* language;
        const char* shown;
    } switches[] = {{"es", "El proveedor respondió 500: boom"}, {"en", "The provider responded 500: boom"}};
    QEvent change(QEvent::LanguageChange);
    for (const auto& [language, shown] : switches) {
        AppLocalizations::setCurrent(QString::fromLatin1(language));
        // setCurrent is followed by the event Qt uses for a language change. sendEvent delivers it
        // before returning, so the text can be compared right away.
        QApplication::sendEvent(view_.get(), &change);
        QCOMPARE(text->toPlainText(), QString::fromUtf8(shown));
    }
}

// Linked, removed, rejected and incompatible skills are never offered.
void PromptProjectViewTest::theSkillPickerOffersOnlyWhatMayBeLinked() {
    // Creates a skill in the core's catalogue and returns its id. The licence code is left out of
    // the payload when the argument is empty, so those skills carry none.
    const auto skill = [this](const char* name, const char* licence) {
        Json payload{{"name", name}, {"description", "Para la prueba"}};
        if (*licence) payload["license_code"] = licence;
        return QString::fromStdString(
            core_->call(QStringLiteral("skill.upsert"), payload)["skill_id"].get<std::string>());
    };
    const QString offered = skill("Ofrecida", "");
    const QString linked = skill("Vinculada", "");
    const QString removed = skill("Retirada", "");
    const QString rejected = skill("Rechazada", "");
    const QString incompatible = skill("Incompatible", "incompatible");
    // The skills are ruled out in different ways: one by its status, one by its evaluation and one
    // by the licence code given above. The linked one follows below.
    core_->setSkillStatus(removed, QStringLiteral("removed"));
    core_->evaluateSkill(rejected, QStringLiteral("rejected"), QStringLiteral("no"), 1);
    state()._selectModule(QStringLiteral("skills"));
    // The link is made in the draft and not saved, so the picker has to go by the working document
    // to leave this skill out.
    state()._edit([&](PromptProjectEditor& e) {
        e.addMap(QString(), QStringLiteral("skills"),
                 Json{{"skill_id", linked.toStdString()}, {"name", "Vinculada"}}, QStringLiteral("s"));
    });
    QApplication::processEvents();

    QStringList ids;
    // Capturing ids by reference works because click() below returns after the dialog has closed,
    // while the list is still in scope.
    whenShown(QStringLiteral("pick-project-skill-dialog"), [&ids](QDialog* dialog) {
        if (auto* list = dialog->findChild<QListWidget*>(QStringLiteral("pick-project-skill-list")))
            ids = offeredIds(list);
    });
    auto* pick =
        view_->modulePage()->findChild<QPushButton*>(QStringLiteral("architecture-add-catalog-skill"));
    QVERIFY(pick);
    pick->click();
    // Checked before the exclusions, which would all hold on an empty list or if the dialog had
    // not appeared.
    QVERIFY2(ids.contains(offered), qPrintable(ids.join(QLatin1Char(' '))));
    for (const QString& excluded : {linked, removed, rejected, incompatible})
        QVERIFY2(!ids.contains(excluded), qPrintable(excluded));
    QVERIFY(!state().errorText());
}

// A mockup linked already is not offered; each row shows the name and, at
// the right, its revision in small grey text; a click links it.
void PromptProjectViewTest::theMockupDialogOffersOnlyUnlinkedMockups() {
    const QString project = demo_.state->project()->id;
    const Mockup first = core_->createMockup(MockupDoc(QStringLiteral("Inicio")), project);
    const Mockup second = core_->createMockup(MockupDoc(QStringLiteral("Perfil")), project);
    state()._selectModule(QStringLiteral("mockups"));
    // The first mockup is linked in the draft alone. The document then holds two entries, the
    // planned one and this one.
    state()._edit([&](PromptProjectEditor& e) {
        e.addMap(
            QString(), QStringLiteral("mockups"),
            Json{{"mockup_id", first.id.toStdString()}, {"name", "Inicio"}, {"screen", ""}, {"notes", ""}},
            QStringLiteral("m"));
    });
    QApplication::processEvents();

    QStringList ids;
    QString name;
    QString revision;
    // The flags start false and the texts empty, so a dialog that does not show, or an early
    // return in the function below, fails the checks after the click.
    bool rightOfName = false;
    bool smaller = false;
    // Collects values and leaves the judging for later, because a failed QVERIFY in here would
    // leave this function alone and not the test.
    whenShown(QStringLiteral("link-mockup-dialog"), [&](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("link-mockup-list"));
        if (!list) return;
        ids = offeredIds(list);
        const int row = int(ids.indexOf(second.id));
        if (row < 0) return;
        QWidget* shown = list->itemWidget(list->item(row));
        auto* nameLabel = shown->findChild<QLabel*>(QStringLiteral("link-mockup-name"));
        auto* revisionLabel = shown->findChild<QLabel*>(QStringLiteral("link-mockup-revision"));
        if (!nameLabel || !revisionLabel) return;
        name = nameLabel->text();
        revision = revisionLabel->text();
        // The revision has to begin where the name ends and finish within 24 pixels of the row's
        // right edge: in a row 400 wide, its right side must lie beyond 376.
        rightOfName = revisionLabel->geometry().left() >= nameLabel->geometry().right() &&
                      revisionLabel->geometry().right() > shown->width() - 24;
        smaller = revisionLabel->font().pointSizeF() < nameLabel->font().pointSizeF();
        // Item views take their mouse events on the viewport, and visualItemRect is in its
        // coordinates. The middle of the row is used, so the row's own widget must let the click
        // through to the list.
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    });
    // Taken before the dialog opens, when the count is 2; the link must bring it to 3, with the
    // new entry at the back.
    const std::size_t linkedBefore = state().editor()->workingDocument()["mockups"].size();
    auto* link = view_->modulePage()->findChild<QPushButton*>(QStringLiteral("link-mockup"));
    QVERIFY(link);
    link->click();
    QVERIFY2(ids.contains(second.id), qPrintable(ids.join(QLatin1Char(' '))));
    QVERIFY(!ids.contains(first.id));
    QCOMPARE(name, QStringLiteral("Perfil"));
    QCOMPARE(revision, QStringLiteral("v") + QString::number(second.revision));
    QVERIFY(rightOfName);
    QVERIFY(smaller);
    // The click went through the row to the list: the mockup is linked.
    const Json& refs = state().editor()->workingDocument()["mockups"];
    QCOMPARE(refs.size(), linkedBefore + 1);
    QCOMPARE(QString::fromStdString(refs.back()["mockup_id"].get<std::string>()), second.id);
}

// The description lays out no more of a text than its four lines can show:
// characters without width let any length fit a line, so what follows them
// shows only where the label was given it.
void PromptProjectViewTest::theOverviewShowsOnlyTheStartOfALongDescription() {
    // Writes the text while another module is open and then goes to the overview, so the page
    // shown takes the new description. A missing label gives a null image.
    const auto painted = [this](const QString& description) {
        state()._selectModule(QStringLiteral("identity"));
        state().editor()->setString(QStringLiteral("identity"), QStringLiteral("description"), description);
        state()._selectModule(QStringLiteral("overview"));
        QApplication::processEvents();
        auto* about = view_->findChild<QLabel*>(QStringLiteral("overview-description"));
        return about ? about->grab().toImage() : QImage();
    };
    const QImage near = painted(QStringLiteral("Short start TAIL"));
    // Two null images would be equal, so without this check the last comparison could pass with no
    // label at all.
    QVERIFY(!near.isNull());
    // The control for the comparison below: with short texts a different ending has to change the
    // picture, which shows that the grab does see the end of the text.
    QVERIFY(near != painted(QStringLiteral("Short start OTHER")));
    // U+200B is the zero-width space. After 200,000 of them the endings could still fit on the
    // first line by width, so equal pictures mean that the label was not given the end of the
    // text.
    const QString start = QStringLiteral("Short start ") + QString(200'000, QChar(0x200B));
    QCOMPARE(painted(start + QStringLiteral(" TAIL")), painted(start + QStringLiteral(" OTHER")));
}

VX_QTEST_MAIN(PromptProjectViewTest)
#include "prompt_project_view_test.moc"
