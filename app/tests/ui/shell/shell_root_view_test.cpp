// The root view against the real core on a temporary database: the loading
// and error pages, the shell with its rail and pipeline bar, navigation, the
// language switch, F11, the workspace's kept screens and the close guard.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "services/host.h"
#include "services/remote_hosts.h"
#include "services/update_service.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/app_window.h"
#include "support/await_open.h"
#include "support/fake_host.h"
#include "support/https_fake.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/promptproject/prompt_project_view.h"
#include "ui/shell/app_start.h"
#include "ui/shell/pipeline_bar.h"
#include "ui/shell/rail.h"
#include "ui/shell/root_shell.h"
#include "ui/shell/screen_factory.h"
#include "ui/shell/vermilux_app.h"
#include "ui/splash/splash_view.h"

using namespace vx::app;

namespace {

using Start = testing::WindowStart;

// The whole window, seen from its shell.
struct RootHarness : testing::AppWindow {
    using AppWindow::AppWindow;

    // The splash covers the window and the shell is not shown.
    bool splashShown() const {
        // isVisibleTo(root) asks whether the widget would show if the root were shown, so this
        // also gives a true answer while the root itself is still hidden. A shell that exists but
        // lies hidden behind the splash is allowed; a visible one is not.
        return root->splash() && root->splash()->isVisibleTo(root.get()) &&
               !(root->shell() && root->shell()->isVisibleTo(root.get()));
    }
    // The root must have let go of its splash, not merely hidden it: splash() has to be null.
    // Between the two states there can be a moment where neither this nor splashShown() holds.
    bool shellShown() const {
        return !root->splash() && root->shell() && root->shell()->isVisibleTo(root.get());
    }
    // Looked up anew on each call and null until the shell has been built. railLabels() and
    // activeButtons() use the result unchecked, so call them after an init that succeeded.
    Rail* rail() const { return root->findChild<Rail*>(); }
    QStringList railLabels() const {
        QStringList labels;
        for (RailButton* button : rail()->buttons())
            labels.append(button->text());
        return labels;
    }
    // Returns a list, not a single name, so that comparing it with a one-element list also proves
    // that no second button is lit.
    QStringList activeButtons() const {
        QStringList names;
        for (RailButton* button : rail()->buttons()) {
            if (button->isActive()) names.append(button->objectName());
        }
        return names;
    }
    // A missing label, a hidden label and a shell not yet made all give the marker text
    // "<hidden>". A visible label with no text gives an empty string, so the two cases stay apart
    // in a comparison.
    QString visibleText(const QString& name) const {
        auto* label = find<QLabel>(name);
        // Seen from the root shell: while loading, the splash covers all of it.
        return label && root->shell() && label->isVisibleTo(root->shell()) ? label->text()
                                                                           : QStringLiteral("<hidden>");
    }
};

// Views become their text keys so that a failed comparison prints readable names in place of enum
// numbers.
QStringList keys(const QList<AppView>& views) {
    QStringList result;
    for (const AppView view : views)
        result.append(appViewKey(view));
    return result;
}

// Widgets given up with deleteLater() live on until the event loop deletes them. This delivers
// those deletions at once, for all objects, so that a QPointer checked right after it tells a
// destroyed widget from one that is only hidden.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An open dialog of the root's by object name, else null.
QDialog* openDialog(const RootHarness& h, const char* name) {
    // findChild returns a single match, so a closed dialog still waiting for its deletion can
    // stand in front of a newer one of the same name. Call flushDeletes() after closing a dialog
    // that is expected to open again.
    auto* dialog = h.root->findChild<QDialog*>(QString::fromLatin1(name));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

QString snackText(const RootHarness& h) {
    return h.snackText();
}

// Draws whatever is due and runs what waits for it.
void drawFrames(RootHarness& h) {
    // repaint() paints a visible window at once instead of queueing it. The first round of events
    // then runs what the painting posted, and the second runs what that round posted in turn.
    h.root->repaint();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

// Qt Test runs the private slots in order of declaration, and a slot named like a test plus _data
// supplies its rows. The tests share one process, so what they change globally (environment, host,
// language, unsaved-work provider, limits) has to be put back, here in init() or by the test
// itself.
class ShellRootViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row; it is not a
    // test itself. It resets process-wide settings that an earlier test, even one that failed
    // halfway, may have left behind.
    void init() {
        // The close tests install lambdas that capture their local variables by reference.
        // Dropping the provider here keeps a later test from calling one whose locals are gone.
        setUnsavedChoiceProvider({});
        RemoteHosts hosts;
        // The catalogue points at the local machine, so a test that sets up no server of its own
        // sends its update check to no outside host. Tests that need an answer give the address of
        // their fake in Start::catalogue.
        hosts.catalogueServer = QStringLiteral("https://127.0.0.1:9");
        setRemoteHosts(hosts);
        // updateLimits() hands out the live object, so assigning to it restores the defaults after
        // the stalled row of the version footer test has shortened one of them.
        updateLimits() = UpdateLimits{};
    }

    void startupPages_data() {
        // The last column holds just the beginning of the message. What follows the colon for an
        // unopenable database comes with the failure itself and is left open, while the code
        // open_failed is fixed and stays the same in both languages.
        QTest::addColumn<bool>("withCore");
        QTest::addColumn<bool>("blockedFolder");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("core library missing")
            << false << false << QByteArray() << "Startup error: No se encontró el núcleo";
        QTest::newRow("database unopenable")
            << true << true << QByteArray() << "Startup error: CoreException(open_failed): ";
        QTest::newRow("database unopenable, Spanish") << true << true << QByteArray(R"({"locale":"es"})")
                                                      << "Error al iniciar: CoreException(open_failed): ";
    }
    void startupPages() {
        QFETCH(bool, withCore);
        QFETCH(bool, blockedFolder);
        QFETCH(QByteArray, settings);
        QFETCH(QString, expectedStart);
        RootHarness h(withCore, settings);
        // Set before init(), which is the call that turns it into the error page. The text is
        // passed on as it is: with the English interface the prefix is English and the detail
        // stays Spanish.
        if (!withCore) h.state->coreLoadError = QStringLiteral("No se encontró el núcleo");
        // Works because the single row with settings is the Spanish one. A new row with other
        // settings would need a column of its own for the language.
        const bool spanish = !settings.isEmpty();
        // The shell is made once the splash's first frame is drawn.
        QVERIFY(!h.root->shell());
        QTRY_VERIFY(h.root->shell());
        QCOMPARE(h.visibleText(QStringLiteral("root-loading")),
                 spanish ? QStringLiteral("Cargando núcleo…") : QStringLiteral("Loading core…"));

        QString db = _dbPath();
        if (blockedFolder) {
            // A file where the database's folder should be.
            const QString blocker = h.folder.filePath(QStringLiteral("blocker"));
            // The database's parent path is now an ordinary file, so no folder can be created
            // there and nothing can be opened below it. Unlike a folder with its write permission
            // removed, this fails for a privileged user too.
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            db = blocker + QStringLiteral("/vermilux.db");
        }
        h.state->init(db);
        const QString shown = h.visibleText(QStringLiteral("root-error"));
        QVERIFY2(shown.startsWith(expectedStart), qPrintable(shown));
        // Left to detect the format itself, a QLabel may render text with tags as rich text. Plain
        // text shows an error message literally, whatever characters it contains.
        QCOMPARE(h.find<QLabel>(QStringLiteral("root-error"))->textFormat(), Qt::PlainText);
        QVERIFY(!h.find(QStringLiteral("shell")));
        QCOMPARE(h.visibleText(QStringLiteral("root-loading")), QStringLiteral("<hidden>"));
    }

    void shellAfterStartup() {
        RootHarness h;
        // Seeding comes before init() so that start-up finds a database with a project in it. With
        // an empty one, init() opens the demo project, and the title checked below would be the
        // name of that project.
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        QVERIFY(h.find(QStringLiteral("shell")));
        QCOMPARE(h.railLabels(),
                 QStringList({"Projects", "Architecture", "Blueprint", "Explorer", "Studio", "Templates",
                              "Code pieces", "Environments", "AI", "Room", "Agent", "Centre"}));
        QCOMPARE(h.rail()->groupTitles(), QStringList({"PROJECT", "LIBRARY", "AI ASSISTANCE"}));
        // A word cannot wrap: each label's longest one fits its button.
        for (RailButton* button : h.rail()->buttons()) {
            // The check goes word by word because a label may break at its spaces: "Code pieces"
            // needs room for "Code" and for "pieces", not for both side by side. Six pixels of the
            // button's width are kept free.
            const QFontMetrics metrics(button->labelFont(true));
            for (const QString& word : button->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QVERIFY2(metrics.horizontalAdvance(word) <= button->width() - 6, qPrintable(word));
        }
        QCOMPARE(h.rail()->width(), 78);
        // A project exists but none is open, so the bar falls back to the application's name.
        QCOMPARE(h.find<ElidedLabel>(QStringLiteral("pipeline-title"))->text(),
                 QStringLiteral("Vermilux Studio"));
        QCOMPARE(h.visibleText(QStringLiteral("pipeline-subtitle")), QStringLiteral("Megaprompt design"));
        auto* newProject = h.find<QPushButton>(QStringLiteral("pipeline-new-project"));
        QCOMPARE(newProject->text(), QStringLiteral("New project"));
        QCOMPARE(newProject->toolTip(), QStringLiteral("Create another project with step-by-step guidance"));
        // The start builds one screen, the one it shows. The other rail entries have no screen
        // until they are first visited.
        QCOMPARE(keys(h.body()->visitedViews()), QStringList({"projects"}));
        QVERIFY(h.body()->screen(AppView::projects)->isVisibleTo(h.root.get()));
        // The panel is already part of the shell here and merely hidden, which is why find() can
        // be used without a null check.
        QVERIFY(!h.find(QStringLiteral("solution-panel"))->isVisibleTo(h.root.get()));
        QCOMPARE(h.activeButtons(), QStringList({"rail-projects"}));
    }

    void firstRunOpensTheDemoProject() {
        RootHarness h;
        h.state->init(_dbPath());
        QVERIFY(h.state->project());
        QCOMPARE(h.find<ElidedLabel>(QStringLiteral("pipeline-title"))->text(), h.state->project()->name);
        // The panel is there exactly while the editor is.
        const bool inEditor = h.state->view() == AppView::editor;
        QCOMPARE(h.find(QStringLiteral("solution-panel"))->isVisibleTo(h.root.get()), inEditor);
        h.state->setView(AppView::editor);
        QVERIFY(h.find(QStringLiteral("solution-panel"))->isVisibleTo(h.root.get()));
        QPointer<QWidget> editor = h.body()->screen(AppView::editor);
        h.state->setView(AppView::projects);
        QVERIFY(!h.find(QStringLiteral("solution-panel"))->isVisibleTo(h.root.get()));
        flushDeletes();
        // A QPointer turns null when its object is destroyed. Still set after the pending
        // deletions have run, it proves that leaving the editor hides the screen and does not
        // delete it.
        QVERIFY(editor);
        QVERIFY(!editor->isVisibleTo(h.root.get()));
    }

    void pipelineBarStacksWhenNarrow() {
        RootHarness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        // The bar gets a holder of its own so that its width can be set directly, apart from the
        // size of the root window and the rail beside it.
        QWidget holder;
        auto* layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new PipelineBar(h.state.get(), &holder);
        layout->addWidget(bar);
        // The stretch takes the height left over in the 300 pixel holder, so the bar keeps its own
        // height in both forms.
        layout->addStretch(1);
        auto* title = bar->findChild<QWidget*>(QStringLiteral("pipeline-title"));
        auto* button = bar->findChild<QWidget*>(QStringLiteral("pipeline-new-project"));
        holder.show();
        // 479 and 480 are the two sides of the limit: 479 must stack and 480 must not. The order
        // matters too, since going from 479 to 480 checks that a stacked bar returns to one row,
        // and 300 that it stacks again.
        for (const int width : {800, 479, 480, 300}) {
            holder.resize(width, 300);
            // The bar's new height reaches the holder's layout one round later.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCOMPARE(bar->width(), width);
            const bool stacked = width < 480;
            QCOMPARE(bar->isStacked(), stacked);
            // Stacked, the button starts at or below the title's bottom edge. In one row its top
            // lies above that edge, so the comparison has to come out equal to the expected form
            // in either case.
            QCOMPARE(button->geometry().top() >= title->geometry().bottom(), stacked);
            // QRect::right() is the last pixel inside, hence the minus one: at width 800 the last
            // column is 799, and a margin of 20 puts the button's right edge at 779.
            QCOMPARE(button->geometry().right(), width - 1 - 20);  // aligned right in both forms
        }
    }

    void railNavigation_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("view");
        // The view travels as an int, which a data column, QFETCH and QCOMPARE handle without
        // further declarations for AppView.
        QTest::newRow("projects") << "rail-projects" << int(AppView::projects);
        QTest::newRow("architecture") << "architecture-rail" << int(AppView::promptproject);
        QTest::newRow("studio") << "rail-studio" << int(AppView::studio);
        QTest::newRow("templates") << "rail-templates" << int(AppView::templates);
        QTest::newRow("code pieces") << "rail-code-pieces" << int(AppView::codePieces);
        QTest::newRow("environments") << "rail-toolchains" << int(AppView::toolchains);
        QTest::newRow("ai") << "rail-ai" << int(AppView::ai);
        QTest::newRow("blueprint") << "rail-editor" << int(AppView::editor);
        QTest::newRow("explorer") << "rail-explorer" << int(AppView::architectureExplorer);
        QTest::newRow("room") << "rail-room" << int(AppView::room);
        QTest::newRow("agent") << "rail-agent-chat" << int(AppView::agentChat);
        QTest::newRow("centre") << "rail-agent-center" << int(AppView::agentCenter);
    }
    void railNavigation() {
        QFETCH(QString, button);
        QFETCH(int, view);
        RootHarness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
        h.state->setView(AppView::studio);
        // Leaves the design document at a section other than the overview, so the Architecture row
        // can prove that a click leads back to "overview" and does not just keep the last section.
        h.state->showDesign(QStringLiteral("diagrams"));
        const qint64 requests = h.state->designRequest();
        QTest::mouseClick(h.find(button), Qt::LeftButton);
        QCOMPARE(int(h.state->view()), view);
        QCOMPARE(h.activeButtons(), QStringList({button}));
        const bool design = view == int(AppView::promptproject);
        // Compared with the count taken after showDesign(). The Architecture button adds exactly
        // one request, from n to n + 1, even though the section was changed a moment before; the
        // other eleven rows must leave it at n.
        QCOMPARE(h.state->designRequest(), requests + (design ? 1 : 0));
        if (design) QCOMPARE(h.state->designSection(), QStringLiteral("overview"));
        QVERIFY(h.body()->screen(AppView(view))->isVisibleTo(h.root.get()));
    }

    void architectureStaysActiveForItsTools() {
        RootHarness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
        // These two views have no rail button of their own. Each is paired with the section of the
        // design document that its return button must select.
        for (const auto& [view, section] :
             {std::pair{AppView::mockups, "mockups"}, {AppView::skills, "skills"}}) {
            h.state->setView(view);
            QCOMPARE(h.activeButtons(), QStringList({"architecture-rail"}));
            // The return bar goes back to the design document at its section.
            auto* back =
                h.body()->screen(view)->findChild<QPushButton*>(QStringLiteral("return-to-architecture"));
            QVERIFY(back);
            QCOMPARE(back->text(), QStringLiteral("Back to Architecture"));
            QTest::mouseClick(back, Qt::LeftButton);
            QCOMPARE(appViewKey(h.state->view()), QStringLiteral("promptproject"));
            QCOMPARE(h.state->designSection(), QString::fromLatin1(section));
        }
        h.state->setView(AppView::editor);
        QCOMPARE(h.activeButtons(), QStringList({"rail-editor"}));
    }

    void languageSwitchRetranslatesInPlace() {
        // The unrelated "ai" entry is there to be preserved: the last check of this test compares
        // the whole file, in which just the locale may differ.
        RootHarness h(true, QByteArray(R"({"ai":{"model":"m"},"locale":"en"})"));
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
        h.state->setView(AppView::studio);
        // Taken before the switch, so that a rebuilt screen or button would show up later as a
        // null pointer or as a different address.
        QPointer<QWidget> studio = h.body()->screen(AppView::studio);
        QPointer<RailButton> projects = h.find<RailButton>(QStringLiteral("rail-projects"));

        auto* language = h.find<LanguageButton>(QStringLiteral("language-button"));
        QCOMPARE(language->toolTip(), QStringLiteral("Change language"));
        QTest::mouseClick(language, Qt::LeftButton);
        QMenu* menu = language->menu();
        QTRY_VERIFY(menu->isVisible());
        QAction* english = menu->findChild<QAction*>(QStringLiteral("language-en"));
        QAction* spanish = menu->findChild<QAction*>(QStringLiteral("language-es"));
        QCOMPARE(english->text(), QStringLiteral("English"));
        QVERIFY(english->isChecked() && !spanish->isChecked());
        // The action is triggered directly, without a click inside the menu. That does not close
        // the popup, so the test closes it itself.
        spanish->trigger();
        menu->close();

        QCOMPARE(h.locale->languageCode(), QStringLiteral("es"));
        QCOMPARE(h.railLabels(),
                 QStringList({"Proyectos", "Arquitectura", "Blueprint", "Explorador", "Estudio", "Plantillas",
                              "Piezas de código", "Entornos", "IA", "Sala", "Agente", "Centro"}));
        QCOMPARE(h.rail()->groupTitles(), QStringList({"PROYECTO", "BIBLIOTECA", "ASISTENCIA IA"}));
        QCOMPARE(h.visibleText(QStringLiteral("pipeline-subtitle")), QStringLiteral("Diseño del megaprompt"));
        QCOMPARE(h.find<QPushButton>(QStringLiteral("pipeline-new-project"))->text(),
                 QStringLiteral("Nuevo proyecto"));
        QCOMPARE(language->toolTip(), QStringLiteral("Cambiar idioma"));
        QCOMPARE(spanish->text(), QStringLiteral("Español"));
        QCOMPARE(h.find<VersionFooter>(QStringLiteral("version-footer"))->caption(),
                 QStringLiteral("tocar para buscar"));
        // The same widgets, retranslated: nothing was rebuilt.
        QVERIFY(studio && projects);
        QCOMPARE(h.body()->screen(AppView::studio), studio.data());
        QCOMPARE(studio->findChild<QLabel*>(QStringLiteral("studioTitle"))->text(),
                 QStringLiteral("Estudio"));
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("studio"));

        QFile file(_settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte by byte: the language is saved at once, the model entry survives, and
        // neither the order of the keys nor the spacing changes.
        QCOMPARE(file.readAll(), QByteArray(R"({"ai":{"model":"m"},"locale":"es"})"));
    }

    void f11TogglesFullScreenOncePerPress() {
        testing::FakeHost fake;
        // The fake stands in for the host of the whole process. It is declared before the harness
        // and therefore outlives it, and it is unhooked at the end because it is a local of this
        // test.
        setHost(&fake);
        RootHarness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
        QWidget* inside = h.find(QStringLiteral("rail-studio"));
        // A reference, so the list read below grows with the calls the fake records.
        QStringList& calls = fake.messenger_.calls;

        // The key goes to a button deep in the rail, not to the root: the shortcut has to work
        // wherever the focus is in the window.
        QTest::keyPress(inside, Qt::Key_F11);
        QCOMPARE(calls, QStringList({"vermilux/window toggle_fullscreen"}));
        // Built by hand for its last argument, which marks the event as an auto-repeat. A held key
        // must not switch back and forth, so after the repeat, the release and the unrelated F10
        // the count is still one.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(inside, &repeat);
        QTest::keyRelease(inside, Qt::Key_F11);
        QTest::keyPress(inside, Qt::Key_F10);
        QCOMPARE(calls.size(), 1);
        QTest::keyPress(h.root.get(), Qt::Key_F11);
        QCOMPARE(calls.size(), 2);
        // Another window of the process is not the root's.
        QWidget elsewhere;
        elsewhere.show();
        QTest::keyPress(&elsewhere, Qt::Key_F11);
        QCOMPARE(calls.size(), 2);
        setHost(nullptr);
    }

    void workspaceKeepsVisitedScreens() {
        RootHarness h;
        h.seedProjects({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        h.state->init(_dbPath());
        h.state->setView(AppView::studio);
        h.state->showDesign(QStringLiteral("overview"));
        h.state->setView(AppView::studio);
        h.state->setView(AppView::projects);
        // The list keeps the order of first visits. Returning to studio and projects moves neither
        // of them and adds no second entry.
        QCOMPARE(keys(h.body()->visitedViews()), QStringList({"projects", "studio", "promptproject"}));
        QPointer<QWidget> projects = h.body()->screen(AppView::projects);
        QPointer<QWidget> studio = h.body()->screen(AppView::studio);
        QPointer<QWidget> design = h.body()->screen(AppView::promptproject);
        QVERIFY(projects->isVisibleTo(h.root.get()));
        QVERIFY(!studio->isVisibleTo(h.root.get()) && !design->isVisibleTo(h.root.get()));

        const QString alpha = h.state->projects().first().id;
        h.state->openProject(alpha);
        vx::app::testing::awaitOpen(*h.state);
        // Replaced screens are deleted later, not on the spot. Without this the old pointers could
        // still be set, and the next checks would not tell kept screens from discarded ones.
        flushDeletes();
        // Bound to the project: built afresh. The design document keeps its state.
        QVERIFY(!studio && !projects);
        QVERIFY(design);
        QCOMPARE(h.body()->screen(AppView::promptproject), design.data());
        QVERIFY(h.body()->screen(AppView::studio));
        // Rebuilt screens keep their places in the list. Only the first three entries are compared
        // because opening a project may add the view it switches to.
        QCOMPARE(keys(h.body()->visitedViews()).mid(0, 3),
                 QStringList({"projects", "studio", "promptproject"}));
        QVERIFY(h.body()->screen(h.state->view())->isVisibleTo(h.root.get()));

        // The same project again changes no identity.
        QPointer<QWidget> studioAgain = h.body()->screen(AppView::studio);
        h.state->openProject(alpha);
        vx::app::testing::awaitOpen(*h.state);
        flushDeletes();
        QCOMPARE(h.body()->screen(AppView::studio), studioAgain.data());
        QCOMPARE(h.body()->screen(AppView::promptproject), design.data());
    }

    void closeGoesThroughTheUnsavedGuard() {
        RootHarness h;
        h.state->init(_dbPath());
        QVERIFY(h.state->editor());
        int asked = 0;
        UnsavedChoice answer = UnsavedChoice::cancel;
        // Both variables are captured by reference: the counter tells whether the guard asked at
        // all, and changing the answer later steers the next close without a new provider.
        setUnsavedChoiceProvider([&] {
            ++asked;
            return answer;
        });
        h.root->show();
        // Opening the design document may place its diagrams, which leaves its
        // draft unsaved; this test is about the blueprint's edits.
        if (auto* design = qobject_cast<PromptProjectView*>(h.body()->screen(AppView::promptproject))) {
            if (design->state()._dirty()) design->state()._discard();
        }
        // QWidget::close() returns false when the close event is refused, so its result is the
        // guard's verdict.
        QVERIFY(h.root->close());  // nothing unsaved: no question
        QCOMPARE(asked, 0);

        h.root->show();
        EditorController* editor = h.state->editor();
        editor->renameNode(editor->blueprint.nodes.first().id, QStringLiteral("Renamed"));
        QVERIFY(editor->dirty);
        // Cancel has to keep everything: the close is refused, the question was put once, and the
        // window is still on screen.
        QVERIFY(!h.root->close());
        QCOMPARE(asked, 1);
        QVERIFY(h.root->isVisible());
        answer = UnsavedChoice::discard;
        QVERIFY(h.root->close());
        QCOMPARE(asked, 2);
        QVERIFY(!h.root->isVisible());
    }

    void closeAsksEveryRegisteredHolderOfUnsavedWork() {
        RootHarness h;
        h.state->init(_dbPath());
        QList<UnsavedChoice> answers;
        // One question uses up one answer. The list must hold an answer for each question
        // expected, since takeFirst() may not be called on an empty list.
        setUnsavedChoiceProvider([&] { return answers.takeFirst(); });
        bool dirty = true;
        int saves = 0;
        bool saveWorks = false;
        // A source consists of its message in both languages, a check for unsaved work and a save
        // that reports success. The functions refer to locals of this test, so the source has to
        // be unregistered through its handle before the test returns.
        const int handle = registerUnsavedSource(
            {{"The design has unsaved changes.", "El diseño tiene cambios sin guardar."},
             [&] { return dirty; },
             [&] {
                 ++saves;
                 if (saveWorks) dirty = false;
                 return saveWorks;
             }});
        h.root->show();
        answers = {UnsavedChoice::cancel};
        QVERIFY(!h.root->close());
        answers = {UnsavedChoice::save};  // the save fails: the window stays
        QVERIFY(!h.root->close());
        QCOMPARE(saves, 1);
        QVERIFY(h.root->isVisible());
        saveWorks = true;
        answers = {UnsavedChoice::save};
        QVERIFY(h.root->close());
        QCOMPARE(saves, 2);

        h.root->show();
        // The successful save cleared the flag. It is set again so that the next close passes
        // because the source is unregistered, not because it has nothing unsaved.
        dirty = true;
        unregisterUnsavedSource(handle);
        QVERIFY(h.root->close());  // no longer asked: the answer list is empty
        QVERIFY(answers.isEmpty());
    }

    void startRunsMainsStepsInOrder() {
        QTemporaryDir folder;
        // The application's folder is derived from this variable, so it must be set before
        // _appDir(), _settingsPath() and _dbPath() are used. The temporary folder keeps the test
        // away from the user's own data.
        qputenv("APPDATA", folder.path().toLocal8Bit());
        QDir().mkpath(_appDir());
        QFile settings(_settingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"locale":"es"})");
        // Closing writes out what is buffered. The start below reads the file by name and would
        // otherwise find it empty.
        settings.close();

        // The caller owns the returned window, hence the unique_ptr. It is declared after the
        // folder and so is destroyed before the folder is removed.
        std::unique_ptr<QWidget> root(startVermiluxApp());
        QVERIFY(root);
        // The shell and init wait for the root's first frame: the splash is on screen first.
        QCoreApplication::processEvents();
        QVERIFY(!root->findChild<RootShell*>());
        QVERIFY(!QFile::exists(_dbPath()));
        root->show();
        QTRY_VERIFY(QFile::exists(_dbPath()));
        QVERIFY(root->findChild<QWidget*>(QStringLiteral("shell")));
        auto* title = root->findChild<ElidedLabel*>(QStringLiteral("pipeline-title"));
        QVERIFY(title->text() != QStringLiteral("Vermilux Studio"));  // the demo project is open
        QCOMPARE(root->findChild<RailButton*>(QStringLiteral("rail-projects"))->text(),
                 QStringLiteral("Proyectos"));
        root.reset();
        // The language belongs to the process, not to the window. Left in Spanish, it could carry
        // over into the tests that follow and expect English.
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void aRootNeverPaintedStillOpensItsDatabase() {
        QTemporaryDir folder;
        qputenv("APPDATA", folder.path().toLocal8Bit());
        std::unique_ptr<QWidget> root(startVermiluxApp());
        QVERIFY(root);
        // Never shown, so never painted: start-up still runs, a little later.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_dbPath()), 10000);
        QTRY_VERIFY(root->findChild<QWidget*>(QStringLiteral("shell")));
        root.reset();
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void splashUntilStartUpAndTimerAreOver_data() {
        QTest::addColumn<bool>("startUpFirst");
        QTest::newRow("start-up over at 300 ms") << true;
        QTest::newRow("start-up over at 4 s") << false;
    }
    void splashUntilStartUpAndTimerAreOver() {
        QFETCH(bool, startUpFirst);
        // With this start the splash timer is fired by the test through fireSplash(). Both orders
        // can then be played without real waiting; the 1500 ms asked for is checked as a number.
        RootHarness h(true, QByteArray(), Start{true});
        h.seedProjects({QStringLiteral("Alpha")});
        QCOMPARE(h.splashMillis, 1500);
        h.root->show();
        QVERIFY(h.splashShown());
        QCOMPARE(h.root->splash()->animation()->state(), QAbstractAnimation::Running);
        if (startUpFirst) {
            h.state->init(_dbPath());
            QVERIFY(h.splashShown());
            h.fireSplash();
        } else {
            // The timer alone is not enough: splashDone() turns true, yet the splash stays until
            // init() has finished. The other branch checks the reverse, with init() done and the
            // timer still open.
            h.fireSplash();
            QVERIFY(h.root->splashDone());
            QVERIFY(h.splashShown());
            h.state->init(_dbPath());
        }
        QVERIFY(h.shellShown());
        QVERIFY(h.find(QStringLiteral("shell")));
        flushDeletes();
        // The splash has been deleted, not just hidden, once the shell takes over.
        QVERIFY(!h.root->findChild<SplashView*>());
    }

    void anEarlyErrorReplacesTheSplashWithoutTour() {
        RootHarness h(false, QByteArray(), Start{true, true});
        h.state->coreLoadError = QStringLiteral("No se encontró el núcleo");
        h.root->show();
        QVERIFY(h.splashShown());
        QVERIFY(h.root->tourPending());
        // An error does not wait for the timer. While a successful init() leaves the splash up
        // until the timer has fired, a failed one shows its page at once.
        h.state->init(_dbPath());
        QVERIFY(h.shellShown());
        QCOMPARE(h.visibleText(QStringLiteral("root-error")),
                 QStringLiteral("Startup error: No se encontró el núcleo"));
        // The timer now comes late, after the splash has gone. It must neither fail nor start the
        // tour, and the frames drawn next give a wrongly scheduled dialog the chance to appear.
        h.fireSplash();
        drawFrames(h);
        QVERIFY(!h.root->findChild<QDialog*>(QStringLiteral("onboardingDialog")));
    }

    void tourPendingFromTheSettingsFile_data() {
        // The tour is pending when the file is absent or is valid and does not say it was seen:
        // {"onboarding":{}} gives true. An entry of the wrong type or a file that cannot be parsed
        // counts as seen, so unreadable settings do not bring the tour up.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("pending");
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("no onboarding") << QByteArray(R"({"locale":"en"})") << true;
        QTest::newRow("visto false") << QByteArray(R"({"onboarding":{"visto":false}})") << true;
        QTest::newRow("without visto") << QByteArray(R"({"onboarding":{}})") << true;
        QTest::newRow("visto true") << QByteArray(R"({"onboarding":{"visto":true}})") << false;
        QTest::newRow("a text") << QByteArray(R"({"onboarding":"visto"})") << false;
        QTest::newRow("a list") << QByteArray(R"({"onboarding":[true]})") << false;
        QTest::newRow("not JSON") << QByteArray(R"({"onboarding":)") << false;
    }
    void tourPendingFromTheSettingsFile() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, pending);
        RootHarness h(true, settings, Start{false, true});
        QCOMPARE(h.root->tourPending(), pending);
    }

    void theTourOpensOnceAfterTheShellsFirstFrame() {
        RootHarness h(true, QByteArray(), Start{true, true});
        h.seedProjects({QStringLiteral("Alpha")});
        h.root->show();
        h.state->init(_dbPath());
        h.fireSplash();
        QVERIFY(h.shellShown());
        // The pending mark is cleared when the shell appears, before the dialog is open. The tour
        // is thus used up by being scheduled, and a later change of the shell cannot schedule it
        // again.
        QVERIFY(!h.root->tourPending());
        // Not before the shell has been drawn.
        QVERIFY(!openDialog(h, "onboardingDialog"));
        QTRY_VERIFY(openDialog(h, "onboardingDialog"));
        // Escape closes the dialog without marking the tour as seen. No settings file is written
        // either, so by the rule for a missing file the tour is pending again at the next start.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(openDialog(h, "onboardingDialog"), &escape);
        QVERIFY(!openDialog(h, "onboardingDialog"));
        QVERIFY(!h.onboarding->seen());
        QVERIFY(!QFile::exists(_settingsPath()));
        flushDeletes();
        // Rebuilding the shell brings no second tour.
        h.state->setView(AppView::studio);
        h.state->setView(AppView::projects);
        drawFrames(h);
        QVERIFY(!h.root->findChild<QDialog*>(QStringLiteral("onboardingDialog")));
    }

    void aTourButtonKeepsItClosedNextTime() {
        // Declared outside the block because the first harness ends with it. The bytes carry its
        // settings over to the second one, which plays the next start.
        QByteArray written;
        {
            RootHarness h(true, QByteArray(), Start{false, true});
            h.seedProjects({QStringLiteral("Alpha")});
            h.root->show();
            h.state->init(_dbPath());
            QTRY_VERIFY(openDialog(h, "onboardingDialog"));
            // A step's button does two things that are both checked: it goes to its screen, here
            // the studio, and it records the tour as seen, which Escape does not.
            openDialog(h, "onboardingDialog")
                ->findChild<QPushButton*>(QStringLiteral("onboardingStep2Button"))
                ->click();
            QCOMPARE(appViewKey(h.state->view()), QStringLiteral("studio"));
            QFile file(_settingsPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            written = file.readAll();
        }
        QCOMPARE(written, QByteArray(R"({"onboarding":{"visto":true}})"));
        RootHarness next(true, written, Start{false, true});
        QVERIFY(!next.root->tourPending());
    }

    void aNewerVersionOpensTheDialogOverTheSplash() {
        testing::HttpsFake fake;
        QCOMPARE(fake.error(), QString());
        fake.route("/datos/version.json", {200, R"({"version":"1.0.2","fecha":"2025-03-01"})"});
        Start start;
        start.splashByHand = true;
        start.catalogue = fake.base();
        RootHarness h(true, QByteArray(), start);
        h.seedProjects({QStringLiteral("Alpha")});
        h.root->show();
        // The dialog appears before init() has been called: the update check depends on neither
        // the database nor the shell.
        QTRY_VERIFY(openDialog(h, "updateDialog"));
        QVERIFY(h.splashShown());
        h.state->init(_dbPath());
        h.fireSplash();
        QVERIFY(h.shellShown());
        QVERIFY(openDialog(h, "updateDialog"));
        // The check runs once per start. Opening the database and replacing the splash must not
        // send a second request.
        QCOMPARE(fake.requests().size(), 1);
    }

    void theVersionFooterTellsWhatItFound_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stalls");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("snack");  // empty: the update dialog
        // The application's own version is 0.9.8, as the messages below show, so this body offers
        // nothing newer while 1.0.2 does.
        const QByteArray equal = R"({"version":"0.9.8"})";
        const QByteArray spanish = R"({"locale":"es"})";
        const QString upToDate = QStringLiteral("Vermilux Studio 0.9.8 is up to date.");
        const QString failed = QStringLiteral("Could not check for updates.");
        QTest::newRow("newer") << 200 << QByteArray(R"({"version":"1.0.2"})") << false << QByteArray()
                               << QString();
        QTest::newRow("equal") << 200 << equal << false << QByteArray() << upToDate;
        QTest::newRow("equal, Spanish")
            << 200 << equal << false << spanish << QStringLiteral("Vermilux Studio 0.9.8 está al día.");
        // The body is the valid one from the "equal" row, so the status alone has to make this a
        // failure.
        QTest::newRow("404") << 404 << equal << false << QByteArray() << failed;
        QTest::newRow("404, Spanish")
            << 404 << equal << false << spanish << QStringLiteral("No se pudo buscar actualizaciones.");
        QTest::newRow("bad JSON") << 200 << QByteArray("{\"version\":") << false << QByteArray() << failed;
        QTest::newRow("stalls") << 200 << equal << true << QByteArray() << failed;
    }
    void theVersionFooterTellsWhatItFound() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stalls);
        QFETCH(QByteArray, settings);
        QFETCH(QString, snack);
        testing::HttpsFake fake;
        QCOMPARE(fake.error(), QString());
        testing::HttpsFake::Response response{status, body};
        // The server accepts the request but holds back its answer, which leaves the time limit as
        // the way out.
        response.silent = stalls;
        fake.route("/datos/version.json", response);
        // Only the stalled answer meets a limit, the wait for the response.
        if (stalls) updateLimits().responseMillis = 300;
        Start start;
        start.catalogue = fake.base();
        RootHarness h(true, settings, start);
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();

        // The check at start: a newer version opens the dialog, anything else
        // shows nothing, a failure included.
        QTRY_COMPARE(fake.requests().size(), 1);
        if (snack.isEmpty()) {
            QTRY_VERIFY(openDialog(h, "updateDialog"));
            openDialog(h, "updateDialog")->reject();
            flushDeletes();
        } else {
            // Nothing is expected, so there is nothing to wait for but time. The 500 ms outlast
            // the 300 ms limit of the stalled row, whose failure should then have happened without
            // a message.
            QTest::qWait(500);
            QCOMPARE(snackText(h), QString());
            QVERIFY(!openDialog(h, "updateDialog"));
        }

        auto* footer = h.find<VersionFooter>(QStringLiteral("version-footer"));
        footer->click();
        // The footer is busy as soon as click() returns, before an answer can arrive. The second
        // click therefore falls into a running check, and the total stays at two requests: one
        // from the start, one from the footer.
        QVERIFY(footer->checking());
        footer->click();  // one check at a time
        QTRY_VERIFY(!footer->checking());
        QCOMPARE(fake.requests().size(), 2);
        if (snack.isEmpty()) {
            // No waiting is needed here: the result must already be on screen when checking()
            // turns false.
            QVERIFY(openDialog(h, "updateDialog"));
            QCOMPARE(snackText(h), QString());
        } else {
            QCOMPARE(snackText(h), snack);
            QVERIFY(!openDialog(h, "updateDialog"));
        }
    }

    void startShowsACoreThatCannotLoad() {
        QTemporaryDir folder;
        qputenv("APPDATA", folder.path().toLocal8Bit());
        const QByteArray realCore = qgetenv("VERMILUX_CORE_DLL");
        const QString notALibrary = folder.filePath(QStringLiteral("libvermilux_ffi.so"));
        QFile file(notALibrary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists but has no library format, so it is the loader that refuses it. This is
        // a different failure from a missing file.
        file.write("not a library");
        file.close();
        qputenv("VERMILUX_CORE_DLL", notALibrary.toLocal8Bit());

        std::unique_ptr<QWidget> root(startVermiluxApp());
        // Put back right after the start and before the first check, because a failed check
        // returns from the test and would leave later tests with the useless path.
        qputenv("VERMILUX_CORE_DLL", realCore);
        QVERIFY(root);
        root->show();
        // The shell, and in it the error, comes with the first frame.
        QLabel* error = nullptr;
        // The label is looked up again at each try, as it does not exist before the first frame.
        // Its text is tested as well, since the label may exist before the message is in it.
        QTRY_VERIFY((error = root->findChild<QLabel*>(QStringLiteral("root-error"))) &&
                    !error->text().isEmpty());
        // The prefix "Startup error: " is 15 characters long, so a longer text proves that a
        // reason follows it. The reason itself comes from the system's loader and is not compared.
        QVERIFY2(error->text().startsWith(QStringLiteral("Startup error: ")) && error->text().size() > 15,
                 qPrintable(error->text()));
        QVERIFY(!root->findChild<QWidget*>(QStringLiteral("shell")));
        // Without a core nothing may be created on disk, so start-up has to stop before the
        // database.
        QVERIFY(!QFile::exists(_dbPath()));
    }
};

VX_QTEST_MAIN(ShellRootViewTest)
#include "shell_root_view_test.moc"
