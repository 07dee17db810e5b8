// The cards of the environments screen: a toolchain with its status, install
// and download buttons; an MCP server with its badge and link; a saved
// connection with its status, target, last note and its two actions.
#pragma once

#include <QString>
#include <functional>

#include "services/environment_store.h"
#include "services/toolchains.h"

class QWidget;

namespace vx::app {

class AppLocalizations;

using OpenLink = std::function<void(const QString& url)>;

// Parts: "toolchainCard" (property "toolchainId"), "toolchainName",
// "toolchainStatus", "toolchainNote", "toolchainAutoPrepare",
// "toolchainDownload".
QWidget* toolchainCard(const AppLocalizations& l10n, const ToolchainCatalog& catalog,
                       const Toolchain& toolchain, const std::function<void()>& autoPrepare,
                       const OpenLink& open);
// Parts: "mcpCard", "mcpBadge", "mcpUrl", "mcpOpen".
QWidget* mcpCard(const AppLocalizations& l10n, const McpEntry& entry, const OpenLink& open);
// Parts: "connectionCard" (property "connectionId"), "connectionStatus",
// "connectionTarget", "connectionNote", "connectionTest", "connectionRemove".
QWidget* connectionCard(const AppLocalizations& l10n, const EnvironmentConnection& connection,
                        const std::function<void()>& test, const std::function<void()>& remove);

// The status line of a toolchain card.
QString toolchainStatus(const AppLocalizations& l10n, const Toolchain& toolchain);
// The third line of a connection card: the version, else the last note.
QString connectionDetail(const EnvironmentConnection& connection);

}  // namespace vx::app
