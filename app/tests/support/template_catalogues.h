// The catalogues that the project-templates screen and the template wizard
// read, taken from the shipped assets: the studio catalogue, the resource
// library and the project templates, with the catalogue server at a loopback
// fake. Every source goes back to its default when the set-up ends.
#pragma once

#include <QString>

#include "services/remote_hosts.h"
#include "services/resource_library.h"
#include "services/studio_data.h"
#include "services/template_library.h"
#include "services/vpp_package/vpp_fixture.h"

namespace vx::app::testing {

inline QString shippedAsset(const QString& relative) {
    return QStringLiteral(VX_APP_FIXTURES_DIR "/../../../assets/") + relative;
}

// The shipped project templates and package schemas.
inline TemplateLibrarySources shippedTemplateSources() {
    TemplateLibrarySources sources;
    sources.assetFile = shippedAsset(QStringLiteral("project_templates/catalog.json"));
    sources.schemas = shippedSchemas();
    sources.limitMillis = 10000;  // no case here waits it out; a loaded machine may be slow
    return sources;
}

class ShippedTemplateCatalogues {
public:
    explicit ShippedTemplateCatalogues(const QString& catalogueServer) {
        RemoteHosts hosts;
        hosts.catalogueServer = catalogueServer;
        setRemoteHosts(hosts);
        setStudioDataSources({shippedAsset(QStringLiteral("experts/catalog.json")),
                              shippedAsset(QStringLiteral("mockups/catalog.json")),
                              shippedAsset(QStringLiteral("templates/catalog.json"))});
        ResourceLibrarySources resources;
        resources.asset = shippedAsset(QStringLiteral("resources/catalog.json"));
        resources.connectMillis = resources.responseMillis = resources.bodyMillis = 300;
        setResourceLibrarySources(resources);
    }
    ~ShippedTemplateCatalogues() {
        setRemoteHosts({});
        setStudioDataSources({});
        setResourceLibrarySources({});
    }
    ShippedTemplateCatalogues(const ShippedTemplateCatalogues&) = delete;
    ShippedTemplateCatalogues& operator=(const ShippedTemplateCatalogues&) = delete;
};

}  // namespace vx::app::testing
