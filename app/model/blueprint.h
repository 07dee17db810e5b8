// Projects, blueprints with their nodes and connections, validation reports,
// change history, core information and agent roles.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "common/core_exception.h"
#include "model/kinds.h"
#include "model/spec.h"

namespace vx::app {

struct Position {
    double x = 0;
    double y = 0;

    static Position fromJson(const Json& json);
    Json toJson() const;
};

struct Project {
    QString id;
    QString name;
    QString description;
    QString path;  // the project's folder on disk
    QDateTime createdAt;
    QDateTime updatedAt;

    static Project fromJson(const Json& json);
    Json toJson() const;
};

struct BlueprintNode {
    BlueprintNode() = default;
    // A new node: no description, no properties, no spec.
    BlueprintNode(QString id, NodeKind kind, QString name, std::optional<QString> parentId,
                  Position position);

    QString id;
    NodeKind kind = NodeKind::component;
    QString name;
    std::optional<QString> parentId;
    Position position;
    QString description;
    Json properties = Json::object();
    std::optional<ComponentSpec> spec;

    static BlueprintNode fromJson(const Json& json);
    Json toJson() const;
};

struct BlueprintConnection {
    BlueprintConnection() = default;
    // A new connection: no label, no description.
    BlueprintConnection(QString id, QString source, QString target, ConnectionKind kind);

    QString id;
    QString source;
    QString target;
    ConnectionKind kind = ConnectionKind::flow;
    std::optional<QString> label;
    QString description;

    static BlueprintConnection fromJson(const Json& json);
    Json toJson() const;
};

struct Blueprint {
    QString id;
    QString projectId;
    QString name;
    QString description;
    qint64 schemaVersion = 0;
    qint64 revision = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<BlueprintNode> nodes;
    QList<BlueprintConnection> connections;
    Json metadata = Json::object();

    static Blueprint fromJson(const Json& json);
    Json toJson() const;
    // The "document" that the blueprint ops take.
    Json documentPayload() const;
    // The first match in list order; null when none.
    BlueprintNode* nodeById(const QString& nodeId);
    const BlueprintNode* nodeById(const QString& nodeId) const;
    BlueprintConnection* connectionById(const QString& connectionId);
    const BlueprintConnection* connectionById(const QString& connectionId) const;
};

// An item of a project's blueprint list.
struct BlueprintSummary {
    QString id;
    QString name;
    // Raised by every stored change, so a copy read at one revision stays right while it holds.
    qint64 revision = 0;

    static BlueprintSummary fromJson(const Json& json);
};

struct ValidationReport {
    QList<ValidationIssue> errors;
    QList<ValidationIssue> warnings;
    // How many errors and warnings the blueprint has, when the core gave more
    // than its lists hold; none: as many as the lists hold.
    std::optional<qint64> errorsTotal;
    std::optional<qint64> warningsTotal;

    qint64 errorTotal() const { return errorsTotal.value_or(errors.size()); }
    qint64 warningTotal() const { return warningsTotal.value_or(warnings.size()); }

    static ValidationReport fromJson(const Json& json);
};

struct HistoryEntry {
    qint64 id = 0;
    std::optional<qint64> revision;
    QString action;
    QString summary;
    QDateTime createdAt;

    static HistoryEntry fromJson(const Json& json);
};

struct CoreInfo {
    qint64 abiVersion = 0;
    QString coreVersion;

    static CoreInfo fromJson(const Json& json);
};

struct AgentRole {
    QString id;
    QString name;
    QString level;
    QString scope;
    QString responsibility;

    static AgentRole fromJson(const Json& json);
};

// The reply of project.get.
struct ProjectDetail {
    QList<BlueprintSummary> blueprints;
    Project project;
};

// The reply of demo.seed.
struct DemoSeed {
    Project project;
    BlueprintSummary blueprint;
    bool seeded = false;
};

}  // namespace vx::app
