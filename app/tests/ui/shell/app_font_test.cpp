// The app's font reaches the widgets that exist before the event loop runs:
// the host's window and the app's own first pages are laid out in it at once,
// not first in the system font and again once the loop delivers the change.
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "services/ai/ai_controller.h"
#include "services/environment_store.h"
#include "state/app_state.h"
#include "state/locale_controller.h"
#include "state/onboarding_store.h"
#include "support/qtest_registry.h"
#include "ui/common/widgets.h"
#include "ui/shell/vermilux_app.h"

using namespace vx::app;

class AppFontTest : public QObject {
    Q_OBJECT

private slots:
    void theAppFontReachesWidgetsMadeBeforeIt() {
        QTemporaryDir folder;
        const QString settings = folder.filePath(QStringLiteral("settings.json"));
        const QString family = uiFont(14).family();
        QVERIFY(QApplication::font().family() != family);

        // Made before the app, as the host's window is.
        QWidget hostWindow;
        auto* hostLabel = new QLabel(QStringLiteral("host"), &hostWindow);
        auto locale = LocaleController::load(settings);
        auto ai = AiController::load(settings);
        auto environments = EnvironmentStore::load(settings);
        OnboardingStore onboarding(settings, true);
        AppState state(nullptr, ai.get(), environments.get(), &onboarding);
        VermiluxApp root(&state, locale.get(), nullptr, [](int, QObject*, const std::function<void()>&) {});

        // No event is processed in between.
        QCOMPARE(hostWindow.font().family(), family);
        QCOMPARE(hostLabel->font().family(), family);
        QCOMPARE(root.font().family(), family);
        // The splash, made by the root as it starts.
        auto* splash = root.findChild<QWidget*>(QStringLiteral("splash"));
        QVERIFY(splash);
        QCOMPARE(splash->font().family(), family);
        QCOMPARE(splash->font().pointSizeF(), uiFont(14).pointSizeF());
    }
};

VX_QTEST_MAIN(AppFontTest)
#include "app_font_test.moc"
