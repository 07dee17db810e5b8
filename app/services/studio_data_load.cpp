// The catalogue's shipped assets and the process-wide copy, apart from the
// readers so that the fuzz targets and the pure tests need no file access.
#include <QFile>
#include <utility>

#include "common/core_exception.h"
#include "services/asset_path.h"
#include "services/studio_data.h"
#include "services/template_catalog.h"

namespace vx::app {

namespace {

StudioDataSources& sourcesInForce() {
    static StudioDataSources sources;
    return sources;
}

// Kept from the first successful load; a failed one keeps nothing.
std::shared_ptr<const StudioData>& shared() {
    static std::shared_ptr<const StudioData> data;
    return data;
}

QByteArray readAsset(const QString& configured, const char* relative) {
    const QString path = configured.isEmpty() ? assetPath(QString::fromLatin1(relative)) : configured;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(
            QStringLiteral("no se pudo leer el catálogo %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

}  // namespace

const StudioDataSources& studioDataSources() {
    return sourcesInForce();
}

void setStudioDataSources(const StudioDataSources& sources) {
    sourcesInForce() = sources;
    shared().reset();
}

std::shared_ptr<const StudioData> StudioData::load() {
    if (shared()) return shared();
    const StudioDataSources& sources = sourcesInForce();
    const QByteArray experts = readAsset(sources.expertsAsset, "assets/experts/catalog.json");
    const QByteArray mockups = readAsset(sources.mockupsAsset, "assets/mockups/catalog.json");
    TemplateCatalog catalog = sources.templatesAsset.isEmpty()
                                  ? TemplateCatalog::load()
                                  : TemplateCatalog::loadFrom(sources.templatesAsset);
    auto data = std::make_shared<const StudioData>(parse(experts, mockups, std::move(catalog.templates)));
    shared() = data;
    return data;
}

}  // namespace vx::app
