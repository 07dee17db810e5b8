// A whole project recreated from a package through the core: the project,
// its mockups and its prompt project under new ids, every mockup reference
// moved to the new ids, and everything undone when a step fails or, after a
// crash, at the next start.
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

    // The most mockups a package may bring.
    static constexpr qsizetype kMaxMockups = 1000;

    static VppProjectImport importBytes(VermiluxCore& core, const QByteArray& bytes,
                                        const VppAssetLoader& loadAsset);
    // importBytes in two halves. readPackage unzips, parses and checks all
    // that needs no core, on any thread (the loader is called there too);
    // importRead runs the core's document check and the writes, on the
    // thread that calls the core.
    static VppProjectRead readPackage(const QByteArray& bytes, const VppAssetLoader& loadAsset);
    static VppProjectImport importRead(VermiluxCore& core, VppProjectRead package);
    // Removes the projects of imports that a crash left unfinished (listed
    // beside the open database, by a process no longer running) with their
    // mockups and prompt projects. Returns how many it removed.
    static int removeUnfinished(VermiluxCore& core);
    // Test seam: called at each step of an import after which a crash leaves
    // something else behind ("listed", "created", "recorded"), so a test can
    // end the process there. Null: none.
    using StepHook = void (*)(const char* step);
    static void setStepHook(StepHook hook);
    // The core's evaluation of a document as package findings.
    static VppDocumentCheck coreDocumentCheck(VermiluxCore& core);
    // The document with old mockup ids replaced by the new ones.
    static Json _remapDocument(const Json& document, const QHash<QString, QString>& idMap);
};

// Reads "assets/vpp/" + path from the assets shipped beside the app.
VppAssetLoader vppAssetLoader();

}  // namespace vx::app
