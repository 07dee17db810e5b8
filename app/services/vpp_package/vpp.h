// Project packages (.vpp): a design handed to coding agents as one ZIP with a
// manifest, a numbered artefact tree, SHA-256 digests and typed relations.
// Every package operation is a static member of Vpp; the package itself is an
// ordered path-to-text map.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "common/wire_enum.h"
#include "services/vpp_package/agent_context.h"
#include "services/vpp_package/formats.h"
#include "services/vpp_package/validation.h"

namespace vx::app {

using VppPackage = vpp::PackageMap;

// Only allocation can throw in its implicit members.
struct VppBuild {      // NOLINT(bugprone-exception-escape)
    VppPackage files;  // manifest.json included
    Json manifest;
    QStringList incomplete;
};

struct VppBuildOptions {
    QString description;
    bool includeProjectDocument = false;
    // Mockup key -> {"document": …, "resolved": …}.
    Json mockupDocuments = Json::object();
    QString origin = QStringLiteral("vermilux");
    // Schema file name -> schema text, copied under schemas/.
    std::optional<std::vector<std::pair<QString, QString>>> schemaFiles;
    std::optional<Json> templateEntry;
    // The build's moment; now when unset.
    std::optional<QDateTime> now;
};

class Vpp {
public:
    Vpp() = delete;

    // --- text formats
    static QString yamlEncode(const Json& value, int level = 0);
    static QString _yamlScalar(const Json& value);
    static QString _mermaid(const Json& diagram);
    static QString _agentsMd(const Json& instructions, const QString& name);
    static QString _bullets(const Json* value);
    // Raises std::runtime_error past the nesting limit or the node budget
    // (aliases would otherwise multiply a small text into a huge value).
    static Json _yamlToPlain(const YAML::Node& node, int nodeBudget = 1'000'000);

    // --- package format and build
    static VppBuild build(const Json& document, const QString& id, const QString& name,
                          const QString& profile, const VppBuildOptions& options = {});
    static QString contentHash(const VppPackage& files);
    static QString profileForTypes(const QStringList& types);
    static QByteArray exportZip(const VppPackage& files,
                                const QDateTime& at = QDateTime::currentDateTimeUtc());
    // Raises std::runtime_error for an archive it refuses or cannot read.
    static VppPackage readZip(const QByteArray& bytes);

    // --- validation
    static VppValidationReport validate(const VppPackage& files, const VppAssetLoader& loadAsset,
                                        const VppDocumentCheck& documentCheck = {});
    // validate in two halves: checkPackage touches only the package and the
    // loader (any thread); finishCheck adds the document check's findings.
    // `documentCheck` says whether one will be given to finishCheck.
    static VppPendingCheck checkPackage(const VppPackage& files, const VppAssetLoader& loadAsset,
                                        bool documentCheck);
    static VppValidationReport finishCheck(VppPendingCheck pending, const VppDocumentCheck& documentCheck);

    // --- agent context and task packages
    static VppAgentContext agentContext(const Json& document, const QString& name);
    // Raises std::invalid_argument when no agent task has the id.
    static VppBuild taskPackage(const Json& document, const QString& id, const Json& mockupDocuments,
                                const QString& name,
                                const std::optional<std::vector<std::pair<QString, QString>>>& schemaFiles,
                                const QString& taskId, const std::optional<QDateTime>& now = std::nullopt);

    // --- imports
    static VppImportResult importBytes(const QByteArray& bytes, const QString& fileName,
                                       const VppDocumentCheck& documentCheck,
                                       const VppAssetLoader& loadAsset);
    // importBytes in two halves, split as checkPackage and finishCheck.
    // Raises where importBytes raises (a legacy entry's 'types' not a list).
    static VppTemplateRead readTemplateBytes(const QByteArray& bytes, const QString& fileName,
                                             const VppAssetLoader& loadAsset, bool documentCheck);
    static VppImportResult finishTemplateRead(VppTemplateRead read, const VppDocumentCheck& documentCheck);
    static VppProjectImportResult importProjectBytes(const QByteArray& bytes,
                                                     const VppDocumentCheck& documentCheck,
                                                     const VppAssetLoader& loadAsset);
    // importProjectBytes in two halves, split as checkPackage and finishCheck.
    static VppProjectRead readProjectBytes(const QByteArray& bytes, const VppAssetLoader& loadAsset,
                                           bool documentCheck);
    static VppProjectImportResult finishProjectRead(VppProjectRead read,
                                                    const VppDocumentCheck& documentCheck);
};

namespace vpp {

// The artefact types the format knows, and the package profiles.
bool isKnownType(const QString& type);
struct ProfileRule {
    QStringList required;
    QStringList forbidden;
    QStringList recommended;
};
const ProfileRule* profileRule(const QString& profile);
const QStringList& commonRequiredTypes();
// Relation prefix -> element-index key, or "" for an unknown prefix.
QString indexKeyOfPrefix(const QString& prefix);
// Whether `endpoint` is "prefix:id" with the id listed under the prefix's key.
bool knownEndpoint(const QString& endpoint, const Json& elementIndex, bool* badShape = nullptr);
// The artefact id of a package path.
QString artifactId(const QString& path);
// The names of every element folder of a document, in document order.
PackageNames packageNames(const Json& document);
// ISO 8601 UTC with milliseconds and Z.
QString isoMoment(const QDateTime& at);
// The four schema file names, in their order.
const QStringList& schemaNames();

}  // namespace vpp

}  // namespace vx::app
