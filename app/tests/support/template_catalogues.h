// The catalogues that the project-templates screen and the template wizard
// read, taken from the shipped assets: the studio catalogue, the resource
// library and the project templates, with the catalogue server at a loopback
// fake. Every source goes back to its default when the set-up ends.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "core/vermilux_core.h"
#include "services/remote_hosts.h"
#include "services/resource_library.h"
#include "services/studio_data.h"
#include "services/template_library.h"
#include "state/app_state.h"
#include "support/https_fake.h"
#include "support/vpp_schemas.h"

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

// The real core on a database in a temporary folder, an app state on it and
// the shipped catalogues, with a loopback catalogue server that has no
// project templates: what the project-templates screen's tests start from.
// A base of the test class, so that its cases reach these by name; start in
// init(), stop in cleanup() once the screen is gone.
class TemplateScreenFixture {
protected:
    void startTemplateScreen() {
        folder_ = std::make_unique<QTemporaryDir>();
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        fake_ = std::make_unique<HttpsFake>();
        fake_->route("/datos/project_templates.json", {404});
        catalogues_.emplace(fake_->base());
    }
    void stopTemplateScreen() {
        catalogues_.reset();
        state_.reset();
        core_->close();
        core_.reset();
        fake_.reset();
        folder_.reset();
    }

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<HttpsFake> fake_;
    std::optional<ShippedTemplateCatalogues> catalogues_;
};

}  // namespace vx::app::testing
