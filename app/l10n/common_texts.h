// Interface texts that several screens and their states say alike, kept once
// so that they stay alike.
#pragma once

#include "l10n/app_localizations.h"

namespace vx::app {

inline constexpr Text kConnectAiProvider{
    "Connect a provider in the AI section to get help with your design.",
    "Conecte un proveedor en la sección IA para recibir ayuda con su diseño."};
inline constexpr Text kReevaluate{"Re-evaluate", "Reevaluar"};

}  // namespace vx::app
