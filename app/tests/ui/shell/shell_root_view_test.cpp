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
#include "services/ai_controller.h"
#include "services/environment_store.h"
#include "services/host.h"
#include "services/remote_hosts.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/locale_controller.h"
#include "state/onboarding_store.h"
#include "support/fake_host.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/shell/app_start.h"
#include "ui/shell/pipeline_bar.h"
#include "ui/shell/rail.h"
#include "ui/shell/root_shell.h"
#include "ui/shell/screen_factory.h"
#include "ui/shell/vermilux_app.h"

using namespace vx::app;

namespace {

// Everything main builds, on a data folder of its own (APPDATA points there).
struct Harness {
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<LocaleController> locale;
    std::unique_ptr<AiController> ai;
    std::unique_ptr<EnvironmentStore> environments;
    std::unique_ptr<OnboardingStore> onboarding;
    std::unique_ptr<AppState> state;
    std::unique_ptr<VermiluxApp> root;

    explicit Harness(bool withCore = true, const QByteArray& settings = QByteArray()) {
        qputenv("APPDATA", folder.path().toLocal8Bit());
        if (!settings.isEmpty()) {
            QDir().mkpath(_appDir());
            QFile file(_settingsPath());
            if (file.open(QIODevice::WriteOnly)) file.write(settings);
        }
        if (withCore) core = VermiluxCore::load();
        locale = LocaleController::load(_settingsPath());
        ai = AiController::load(_settingsPath());
        environments = EnvironmentStore::load(_settingsPath());
        // The tour, the splash and the update check have tests of their own:
        // here the tour was seen, the splash time is over at once and the
        // catalogue server is a closed loopback port.
        onboarding = std::make_unique<OnboardingStore>(_settingsPath(), true);
        remoteHosts().catalogueServer = QStringLiteral("https://127.0.0.1:9");
        state = std::make_unique<AppState>(core.get(), ai.get(), environments.get(), onboarding.get());
        root = std::make_unique<VermiluxApp>(state.get(), locale.get(), nullptr,
                                             [](int, QObject*, std::function<void()> fire) { fire(); });
        root->resize(1440, 900);
    }
    ~Harness() {
        root.reset();
        state.reset();
    }

    template <typename T = QWidget>
    T* find(const QString& name) const {
        return root->findChild<T*>(name);
    }
    _WorkspaceBody* body() const { return root->findChild<_WorkspaceBody*>(); }
    _Rail* rail() const { return root->findChild<_Rail*>(); }
    QStringList railLabels() const {
        QStringList labels;
        for (_RailButton* button : rail()->buttons())
            labels.append(button->text());
        return labels;
    }
    QStringList activeButtons() const {
        QStringList names;
        for (_RailButton* button : rail()->buttons()) {
            if (button->isActive()) names.append(button->objectName());
        }
        return names;
    }
    // Projects made before start-up, so init leaves the view on the list.
    void seedProjects(const QStringList& names) {
        core->open(_dbPath());
        for (const QString& name : names)
            core->createProject(name, QString());
    }
    QString visibleText(const QString& name) const {
        auto* label = find<QLabel>(name);
        // Seen from the root shell: while loading, the splash covers all of it.
        return label && label->isVisibleTo(root->shell()) ? label->text() : QStringLiteral("<hidden>");
    }
};

QStringList keys(const QList<AppView>& views) {
    QStringList result;
    for (const AppView view : views)
        result.append(appViewKey(view));
    return result;
}

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class ShellRootViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setUnsavedChoiceProvider({}); }

    void startupPages_data() {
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
        Harness h(withCore, settings);
        if (!withCore) h.state->coreLoadError = QStringLiteral("No se encontró el núcleo");
        const bool spanish = !settings.isEmpty();
        QCOMPARE(h.visibleText(QStringLiteral("root-loading")),
                 spanish ? QStringLiteral("Cargando núcleo…") : QStringLiteral("Loading core…"));

        QString db = _dbPath();
        if (blockedFolder) {
            // A file where the database's folder should be.
            const QString blocker = h.folder.filePath(QStringLiteral("blocker"));
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            db = blocker + QStringLiteral("/vermilux.db");
        }
        h.state->init(db);
        const QString shown = h.visibleText(QStringLiteral("root-error"));
        QVERIFY2(shown.startsWith(expectedStart), qPrintable(shown));
        QCOMPARE(h.find<QLabel>(QStringLiteral("root-error"))->textFormat(), Qt::PlainText);
        QVERIFY(!h.find(QStringLiteral("shell")));
        QCOMPARE(h.visibleText(QStringLiteral("root-loading")), QStringLiteral("<hidden>"));
    }

    void shellAfterStartup() {
        Harness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        QVERIFY(h.find(QStringLiteral("shell")));
        QCOMPARE(h.railLabels(),
                 QStringList({"Projects", "Architecture", "Studio", "Templates", "Code pieces", "AI"}));
        QCOMPARE(h.rail()->groupTitles(), QStringList({"PROJECT", "LIBRARY", "AI ASSISTANCE"}));
        QCOMPARE(h.rail()->width(), 78);
        QCOMPARE(h.find<ElidedLabel>(QStringLiteral("pipeline-title"))->text(),
                 QStringLiteral("Vermilux Studio"));
        QCOMPARE(h.visibleText(QStringLiteral("pipeline-subtitle")), QStringLiteral("Megaprompt design"));
        auto* newProject = h.find<QPushButton>(QStringLiteral("pipeline-new-project"));
        QCOMPARE(newProject->text(), QStringLiteral("New project"));
        QCOMPARE(newProject->toolTip(), QStringLiteral("Create another project with step-by-step guidance"));
        QCOMPARE(keys(h.body()->visitedViews()), QStringList({"projects"}));
        QVERIFY(h.body()->screen(AppView::projects)->isVisibleTo(h.root.get()));
        QVERIFY(!h.find(QStringLiteral("solution-panel"))->isVisibleTo(h.root.get()));
        QCOMPARE(h.activeButtons(), QStringList({"rail-projects"}));
    }

    void firstRunOpensTheDemoProject() {
        Harness h;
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
        QVERIFY(editor);
        QVERIFY(!editor->isVisibleTo(h.root.get()));
    }

    void pipelineBarStacksWhenNarrow() {
        Harness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        QWidget holder;
        auto* layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new PipelineBar(h.state.get(), &holder);
        layout->addWidget(bar);
        layout->addStretch(1);
        auto* title = bar->findChild<QWidget*>(QStringLiteral("pipeline-title"));
        auto* button = bar->findChild<QWidget*>(QStringLiteral("pipeline-new-project"));
        holder.show();
        for (const int width : {800, 479, 480, 300}) {
            holder.resize(width, 300);
            // The bar's new height reaches the holder's layout one round later.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCOMPARE(bar->width(), width);
            const bool stacked = width < 480;
            QCOMPARE(bar->isStacked(), stacked);
            QCOMPARE(button->geometry().top() >= title->geometry().bottom(), stacked);
            QCOMPARE(button->geometry().right(), width - 1 - 20);  // aligned right in both forms
        }
    }

    void railNavigation_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("view");
        QTest::newRow("projects") << "rail-projects" << int(AppView::projects);
        QTest::newRow("architecture") << "architecture-rail" << int(AppView::promptproject);
        QTest::newRow("studio") << "rail-studio" << int(AppView::studio);
        QTest::newRow("templates") << "rail-templates" << int(AppView::templates);
        QTest::newRow("code pieces") << "rail-code-pieces" << int(AppView::codePieces);
        QTest::newRow("ai") << "rail-ai" << int(AppView::ai);
    }
    void railNavigation() {
        QFETCH(QString, button);
        QFETCH(int, view);
        Harness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
        h.state->setView(AppView::studio);
        h.state->showDesign(QStringLiteral("diagrams"));
        const qint64 requests = h.state->designRequest();
        QTest::mouseClick(h.find(button), Qt::LeftButton);
        QCOMPARE(int(h.state->view()), view);
        QCOMPARE(h.activeButtons(), QStringList({button}));
        const bool design = view == int(AppView::promptproject);
        QCOMPARE(h.state->designRequest(), requests + (design ? 1 : 0));
        if (design) QCOMPARE(h.state->designSection(), QStringLiteral("overview"));
        QVERIFY(h.body()->screen(AppView(view))->isVisibleTo(h.root.get()));
    }

    void architectureStaysActiveForItsTools() {
        Harness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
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
        QCOMPARE(h.activeButtons(), QStringList());
    }

    void languageSwitchRetranslatesInPlace() {
        Harness h(true, QByteArray(R"({"ai":{"model":"m"},"locale":"en"})"));
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
        h.state->setView(AppView::studio);
        QPointer<QWidget> studio = h.body()->screen(AppView::studio);
        QPointer<_RailButton> projects = h.find<_RailButton>(QStringLiteral("rail-projects"));

        auto* language = h.find<_LanguageButton>(QStringLiteral("language-button"));
        QCOMPARE(language->toolTip(), QStringLiteral("Change language"));
        QTest::mouseClick(language, Qt::LeftButton);
        QMenu* menu = language->menu();
        QTRY_VERIFY(menu->isVisible());
        QAction* english = menu->findChild<QAction*>(QStringLiteral("language-en"));
        QAction* spanish = menu->findChild<QAction*>(QStringLiteral("language-es"));
        QCOMPARE(english->text(), QStringLiteral("English"));
        QVERIFY(english->isChecked() && !spanish->isChecked());
        spanish->trigger();
        menu->close();

        QCOMPARE(h.locale->languageCode(), QStringLiteral("es"));
        QCOMPARE(h.railLabels(), QStringList({"Proyectos", "Arquitectura", "Estudio", "Plantillas",
                                              "Piezas de código", "IA"}));
        QCOMPARE(h.rail()->groupTitles(), QStringList({"PROYECTO", "BIBLIOTECA", "ASISTENCIA IA"}));
        QCOMPARE(h.visibleText(QStringLiteral("pipeline-subtitle")), QStringLiteral("Diseño del megaprompt"));
        QCOMPARE(h.find<QPushButton>(QStringLiteral("pipeline-new-project"))->text(),
                 QStringLiteral("Nuevo proyecto"));
        QCOMPARE(language->toolTip(), QStringLiteral("Cambiar idioma"));
        QCOMPARE(spanish->text(), QStringLiteral("Español"));
        QCOMPARE(h.find<_VersionFooter>(QStringLiteral("version-footer"))->caption(),
                 QStringLiteral("tocar para buscar"));
        // The same widgets, retranslated: nothing was rebuilt.
        QVERIFY(studio && projects);
        QCOMPARE(h.body()->screen(AppView::studio), studio.data());
        QCOMPARE(studio->findChild<QLabel*>(QStringLiteral("placeholder-title"))->text(),
                 QStringLiteral("Estudio"));
        QCOMPARE(appViewKey(h.state->view()), QStringLiteral("studio"));

        QFile file(_settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"ai":{"model":"m"},"locale":"es"})"));
    }

    void f11TogglesFullScreenOncePerPress() {
        testing::FakeHost fake;
        setHost(&fake);
        Harness h;
        h.seedProjects({QStringLiteral("Alpha")});
        h.state->init(_dbPath());
        h.root->show();
        QWidget* inside = h.find(QStringLiteral("rail-studio"));
        QStringList& calls = fake.messenger_.calls;

        QTest::keyPress(inside, Qt::Key_F11);
        QCOMPARE(calls, QStringList({"vermilux/window toggle_fullscreen"}));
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
        Harness h;
        h.seedProjects({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        h.state->init(_dbPath());
        h.state->setView(AppView::studio);
        h.state->showDesign(QStringLiteral("overview"));
        h.state->setView(AppView::studio);
        h.state->setView(AppView::projects);
        QCOMPARE(keys(h.body()->visitedViews()), QStringList({"projects", "studio", "promptproject"}));
        QPointer<QWidget> projects = h.body()->screen(AppView::projects);
        QPointer<QWidget> studio = h.body()->screen(AppView::studio);
        QPointer<QWidget> design = h.body()->screen(AppView::promptproject);
        QVERIFY(projects->isVisibleTo(h.root.get()));
        QVERIFY(!studio->isVisibleTo(h.root.get()) && !design->isVisibleTo(h.root.get()));

        const QString alpha = h.state->projects().first().id;
        h.state->openProject(alpha);
        flushDeletes();
        // Bound to the project: built afresh. The design document keeps its state.
        QVERIFY(!studio && !projects);
        QVERIFY(design);
        QCOMPARE(h.body()->screen(AppView::promptproject), design.data());
        QVERIFY(h.body()->screen(AppView::studio));
        QCOMPARE(keys(h.body()->visitedViews()).mid(0, 3),
                 QStringList({"projects", "studio", "promptproject"}));
        QVERIFY(h.body()->screen(h.state->view())->isVisibleTo(h.root.get()));

        // The same project again changes no identity.
        QPointer<QWidget> studioAgain = h.body()->screen(AppView::studio);
        h.state->openProject(alpha);
        flushDeletes();
        QCOMPARE(h.body()->screen(AppView::studio), studioAgain.data());
        QCOMPARE(h.body()->screen(AppView::promptproject), design.data());
    }

    void closeGoesThroughTheUnsavedGuard() {
        Harness h;
        h.state->init(_dbPath());
        QVERIFY(h.state->editor());
        int asked = 0;
        UnsavedChoice answer = UnsavedChoice::cancel;
        setUnsavedChoiceProvider([&] {
            ++asked;
            return answer;
        });
        h.root->show();
        QVERIFY(h.root->close());  // nothing unsaved: no question
        QCOMPARE(asked, 0);

        h.root->show();
        EditorController* editor = h.state->editor();
        editor->renameNode(editor->blueprint.nodes.first().id, QStringLiteral("Renamed"));
        QVERIFY(editor->dirty);
        QVERIFY(!h.root->close());
        QCOMPARE(asked, 1);
        QVERIFY(h.root->isVisible());
        answer = UnsavedChoice::discard;
        QVERIFY(h.root->close());
        QCOMPARE(asked, 2);
        QVERIFY(!h.root->isVisible());
    }

    void startRunsMainsStepsInOrder() {
        QTemporaryDir folder;
        qputenv("APPDATA", folder.path().toLocal8Bit());
        QDir().mkpath(_appDir());
        QFile settings(_settingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"locale":"es"})");
        settings.close();

        std::unique_ptr<QWidget> root(startVermiluxApp());
        QVERIFY(root);
        auto* loading = root->findChild<QLabel*>(QStringLiteral("root-loading"));
        QCOMPARE(loading->text(), QStringLiteral("Cargando núcleo…"));
        QVERIFY(!QFile::exists(_dbPath()));  // init waits for the event loop
        QCoreApplication::processEvents();
        QVERIFY(QFile::exists(_dbPath()));
        QVERIFY(root->findChild<QWidget*>(QStringLiteral("shell")));
        auto* title = root->findChild<ElidedLabel*>(QStringLiteral("pipeline-title"));
        QVERIFY(title->text() != QStringLiteral("Vermilux Studio"));  // the demo project is open
        QCOMPARE(root->findChild<_RailButton*>(QStringLiteral("rail-projects"))->text(),
                 QStringLiteral("Proyectos"));
        root.reset();
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void startShowsACoreThatCannotLoad() {
        QTemporaryDir folder;
        qputenv("APPDATA", folder.path().toLocal8Bit());
        const QByteArray realCore = qgetenv("VERMILUX_CORE_DLL");
        const QString notALibrary = folder.filePath(QStringLiteral("libvermilux_ffi.so"));
        QFile file(notALibrary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library");
        file.close();
        qputenv("VERMILUX_CORE_DLL", notALibrary.toLocal8Bit());

        std::unique_ptr<QWidget> root(startVermiluxApp());
        qputenv("VERMILUX_CORE_DLL", realCore);
        QVERIFY(root);
        QCoreApplication::processEvents();
        auto* error = root->findChild<QLabel*>(QStringLiteral("root-error"));
        QVERIFY2(error->text().startsWith(QStringLiteral("Startup error: ")) && error->text().size() > 15,
                 qPrintable(error->text()));
        QVERIFY(!root->findChild<QWidget*>(QStringLiteral("shell")));
        QVERIFY(!QFile::exists(_dbPath()));
    }
};

VX_QTEST_MAIN(ShellRootViewTest)
#include "shell_root_view_test.moc"
