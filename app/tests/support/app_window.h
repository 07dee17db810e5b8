// Everything main builds, on a data folder of its own (APPDATA points there),
// with the root view shown at 1440 x 900: what the whole-window tests start
// from.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "core/vermilux_core.h"
#include "services/ai/ai_controller.h"
#include "services/environment_store.h"
#include "state/app_state.h"
#include "state/app_view.h"
#include "state/locale_controller.h"
#include "state/onboarding_store.h"
#include "support/template_catalogues.h"
#include "ui/shell/root_shell.h"
#include "ui/shell/vermilux_app.h"

namespace vx::app::testing {

// How the start-up of a window runs. By default the splash time is over at
// once, the tour was seen and the catalogue server is a closed loopback port.
struct WindowStart {
    bool splashByHand = false;  // the 1500 ms timer fires on fireSplash()
    bool tourFromFile = false;  // the onboarding store reads the settings file
    QString catalogue = QStringLiteral("https://127.0.0.1:9");
    bool shippedCatalogues = false;  // the studio's and the resources' catalogues from the assets

    // The library screens read the shipped catalogues, as an installed app does.
    static WindowStart withShippedCatalogues() {
        WindowStart start;
        start.shippedCatalogues = true;
        return start;
    }
};

// A settings file that names the interface language.
QByteArray localeSettings(const QString& language);

struct AppWindow {
    // No core library when `withCore` is false; `settings`, when given, is
    // the settings file found at start.
    explicit AppWindow(bool withCore = true, const QByteArray& settings = QByteArray(),
                       const WindowStart& start = {});
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<LocaleController> locale;
    std::unique_ptr<AiController> ai;
    std::unique_ptr<EnvironmentStore> environments;
    std::unique_ptr<OnboardingStore> onboarding;
    std::optional<ShippedTemplateCatalogues> catalogues;
    std::unique_ptr<AppState> state;
    std::unique_ptr<VermiluxApp> root;

    int splashMillis = 0;
    std::function<void()> splashFire;

    template <typename T = QWidget>
    T* find(const QString& name) const {
        return root->findChild<T*>(name);
    }
    void fireSplash();
    // The one widget of that name the window shows, else null.
    QWidget* shown(const QString& name) const;
    WorkspaceBody* body() const { return root->findChild<WorkspaceBody*>(); }
    QWidget* screen(AppView view) const { return body()->screen(view); }
    // The screen's own view, inside whatever frame the shell puts round it.
    template <class View>
    View* view(AppView view) const {
        QWidget* shown = screen(view);
        if (!shown) return nullptr;
        if (auto* itself = qobject_cast<View*>(shown)) return itself;
        return shown->findChild<View*>();
    }
    QString snackText() const;
    // Projects made before start-up, so init leaves the view on the list.
    void seedProjects(const QStringList& names);
};

}  // namespace vx::app::testing
