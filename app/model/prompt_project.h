// Prompt projects. The document itself stays a JSON map; only the header, the
// evaluation, proposal previews, export files and review items are typed.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/wire_enum.h"

namespace vx::app {

enum class FindingSeverity { critical, inconsistency, missing, warning, recommendation, optional };

template <>
struct WireEnumTraits<FindingSeverity> {
    static constexpr const char* typeName = "FindingSeverity";
    static constexpr std::array<WireEntry<FindingSeverity>, 6> entries{{
        {FindingSeverity::critical, "critical", "critical"},
        {FindingSeverity::inconsistency, "inconsistency", "inconsistency"},
        {FindingSeverity::missing, "missing", "missing"},
        {FindingSeverity::warning, "warning", "warning"},
        {FindingSeverity::recommendation, "recommendation", "recommendation"},
        {FindingSeverity::optional, "optional", "optional"},
    }};
    static FindingSeverity unknown(const QString&) { return FindingSeverity::optional; }
};

// A stored prompt project: its header plus the whole document, unchanged.
struct PromptProject {
    QString id;
    QString projectId;
    QString name;
    qint64 revision = 0;
    Json document = Json::object();

    static PromptProject fromJson(const Json& json);
};

struct PromptProjectSummary {
    QString id;
    QString projectId;
    QString name;
    qint64 revision = 0;

    static PromptProjectSummary fromJson(const Json& json);
};

struct AreaScore {
    QString area;
    qint64 score = 0;

    static AreaScore fromJson(const Json& json);
};

struct Finding {
    QString code;
    QString area;
    FindingSeverity severity = FindingSeverity::optional;
    QString message;
    QString suggestion;
    QString target;

    static Finding fromJson(const Json& json);
};

struct EvaluationReport {
    QMap<QString, qint64> counts;
    QList<Finding> findings;  // most severe first
    qint64 score = 0;
    QList<AreaScore> areas;
    QString summary;

    static EvaluationReport fromJson(const Json& json);
    // What the core counted under the severity; 0 when it sent nothing.
    qint64 count(FindingSeverity severity) const;
    // The report of a document that has not been evaluated yet.
    static const EvaluationReport& empty();
};

struct ProposalChange {
    QString area;
    QString target;
    QString before;
    QString after;

    static ProposalChange fromJson(const Json& json);
};

struct ProposalPreview {
    bool valid = false;
    QList<ProposalChange> changes;
    QStringList findings;

    static ProposalPreview fromJson(const Json& json);
};

struct ExportFile {
    QString path;  // relative, "/" separators
    QString content;

    static ExportFile fromJson(const Json& json);
};

// One item of an assistant's review of the plan.
struct Critique {
    QString severity = QStringLiteral("warning");
    QString problem;
    QString why;
    QString suggestion;

    static Critique fromJson(const Json& json);
};

// The reply of promptproject.from_project.
struct PromptProjectFromProject {
    bool created = false;
    PromptProject promptProject;
};

// The reply of promptproject.apply_proposal.
struct AppliedProposal {
    QList<ProposalChange> changes;
    Json document = Json::object();
    QStringList findings;
};

}  // namespace vx::app
