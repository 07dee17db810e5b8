// Every workspace screen within a user's reach, against the real core on a
// temporary database: the walk from a fresh start through the controls on
// screen, the pages shown where a project or a blueprint is missing, unsaved
// edits on the way, the rail's reach at small sizes and the solution panel
// through a minimise and restore.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <climits>
#include <functional>

#include "core/vermilux_core.h"
#include "services/remote_hosts.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/app_window.h"
#include "support/await_open.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/editor/blueprint_canvas.h"
#include "ui/explorer/solution_explorer.h"
#include "ui/shell/no_project_screen.h"
#include "ui/shell/rail.h"
#include "ui/shell/screen_factory.h"

using namespace vx::app;

namespace {

// The window that the tests below drive, in English unless a test asks otherwise. The helpers
// after it look up controls by object name and act on them with mouse or wheel events, as a user
// would.
struct Harness : testing::AppWindow {
    explicit Harness(const QString& language = QStringLiteral("en"))
        : AppWindow(true, testing::localeSettings(language), testing::WindowStart::withShippedCatalogues()) {}

    // Returns the names in the rail's order. Comparing the whole list makes two lit entries, or
    // none, fail just as the wrong one does.
    QStringList activeButtons() const {
        QStringList names;
        for (RailButton* button : root->findChild<Rail*>()->buttons())
            if (button->isActive()) names.append(button->objectName());
        return names;
    }
};

// Scrolls the rail with the wheel, as a user would, until the button is
// wholly in view; false when it never comes into view. A fine wheel (a
// touchpad's fifth of a notch), so that a rail barely taller than its button
// does not step past it.
bool revealInRail(const Harness& h, QWidget* button) {
    auto* scroll = h.find<QScrollArea>(QStringLiteral("rail-scroll"));
    QWidget* viewport = scroll->viewport();
    // Stands for "no position yet", a value that a real top edge does not take.
    int lastTop = INT_MIN;
    // A bound for a list that keeps moving without ever showing the button. At 24 units a turn and
    // 120 to a notch, 400 turns come to 80 notches.
    for (int turn = 0; turn < 400; ++turn) {
        // Measured again at each turn in the viewport's coordinates, since the wheel moves the
        // button. In a viewport 300 high, a button with its top at 310 is not contained, and
        // neither is one with its top at -40.
        const QRect box(button->mapTo(viewport, QPoint(0, 0)), button->size());
        if (viewport->rect().contains(box)) return true;
        if (box.top() == lastTop && turn > 0) return false;  // the list moves no further
        lastTop = box.top();
        // A positive angle scrolls back towards the start. A top of -40 therefore gives 24 and
        // brings the button down, while a top of 310 gives -24 and brings it up.
        const int delta = box.top() < 0 ? 24 : -24;
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent returns after the event is handled, so the next turn can compare the new
        // position with the last one.
        QApplication::sendEvent(viewport, &wheel);
    }
    return false;
}

// Clicks the shown control of that name, scrolled into view first.
void clickShown(const Harness& h, const QString& name) {
    QWidget* control = nullptr;
    // Looks the control up again at each try until it is there and enabled. A failure here returns
    // from this helper alone, not from the test.
    QTRY_VERIFY2((control = h.shown(name)) && control->isEnabled(), qPrintable(name));
    // A rail entry has to come into view by the wheel, which makes the click a proof that a user
    // can reach it. Other controls are simply scrolled to by the program.
    if (qobject_cast<RailButton*>(control)) {
        QVERIFY2(revealInRail(h, control), qPrintable(name));
    } else {
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(control);
    }
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// The text of the shown label of that name on the view's screen.
QString shownText(const Harness& h, AppView view, const QString& name) {
    // Problems come back as marked text instead of a null or a failure, so the caller's comparison
    // fails and prints what was found.
    QWidget* screen = h.screen(view);
    if (!screen) return QStringLiteral("<no screen>");
    // Several labels may carry the name, so the first visible one counts. Visibility is asked
    // relative to the root, which leaves out whether the window itself is on display.
    for (auto* label : screen->findChildren<QLabel*>(name))
        if (label->isVisibleTo(h.root.get())) return label->text();
    // What it shows instead, to tell a failure.
    QStringList shown;
    // Gathers name and text pairs, so a wrong title reads for example "<hidden> aiTitle=Agent |
    // chatTitle=Agent" in the failure.
    for (auto* label : screen->findChildren<QLabel*>())
        if (label->isVisibleTo(h.root.get())) shown << label->objectName() + QLatin1Char('=') + label->text();
    return QStringLiteral("<hidden> ") + shown.join(QStringLiteral(" | "));
}

// Whether the design screen's header shows that title.
bool designTitleShown(const Harness& h, const QString& title) {
    // The search stays within the header, because the same words may stand elsewhere, as on a rail
    // button.
    QWidget* header = h.shown(QStringLiteral("pp-header"));
    if (!header) return false;
    for (auto* label : header->findChildren<QLabel*>())
        if (label->isVisibleTo(h.root.get()) && label->text() == title) return true;
    return false;
}

// Call this before the click that opens the dialog. That click does not return until the dialog
// closes, so the answer is queued first and runs from the dialog's own event loop. The answer has
// to close the dialog, or the click never returns.
void runModal(std::function<void(QWidget*)> answer) {
    // The answer is moved into the timer's function because it runs after this call has returned.
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ends the whole run if no dialog is up when the timer fires, since there is nothing to
        // hand to the answer.
        if (!modal) qFatal("no modal dialog");
        answer(modal);
    });
}

}  // namespace

// Each test starts its own Harness and calls the state's init, on a fresh database or after
// seeding projects. The static helpers use Qt Test macros, so a failure inside one returns from
// the helper and shows in QTest::currentTestFailed().
class ShellReachTest : public QObject {
    Q_OBJECT

    // The editor shows the demo blueprint: the open blueprint is the
    // project's first, and every card of its top level lies on the canvas.
    static void checkDemoOnCanvas(const Harness& h) {
        // The editor's screen is used without a check, so the editor has to have been opened
        // before this is called.
        auto* canvas = h.screen(AppView::editor)->findChild<BlueprintCanvas*>();
        QVERIFY(canvas && canvas->isVisibleTo(h.root.get()));
        EditorController* editor = h.state->editor();
        // The canvas must draw the very controller the state holds, or the checks below would
        // speak of another blueprint than the one on screen.
        QVERIFY(editor && canvas->controller() == editor);
        QCOMPARE(editor->blueprint.id, h.state->blueprints().first().id);
        const QList<const BlueprintNode*> nodes = editor->visibleNodes();
        // Also keeps the loop below from passing on an empty list.
        QVERIFY(nodes.size() >= 3);
        for (const BlueprintNode* node : nodes) {
            // Read again at each try: the canvas fits its view once it is laid out.
            const auto centre = [&] {
                // Goes from the blueprint's coordinates to canvas pixels. A node at (100, 50) is
                // tested at (216, 120), and the editor's current shift and zoom then turn that
                // point into a place on the canvas.
                return editor->transform
                    .toViewport(QPointF(node->position.x, node->position.y) + QPointF(116, 70))
                    .toPoint();
            };
            QTRY_VERIFY2(canvas->rect().contains(centre()), qPrintable(node->name));
        }
    }

    // The app started on a fresh database, at its minimum size when asked.
    static void startForRail(Harness& h, bool smallest) {
        // Leaves the window with its pending events handled, so that the rail can be measured
        // straight after.
        h.state->init(_dbPath());
        QCoreApplication::processEvents();
        // A widget without a size hint reports -1 by -1, which expandedTo raises to 1 by 1. The
        // events handled just before let the hint reflect the window after init.
        if (smallest) h.root->resize(h.root->minimumSizeHint().expandedTo(QSize(1, 1)));
        QCoreApplication::processEvents();
    }

private slots:
    void init() {
        // A provider left by an earlier test refers to that test's locals, so it is dropped before
        // the next one starts.
        setUnsavedChoiceProvider({});
        RemoteHosts hosts;
        // Points at this machine, so that what uses this host does not depend on a server
        // elsewhere.
        hosts.catalogueServer = QStringLiteral("https://127.0.0.1:9");
        setRemoteHosts(hosts);
    }

    void walkReachesEveryView_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Spanish") << "es";
    }
    void walkReachesEveryView() {
        QFETCH(QString, language);
        const bool es = language == QLatin1String("es");
        // Picks the expected text for the row's language. The literals hold accented letters,
        // hence fromUtf8.
        const auto tr = [es](const char* en, const char* spanish) {
            return QString::fromUtf8(es ? spanish : en);
        };
        Harness h(language);
        h.state->init(_dbPath());
        QVERIFY(h.state->project());  // the demo, opened at the first start

        // One stop of the walk. The clicks run in order and everything else is checked after the
        // last of them. activeButton is the rail entry that must be lit, which for mockups and
        // skills is the design's.
        struct Step {
            QStringList clicks;
            AppView view;
            QString title;  // empty for the design screen and the editor, checked apart
            QString titleName;
            const char* activeButton;
        };
        // The order matters, because each step starts on the screen the one before it left. The
        // editor comes twice, once from the design screen and once by its rail entry.
        const QList<Step> walk = {
            {{"rail-projects"},
             AppView::projects,
             tr("Projects", "Proyectos"),
             "projectsTitle",
             "rail-projects"},
            {{"architecture-rail"}, AppView::promptproject, "", "", "architecture-rail"},
            {{"architecture-section-diagrams", "open-blueprint-editor"},
             AppView::editor,
             "",
             "",
             "rail-editor"},
            {{"rail-explorer"},
             AppView::architectureExplorer,
             tr("Architecture", "Arquitectura"),
             "architectureTitle",
             "rail-explorer"},
            {{"rail-studio"}, AppView::studio, tr("Studio", "Estudio"), "studioTitle", "rail-studio"},
            {{"rail-templates"},
             AppView::templates,
             tr("Project templates", "Plantillas de proyecto"),
             "templates-title",
             "rail-templates"},
            {{"rail-code-pieces"},
             AppView::codePieces,
             tr("Code pieces", "Piezas de código"),
             "templatesTitle",
             "rail-code-pieces"},
            {{"rail-toolchains"},
             AppView::toolchains,
             tr("Environments & tools", "Entornos y herramientas"),
             "toolchainsTitle",
             "rail-toolchains"},
            {{"rail-ai"}, AppView::ai, tr("AI connection", "Conexión IA"), "aiTitle", "rail-ai"},
            {{"rail-room"},
             AppView::room,
             tr("Engineering room", "Sala de ingeniería"),
             "roomTitle",
             "rail-room"},
            {{"rail-agent-chat"}, AppView::agentChat, tr("Agent", "Agente"), "chatTitle", "rail-agent-chat"},
            {{"rail-agent-center"},
             AppView::agentCenter,
             QStringLiteral("Agent Control Center"),
             "centerTitle",
             "rail-agent-center"},
            {{"rail-editor"}, AppView::editor, "", "", "rail-editor"},
            {{"architecture-rail", "architecture-section-mockups", "architecture-open-mockups"},
             AppView::mockups,
             QStringLiteral("Mockups"),
             "mockupsTitle",
             "architecture-rail"},
            {{"architecture-rail", "architecture-section-skills", "architecture-open-skills"},
             AppView::skills,
             QStringLiteral("Skills"),
             "skillsTitle",
             "architecture-rail"},
        };
        // Holds the starting view as well, before any click.
        QSet<int> reached{int(h.state->view())};
        for (const Step& step : walk) {
            for (const QString& name : step.clicks) {
                clickShown(h, name);
                // The helper's failure does not end this test by itself, and going on would report
                // the later steps as wrong too.
                if (QTest::currentTestFailed()) return;
            }
            const QString where = step.clicks.last();
            // Not retried: the view has to have changed by the time the click returns.
            QVERIFY2(h.state->view() == step.view, qPrintable(where));
            QVERIFY(h.screen(step.view)->isVisibleTo(h.root.get()));
            QCOMPARE(h.activeButtons(), QStringList({QString::fromLatin1(step.activeButton)}));
            if (!step.title.isEmpty()) {
                // Waits for the text, because a screen may fill its title after it is shown.
                QTRY_COMPARE(shownText(h, step.view, step.titleName), step.title);
            } else if (step.view == AppView::promptproject) {
                QTRY_VERIFY(designTitleShown(h, tr("Architecture", "Arquitectura")));
            } else {
                // The editor's title line is its banner's.
                checkDemoOnCanvas(h);
                QCOMPARE(shownText(h, AppView::editor, QStringLiteral("legacyBannerTitle")),
                         tr("Legacy canvas (Blueprint)", "Lienzo heredado (Blueprint)"));
            }
            // Compares two truths, so the panel has to be there in the editor and hidden on the
            // other views of the walk.
            QCOMPARE(h.find(QStringLiteral("solution-panel"))->isVisibleTo(h.root.get()),
                     step.view == AppView::editor);
            reached.insert(int(step.view));
        }
        // Fifteen steps reach fourteen different views, as the editor counts once in a set. The
        // starting view must be one of them, or the size would be 15.
        QCOMPARE(reached.size(), 14);
    }

    void screensWithoutAProject_data() {
        // A row names the language, the rail entry to click, the sentence its empty page must show
        // and the text of the button that leads to the projects.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("projects");
        QTest::newRow("editor") << "en"
                                << "rail-editor"
                                << "Open a project to edit its Blueprint"
                                << "Go to projects";
        QTest::newRow("editor, Spanish") << "es"
                                         << "rail-editor"
                                         << "Abre un proyecto para editar su Blueprint"
                                         << "Ir a proyectos";
        QTest::newRow("explorer") << "en"
                                  << "rail-explorer"
                                  << "Open a project to see its architecture"
                                  << "Go to projects";
        QTest::newRow("explorer, Spanish") << "es"
                                           << "rail-explorer"
                                           << "Abre un proyecto para ver su arquitectura"
                                           << "Ir a proyectos";
        QTest::newRow("centre") << "en"
                                << "rail-agent-center"
                                << "Open a project to follow its proposals and audit log"
                                << "Go to projects";
        QTest::newRow("centre, Spanish") << "es"
                                         << "rail-agent-center"
                                         << "Abre un proyecto para seguir sus propuestas y su bitácora"
                                         << "Ir a proyectos";
    }
    void screensWithoutAProject() {
        QFETCH(QString, language);
        QFETCH(QString, button);
        QFETCH(QString, line);
        QFETCH(QString, projects);
        Harness h(language);
        // Seeding before init makes the start differ from a fresh one: a project is listed, but
        // none is opened.
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        QVERIFY(!h.state->project());
        clickShown(h, button);
        // Taken from the state after the click, so the rows need no column for the view.
        const AppView view = h.state->view();
        QWidget* screen = h.screen(view);
        // The editor has an empty page of its own, with other object names than the page the other
        // two screens share.
        const bool editor = view == AppView::editor;
        const QString text = editor ? shownText(h, view, QStringLiteral("noEditorText"))
                                    : shownText(h, view, QStringLiteral("noProjectText"));
        QCOMPARE(text, line);
        // The offer to create a blueprint needs a project to put it in;
        // projectWithoutBlueprintOffersOne covers the case where it does appear.
        QVERIFY(!h.shown(QStringLiteral("createFirstBlueprint")));
        auto* back = qobject_cast<QPushButton*>(
            h.shown(editor ? QStringLiteral("goToProjects") : QStringLiteral("noProjectGoToProjects")));
        // The ancestor check ties the button to this view's screen, so one of that name elsewhere
        // in the window would not do.
        QVERIFY(back && screen->isAncestorOf(back));
        QCOMPARE(back->text(), projects);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("projects"));

        // Once a project opens, the screen itself takes the page's place.
        // The id is the listed project's own, which the opening reads anew.
        h.state->openProject(h.state->projects().first().id);
        // Waits for the opening to end before the next click, which would otherwise still meet the
        // page for no project.
        vx::app::testing::awaitOpen(*h.state);
        clickShown(h, button);
        QVERIFY(!h.shown(QStringLiteral("noProjectText")));
        // The screen is asked for again, because the pointer taken earlier may belong to the page
        // that was replaced.
        if (!editor) QVERIFY(!qobject_cast<NoProjectScreen*>(h.screen(view)));
    }

    void projectWithoutBlueprintOffersOne_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("field");
        QTest::newRow("English") << "en"
                                 << "This project has no Blueprint yet"
                                 << "New Blueprint"
                                 << "Blueprint name";
        QTest::newRow("Spanish") << "es"
                                 << "Este proyecto aún no tiene Blueprint"
                                 << "Nuevo Blueprint"
                                 << "Nombre del Blueprint";
    }
    void projectWithoutBlueprintOffersOne() {
        QFETCH(QString, language);
        QFETCH(QString, line);
        QFETCH(QString, create);
        QFETCH(QString, field);
        Harness h(language);
        h.seedProjects({QStringLiteral("Empty")});
        h.state->init(_dbPath());
        h.state->openProject(h.state->projects().first().id);
        vx::app::testing::awaitOpen(*h.state);
        // Confirms the starting point: a seeded project opens with no blueprint, and so with no
        // editor.
        QVERIFY(h.state->blueprints().isEmpty() && !h.state->editor());

        clickShown(h, QStringLiteral("rail-editor"));
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("editor"));
        QCOMPARE(shownText(h, AppView::editor, QStringLiteral("noEditorText")), line);
        QVERIFY(h.shown(QStringLiteral("goToProjects")));
        auto* offer = qobject_cast<QPushButton*>(h.shown(QStringLiteral("createFirstBlueprint")));
        QVERIFY(offer);
        QCOMPARE(offer->text(), create);

        // Cancelled: nothing is made.
        runModal([](QWidget* dialog) {
            // The cancel button closes the dialog, which lets the click that opened it return.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("promptTextCancel")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(offer, Qt::LeftButton);
        // Can be checked at once, since the dialog has already been answered and closed when the
        // click returns.
        QVERIFY(h.state->blueprints().isEmpty() && !h.state->editor());

        // Filled in while the dialog is open and compared after it closes. They are captured by
        // reference, which holds because the answer runs during the click below.
        QString title, label;
        runModal([&](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("promptTextDialog"));
            title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text();
            label = dialog->findChild<QLabel*>(QStringLiteral("promptTextLabel"))->text();
            // The blanks around the name are deliberate: the blueprint has to come out as "Core"
            // further down.
            dialog->findChild<QLineEdit*>(QStringLiteral("promptTextField"))
                ->setText(QStringLiteral(" Core "));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("promptTextCreate")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(offer, Qt::LeftButton);
        QCOMPARE(title, create);
        QCOMPARE(label, field);
        QCOMPARE(h.state->blueprints().size(), 1);
        // No wait here: the new blueprint is created and open in the editor by the time the click
        // returns.
        QVERIFY(h.state->editor());
        QCOMPARE(h.state->editor()->blueprint.name, QStringLiteral("Core"));
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("editor"));
        QVERIFY(!h.shown(QStringLiteral("noEditorText")));
    }

    void designButtonOpensTheFirstBlueprint() {
        Harness h;
        h.state->init(_dbPath());
        // The project's first blueprint is its latest changed: the new one.
        const QString demo = h.state->blueprints().first().id;
        // A new blueprint moves to the front of the list, which the next two lines confirm.
        h.state->createBlueprint(QStringLiteral("Second"));
        const QString first = h.state->blueprints().first().id;
        QVERIFY(first != demo);
        // Goes back to the demo so that the open blueprint and the first one differ. Otherwise the
        // button's work could not be seen.
        h.state->openBlueprint(demo);
        vx::app::testing::awaitOpen(*h.state);
        clickShown(h, QStringLiteral("architecture-rail"));
        clickShown(h, QStringLiteral("architecture-section-diagrams"));
        clickShown(h, QStringLiteral("open-blueprint-editor"));
        // The result is checked here, so an opening that does not complete fails on this line and
        // not on the comparison below.
        QVERIFY(vx::app::testing::awaitOpen(*h.state));
        // Nothing unsaved: no question, the first blueprint replaces the open one.
        QCOMPARE(h.state->editor()->blueprint.id, first);
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("editor"));
    }

    void unsavedEditsSurviveTheNewControls() {
        Harness h;
        h.state->init(_dbPath());
        int asked = 0;
        // The provider reads this by reference at each question, so assigning it later changes the
        // reply without setting a new provider.
        UnsavedChoice answer = UnsavedChoice::cancel;
        setUnsavedChoiceProvider([&] {
            ++asked;
            return answer;
        });
        clickShown(h, QStringLiteral("rail-editor"));
        // QPointer turns null when its object is deleted, which shows whether the screen and the
        // controller lived through the trips below.
        QPointer<QWidget> editorScreen = h.screen(AppView::editor);
        QPointer<EditorController> editor = h.state->editor();
        // A real change, so that its text can be looked for afterwards as well as the dirty mark.
        editor->renameNode(editor->blueprint.nodes.first().id, QStringLiteral("Renamed"));
        QVERIFY(editor->dirty);

        // Away and back by the rail, and in from the design screen: the same
        // screen on the same edits, with no question asked.
        for (const QString& away : {QStringLiteral("rail-room"), QStringLiteral("rail-agent-center"),
                                    QStringLiteral("rail-explorer"), QStringLiteral("rail-agent-chat")}) {
            clickShown(h, away);
            clickShown(h, QStringLiteral("rail-editor"));
        }
        clickShown(h, QStringLiteral("architecture-rail"));
        clickShown(h, QStringLiteral("architecture-section-diagrams"));
        clickShown(h, QStringLiteral("open-blueprint-editor"));
        QCOMPARE(asked, 0);
        // Comes before the comparisons because these go on to use the editor.
        QVERIFY(editor && editorScreen);
        QCOMPARE(h.state->editor(), editor.data());
        QCOMPARE(h.screen(AppView::editor), editorScreen.data());
        QVERIFY(editor->dirty);
        QCOMPARE(editor->blueprint.nodes.first().name, QStringLiteral("Renamed"));

        // Another blueprint open and dirty: the design screen's button asks
        // first. The new blueprint is the project's first; the demo's is open.
        const QString demo = editor->blueprint.id;
        // Saved first, so that creating and opening other blueprints raises no question and the
        // count is still 0 when the design button is tried.
        editor->save();
        h.state->createBlueprint(QStringLiteral("Second"));
        // The new blueprint is now the first, so opening the demo again makes the button's target
        // differ from what is open.
        h.state->openBlueprint(demo);
        vx::app::testing::awaitOpen(*h.state);
        // Taken anew, because the blueprints opened in between may have brought another
        // controller.
        EditorController* second = h.state->editor();
        // Marks the blueprint as changed, as the next line confirms, which is enough for the guard
        // to ask.
        second->_touch();
        QVERIFY(second->dirty);
        clickShown(h, QStringLiteral("architecture-rail"));
        clickShown(h, QStringLiteral("architecture-section-diagrams"));
        clickShown(h, QStringLiteral("open-blueprint-editor"));
        QCOMPARE(asked, 1);
        QCOMPARE(h.state->editor(), second);  // cancelled: kept
        // A cancelled question leaves the user where the button was pressed, on the design screen.
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("promptproject"));
        answer = UnsavedChoice::discard;
        // The cancel kept the design screen and its section open, so the button can be pressed
        // again directly.
        clickShown(h, QStringLiteral("open-blueprint-editor"));
        QVERIFY(vx::app::testing::awaitOpen(*h.state));
        // The second press asks again: the earlier cancel is not remembered as an answer.
        QCOMPARE(asked, 2);
        QCOMPARE(h.state->editor()->blueprint.id, h.state->blueprints().first().id);
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("editor"));
    }

    // Two languages by two sizes, because the length of the labels and the height of the window
    // both decide how much of the rail fits. The railShowsWhatLiesBeyondAndTheSelectedEntry test
    // uses the same rows.
    void railReachesEveryEntry_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("1440 x 900") << "en" << false;
        QTest::newRow("1440 x 900, Spanish") << "es" << false;
        QTest::newRow("minimum size") << "en" << true;
        QTest::newRow("minimum size, Spanish") << "es" << true;
    }
    void railReachesEveryEntry() {
        QFETCH(QString, language);
        QFETCH(bool, smallest);
        Harness h(language);
        startForRail(h, smallest);
        const QList<RailButton*>& buttons = h.root->findChild<Rail*>()->buttons();
        // Adding or removing a rail entry means changing this number, and is a reminder to look at
        // the walk above too.
        QCOMPARE(buttons.size(), 12);
        // Top to bottom and back: each entry comes wholly into view.
        QList<RailButton*> order = buttons;
        // The first pass wheels downwards. The second takes the reversed order, so the upward
        // direction is tried as well.
        for (int pass = 0; pass < 2; ++pass) {
            for (RailButton* button : order) {
                QVERIFY2(revealInRail(h, button), qPrintable(button->objectName()));
                // No label is cut: its longest word fits the button.
                const QFontMetrics metrics(button->labelFont(true));
                // Words are measured one by one because a label may break at its blanks but not
                // within a word. The 6 is kept free: a button 72 wide may hold a word of up to 66.
                for (const QString& word : button->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    QVERIFY2(metrics.horizontalAdvance(word) <= button->width() - 6, qPrintable(word));
                // The height matters too: a label that breaks into more lines needs a taller
                // button.
                QVERIFY(button->height() >= button->sizeHint().height());
            }
            std::reverse(order.begin(), order.end());
        }
    }

    void railShowsWhatLiesBeyondAndTheSelectedEntry_data() { railReachesEveryEntry_data(); }
    void railShowsWhatLiesBeyondAndTheSelectedEntry() {
        QFETCH(QString, language);
        QFETCH(bool, smallest);
        Harness h(language);
        startForRail(h, smallest);
        auto* rail = h.root->findChild<Rail*>();
        auto* scroll = h.find<QScrollArea>(QStringLiteral("rail-scroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        QWidget* viewport = scroll->viewport();
        const QList<RailButton*>& buttons = rail->buttons();
        // The cues are looked up by name and used by the functions below without further checks,
        // hence the stop when one is missing.
        QWidget* above = rail->findChild<QWidget*>(QStringLiteral("rail-more-above"));
        QWidget* below = rail->findChild<QWidget*>(QStringLiteral("rail-more-below"));
        if (!above || !below) QFAIL("the rail has no cues");
        // The part of the list no cue lies over.
        const auto clearBand = [&] {
            // QRect's bottom is the last row inside it, hence the steps of one. In a viewport 400
            // high, a cue over rows 0 to 23 makes the band start at 24, and one starting at 376
            // makes it end at 375.
            QRect band = viewport->rect();
            if (above->isVisible()) band.setTop(above->geometry().bottom() + 1);
            if (below->isVisible()) band.setBottom(below->geometry().top() - 1);
            return band;
        };
        const auto inSight = [&](QWidget* button) {
            // The whole button has to lie in the band, so an entry partly under a cue does not
            // count as in sight.
            return clearBand().contains(QRect(button->mapTo(viewport, QPoint(0, 0)), button->size()));
        };
        const auto scrollTo = [&](int value) {
            // The events are handled before returning, so the cues match the new position when
            // they are read.
            bar->setValue(value);
            QCoreApplication::processEvents();
        };

        // A maximum of 0 means there is nothing to scroll. The branch follows from the measured
        // rail and not from the row, so a size at which everything fits is still checked.
        if (bar->maximum() == 0) {
            // Everything fits: no cue, every entry in sight.
            QVERIFY(!above->isVisible() && !below->isVisible());
            for (RailButton* button : buttons)
                QVERIFY2(inSight(button), qPrintable(button->objectName()));
        } else {
            // The list's ends say what lies beyond them, and only then.
            scrollTo(bar->minimum());
            QVERIFY(!above->isVisible());
            QVERIFY(below->isVisible());
            // Shows that the cue below tells the truth: there really is an entry out of sight.
            QVERIFY(!inSight(buttons.last()));
            // Halfway between the ends, for example 100 of 200, there is something beyond both, so
            // both cues must show.
            scrollTo((bar->minimum() + bar->maximum()) / 2);
            QVERIFY(above->isVisible() && below->isVisible());
            scrollTo(bar->maximum());
            QVERIFY(above->isVisible());
            QVERIFY(!below->isVisible());
            QVERIFY(inSight(buttons.last()));
            // Each cue spans the list at its own end, drawn over the entries.
            QCOMPARE(above->geometry().topLeft(), QPoint(0, 0));
            // The bottom row of a rectangle is counted from 0, so in a viewport 400 high it is
            // 399.
            QCOMPARE(below->geometry().bottom(), viewport->height() - 1);
            QCOMPARE(above->width(), viewport->width());
            QCOMPARE(below->width(), viewport->width());
            // A tap on a cue scrolls towards what it announces.
            QTest::mouseClick(above, Qt::LeftButton);
            // The bar stood at its maximum, so any lower value proves that the tap scrolled up.
            QVERIFY(bar->value() < bar->maximum());
            // Read after the upward tap, which left room below for the next tap to use.
            const int before = bar->value();
            QTest::mouseClick(below, Qt::LeftButton);
            QVERIFY(bar->value() > before);
            // A quick second tap on a cue whose first tap reached the end
            // lands on the cue, not on the entry it uncovers.
            scrollTo(bar->maximum() - 1);
            // Remembered to show that the second tap selects nothing: had it reached an entry, the
            // view could have changed.
            const QString view = appViewKey(h.state->view());
            const QPoint spot = below->rect().center();
            QTest::mouseClick(below, Qt::LeftButton, {}, spot);
            QCOMPARE(bar->value(), bar->maximum());
            // The cue has to stay for a moment although nothing lies beyond it any more, or the
            // second tap would fall through.
            QVERIFY(below->isVisible());
            // Clicks whatever lies at that point, as a real pointer would, and does not address
            // the cue directly. With the cue gone this would be the entry under it.
            QTest::mouseClick(viewport->childAt(below->mapTo(viewport, spot)), Qt::LeftButton);
            QCOMPARE(appViewKey(h.state->view()), view);
            // The cue may stay for as long as a second tap could follow. With a double-click
            // interval of 400 ms the test waits up to 1400 ms for it to go.
            QTRY_VERIFY_WITH_TIMEOUT(!below->isVisible(), QApplication::doubleClickInterval() + 1000);
        }

        // The selected entry is scrolled clear of the cues, from either end.
        for (const bool fromBottom : {true, false}) {
            // All entries are tried from both ends, so that the list has to scroll up for some and
            // down for others.
            for (RailButton* button : buttons) {
                // Another entry first, then the list scrolled away by hand.
                h.state->setView((button == buttons.first() ? buttons.last() : buttons.first())->view());
                QCoreApplication::processEvents();
                scrollTo(fromBottom ? bar->maximum() : bar->minimum());
                // Set through the state and not by a click, because a click would need the entry
                // to be in view already.
                h.state->setView(button->view());
                QCoreApplication::processEvents();
                // Checked before the position, so that a rail that missed the new view is told
                // apart from one that did not scroll.
                QVERIFY2(button->isActive(), qPrintable(button->objectName()));
                QVERIFY2(inSight(button), qPrintable(button->objectName()));
            }
        }
        // It stays in sight when the window gets shorter and when the
        // language changes the labels' lengths.
        h.state->setView(buttons.last()->view());
        QCoreApplication::processEvents();
        // On the rows that already have the smallest size this changes little; on the others it
        // makes the window shorter with the last entry selected.
        h.root->resize(h.root->minimumSizeHint().expandedTo(QSize(1, 1)));
        QCoreApplication::processEvents();
        QVERIFY(inSight(buttons.last()));
        // Switches to the language the row did not start in, so both directions of the change are
        // tried over the rows.
        h.locale->setLanguage(language == QLatin1String("en") ? QStringLiteral("es") : QStringLiteral("en"));
        // Retried, because the new texts may change the layout and the scroll position only after
        // further events.
        QTRY_VERIFY(inSight(buttons.last()));
    }

    void restoredWindowKeepsTheSolutionPanel() {
        Harness h;
        h.state->init(_dbPath());
        clickShown(h, QStringLiteral("rail-editor"));
        auto* panel = h.find(QStringLiteral("solution-panel"));
        // A QPointer, so the test can tell the same explorer from a new one that merely looks
        // alike.
        QPointer<SolutionExplorer> explorer = panel->findChild<SolutionExplorer*>();
        QVERIFY(explorer);
        // Tab 1 is not where an explorer starts, as the last line shows, so it reveals whether the
        // state was kept.
        explorer->setTab(1);

        // Minimised and restored: the same explorer, on the Files tab.
        h.root->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        h.root->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        // processEvents may leave a deleteLater pending, so the deletions are carried out here.
        // Without this an explorer discarded on the way would still seem alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(explorer);
        QVERIFY(explorer->isVisibleTo(h.root.get()));
        QCOMPARE(explorer->tab(), 1);

        // Shown again by the workspace, it starts over.
        clickShown(h, QStringLiteral("rail-studio"));
        clickShown(h, QStringLiteral("rail-editor"));
        // Needed again for the opposite check: the old explorer must really be gone, not just
        // waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!explorer);
        // The panel is the same object throughout, while the explorer inside it is new and back on
        // its first tab.
        QCOMPARE(panel->findChild<SolutionExplorer*>()->tab(), 0);
    }
};

VX_QTEST_MAIN(ShellReachTest)
#include "shell_reach_test.moc"
