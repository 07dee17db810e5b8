// The catalogues' documents and the rules over what a served entry may do,
// apart from the loading so that the fuzzer links them alone.
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <stdexcept>

#include "services/toolchains.h"
#include "services/vpp_package/formats.h"

namespace vx::app {
namespace {

[[noreturn]] void fault(const std::string& what) {
    throw std::runtime_error(what);
}

QString requiredText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) fault(std::string("missing text \"") + key + "\"");
    return QString::fromStdString(it->get<std::string>());
}

QString optionalText(const Json& json, const char* key, const QString& absent) {
    const auto it = json.find(key);
    if (it == json.end()) return absent;
    if (!it->is_string()) fault(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(it->get<std::string>());
}

const Json& requireObject(const Json& json) {
    if (!json.is_object()) fault("an entry is not an object");
    return json;
}

Json parseList(const QByteArray& text) {
    QStringDecoder strict(QStringConverter::Utf8);
    const QString unicode = strict(text);
    if (strict.hasError()) fault("the text is not UTF-8");
    Json json = vpp::parseJson(unicode);
    if (!json.is_array()) fault("the catalogue is not a list");
    return json;
}

}  // namespace

ToolchainDownload ToolchainDownload::fromJson(const Json& json) {
    requireObject(json);
    return {requiredText(json, "etiqueta"), requiredText(json, "url")};
}

Toolchain Toolchain::fromJson(const Json& json) {
    requireObject(json);
    Toolchain toolchain;
    toolchain.id = requiredText(json, "id");
    toolchain.nombre = requiredText(json, "nombre");
    toolchain.para = requiredText(json, "para");
    if (const auto it = json.find("detectar"); it != json.end()) {
        if (!it->is_array()) fault("\"detectar\" is not a list");
        QStringList command;
        for (const Json& part : *it) {
            if (!part.is_string()) fault("\"detectar\" holds a value that is not a text");
            command.append(QString::fromStdString(part.get<std::string>()));
        }
        toolchain.detectar = command;
    }
    if (const auto it = json.find("descargas"); it != json.end()) {
        if (!it->is_array()) fault("\"descargas\" is not a list");
        for (const Json& download : *it)
            toolchain.descargas.append(ToolchainDownload::fromJson(download));
    }
    toolchain.nota = optionalText(json, "nota", QString());
    if (json.contains("winget")) toolchain.winget = optionalText(json, "winget", QString());
    return toolchain;
}

McpEntry McpEntry::fromJson(const Json& json) {
    requireObject(json);
    McpEntry entry;
    entry.id = requiredText(json, "id");
    entry.nombre = requiredText(json, "nombre");
    entry.para = requiredText(json, "para");
    entry.url = requiredText(json, "url");
    entry.tipo = optionalText(json, "tipo", QStringLiteral("comunidad"));
    return entry;
}

ToolchainCatalog ToolchainCatalog::parse(const QByteArray& text) {
    ToolchainCatalog catalog;
    for (const Json& entry : parseList(text))
        catalog.entries.append(Toolchain::fromJson(entry));
    return catalog;
}

bool ToolchainCatalog::mayDetect(const Toolchain& toolchain) const {
    if (!toolchain.detectar || toolchain.detectar->isEmpty()) return false;
    return !served || builtInCommands.contains(*toolchain.detectar);
}

void applyDetection(Toolchain& toolchain, int exitCode, const QString& out, const QString& err) {
    if (exitCode != 0) return;
    toolchain.detectado = true;
    const QString text = (out.isEmpty() ? err : out).trimmed();
    if (text.isEmpty()) {
        toolchain.versionDetectada.reset();
    } else {
        toolchain.versionDetectada = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
}

bool isInstallableId(const QString& id) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]*$"));
    return plain.match(id).hasMatch();
}

bool mayAutoPrepare(const ToolchainCatalog& catalog, const Toolchain& toolchain) {
    if (toolchain.detectado || !toolchain.winget || !isInstallableId(*toolchain.winget)) return false;
    if (!catalog.served) return true;
    return catalog.builtInWingetIds.contains(*toolchain.winget);
}

bool isOpenableLink(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QStringLiteral("https") || scheme == QStringLiteral("http"));
}

McpCatalog McpCatalog::parse(const QByteArray& text) {
    McpCatalog catalog;
    for (const Json& entry : parseList(text))
        catalog.entries.append(McpEntry::fromJson(entry));
    return catalog;
}

QStringList outputLines(const QString& piece) {
    QStringList lines;
    for (const QString& part : piece.split(QLatin1Char('\n'))) {
        const QString line = part.trimmed();
        if (!line.isEmpty()) lines.append(line);
    }
    return lines;
}

}  // namespace vx::app
