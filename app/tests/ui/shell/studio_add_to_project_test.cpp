// "Add to project" through the whole window: the root view with its screen
// factory on the real core, a project whose mockups screen was visited
// before, then the studio's mockup card. The mockups screen kept from that
// visit must list the new mockup and show it open, not its old first one.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup.h"
#include "services/ai/ai_controller.h"
#include "services/environment_store.h"
#include "services/remote_hosts.h"
#include "services/resource_library.h"
#include "services/studio_data.h"
#include "state/app_state.h"
#include "state/locale_controller.h"
#include "state/mockups_view_state.h"
#include "state/onboarding_store.h"
#include "support/qtest_registry.h"
#include "ui/mockups/mockups_view.h"
#include "ui/shell/root_shell.h"
#include "ui/shell/screen_factory.h"
#include "ui/shell/vermilux_app.h"
#include "ui/studio/studio_mockup_card.h"
#include "ui/studio/studio_view.h"
#include "ui/studio/studio_widgets.h"

using namespace vx::app;

namespace {

const QString kAssets = QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/");

// What main builds, on a data folder of its own; the splash ends at once,
// the tour counts as seen and the catalogue server is a closed port, so the
// studio's resources come from the asset copy.
struct Window {
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<LocaleController> locale;
    std::unique_ptr<AiController> ai;
    std::unique_ptr<EnvironmentStore> environments;
    std::unique_ptr<OnboardingStore> onboarding;
    std::unique_ptr<AppState> state;
    std::unique_ptr<VermiluxApp> root;

    Window() {
        qputenv("APPDATA", folder.path().toLocal8Bit());
        core = VermiluxCore::load();
        locale = LocaleController::load(_settingsPath());
        ai = AiController::load(_settingsPath());
        environments = EnvironmentStore::load(_settingsPath());
        onboarding = std::make_unique<OnboardingStore>(_settingsPath(), true);
        RemoteHosts hosts;
        hosts.catalogueServer = QStringLiteral("https://127.0.0.1:9");
        setRemoteHosts(hosts);
        // The shipped catalogues, read from the source tree.
        setStudioDataSources({kAssets + "experts/catalog.json", kAssets + "mockups/catalog.json",
                              kAssets + "templates/catalog.json"});
        ResourceLibrarySources resources;
        resources.asset = kAssets + "resources/catalog.json";
        resources.connectMillis = resources.responseMillis = resources.bodyMillis = 300;
        setResourceLibrarySources(resources);
        state = std::make_unique<AppState>(core.get(), ai.get(), environments.get(), onboarding.get());
        root =
            std::make_unique<VermiluxApp>(state.get(), locale.get(), nullptr,
                                          [](int, QObject*, const std::function<void()>& fire) { fire(); });
        root->resize(1440, 900);
        root->show();
    }
    ~Window() {
        root.reset();
        state.reset();
        setRemoteHosts({});
        setStudioDataSources({});
        setResourceLibrarySources({});
    }

    QWidget* screen(AppView view) const { return root->findChild<WorkspaceBody*>()->screen(view); }
    // The screen's own view, inside whatever frame the shell puts round it.
    template <class View>
    View* view(AppView view) const {
        QWidget* shown = screen(view);
        if (!shown) return nullptr;
        if (auto* itself = qobject_cast<View*>(shown)) return itself;
        return shown->findChild<View*>();
    }
    QString snackText() const {
        auto* snack = root->findChild<QLabel*>(QStringLiteral("snackBar"));
        return snack ? snack->text() : QString();
    }
};

}  // namespace

class StudioAddToProjectTest : public QObject {
    Q_OBJECT

private slots:
    void init() { AppLocalizations::setCurrent(QStringLiteral("en")); }

    void newMockupShowsOpenOnAMockupsScreenKeptFromAnEarlierVisit() {
        Window w;
        const std::shared_ptr<const StudioData> catalogue = StudioData::load();
        const PrefabMockup* earlier = catalogue->mockup(QStringLiteral("pm-dashboard"));
        const PrefabMockup* added = catalogue->mockup(QStringLiteral("pm-login"));
        QVERIFY(earlier && added);

        // A project with one mockup already, opened after start-up.
        w.core->open(_dbPath());
        const QString project = w.core->createProject(QStringLiteral("Alpha"), QString()).id;
        const QString earlierId =
            w.core->createMockup(MockupDoc::fromJson(earlier->doc), project, QString()).id;
        w.state->init(_dbPath());
        QVERIFY(!w.state->startupError());
        w.state->openProject(project);

        // The first visit opens the project's only mockup.
        w.state->setView(AppView::mockups);
        QPointer<MockupsView> mockups = w.view<MockupsView>(AppView::mockups);
        QVERIFY(mockups);
        QTRY_VERIFY(mockups->state()->current() && mockups->state()->current()->id == earlierId);
        QCOMPARE(mockups->state()->mockups().size(), 1);

        // The studio's Mockups tab, the prefab's card, "Add to project".
        w.state->setView(AppView::studio);
        auto* studio = w.view<StudioView>(AppView::studio);
        QVERIFY(studio);
        QTRY_VERIFY(studio->state()->ready());
        QTest::mouseClick(studio->findChild<QPushButton*>(QStringLiteral("studioTab3")), Qt::LeftButton);
        QCOMPARE(studio->state()->tab(), 3);
        QPushButton* add = nullptr;
        for (QWidget* widget : studio->grid(3)->cards()) {
            auto* card = static_cast<StudioMockupCard*>(widget);
            if (card->mockup().id == added->id)
                add = card->findChild<QPushButton*>(QStringLiteral("studioMockupAdd"));
        }
        QVERIFY(add && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);

        QCOMPARE(w.snackText(), QStringLiteral("Mockup “Acceso con correo” added to the project"));
        QCOMPARE(appViewKey(w.state->view()), QStringLiteral("mockups"));
        const QList<MockupSummary> stored = w.core->listMockups(project);
        QCOMPARE(stored.size(), 2);
        const QString newId = stored[0].id == earlierId ? stored[1].id : stored[0].id;

        // The same screen as before, reloaded: both listed, the new one open
        // and marked in the gallery, and the request consumed.
        QCOMPARE(w.view<MockupsView>(AppView::mockups), mockups.data());
        QTRY_VERIFY(mockups->state()->current() && mockups->state()->current()->id == newId);
        QCOMPARE(mockups->state()->mockups().size(), 2);
        QVERIFY(!w.state->selectedMockupId);
        QTRY_VERIFY(mockups->findChild<QPushButton*>(QStringLiteral("mockup-row-") + newId));
        QVERIFY(mockups->findChild<QPushButton*>(QStringLiteral("mockup-row-") + earlierId));
        QVERIFY(mockups->isVisibleTo(w.root.get()));
    }
};

VX_QTEST_MAIN(StudioAddToProjectTest)
#include "studio_add_to_project_test.moc"
