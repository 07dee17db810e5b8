// The app library's entry point: the runner loads data/app.so, resolves this
// function and embeds the widget it returns.
#include <QWidget>
#include <exception>
#include <memory>
#include <type_traits>

#include "services/app_entry.h"
#include "services/host.h"
#include "services/secret_store_keychain.h"
#include "ui/shell/app_start.h"

extern "C" Q_DECL_EXPORT QWidget* vermilux_app_entry(vx::app::Host* host, const QStringList* arguments,
                                                     QString* error) {
    Q_UNUSED(arguments);
    // Nothing may cross the C boundary.
    try {
        vx::app::setHost(host);
        // Only the app itself uses the user's credential store; tests keep theirs in memory.
        vx::app::installSecretStore(std::make_unique<vx::app::KeychainSecretStore>());
        return vx::app::startVermiluxApp();
    } catch (const std::exception& failure) {
        if (error) *error = QString::fromUtf8(failure.what());
    } catch (...) {
        if (error) *error = QStringLiteral("unknown failure while starting the app");
    }
    return nullptr;
}

static_assert(std::is_same_v<decltype(&vermilux_app_entry), VermiluxAppEntry>);
