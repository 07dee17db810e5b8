// libFuzzer target over the reader of the downloaded version file and the
// version comparison and installer naming that follow it.
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/update_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The check refuses malformed UTF-8 before parsing.
    if (!bytes.isValidUtf8()) return 0;
    const auto info = vx::app::UpdateInfo::parse(QString::fromUtf8(bytes));
    if (!info) return 0;
    const int order = vx::app::compararVersiones(info->version);
    if (order < -1 || order > 1) std::abort();
    if (vx::app::compararVersiones(info->version, info->version) != 0) std::abort();
    const QString name = vx::app::installerFileName(info->version);
    for (const QChar c : name) {
        if (c < QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            std::abort();
    }
    return 0;
}
