// "Add to project" through the whole window: the root view with its screen
// factory on the real core, a project whose mockups screen was visited
// before, then the studio's mockup card. The mockups screen kept from that
// visit must list the new mockup and show it open, not its old first one.
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup.h"
#include "services/studio_data.h"
#include "state/app_state.h"
#include "state/mockups_view_state.h"
#include "support/app_window.h"
#include "support/await_open.h"
#include "support/qtest_registry.h"
#include "ui/mockups/mockups_view.h"
#include "ui/shell/screen_factory.h"
#include "ui/studio/studio_mockup_card.h"
#include "ui/studio/studio_view.h"
#include "ui/studio/studio_widgets.h"

using namespace vx::app;

class StudioAddToProjectTest : public QObject {
    Q_OBJECT

private slots:
    void init() { AppLocalizations::setCurrent(QStringLiteral("en")); }

    void newMockupShowsOpenOnAMockupsScreenKeptFromAnEarlierVisit() {
        // The splash ends at once, the tour counts as seen and the catalogue
        // server is a closed port, so the studio's resources come from the
        // asset copy.
        testing::WindowStart start;
        start.shippedCatalogues = true;
        testing::AppWindow w(true, QByteArray(), start);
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
        vx::app::testing::awaitOpen(*w.state);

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
