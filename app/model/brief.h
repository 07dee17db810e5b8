// The project brief: the agreed planning contract of a project, kept in its
// blueprint's metadata under "brief" and read by the core as well.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

struct ProjectBrief {
    QString projectName;
    QString intent;
    QString folder;    // where the project's code will live
    QString expertId;  // empty for none
    QStringList platforms;
    QStringList languages;
    QStringList engines;
    QStringList databases;
    QStringList projectTypes;
    QStringList templates;  // the starting pieces
    QStringList skills;     // the agreed skills
    QStringList nonGoals;
    QString palette;
    QString visualStyle;
    QStringList assetSources;
    QString mockup;  // the reference mockup
    QStringList pendingDecisions;
    QList<Json> resolvedDecisions;  // {pregunta, respuesta, razon, riesgo, por, cuando}
    // A stored brief without a usable time is taken as made when it was read.
    QDateTime createdAt = QDateTime::currentDateTime();

    // None when the metadata holds no brief of schema 1.
    static std::optional<ProjectBrief> fromBlueprintMetadata(const Json& metadata);
    Json toMetadataJson() const;
    // A short plain text for AI prompts.
    QString compact() const;
    ProjectBrief copyWith(QStringList newPendingDecisions, QList<Json> newResolvedDecisions) const;
    QString toString() const;
};

}  // namespace vx::app
