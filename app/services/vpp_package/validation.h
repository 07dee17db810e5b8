// The findings of every package check and import.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

struct VppFinding {
    QString severity;  // "error", "warning" or "recommendation"
    QString code;
    QString message;

    QString toString() const { return severity + QLatin1Char(' ') + code + QStringLiteral(": ") + message; }
    friend bool operator==(const VppFinding&, const VppFinding&) = default;
};

struct VppValidationReport {
    QList<VppFinding> findings;

    QList<VppFinding> errors() const;
    QList<VppFinding> warnings() const;
    bool ok() const { return errors().isEmpty(); }
};

// A schema's text for a path below the package asset folder
// ("schemas/manifest.schema.json"); raises when it cannot be read.
using VppAssetLoader = std::function<QString(const QString& path)>;
// The design's own findings for a prompt-project document.
using VppDocumentCheck = std::function<QList<VppFinding>(const Json& document)>;

// The package check up to the design's own check, which needs the core: the
// part before reads only the package and the shipped schemas, so it may run
// on a worker thread; Vpp::finishCheck then runs where the core is called.
struct VppPendingCheck {
    VppValidationReport report;
    // The design for the document check; unset when there is none to judge.
    std::optional<Json> document;
    // Whether it came from vermilux/template.json rather than project.json.
    bool fromTemplate = false;
};

struct VppImportResult {
    std::optional<Json> templateEntry;
    VppValidationReport report;
};

// A template package or older template file read, unzipped, parsed and
// checked short of the document check; built on any thread, finished by
// Vpp::finishTemplateRead.
struct VppTemplateRead {
    VppPendingCheck check;
    // Findings that come before the check's and after them, in their order.
    QList<VppFinding> before;
    QList<VppFinding> after;
    // The entry kept when the finished report has no error.
    std::optional<Json> entry;
};

struct VppProjectImportResult {
    std::optional<Json> project;
    QList<Json> mockups;
    VppValidationReport report;
};

// A project package read, unzipped, parsed and checked short of the document
// check; built on any thread, finished by Vpp::finishProjectRead.
struct VppProjectRead {
    VppPendingCheck check;
    // Findings that follow the document check's, in their order.
    QList<VppFinding> projectFindings;
    std::optional<Json> project;
    // Read only while the package had no error before the document check.
    QList<Json> mockups;
    QList<VppFinding> mockupFindings;
};

}  // namespace vx::app
