// Every op the core answers, one row each. An op not built yet has a null
// handler and is answered "not implemented: <op>".
#include <algorithm>
#include <iterator>
#include <span>

#include "domain/blueprint/blueprint_ops.h"
#include "domain/demo/demo_ops.h"
#include "domain/functionset/functionset_ops.h"
#include "domain/mockup/mockup_ops.h"
#include "domain/ops/core_ops.h"
#include "domain/ops/inspect.h"
#include "domain/ops/ops.h"
#include "domain/project/project_ops.h"
#include "domain/pseudocode/pseudocode_ops.h"
#include "domain/store/store_ops.h"

namespace vx {

namespace {

// Sorted by name (byte order) so that lookup is a binary search.
constexpr OpEntry kOps[] = {
    {"agent.roles", op_agent_roles},
    {"blueprint.apply_changeset", op_blueprint_apply_changeset},
    {"blueprint.autofix_plan", op_blueprint_autofix_plan},
    {"blueprint.create", op_blueprint_create, op_blueprint_create_text},
    {"blueprint.delete", op_blueprint_delete},
    {"blueprint.export", op_blueprint_export},
    {"blueprint.get", op_blueprint_get, op_blueprint_get_text},
    {"blueprint.get_version", op_blueprint_get_version, op_blueprint_get_version_text},
    {"blueprint.import", op_blueprint_import, op_blueprint_import_text},
    {"blueprint.list_versions", op_blueprint_list_versions},
    {"blueprint.save", op_blueprint_save, op_blueprint_save_text},
    {"blueprint.validate", op_blueprint_validate},
    {"changeset.preview", op_changeset_preview},
    {"collection.add_skill", nullptr},
    {"collection.create", nullptr},
    {"collection.delete", nullptr},
    {"collection.list", nullptr},
    {"collection.remove_skill", nullptr},
    {"collection.update", nullptr},
    {"component.approve_proposal", op_component_approve_proposal},
    {"component.context", op_component_context},
    {"component.propose", op_component_propose},
    {"component.reject_proposal", op_component_reject_proposal},
    {"core.info", op_core_info},
    {"core.inspect", op_core_inspect},
    {"demo.seed", op_demo_seed},
    {"functionset.approve_proposal", op_functionset_approve_proposal},
    {"functionset.context", op_functionset_context},
    {"functionset.create", op_functionset_create},
    {"functionset.delete", op_functionset_delete},
    {"functionset.get", op_functionset_get},
    {"functionset.list", op_functionset_list},
    {"functionset.list_proposals", op_functionset_list_proposals},
    {"functionset.propose", op_functionset_propose},
    {"functionset.reject_proposal", op_functionset_reject_proposal},
    {"functionset.update", op_functionset_update},
    {"history.list", op_history_list},
    {"mockup.create", op_mockup_create, op_mockup_create_text},
    {"mockup.delete", op_mockup_delete},
    {"mockup.get", op_mockup_get, op_mockup_get_text},
    {"mockup.list", op_mockup_list},
    {"mockup.resolve", op_mockup_resolve, op_mockup_resolve_text},
    {"mockup.save", op_mockup_save, op_mockup_save_text},
    {"mockup.seed_login", op_mockup_seed_login},
    {"mockup.validate", op_mockup_validate},
    {"mockup.versions", op_mockup_versions},
    {"project.create", op_project_create},
    {"project.delete", op_project_delete},
    {"project.get", op_project_get},
    {"project.list", op_project_list},
    {"project.update", op_project_update},
    {"promptproject.apply_proposal", nullptr},
    {"promptproject.context", nullptr},
    {"promptproject.create", nullptr},
    {"promptproject.delete", nullptr},
    {"promptproject.derive_components", nullptr},
    {"promptproject.evaluate", nullptr},
    {"promptproject.export", nullptr},
    {"promptproject.from_project", nullptr},
    {"promptproject.get", nullptr},
    {"promptproject.graph", nullptr},
    {"promptproject.impact", nullptr},
    {"promptproject.import_document", nullptr},
    {"promptproject.layout_diagram", nullptr},
    {"promptproject.list", nullptr},
    {"promptproject.master_prompt", nullptr},
    {"promptproject.propose", nullptr},
    {"promptproject.restore", nullptr},
    {"promptproject.save", nullptr},
    {"promptproject.seed_tasks", nullptr},
    {"promptproject.versions", nullptr},
    {"pseudocode.parse", op_pseudocode_parse},
    {"pseudocode.render", op_pseudocode_render},
    {"pseudocode.simulate", op_pseudocode_simulate},
    {"skill.activity", nullptr},
    {"skill.delete", nullptr},
    {"skill.discover", nullptr},
    {"skill.evaluate", nullptr},
    {"skill.facets", nullptr},
    {"skill.get", nullptr},
    {"skill.list", nullptr},
    {"skill.recommend", nullptr},
    {"skill.seed", nullptr},
    {"skill.set_status", nullptr},
    {"skill.upsert", nullptr},
    {"source.check", nullptr},
    {"source.create", nullptr},
    {"source.delete", nullptr},
    {"source.list", nullptr},
    {"usage.create", nullptr},
    {"usage.get", nullptr},
    {"usage.list", nullptr},
    {"usage.set_status", nullptr},
};

static_assert(std::size(kOps) == 93);
static_assert(std::ranges::is_sorted(kOps, {}, &OpEntry::name));
static_assert(std::ranges::adjacent_find(kOps, {}, &OpEntry::name) == std::end(kOps));
static_assert(std::ranges::all_of(kOps, [](const OpEntry& entry) {
    return entry.name.size() >= kShortestOp && entry.name.size() <= kLongestOp;
}));

}  // namespace

std::span<const OpEntry> op_table() noexcept {
    return kOps;
}

}  // namespace vx
