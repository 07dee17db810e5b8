// Every op the core answers, one row each: its name, its handler, the text
// handler of ops whose reply data is large, and whether its request is looked
// over for a long document list before it is parsed.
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
#include "domain/promptproject/promptproject_ops.h"
#include "domain/pseudocode/pseudocode_ops.h"
#include "domain/skill/skill_ops.h"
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
    {"collection.add_skill", op_collection_add_skill},
    {"collection.create", op_collection_create},
    {"collection.delete", op_collection_delete},
    {"collection.list", op_collection_list},
    {"collection.remove_skill", op_collection_remove_skill},
    {"collection.update", op_collection_update},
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
    {"promptproject.apply_proposal", op_promptproject_apply_proposal, nullptr, DocumentScan::always},
    {"promptproject.context", op_promptproject_context, nullptr, DocumentScan::always},
    {"promptproject.create", op_promptproject_create, op_promptproject_create_text, DocumentScan::always},
    {"promptproject.delete", op_promptproject_delete},
    {"promptproject.derive_components", op_promptproject_derive_components,
     op_promptproject_derive_components_text, DocumentScan::always},
    {"promptproject.evaluate", op_promptproject_evaluate, op_promptproject_evaluate_text,
     DocumentScan::always},
    {"promptproject.export", op_promptproject_export, op_promptproject_export_text},
    {"promptproject.from_project", op_promptproject_from_project},
    {"promptproject.get", op_promptproject_get, op_promptproject_get_text},
    {"promptproject.graph", op_promptproject_graph, op_promptproject_graph_text, DocumentScan::always},
    {"promptproject.impact", op_promptproject_impact, op_promptproject_impact_text, DocumentScan::always},
    {"promptproject.import_document", op_promptproject_import_document, op_promptproject_import_document_text,
     DocumentScan::always},
    {"promptproject.layout_diagram", op_promptproject_layout_diagram, nullptr, DocumentScan::always},
    {"promptproject.list", op_promptproject_list},
    {"promptproject.master_prompt", op_promptproject_master_prompt, nullptr, DocumentScan::always},
    {"promptproject.propose", op_promptproject_propose, nullptr, DocumentScan::always},
    {"promptproject.restore", op_promptproject_restore, op_promptproject_restore_text},
    {"promptproject.save", op_promptproject_save, op_promptproject_save_text, DocumentScan::when_id_is_text},
    {"promptproject.seed_tasks", op_promptproject_seed_tasks, op_promptproject_seed_tasks_text,
     DocumentScan::always},
    {"promptproject.versions", op_promptproject_versions},
    {"pseudocode.parse", op_pseudocode_parse, op_pseudocode_parse_text},
    {"pseudocode.render", op_pseudocode_render},
    {"pseudocode.simulate", op_pseudocode_simulate},
    {"skill.activity", op_skill_activity},
    {"skill.delete", op_skill_delete},
    {"skill.discover", op_skill_discover},
    {"skill.evaluate", op_skill_evaluate},
    {"skill.facets", op_skill_facets},
    {"skill.get", op_skill_get},
    {"skill.list", op_skill_list},
    {"skill.recommend", op_skill_recommend},
    {"skill.seed", op_skill_seed},
    {"skill.set_status", op_skill_set_status},
    {"skill.upsert", op_skill_upsert},
    {"source.check", op_source_check},
    {"source.create", op_source_create},
    {"source.delete", op_source_delete},
    {"source.list", op_source_list},
    {"usage.create", op_usage_create},
    {"usage.get", op_usage_get},
    {"usage.list", op_usage_list},
    {"usage.set_status", op_usage_set_status},
};

// The count is written out by hand, so adding or dropping a row stops the build until this number
// is changed as well. That makes a row lost in a merge visible, which the other checks would let
// through.
static_assert(std::size(kOps) == 93);
// find_op_entry runs lower_bound over the table, and on unsorted rows that search could miss an op
// that is there. The order is that of string_view comparison: a name comes before any longer name
// it begins, so "blueprint.get" precedes "blueprint.get_version", and "project.update" precedes
// "promptproject.apply_proposal" because 'j' is less than 'm'.
static_assert(std::ranges::is_sorted(kOps, {}, &OpEntry::name));
// Sorting alone allows equal neighbours, so duplicates need their own check. Looking at adjacent
// rows is enough because the order above puts equal names side by side. With two rows of one name,
// lower_bound would stop at the first and the second handler could never be reached.
static_assert(std::ranges::adjacent_find(kOps, {}, &OpEntry::name) == std::end(kOps));
// find_op_entry turns away a name outside these bounds before it searches, so a row with a 32-byte
// name would sit in the table, be listed by core.inspect and still be answered as an unknown op.
// Both bounds are met exactly: "core.info" has 9 bytes and "promptproject.derive_components" has
// 31. A longer or shorter new name means moving the constant in ops.h first.
static_assert(std::ranges::all_of(kOps, [](const OpEntry& entry) {
    return entry.name.size() >= kShortestOp && entry.name.size() <= kLongestOp;
}));
// The dispatcher calls the value handler without testing it, and a row that gives only a name
// would leave it null. The text handler may be null: dispatch_op_text tests that one and falls
// back to this one, so an op with a text handler still needs both.
static_assert(std::ranges::all_of(kOps, [](const OpEntry& entry) { return entry.handler != nullptr; }));
static_assert(std::ranges::all_of(kOps, [](const OpEntry& entry) {
    return entry.document_scan == DocumentScan::none || entry.name.starts_with(kDocumentScanPrefix);
}));

// The mockup rows carry no document scan, so the ops that read their document first are listed
// apart in ops.h, and reads_mockup_first searches that list without consulting this table.
// Renaming a row here without renaming it there stops the build. Only the names are checked:
// whether a handler really reads its document before any other member has to be kept true by
// whoever edits the handler or the list.
static_assert(std::ranges::all_of(kMockupDocumentOps, [](std::string_view op) {
    return std::ranges::binary_search(kOps, op, {}, &OpEntry::name) && op.starts_with("mockup.");
}));

}  // namespace

// The span covers an array with static storage, so the row pointers that find_op_entry hands out
// stay valid for the whole run, and its length follows the array. core.inspect walks the same
// span, which is why its op list comes out in name order.
std::span<const OpEntry> op_table() noexcept {
    return kOps;
}

}  // namespace vx
