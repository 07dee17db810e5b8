/*
 * Tallies one blueprint in one pass over its nodes and one over its connections, then picks the
 * chips from the three groups gathered on the way. The chips point into the blueprint passed in,
 * so they hold only while it lives and its node list is unchanged.
 */
#include "state/blueprint_overview.h"

namespace vx::app {
namespace {

bool hasMockup(const BlueprintNode& node) {
    if (!node.properties.is_object()) return false;
    const auto it = node.properties.find("mockup_id");
    return it != node.properties.end() && it->is_string() && !it->get<std::string>().empty();
}

}  // namespace

BlueprintOverview overviewOf(const Blueprint& blueprint, const QString& query) {
    BlueprintOverview overview;
    QList<const BlueprintNode*> entities, screens, processes;
    for (const BlueprintNode& node : blueprint.nodes) {
        if (node.kind == NodeKind::data) entities.append(&node);
        if (node.kind == NodeKind::screen) screens.append(&node);
        if (node.kind == NodeKind::process || node.kind == NodeKind::operation) processes.append(&node);
        if (hasMockup(node)) ++overview.mockups;
    }
    for (const BlueprintConnection& c : blueprint.connections)
        if (c.kind == ConnectionKind::dependency) ++overview.dependencies;
    overview.entities = int(entities.size());
    overview.screens = int(screens.size());
    overview.processes = int(processes.size());
    // The counts are set by now, so stopping at the cap shortens only the chips: with 45 entities
    // and no query, the card counts 45 and shows 40.
    for (const auto* group : {&entities, &screens, &processes}) {
        for (const BlueprintNode* node : *group) {
            if (overview.chips.size() == BlueprintOverview::kMaxChips) return overview;
            if (query.isEmpty() || node->name.toLower().contains(query)) overview.chips.append(node);
        }
    }
    return overview;
}

}  // namespace vx::app
