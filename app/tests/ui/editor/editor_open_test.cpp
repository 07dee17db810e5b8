// The editor's page while no blueprint is in it, against the real core: the
// open under way, a blueprint that did not read, and one whose validation
// failed.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/await_open.h"
#include "support/qtest_registry.h"
#include "support/store_sql.h"
#include "ui/editor/editor_view.h"
#include "ui/shell/blueprint_entry.h"

using namespace vx::app;

namespace {

// The blueprint validations asked of the core, each refused as a reply past
// the limit is.
std::atomic<int> refusedOpenValidations{0};
// The count goes up before the throw, so a refused call is counted too. Other ops return at the
// first line and reach the core as usual. The counter is atomic, so it holds whichever thread
// makes the call.
void refuseOpenValidation(const QString& op, qint64 /*requestBytes*/) {
    if (op != QLatin1String("blueprint.validate")) return;
    ++refusedOpenValidations;
    throw CoreException(QStringLiteral("invalid_argument"), QStringLiteral("reply too large"));
}

// Finds a child by type and object name together. A missing part ends the run through qFatal, so
// callers use the result without a null check.
template <class T>
T* openPagePart(QWidget* view, const char* name) {
    T* found = view->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no %s", name);
    return found;
}

}  // namespace

// Each test gets its own folder, core, state and view from init, and cleanup takes them down
// again, so a store damaged by one test cannot reach the next.
class EditorOpenTest : public QObject {
    Q_OBJECT

private slots:
    // Builds from the bottom up, because the state keeps to the core it is handed and the view to
    // the state. The language is set first so that the texts compared below are English.
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        core_ = VermiluxCore::load();
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        // The folder is new, so start-up works on a fresh database. It leaves a project with at
        // least one blueprint, which the validation test takes as its subject.
        state_->init(dir_->filePath(QStringLiteral("vermilux.db")));
        QVERIFY2(!state_->startupError(), qPrintable(state_->startupError().value_or(QString())));
        view_ = std::make_unique<EditorView>(state_.get());
        view_->resize(1200, 800);
        view_->show();
        // The tests ask isVisible(), which is true only for a part whose window is shown too.
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }

    // The hook comes off first, so an open still under way ends against the real core. That open
    // is then awaited, and the objects go in the reverse of their creation: the view points at the
    // state, the state at the core, and the database lies in the folder.
    void cleanup() {
        VermiluxCore::setCallHook(nullptr);
        QVERIFY(vx::app::testing::awaitOpen(*state_));
        view_.reset();
        state_.reset();
        core_.reset();
        dir_.reset();
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void aBlueprintThatDoesNotReadIsSaidAndTheOthersOpen_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("openOther");
        QTest::newRow("en") << "en"
                            << "Opening the Blueprint “Broken”…"
                            << "Choose a Blueprint of this project to open"
                            << "The Blueprint “Broken” could not be opened: "
                            << "Open a Blueprint";
        QTest::newRow("es") << "es"
                            << "Abriendo el Blueprint «Broken»…"
                            << "Elige un Blueprint de este proyecto para abrirlo"
                            << "No se pudo abrir el Blueprint «Broken»: "
                            << "Abrir un Blueprint";
    }

    void aBlueprintThatDoesNotReadIsSaidAndTheOthersOpen() {
        QFETCH(QString, language);
        QFETCH(QString, opening);
        QFETCH(QString, choose);
        QFETCH(QString, reason);
        QFETCH(QString, openOther);
        AppLocalizations::setCurrent(language);
        const Project project = core_->createProject(QStringLiteral("Damaged"), QString());
        core_->createBlueprint(project.id, QStringLiteral("Kept"));
        // One node is enough: it gives the store a node row for the UPDATE below to damage.
        const Json document{
            {"name", "Broken"},
            {"description", ""},
            {"nodes", Json::array({BlueprintNode(QStringLiteral("n1"), NodeKind::process, QStringLiteral("N"),
                                                 std::nullopt, Position{})
                                       .toJson()})},
            {"connections", Json::array()},
            {"metadata", Json::object()}};
        const QString broken =
            core_->createBlueprint(project.id, QStringLiteral("Broken"), QString(), document).id;
        // Writes to the store behind the core's back. Both statements name the same blueprint, as
        // arg() fills every %1. The unknown kind makes it unreadable, and the raised updated_at
        // makes it the latest changed, which is the one openProject goes for below.
        const QString failure = vx::app::testing::runStoreSql(
            dir_->filePath(QStringLiteral("vermilux.db")),
            QStringLiteral("UPDATE nodes SET kind='gadget' WHERE blueprint_id='%1';"
                           "UPDATE blueprints SET updated_at=updated_at+100000 WHERE id='%1';")
                .arg(broken));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        state_->openProject(project.id);
        // No events are processed between openProject and these checks, so they see the page while
        // the open is still under way.
        QCOMPARE(view_->controller(), nullptr);
        QCOMPARE(openPagePart<QLabel>(view_.get(), "noEditorText")->text(), opening);
        QVERIFY(openPagePart<QProgressBar>(view_.get(), "openingBar")->isVisible());
        QVERIFY(!openPagePart<QPushButton>(view_.get(), "openOtherBlueprint")->isVisible());

        // The failed open leaves the project open with both blueprints listed; what is absent is
        // an editor.
        QVERIFY(vx::app::testing::awaitOpen(*state_));
        QCOMPARE(state_->project()->id, project.id);
        QCOMPARE(state_->blueprints().size(), 2);
        QCOMPARE(openPagePart<QLabel>(view_.get(), "noEditorText")->text(), choose);
        auto* said = openPagePart<QLabel>(view_.get(), "noEditorReason");
        QVERIFY(said->isVisible());
        // The prefix ends in a colon and a space. The text must be longer than that, so a cause
        // has to follow, whatever its wording.
        QVERIFY2(said->text().startsWith(reason) && said->text().size() > reason.size(),
                 qPrintable(said->text()));
        QVERIFY(!openPagePart<QProgressBar>(view_.get(), "openingBar")->isVisible());

        // The rail's way in shows the failure as it is, without reading it again.
        state_->setView(AppView::projects);
        showBlueprintEditor(view_.get(), *state_);
        // Checked right after the call with no wait: a second read of the broken blueprint would
        // show here as an open under way.
        QVERIFY(!state_->opening());
        QVERIFY(state_->view() == AppView::editor);
        QVERIFY(state_->editorFailure());

        // The page offers the project's blueprints; the other one opens.
        auto* other = openPagePart<QPushButton>(view_.get(), "openOtherBlueprint");
        QVERIFY(other->isVisible());
        QCOMPARE(other->text(), openOther);
        QMenu* menu = other->menu();
        QVERIFY(menu);
        // Emitted by hand so that the menu can fill its entries without a popup on the screen.
        emit menu->aboutToShow();
        QAction* kept = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Kept")) kept = action;
        QVERIFY(kept);
        // One entry for each of the project's two blueprints, the broken one included.
        QCOMPARE(menu->actions().size(), 2);
        kept->trigger();
        QVERIFY(vx::app::testing::awaitOpen(*state_));
        QVERIFY(view_->controller());
        QCOMPARE(view_->controller()->blueprint.name, QStringLiteral("Kept"));
        // A successful open clears the failure kept from the one before.
        QVERIFY(!state_->editorFailure());
    }

    // A blueprint whose validation failed opens without a report, says why,
    // and is not validated again at each refresh.
    void aFailedValidationOpensAndIsNotRunAgain() {
        const QString id = state_->blueprints().first().id;
        // The counter is shared by the whole process, so it is zeroed before the hook is set.
        refusedOpenValidations = 0;
        VermiluxCore::setCallHook(refuseOpenValidation);
        state_->openBlueprint(id);
        QVERIFY(vx::app::testing::awaitOpen(*state_));
        QVERIFY(view_->controller());
        QCOMPARE(view_->controller()->blueprint.id, id);
        // The refusal costs the report and not the open: the controller is there with its
        // blueprint.
        QVERIFY(!view_->controller()->report);
        QCOMPARE(refusedOpenValidations.load(), 1);
        // Each round gives the view a reason to refresh and then runs the event loop, where a
        // validation put off by that refresh would be made. The count must stay at 1 through all
        // three.
        for (int i = 0; i < 3; ++i) {
            state_->setView(AppView::editor);
            view_->controller()->selectNode(view_->controller()->blueprint.nodes.first().id);
            QCoreApplication::processEvents();
        }
        QCOMPARE(refusedOpenValidations.load(), 1);
        QVERIFY(
            view_->controller()->actionError.value_or(QString()).contains(QStringLiteral("reply too large")));
    }

private:
    // Declared so that destruction, which runs in reverse, follows the same order as cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<EditorView> view_;
};

// The Q_OBJECT class lives in this source file, so its moc output is included after the class.
VX_QTEST_MAIN(EditorOpenTest)
#include "editor_open_test.moc"
