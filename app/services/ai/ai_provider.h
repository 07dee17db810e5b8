// The built-in table of AI providers the user chooses from.
#pragma once

#include <QList>
#include <QString>

#include "services/remote_hosts.h"

namespace vx::app {

struct AiProvider {
    QString id;            // stored in the settings
    QString displayName;   // shown on the provider's card
    QString apiKind;       // "openai", "anthropic" or "dashscope"
    QString defaultModel;  // empty for the custom provider
    // The member of the remote hosts holding the default base URL; none for
    // the custom provider.
    QString RemoteHosts::*baseUrlHost = nullptr;

    // Used when the user leaves the base URL blank; empty for "custom".
    QString defaultBaseUrl() const;
};

// In the order of the screen's cards and of every lookup.
const QList<AiProvider>& aiProviders();

// The first row whose id equals `id` exactly; null when none does.
const AiProvider* providerById(const QString& id);

}  // namespace vx::app
