/*
 * Connects the AI controller's signal for an unstored key to a snack bar.
 */
#include "ui/ai/ai_notices.h"

#include <QWidget>

#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "ui/common/dialogs.h"

namespace vx::app {
namespace {

constexpr Text kKeyNotStored{"The API key could not be stored in the credential store.",
                             "La clave de API no se pudo guardar en el almacén de credenciales."};

}  // namespace

// The anchor is the context object, so destroying it ends the connection before the lambda could
// use it. Each call adds another connection, so a second call with the same pair would show the
// message twice.
void showAiNotices(AiController* ai, QWidget* anchor) {
    QObject::connect(ai, &AiController::apiKeyNotStored, anchor,
                     [anchor] { showSnackBar(anchor, AppLocalizations::of(anchor).text(kKeyNotStored)); });
}

}  // namespace vx::app
