/*
 * Builds the application's stores, state and root widget over a temporary data folder, and gives
 * tests helpers to look into the result. Construction runs from the environment and settings file
 * through the stores to the state and then the root, since the later objects take raw pointers to
 * the earlier ones. The splash callback either runs at once or is kept in splashFire until
 * fireSplash().
 */
#include "support/app_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <utility>

#include "services/remote_hosts.h"

namespace vx::app::testing {

QByteArray localeSettings(const QString& language) {
    return QByteArrayLiteral("{\"locale\":\"") + language.toLatin1() + QByteArrayLiteral("\"}");
}

AppWindow::AppWindow(bool withCore, const QByteArray& settings, const WindowStart& start) {
    qputenv("APPDATA", folder.path().toLocal8Bit());
    if (!settings.isEmpty()) {
        QDir().mkpath(_appDir());
        QFile file(_settingsPath());
        // The file closes at the end of this block, so the settings are on disk before the loads
        // below read them.
        if (file.open(QIODevice::WriteOnly)) file.write(settings);
    }
    if (withCore) core = VermiluxCore::load();
    locale = LocaleController::load(_settingsPath());
    ai = AiController::load(_settingsPath());
    environments = EnvironmentStore::load(_settingsPath());
    onboarding = start.tourFromFile ? OnboardingStore::load(_settingsPath())
                                    : std::make_unique<OnboardingStore>(_settingsPath(), true);
    if (start.shippedCatalogues) {
        catalogues.emplace(start.catalogue);
    } else {
        RemoteHosts hosts;
        hosts.catalogueServer = start.catalogue;
        setRemoteHosts(hosts);
    }
    // The core pointer is null here when the window was asked for without a core.
    state = std::make_unique<AppState>(core.get(), ai.get(), environments.get(), onboarding.get());
    const bool byHand = start.splashByHand;
    root = std::make_unique<VermiluxApp>(state.get(), locale.get(), nullptr,
                                         [this, byHand](int millis, QObject*, std::function<void()> fire) {
                                             splashMillis = millis;
                                             if (byHand) {
                                                 splashFire = std::move(fire);
                                             } else {
                                                 // Runs inside the call that asked for the timer,
                                                 // with no wait.
                                                 fire();
                                             }
                                         });
    root->resize(1440, 900);
    // Start-up begins when the root is first shown.
    root->show();
}

AppWindow::~AppWindow() {
    // The root goes before the state it points to, and the state before the stores, which are
    // released after this body.
    root.reset();
    state.reset();
    catalogues.reset();
}

void AppWindow::fireSplash() {
    QVERIFY(splashFire);
    // Emptied before the call, so a callback cannot be fired twice and may itself set a new one.
    std::exchange(splashFire, nullptr)();
}

QWidget* AppWindow::shown(const QString& name) const {
    // Several widgets may share a name; one under a hidden parent does not count.
    for (QWidget* widget : root->findChildren<QWidget*>(name))
        if (widget->isVisibleTo(root.get())) return widget;
    return nullptr;
}

QString AppWindow::snackText() const {
    auto* snack = root->findChild<QLabel*>(QStringLiteral("snackBar"));
    return snack ? snack->text() : QString();
}

void AppWindow::seedProjects(const QStringList& names) {
    // Needs a window built with a core.
    core->open(_dbPath());
    for (const QString& name : names)
        core->createProject(name, QString());
}

}  // namespace vx::app::testing
