/*
 * Reads function sets, their summaries and the proposals made for them. Sets and summaries insist
 * on their main members, while a proposal fills gaps with empty or zero values.
 */
#include "model/functionset.h"

#include "common/json_reader.h"

namespace vx::app {

FunctionSet FunctionSet::fromJson(const Json& json) {
    read::requireObject(json, "el conjunto de funciones");
    FunctionSet f;
    f.id = read::requiredText(json, "id");
    // Checked but not kept, like the two times below, so a set without them is refused.
    read::requiredText(json, "blueprint_id");
    f.name = read::requiredText(json, "name");
    f.description = read::textOrEmpty(json, "description");
    f.nodeIds = read::textListOrEmpty(json, "node_ids");
    read::requiredTime(json, "created_at");
    read::requiredTime(json, "updated_at");
    return f;
}

FunctionSetSummary FunctionSetSummary::fromJson(const Json& json) {
    read::requireObject(json, "el resumen del conjunto de funciones");
    FunctionSetSummary s;
    s.id = read::requiredText(json, "id");
    s.name = read::requiredText(json, "name");
    read::textOrNone(json, "description");
    // A summary without a count shows 0 nodes.
    s.nodeCount = read::numberOr(json, "node_count", 0);
    read::requiredTime(json, "updated_at");
    return s;
}

FunctionSetProposal FunctionSetProposal::fromJson(const Json& json) {
    read::requireObject(json, "la propuesta");
    FunctionSetProposal p;
    p.id = read::textOrEmpty(json, "id");
    p.functionsetId = read::textOrEmpty(json, "functionset_id");
    read::textOrNone(json, "blueprint_id");
    p.instruction = read::textOrEmpty(json, "instruction");
    p.author = read::textOrEmpty(json, "author");
    p.rationale = read::textOrEmpty(json, "rationale");
    p.baseRevision = read::numberOr(json, "base_revision", 0);
    p.changeset = read::objectOrEmpty(json, "changeset");
    // A proposal without a status counts as pending, the same value the enum's traits give for an
    // unknown text.
    p.status = fromWire<ProposalStatus>(read::textOr(json, "status", QStringLiteral("pending")));
    read::numberOrNone(json, "applied_revision");
    read::numberOrNone(json, "created_at");
    return p;
}

// Builds the list anew from the change set on each call, so callers should keep the result while
// looping. Records stay raw JSON, and a change set without "changes" gives an empty list.
QList<Json> FunctionSetProposal::changes() const {
    return read::objectList<Json>(changeset, "changes", read::ListRule::orEmpty,
                                  [](const Json& item) { return item; });
}

}  // namespace vx::app
