// The projects list against the real core on a temporary database: the cards
// it shows, and opening and deleting from them.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/await_open.h"
#include "support/qtest_registry.h"
#include "support/store_sql.h"
#include "ui/common/unsaved_guard.h"
#include "ui/projects/projects_view.h"

using namespace vx::app;

namespace {

// Runs `act` on the modal dialog once exec() has shown it; a dialog left open
// fails the case instead of waiting.
void whenDialogOpens(const std::function<void(QWidget*)>& act) {
    // Call this before the action that opens the dialog. exec() blocks the caller but runs its own
    // event loop, and that loop is what fires the zero timer, so the dialog is already the active
    // modal widget. `act` is copied into the timer, but whatever it captures by reference must
    // outlive the dialog.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog != nullptr);
        act(dialog);
        // QFAIL merely returns from this lambda, so the dialog has to be rejected first; otherwise
        // exec() would go on blocking and the case would hang. The cast relies on the active modal
        // widget being a QDialog.
        if (dialog->isVisible()) {
            static_cast<QDialog*>(dialog)->reject();
            QFAIL("the dialog stayed open");
        }
    });
}

QString labelText(QWidget* card, const char* name) {
    auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Builds the expected date without zero padding and in local time: 5 March 2024 is 5/3/2024 with
// the day first and 3/5/2024 otherwise. Converting to local time matters near midnight, when the
// UTC day may differ.
QString numericDate(const QDateTime& time, bool dayFirst) {
    const QDate date = time.toLocalTime().date();
    return dayFirst ? QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year())
                    : QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

}  // namespace

// Each case gets its own database, core and state from init(), but no view. The case first creates
// the projects it needs and then calls show(), so the list is built over data that is already
// there.
class ProjectsViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        // The state keeps working through this raw core pointer, so the core is loaded and its
        // database opened first, and it has to outlive the state.
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        state_->refreshProjects();
    }

    void cleanup() {
        // Taken down in the reverse of the order of building: the view was given a raw pointer to
        // the state, the state one to the core, and the core has its database file inside the
        // folder, so it is closed before the folder is removed.
        view_.reset();
        state_.reset();
        core_->close();
        core_.reset();
        folder_.reset();
        // A case may have set a provider that captures its own local counter by reference;
        // dropping it here keeps a later call from reaching a variable that is gone.
        setUnsavedChoiceProvider({});
    }

    void emptyList() {
        show();
        auto* empty = view_->findChild<QLabel*>(QStringLiteral("projectsEmpty"));
        // isVisible() is true only when the parents are shown too, so these checks depend on
        // show() having put the window up first.
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No projects yet."));
        QVERIFY(!view_->findChild<QScrollArea*>(QStringLiteral("projectsGrid"))->isVisible());
        QVERIFY(cards().isEmpty());
        QCOMPARE(view_->findChild<QLabel*>(QStringLiteral("projectsTitle"))->text(),
                 QStringLiteral("Projects"));
        // Both the new-project wizard and the package import are available.
        for (const char* name : {"projectsNew", "projectsImport"}) {
            auto* button = view_->findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY(button && button->isVisible() && button->isEnabled());
        }
        QCOMPARE(view_->findChild<QPushButton*>(QStringLiteral("projectsImport"))->text(),
                 QStringLiteral("Import .vpp"));
        QCOMPARE(view_->findChild<QPushButton*>(QStringLiteral("projectsNew"))->text(),
                 QStringLiteral("New project"));
    }

    void cardsShowTheProjects() {
        core_->createProject(QStringLiteral("Alpha"), QStringLiteral("First one"),
                             QStringLiteral("/tmp/alpha"));
        // The markup in the name is deliberate: a QLabel left to detect the format would render it
        // as bold text and swallow the tags, which is why the loop below also demands PlainText.
        // The null description exercises the placeholder.
        core_->createProject(QStringLiteral("<b>Beta</b>"), QString());
        state_->refreshProjects();
        show();
        QVERIFY(!view_->findChild<QLabel*>(QStringLiteral("projectsEmpty"))->isVisible());

        // Cards are paired with projects by index, so this also checks that the list keeps the
        // order of the state.
        const QList<Project>& projects = state_->projects();
        const QList<QWidget*> shown = cards();
        QCOMPARE(shown.size(), projects.size());
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i]->property("projectId").toString(), projects[i].id);
            QCOMPARE(labelText(shown[i], "projectName"), projects[i].name);
            QCOMPARE(shown[i]->findChild<QLabel*>(QStringLiteral("projectName"))->textFormat(),
                     Qt::PlainText);
            QCOMPARE(labelText(shown[i], "projectUpdated"),
                     QStringLiteral("Updated ") + numericDate(projects[i].updatedAt, false));
        }
        QWidget* alpha = card(QStringLiteral("Alpha"));
        QWidget* beta = card(QStringLiteral("<b>Beta</b>"));
        QCOMPARE(labelText(alpha, "projectDescription"), QStringLiteral("First one"));
        QCOMPARE(labelText(alpha, "projectPath"), QStringLiteral("/tmp/alpha"));
        QCOMPARE(labelText(beta, "projectDescription"), QStringLiteral("No description"));
        // A project without a path gets no path label at all, unlike a missing description, which
        // is replaced by a placeholder text.
        QCOMPARE(beta->findChild<QLabel*>(QStringLiteral("projectPath")), nullptr);

        // A language change retranslates in place.
        AppLocalizations::setCurrent(QStringLiteral("es"));
        // sendEvent() delivers before it returns, so the new texts can be read at once. `beta` was
        // found before the change and is used after it, which requires the cards to be relabelled
        // and not rebuilt.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(view_.get(), &change);
        QCOMPARE(labelText(beta, "projectDescription"), QStringLiteral("Sin descripción"));
        const Project& betaProject = state_->projects()[cards().indexOf(beta)];
        QCOMPARE(labelText(beta, "projectUpdated"),
                 QStringLiteral("Actualizado ") + numericDate(betaProject.updatedAt, true));
        QCOMPARE(view_->findChild<QLabel*>(QStringLiteral("projectsEmpty"))->text(),
                 QStringLiteral("No hay proyectos todavía."));
        QCOMPARE(beta->findChild<QAction*>(QStringLiteral("projectDelete"))->text(),
                 QStringLiteral("Eliminar"));
    }

    // At most 340 wide, exactly 150 high, 16 apart, 24 from the edges.
    // The name and description lay out no more of a text than two lines can
    // show: characters without width let any length fit a line, so what
    // follows them shows only where the label was given it.
    void longTextsShowOnlyTheirStart() {
        core_->createProject(QStringLiteral("Alpha"), QStringLiteral("First one"), QString());
        state_->refreshProjects();
        show();
        // The start is 12 visible characters followed by 200,000 zero-width spaces, so whatever is
        // appended sits past position 200,012 although the text before it takes hardly any room on
        // the line.
        const QString start = QStringLiteral("Short start ") + QString(200'000, QChar(0x200B));
        QWidget* alpha = card(QStringLiteral("Alpha"));
        for (const char* name : {"projectName", "projectDescription"}) {
            auto* label = alpha->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(label);
            // Compares rendered pixels and not text(), since the question is what the label draws,
            // whatever string it was handed.
            const auto painted = [label](const QString& text) {
                label->setText(text);
                return label->grab().toImage();
            };
            // The control: short texts with different tails must look different. Without it, a
            // label that painted nothing would pass the equality check that follows.
            QVERIFY(painted(QStringLiteral("Short start TAIL")) !=
                    painted(QStringLiteral("Short start OTHER")));
            QCOMPARE(painted(start + QStringLiteral(" TAIL")), painted(start + QStringLiteral(" OTHER")));
        }
    }

    void gridReflowsWithTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The counts are the fewest columns that keep a card within 340. With a viewport as wide
        // as the view, 1000 leaves 952 inside: two columns would be 468 wide, three are 306. At
        // 400, 352 remain, just too wide for one column, so two of 168 are expected.
        QTest::newRow("wide") << 1000 << 3;
        QTest::newRow("medium") << 600 << 2;
        QTest::newRow("1 column would be too wide") << 400 << 2;
    }

    void gridReflowsWithTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        for (int i = 0; i < 4; ++i)
            core_->createProject(QStringLiteral("P%1").arg(i), QString());
        state_->refreshProjects();
        show(width);
        auto* scroll = view_->findChild<QScrollArea*>(QStringLiteral("projectsGrid"));
        // Takes off the 24 margin on both sides. The viewport is measured instead of the view, so
        // a frame or scroll bar does not upset the sums.
        const int inner = scroll->viewport()->width() - 48;
        const QList<QWidget*> shown = cards();
        QCOMPARE(shown.size(), 4);
        // Three columns have two gaps: (952 - 32) / 3 = 306, with the remainder dropped by integer
        // division.
        const int expectedWidth = (inner - 16 * (columns - 1)) / columns;
        for (int i = 0; i < shown.size(); ++i) {
            const QRect r = shown[i]->geometry();
            QCOMPARE(r.height(), 150);
            QVERIFY2(r.width() <= 340, qPrintable(QString::number(r.width())));
            // The dropped remainder may be handed out as one extra pixel per card. For a card's
            // left edge these add up over the cards before it, at most two with three columns,
            // hence the wider tolerance on the next check.
            QVERIFY(qAbs(r.width() - expectedWidth) <= 1);
            QVERIFY(qAbs(r.left() - (24 + (i % columns) * (expectedWidth + 16))) <= 2);
            // Row and column come from the index: with three columns, the fourth card (i = 3)
            // starts row 1 at 24 + 166 = 190.
            QCOMPARE(r.top(), 24 + (i / columns) * (150 + 16));
        }
    }

    void openProjectBorder() {
        const Project open = core_->createProject(QStringLiteral("Open"), QString());
        core_->createProject(QStringLiteral("Other"), QString());
        state_->openProject(open.id);
        vx::app::testing::awaitOpen(*state_);
        show();
        const auto topEdge = [](QWidget* card) {
            // Samples the topmost pixel row halfway across, on the border and away from the
            // corners.
            return card->grab().toImage().pixelColor(card->width() / 2, 0);
        };
        // Sums the differences of the three channels, leaving some room for blending. The two
        // border colours are 16 + 145 + 112 = 273 apart, so one cannot pass for the other under a
        // limit of 24.
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
        };
        QVERIFY(near(topEdge(card(QStringLiteral("Open"))), QColor(0x2D, 0xD4, 0xBF)));
        QVERIFY(near(topEdge(card(QStringLiteral("Other"))), QColor(0x3D, 0x43, 0x4F)));
    }

    void tapOrMenuOpens_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("tap") << false;
        QTest::newRow("menu Open") << true;
    }

    void tapOrMenuOpens() {
        QFETCH(bool, byMenu);
        const Project target = core_->createProject(QStringLiteral("Target"), QString());
        // A second project lets the id check notice a card that opens the wrong one.
        core_->createProject(QStringLiteral("Other"), QString());
        state_->refreshProjects();
        show();
        QWidget* chosen = card(QStringLiteral("Target"));
        if (byMenu) {
            // Triggers the action directly, without popping up the menu, whose own event loop
            // would block the case.
            chosen->findChild<QAction*>(QStringLiteral("projectOpen"))->trigger();
        } else {
            QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(40, 100));
        }
        // Read right after the click with no awaitOpen(): the project itself must be set by the
        // time the click returns.
        QVERIFY(state_->project().has_value());
        QCOMPARE(state_->project()->id, target.id);
    }

    // Opening goes through the unsaved-edits guard; Cancel keeps the open blueprint.
    void openWaitsForTheGuard() {
        const Project first = core_->createProject(QStringLiteral("First"), QString());
        const Project second = core_->createProject(QStringLiteral("Second"), QString());
        // The blueprint gives the opened project an editor, which is where the unsaved state
        // lives; awaitOpen() has to finish before the editor is touched.
        core_->createBlueprint(first.id, QStringLiteral("Main"));
        state_->openProject(first.id);
        vx::app::testing::awaitOpen(*state_);
        QVERIFY(state_->editor() != nullptr);
        // Sets the flag by hand, as there is no need for a real edit to make the guard ask.
        state_->editor()->dirty = true;
        int asked = 0;
        setUnsavedChoiceProvider([&] {
            ++asked;
            return UnsavedChoice::cancel;
        });
        show();
        QTest::mouseClick(card(QStringLiteral("Second")), Qt::LeftButton, {}, QPoint(40, 100));
        QCOMPARE(asked, 1);
        QCOMPARE(state_->project()->id, first.id);
    }

    // A failing open is not reported here and leaves the screen working.
    void failedOpenShowsNothing() {
        const Project gone = core_->createProject(QStringLiteral("Gone"), QString());
        state_->refreshProjects();
        show();
        // Deleted straight in the core after the list is shown, so the card is still there to
        // click while its project no longer exists.
        core_->deleteProject(gone.id);
        QTest::mouseClick(card(QStringLiteral("Gone")), Qt::LeftButton, {}, QPoint(40, 100));
        QVERIFY(!state_->project().has_value());
        // The stale card stays: a failed open does not refresh the list.
        QCOMPARE(cards().size(), 1);
        // Rules out a modal dialog only. The snack bar message of a failed open is checked by
        // anOpenThatFailsIsSaid().
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Delete") << "delete" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("click outside") << "outside" << false;
    }

    void deleteAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        const Project doomed = core_->createProject(QStringLiteral("Shop"), QString());
        // The second project is the control: it must keep its contents whichever answer is given.
        const Project kept = core_->createProject(QStringLiteral("Kept"), QString());
        // What goes with the project, and one of each kind in the project that stays.
        for (const Project& owner : {doomed, kept}) {
            core_->createBlueprint(owner.id, QStringLiteral("Main"));
            core_->createMockup(MockupDoc(QStringLiteral("Login")), owner.id);
            core_->createPromptProject(QStringLiteral("Plan"), owner.id);
        }
        state_->openProject(kept.id);
        vx::app::testing::awaitOpen(*state_);
        // Opening a project with a blueprint leaves the projects view, so the state is put back on
        // it before the list is shown.
        state_->setView(AppView::projects);
        show();
        QString title;
        QString message;
        // The texts are captured by reference and compared after trigger() below, which returns
        // once the dialog has closed, so they are filled by then.
        whenDialogOpens([&](QWidget* dialog) {
            title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text();
            message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
            if (answer == "delete") {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogDelete")),
                                  Qt::LeftButton);
            } else if (answer == "cancel") {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogCancel")),
                                  Qt::LeftButton);
            } else {
                // The press is sent to the dialog widget itself, near its corner and clear of the
                // buttons. It must close the dialog as a cancel, or whenDialogOpens() fails the
                // case.
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
            }
        });
        card(QStringLiteral("Shop"))->findChild<QAction*>(QStringLiteral("projectDelete"))->trigger();
        QCOMPARE(title, QStringLiteral("Delete project"));
        QCOMPARE(message, QStringLiteral("Delete \"Shop\"? Its blueprints, mockups and design document are "
                                         "deleted too. This cannot be undone."));
        QStringList ids;
        for (const Project& project : core_->listProjects())
            ids << project.id;
        QCOMPARE(ids.contains(doomed.id), !deleted);
        for (const Project& owner : {doomed, kept}) {
            // Each project was given one of each kind, so the expected count is 0 for the deleted
            // project and 1 in the other cases.
            const bool gone = deleted && owner.id == doomed.id;
            QCOMPARE(core_->listMockups(owner.id).size(), gone ? 0 : 1);
            QCOMPARE(core_->listPromptProjects(owner.id).size(), gone ? 0 : 1);
            if (!gone) QCOMPARE(core_->getProject(owner.id).blueprints.size(), 1);
        }
        // The change history keeps the deleted project's entries.
        const QList<HistoryEntry> history = core_->listHistory(doomed.id);
        QVERIFY(!history.isEmpty());
        // History comes newest first: the deletion leads the list when it was confirmed, and the
        // creation is last either way.
        QCOMPARE(history.first().action == QStringLiteral("project.delete"), deleted);
        QCOMPARE(history.last().action, QStringLiteral("project.create"));
        QCOMPARE(cards().size(), deleted ? 1 : 2);
        // Deleting another project leaves the open one open.
        QCOMPARE(state_->project()->id, kept.id);
    }

    void deletingTheOpenProjectReturnsToTheList() {
        AppLocalizations::setCurrent(QStringLiteral("es"));
        const Project open = core_->createProject(QStringLiteral("Abierto"), QString());
        core_->createBlueprint(open.id, QStringLiteral("Main"));
        state_->openProject(open.id);
        vx::app::testing::awaitOpen(*state_);
        // Makes the final view check meaningful: the state has left the list, so finding it there
        // afterwards is the work of the deletion.
        QVERIFY(state_->view() != AppView::projects);
        show();
        QString message;
        whenDialogOpens([&](QWidget* dialog) {
            message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogDelete")),
                              Qt::LeftButton);
        });
        card(QStringLiteral("Abierto"))->findChild<QAction*>(QStringLiteral("projectDelete"))->trigger();
        QCOMPARE(message,
                 QStringLiteral("¿Eliminar \"Abierto\"? También se eliminan sus Blueprints, mockups y "
                                "documento de diseño. No se puede deshacer."));
        QVERIFY(!state_->project().has_value());
        QCOMPARE(state_->editor(), nullptr);
        QVERIFY(state_->view() == AppView::projects);
        QVERIFY(core_->listProjects().isEmpty());
        QVERIFY(view_->findChild<QLabel*>(QStringLiteral("projectsEmpty"))->isVisible());
    }

    // An open that fails is said in the language in force: the project's own
    // failure, or its newest blueprint's once the project is open without it.
    void anOpenThatFailsIsSaid_data() {
        // `opening` is just the fixed start of the message. The reason that follows it is checked
        // for being present, not for its wording.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("blueprintFails");
        QTest::addColumn<QString>("opening");
        QTest::newRow("project, en") << "en" << false << "The project could not be opened: ";
        QTest::newRow("project, es") << "es" << false << "No se pudo abrir el proyecto: ";
        QTest::newRow("blueprint, en")
            << "en" << true << "The project is open, but its Blueprint “Broken” could not be opened: ";
        QTest::newRow("blueprint, es")
            << "es" << true << "El proyecto está abierto, pero no se pudo abrir su Blueprint «Broken»: ";
    }

    void anOpenThatFailsIsSaid() {
        QFETCH(QString, language);
        QFETCH(bool, blueprintFails);
        QFETCH(QString, opening);
        AppLocalizations::setCurrent(language);
        const Project target = core_->createProject(QStringLiteral("Target"), QString());
        if (blueprintFails) {
            // The document is valid so that createBlueprint() accepts it; the damage is done
            // afterwards in the stored row.
            const Json document{
                {"name", "Broken"},
                {"description", ""},
                {"nodes", Json::array({BlueprintNode(QStringLiteral("n1"), NodeKind::process,
                                                     QStringLiteral("N"), std::nullopt, Position{})
                                           .toJson()})},
                {"connections", Json::array()},
                {"metadata", Json::object()}};
            const QString broken =
                core_->createBlueprint(target.id, QStringLiteral("Broken"), QString(), document).id;
            // Writes to the database file without going through the core, giving the node a kind
            // that makes the blueprint fail to open. An empty result means the SQL ran; otherwise
            // it holds the error text.
            const QString failure = vx::app::testing::runStoreSql(
                folder_->filePath(QStringLiteral("vermilux.db")),
                QStringLiteral("UPDATE nodes SET kind='gadget' WHERE blueprint_id='%1';").arg(broken));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        state_->refreshProjects();
        show();
        // Looked up before the deletion, because the click needs a card that was built while the
        // project still existed.
        QWidget* chosen = card(QStringLiteral("Target"));
        // Gone behind the list's back.
        if (!blueprintFails) core_->deleteProject(target.id);
        QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(40, 100));
        QVERIFY(vx::app::testing::awaitOpen(*state_));
        // Retried because the message may appear a little after the open has finished.
        QTRY_VERIFY(snackText().startsWith(opening));
        QVERIFY(snackText().size() > opening.size());
        // A failing blueprint still leaves its project open, whereas a failing project leaves
        // none; in both cases there is no editor.
        QCOMPARE(state_->project().has_value(), blueprintFails);
        QCOMPARE(state_->editor(), nullptr);
    }

private:
    // The message shown at the bottom of the window; empty when none is.
    QString snackText() const {
        // Hidden labels are skipped, as a message that has been dismissed may still exist as a
        // child of the window.
        for (QLabel* label : view_->window()->findChildren<QLabel*>(QStringLiteral("snackBar")))
            if (label->isVisible()) return label->text();
        return {};
    }

    // Replaces any earlier view, so card pointers taken before a call are no longer valid. A
    // QVERIFY that fails in here returns from this helper and not from the case, which carries on
    // with the failure recorded.
    void show(int width = 1000) {
        view_ = std::make_unique<ProjectsView>(state_.get());
        view_->resize(width, 700);
        view_->show();
        // Positions, sizes and visibility are dependable once the window is exposed, and the grid
        // checks read them straight away.
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }

    QList<QWidget*> cards() const { return view_->findChildren<QWidget*>(QStringLiteral("projectCard")); }

    QWidget* card(const QString& name) const {
        for (QWidget* found : cards())
            if (labelText(found, "projectName") == name) return found;
        // qFatal() ends the whole test program, so callers can use the result without a null
        // check, and no return is needed after it.
        qFatal("no card named %s", qPrintable(name));
    }

    // Declared in the order they are built, so that default destruction, which runs backwards,
    // also ends the view first and the folder last.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<ProjectsView> view_;
};

// The test class is declared in a source file, so its moc output has to be included after it;
// without that, what Q_OBJECT declares would have no definition.
VX_QTEST_MAIN(ProjectsViewTest)
#include "projects_view_test.moc"
