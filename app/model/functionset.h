// Function sets: named groups of a blueprint's nodes that an assistant may
// change as a unit, and the proposals made for them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/wire_enum.h"
#include "model/blueprint.h"

namespace vx::app {

enum class ProposalStatus { pending, applied, rejected };

template <>
struct WireEnumTraits<ProposalStatus> {
    static constexpr const char* typeName = "ProposalStatus";
    static constexpr std::array<WireEntry<ProposalStatus>, 3> entries{{
        {ProposalStatus::pending, "pending", "pending"},
        {ProposalStatus::applied, "applied", "applied"},
        {ProposalStatus::rejected, "rejected", "rejected"},
    }};
    static ProposalStatus unknown(const QString&) { return ProposalStatus::pending; }
};

struct FunctionSet {
    QString id;
    QString name;
    QString description;
    QStringList nodeIds;

    static FunctionSet fromJson(const Json& json);
};

struct FunctionSetSummary {
    QString id;
    QString name;
    qint64 nodeCount = 0;

    static FunctionSetSummary fromJson(const Json& json);
};

// Read leniently: only a present member of the wrong type fails.
struct FunctionSetProposal {
    QString id;
    QString functionsetId;
    QString instruction;
    QString author;
    QString rationale;
    qint64 baseRevision = 0;
    Json changeset = Json::object();
    ProposalStatus status = ProposalStatus::pending;

    static FunctionSetProposal fromJson(const Json& json);
    // The change records under the change set's "changes".
    QList<Json> changes() const;
};

// The reply of functionset.approve_proposal.
struct FunctionSetApproval {
    Blueprint blueprint;
    FunctionSetProposal proposal;
};

}  // namespace vx::app
