/*
 * Stores a valid seven-node document through the core, spoils it with one change set, then opens
 * the result through the state and waits for it. An exception on the way ends in an empty id, with
 * its text in `failure` when the caller gave a place for it.
 */
#include "support/repair_blueprint.h"

#include <exception>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "support/await_open.h"

namespace vx::app::testing {

QString openRepairBlueprint(AppState& state, QString* failure) {
    try {
        VermiluxCore& core = *state.core();
        Json nodes = Json::array();
        Json connections = Json::array();
        for (int index = 1; index <= 7; ++index) {
            const QString id = QStringLiteral("n%1").arg(index);
            // Node 1 is the input and node 6 the output; node 7 falls through to process, like 2
            // to 5.
            const NodeKind kind = index == 1   ? NodeKind::input
                                  : index == 6 ? NodeKind::output
                                               : NodeKind::process;
            nodes.push_back(BlueprintNode(id, kind, QStringLiteral("Paso %1").arg(index), std::nullopt,
                                          Position{index * 260.0, 0})
                                .toJson());
            // Index 5 makes the last connection, c5 from n5 to n6, so n7 gets none.
            if (index < 6)
                connections.push_back(BlueprintConnection(QStringLiteral("c%1").arg(index), id,
                                                          QStringLiteral("n%1").arg(index + 1),
                                                          ConnectionKind::flow)
                                          .toJson());
        }
        const Json document{{"name", "Reparar"},
                            {"description", ""},
                            {"nodes", nodes},
                            {"connections", connections},
                            {"metadata", Json::object()}};
        const QString projectId = state.project() ? state.project()->id : QString();
        const Blueprint created =
            core.createBlueprint(projectId, QStringLiteral("Reparar"), QString(), document);
        // Applied only after the valid blueprint is stored. The id c9 is free, as the loop made c1
        // to c5.
        const Json breaking{
            {"rationale", "preparar"},
            {"changes",
             Json::array({Json{{"op", "update_node"}, {"node_id", "n3"}, {"name", ""}},
                          Json{{"op", "add_connection"},
                               {"connection",
                                {{"id", "c9"}, {"source", "n2"}, {"target", "n2"}, {"kind", "flow"}}}}})}};
        core.applyChangesetRaw(created.id, breaking, QStringLiteral("preparar"));
        state.openBlueprint(created.id);
        // The id is returned after this wait, so a caller can use the opened blueprint at once.
        vx::app::testing::awaitOpen(state);
        return created.id;
    } catch (const std::exception& error) {
        if (failure) *failure = QString::fromUtf8(error.what());
        return {};
    }
}

}  // namespace vx::app::testing
