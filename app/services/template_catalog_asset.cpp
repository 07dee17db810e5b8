// The catalogue's shipped asset, apart from the parser so that readers of the
// text alone need no part of the screens.
#include <optional>

#include "services/asset_path.h"
#include "services/template_catalog.h"

namespace vx::app {

TemplateCatalog TemplateCatalog::load() {
    // Kept after the first successful load; a failed one keeps nothing.
    static std::optional<TemplateCatalog> loaded;
    if (!loaded) loaded = loadFrom(assetPath(QStringLiteral("assets/templates/catalog.json")));
    return *loaded;
}

}  // namespace vx::app
