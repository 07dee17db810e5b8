// The catalogues' documents and the rules over what a served entry may do,
// apart from the loading so that the fuzzer links them alone.
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "services/toolchains.h"
#include "services/vpp_package/formats.h"

namespace vx::app {
namespace {

// A missing key and a value of another kind give the same error. An empty text passes, so callers
// must not take a required field to be non-empty.
QString requiredText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        throw std::runtime_error(std::string("missing text \"") + key + "\"");
    return QString::fromStdString(it->get<std::string>());
}

// Only a missing key gives the absent value. A key that is present with null is not a text and
// throws.
QString optionalText(const Json& json, const char* key, const QString& absent) {
    const auto it = json.find(key);
    if (it == json.end()) return absent;
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(it->get<std::string>());
}

// A missing key gives no value, while [] gives an empty list. mayDetect and installPackages treat
// the two alike, as nothing to run or install.
std::optional<QStringList> optionalTexts(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end()) return std::nullopt;
    if (!it->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    QStringList texts;
    for (const Json& part : *it) {
        if (!part.is_string())
            throw std::runtime_error(std::string("\"") + key + "\" holds a value that is not a text");
        texts.append(QString::fromStdString(part.get<std::string>()));
    }
    return texts;
}

// Runs before any field is read: a lookup on a number or a list finds no key, so the error would
// otherwise name a missing field instead of the wrong kind of entry.
const Json& requireObject(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("an entry is not an object");
    return json;
}

Json parseList(const QByteArray& text) {
    QStringDecoder strict(QStringConverter::Utf8);
    const QString unicode = strict(text);
    // The error state is known only after the conversion above has run. Without this check
    // malformed bytes would become replacement characters and a damaged catalogue would pass as a
    // good one.
    if (strict.hasError()) throw std::runtime_error("the text is not UTF-8");
    Json json = vpp::parseJson(unicode);
    if (!json.is_array()) throw std::runtime_error("the catalogue is not a list");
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
    toolchain.detectar = optionalTexts(json, "detectar");
    // A missing list leaves the downloads empty, but one bad download throws and takes the entry,
    // and with it the whole catalogue, along.
    if (const auto it = json.find("descargas"); it != json.end()) {
        if (!it->is_array()) throw std::runtime_error("\"descargas\" is not a list");
        for (const Json& download : *it)
            toolchain.descargas.append(ToolchainDownload::fromJson(download));
    }
    toolchain.nota = optionalText(json, "nota", QString());
    // Asking first keeps a missing name apart from an empty one, since optionalText would return
    // an empty text for both.
    if (json.contains("winget")) toolchain.winget = optionalText(json, "winget", QString());
    toolchain.apt = optionalTexts(json, "apt");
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

// The whole text must be valid JSON, but entries past the limit are not checked, so a bad one
// there does not throw. With 620 entries and a limit of 500, read is 500 and skipped is 120. A
// negative limit reads them all.
ToolchainCatalog ToolchainCatalog::parse(const QByteArray& text, qsizetype maxEntries) {
    ToolchainCatalog catalog;
    const Json list = parseList(text);
    const auto size = static_cast<qsizetype>(list.size());
    const qsizetype read = maxEntries < 0 ? size : std::min(size, maxEntries);
    catalog.entries.reserve(read);
    for (qsizetype i = 0; i < read; ++i)
        catalog.entries.append(Toolchain::fromJson(list[static_cast<std::size_t>(i)]));
    catalog.skipped = static_cast<int>(size - read);
    return catalog;
}

// The command must equal a built-in one in full, arguments and their order included: a served
// ["git", "-v"] is refused when only ["git", "--version"] is built in. It is compared as written
// in the catalogue, before detectionCommands adapts it to the system.
bool ToolchainCatalog::mayDetect(const Toolchain& toolchain) const {
    if (!toolchain.detectar || toolchain.detectar->isEmpty()) return false;
    return !served || builtInCommands.contains(*toolchain.detectar);
}

// A failed run leaves the entry as it was. The error output stands in when the standard output is
// empty, as some tools print their version there.
void applyDetection(Toolchain& toolchain, int exitCode, const QString& out, const QString& err) {
    if (exitCode != 0) return;
    toolchain.detectado = true;
    const QString text = (out.isEmpty() ? err : out).trimmed();
    if (text.isEmpty()) {
        toolchain.versionDetectada.reset();
    } else {
        // The text was trimmed before this cut, so leading blank lines cannot yield an empty
        // version. The second trim drops the carriage return of a Windows line end:
        // "v20.1\r\nmore" gives "v20.1".
        toolchain.versionDetectada = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
}

// Asks winget's own rule, whichever package manager is in force.
bool isInstallableId(const QString& id) {
    return wingetPackageManager().acceptsName(id);
}

// All or nothing: one refused name refuses the entry, so an install never runs with part of its
// packages. A returned list is never empty.
std::optional<QStringList> installPackages(const Toolchain& toolchain, const PackageManager& manager) {
    QStringList packages;
    switch (manager.member()) {
    case PackageManager::Member::winget:
        if (toolchain.winget) packages.append(*toolchain.winget);
        break;
    case PackageManager::Member::apt:
        if (toolchain.apt) packages = *toolchain.apt;
        break;
    }
    if (packages.isEmpty()) return std::nullopt;
    for (const QString& name : packages)
        if (!manager.acceptsName(name)) return std::nullopt;
    return packages;
}

bool mayAutoPrepare(const ToolchainCatalog& catalog, const Toolchain& toolchain,
                    const PackageManager& manager) {
    if (toolchain.detectado) return false;
    const std::optional<QStringList> packages = installPackages(toolchain, manager);
    if (!packages) return false;
    if (!catalog.served) return true;
    // Each manager has its own list of known names, so a name built in for winget does not admit
    // the same name for apt.
    const QStringList& known = manager.member() == PackageManager::Member::apt ? catalog.builtInAptPackages
                                                                               : catalog.builtInWingetIds;
    for (const QString& name : *packages)
        if (!known.contains(name)) return false;
    return true;
}

bool mayAutoPrepare(const ToolchainCatalog& catalog, const Toolchain& toolchain) {
    return mayAutoPrepare(catalog, toolchain, packageManager());
}

// Strict parsing refuses malformed text instead of repairing it. The host check turns away forms
// such as "https:page", which has a permitted scheme but names no server.
bool isOpenableLink(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QStringLiteral("https") || scheme == QStringLiteral("http"));
}

// One bad entry throws and loses the whole list. Unlike the toolchain catalogue, this one has no
// limit on entries.
McpCatalog McpCatalog::parse(const QByteArray& text) {
    McpCatalog catalog;
    for (const Json& entry : parseList(text))
        catalog.entries.append(McpEntry::fromJson(entry));
    return catalog;
}

// Keeps nothing between calls, so a line cut across two pieces comes out as two. "a\r\n\r\n b"
// gives "a" and "b".
QStringList outputLines(const QString& piece) {
    QStringList lines;
    for (const QString& part : piece.split(QLatin1Char('\n'))) {
        const QString line = part.trimmed();
        if (!line.isEmpty()) lines.append(line);
    }
    return lines;
}

}  // namespace vx::app
