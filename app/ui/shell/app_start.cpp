#include "ui/shell/app_start.h"

#include <QPointer>
#include <QThreadPool>
#include <memory>

#include "core/vermilux_core.h"
#include "services/ai/ai_controller.h"
#include "services/environment_store.h"
#include "services/private_folder.h"
#include "state/app_state.h"
#include "state/locale_controller.h"
#include "state/onboarding_store.h"
#include "ui/ai/ai_notices.h"
#include "ui/common/dialogs.h"
#include "ui/common/widgets.h"
#include "ui/shell/vermilux_app.h"

namespace vx::app {

namespace {

template <typename T>
std::function<void()> releaser(std::unique_ptr<T>& owned) {
    return [object = std::shared_ptr<T>(std::move(owned))]() mutable { object.reset(); };
}

}  // namespace

QWidget* startVermiluxApp() {
    // Filled on a worker while the core loads, not by the first text on this thread.
    QThreadPool::globalInstance()->start(loadUiFontFamily);
    std::unique_ptr<VermiluxCore> core;
    QString coreLoadError;
    try {
        core = VermiluxCore::load();
    } catch (const AppException& error) {
        // Shown as the start-up error instead of ending the process.
        coreLoadError = error.message();
    }
    // Before anything reads or writes the folder's files.
    makeFolderPrivate(_appDir());
    auto locale = LocaleController::load(_settingsPath());
    auto ai = AiController::load(_settingsPath());
    auto environments = EnvironmentStore::load(_settingsPath());
    auto onboarding = OnboardingStore::load(_settingsPath());
    auto state = std::make_unique<AppState>(core.get(), ai.get(), environments.get(), onboarding.get());
    state->coreLoadError = coreLoadError;

    auto* root = new VermiluxApp(state.get(), locale.get());
    // The window's writes are held in view behind an import, never in the
    // core's busy timeout on this thread.
    if (core) core->setImportWait([window = QPointer<QWidget>(root)] { waitForImportStored(window.data()); });
    showAiNotices(ai.get(), root);
    AppState* started = state.get();
    // Released in reverse: the state before the stores and the core.
    root->keepAlive(releaser(core));
    root->keepAlive(releaser(locale));
    root->keepAlive(releaser(ai));
    root->keepAlive(releaser(environments));
    root->keepAlive(releaser(onboarding));
    root->keepAlive(releaser(state));
    // The splash reaches the screen before the database is opened and the
    // demo project built.
    root->afterFirstFrame([started] {
        started->init(_dbPath());
        // The core may just have made the database and its journal files.
        makeFolderPrivate(_appDir());
    });
    return root;
}

}  // namespace vx::app
