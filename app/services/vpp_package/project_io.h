// A whole project recreated from a package through the core: the project,
// its mockups and its prompt project under new ids, every mockup reference
// moved to the new ids, and everything undone when a step fails.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

#include "services/vpp_package/vpp.h"

namespace vx::app {

class VermiluxCore;

struct VppProjectImport {
    std::optional<QString> projectId;
    int mockups = 0;
    // Set only when the import was refused or undone.
    std::optional<VppValidationReport> report;
};

class VppProjectIo {
public:
    VppProjectIo() = delete;

    static VppProjectImport importBytes(VermiluxCore& core, const QByteArray& bytes,
                                        const VppAssetLoader& loadAsset);
    // The core's evaluation of a document as package findings.
    static VppDocumentCheck coreDocumentCheck(VermiluxCore& core);
    // The document with old mockup ids replaced by the new ones.
    static Json _remapDocument(const Json& document, const QHash<QString, QString>& idMap);
};

// Reads "assets/vpp/" + path from the assets shipped beside the app.
VppAssetLoader vppAssetLoader();

}  // namespace vx::app
