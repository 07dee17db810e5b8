// libFuzzer target over the served toolchain and MCP catalogues and the
// rules that gate what a served entry may run or open.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "services/toolchains.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        vx::app::ToolchainCatalog catalog = vx::app::ToolchainCatalog::parse(bytes);
        catalog.served = true;
        for (vx::app::Toolchain& toolchain : catalog.entries) {
            // With no built-in commands a served entry runs nothing.
            if (catalog.mayDetect(toolchain)) std::abort();
            if (vx::app::mayAutoPrepare(catalog, toolchain)) std::abort();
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
