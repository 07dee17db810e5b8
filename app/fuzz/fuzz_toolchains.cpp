// libFuzzer target over the served toolchain and MCP catalogues and the
// rules that gate what a served entry may run or open.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "platform/package_manager.h"
#include "services/toolchains.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        vx::app::ToolchainCatalog catalog = vx::app::ToolchainCatalog::parse(bytes);
        catalog.served = true;
        for (vx::app::Toolchain& toolchain : catalog.entries) {
            // With no built-in commands a served entry runs nothing.
            if (catalog.mayDetect(toolchain)) std::abort();
            for (const vx::app::PackageManager* manager :
                 {&vx::app::wingetPackageManager(), &vx::app::aptPackageManager()}) {
                // Nor does it install anything; what it names reaches a
                // command only when every name passes the manager's rule.
                if (vx::app::mayAutoPrepare(catalog, toolchain, *manager)) std::abort();
                if (const auto packages = vx::app::installPackages(toolchain, *manager)) {
                    for (const QString& name : *packages)
                        if (!manager->acceptsName(name) || name.startsWith(QLatin1Char('-'))) std::abort();
                    if (manager->command(*packages).arguments.size() < packages->size()) std::abort();
                }
            }
            for (const vx::app::ToolchainDownload& download : toolchain.descargas)
                vx::app::isOpenableLink(download.url);
            vx::app::applyDetection(toolchain, 0, toolchain.para, toolchain.nota);
            if (!toolchain.detectado) std::abort();
        }
    } catch (const std::exception&) {
    }
    try {
        for (const vx::app::McpEntry& entry : vx::app::McpCatalog::parse(bytes).entries)
            vx::app::isOpenableLink(entry.url);
    } catch (const std::exception&) {
    }
    for (const QString& line : vx::app::outputLines(QString::fromUtf8(bytes)))
        if (line.isEmpty() || line != line.trimmed()) std::abort();
    return 0;
}
