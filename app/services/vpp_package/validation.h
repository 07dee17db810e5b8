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

struct VppImportResult {
    std::optional<Json> templateEntry;
    VppValidationReport report;
};

struct VppProjectImportResult {
    std::optional<Json> project;
    QList<Json> mockups;
    VppValidationReport report;
};

}  // namespace vx::app
