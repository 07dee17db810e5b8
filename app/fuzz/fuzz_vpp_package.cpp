// libFuzzer target over the package readers: the ZIP reader and the check of
// whatever it returns, a manifest text alone, and YAML read as the package
// check reads it and turned into plain data. The first byte picks the reader.
#include <yaml-cpp/yaml.h>

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/vpp_package/vpp.h"

namespace {

vx::app::VppAssetLoader schemaLoader() {
    return [](const QString& path) {
        QFile file(QStringLiteral(VX_VPP_ASSETS_DIR "/") + path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("schema missing");
        return QString::fromUtf8(file.readAll());
    };
}

void checkReport(const vx::app::VppValidationReport& report) {
    for (const vx::app::VppFinding& f : report.findings) {
        if (f.code.isEmpty() ||
            (f.severity != QLatin1String("error") && f.severity != QLatin1String("warning") &&
             f.severity != QLatin1String("recommendation")))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        vx::app::VppPackage files;
        try {
            files = vx::app::Vpp::readZip(bytes);
        } catch (const std::exception&) {
            return 0;
        }
        for (const auto& [path, text] : files.entries()) {
            if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
                path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                std::abort();
        }
        checkReport(vx::app::Vpp::validate(files, schemaLoader()));
        break;
    }
    case 1: {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) return 0;
        vx::app::VppPackage files;
        files.set(QStringLiteral("manifest.json"), text);
        checkReport(vx::app::Vpp::validate(files, schemaLoader()));
        break;
    }
    default: {
        // YAML read as the package check reads it: refused or one document,
        // never unbounded.
        const QString text = QString::fromUtf8(bytes);
        vx::app::Json plain;
        try {
            plain = vx::app::Vpp::_yamlToPlain(vx::app::vpp::readYamlDocument(text), int(text.size()) + 1024);
        } catch (const std::exception&) {
            return 0;
        }
        // What the emitter writes reads back as one document (throws otherwise);
        // aliases can make it larger than the reader takes.
        const QString again = vx::app::Vpp::yamlEncode(plain);
        if (again.toUtf8().size() <= vx::app::vpp::kMaxYamlBytes) vx::app::vpp::readYamlDocument(again);
        break;
    }
    }
    return 0;
}
