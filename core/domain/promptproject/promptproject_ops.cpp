/*
 * Turns JSON payloads into calls on the prompt-project store, evaluation, graph, export, assistant
 * and build-plan functions, and turns their results into replies. Where an op has a value form and
 * a text form, the input mostly passes through one helper, so both read and fail alike. Documents
 * come in through read_prompt_project_document_param, which yields a PromptProject record before
 * an op works on them. Storage is passed on by the ops that create, load, list, save, restore,
 * delete, export or start from a project; the others leave the parameter unnamed and work on the
 * document they are given.
 */
#include "domain/promptproject/promptproject_ops.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/common/given_document.h"
#include "domain/common/payload.h"
#include "domain/common/reply.h"
#include "domain/mockup/mockup_store.h"
#include "domain/promptproject/buildplan.h"
#include "domain/promptproject/diagram.h"
#include "domain/promptproject/promptproject_assist.h"
#include "domain/promptproject/promptproject_context.h"
#include "domain/promptproject/promptproject_evaluation.h"
#include "domain/promptproject/promptproject_export.h"
#include "domain/promptproject/promptproject_from_project.h"
#include "domain/promptproject/promptproject_graph.h"
#include "domain/promptproject/promptproject_master_prompt.h"
#include "domain/promptproject/promptproject_store.h"

namespace vx {

namespace {

// Keeps its own stack of pointers instead of recursing, so a deeply nested document costs heap
// memory and not call depth. Only arrays are measured; an object with more members than the limit
// is just walked through. The pointers stay valid because nothing changes the document during the
// walk.
void refuse_long_lists(const json::Value& document) {
    std::vector<const json::Value*> pending{&document};
    while (!pending.empty()) {
        const json::Value* value = pending.back();
        pending.pop_back();
        // The length is tested before the items are pushed, so an oversized list never fills the
        // stack. A list of exactly 100000 items passes and one of 100001 is refused. Of two
        // oversized sibling lists, the one pushed last is popped first and is the one reported.
        if (value->is_array() && value->size() > kMaxDocumentListItems)
            throw long_document_list_error(value->size());
        // Iterating an object yields its member values, so arrays inside objects are reached too;
        // texts, numbers and null add nothing to the stack.
        if (value->is_structured()) {
            for (const json::Value& item : *value)
                pending.push_back(&item);
        }
    }
}

}  // namespace

CoreError long_document_list_error(std::size_t items) {
    return CoreError::invalid_argument("invalid promptproject document: a list holds " +
                                       std::to_string(items) + " items (at most " +
                                       std::to_string(kMaxDocumentListItems) + ")");
}

// A given document wins over the payload. Without one, a missing member is reported first, then an
// oversized list, then a document that does not decode.
PromptProject read_prompt_project_document_param(const json::Value& payload) {
    // The contents are moved out of the given record, so an op calls this reader once and keeps
    // the result. Neither the list limit nor the decoding below runs for a given document.
    if (PromptProject* given = GivenDocument<PromptProject>::take()) return std::move(*given);
    const json::Value* document = find_member(payload, "document");
    if (document == nullptr) throw missing_document_field_error();
    refuse_long_lists(*document);
    // Only the decoder's own error becomes the invalid-document error, with its reason kept; other
    // exceptions pass unchanged.
    try {
        return read_prompt_project_value(*document);
    } catch (const json::DecodeError& error) {
        throw invalid_prompt_project_error(error.what());
    }
}

// Only asks and never calls take(), because create_from_payload reads the document right after a
// true answer.
bool has_prompt_project_document_param(const json::Value& payload) {
    return GivenDocument<PromptProject>::given() || find_member(payload, "document") != nullptr;
}

json::Value op_promptproject_import_document(Storage&, const json::Value& payload) {
    json::Value reply = json::Value::object();
    reply["document"] = prompt_project_reply_to_value(read_prompt_project_document_param(payload));
    return reply;
}

void op_promptproject_import_document_text(Storage&, const json::Value& payload, std::string& out) {
    // Read before the first append, so a refused document leaves out as it was. Text already in
    // out is kept, since the op only appends.
    const PromptProject document = read_prompt_project_document_param(payload);
    out += R"({"document":)";
    write_prompt_project_reply(out, document);
    out += '}';
}

// ---- store, evaluation, graph and impact ----

namespace {

// Gives both create ops their record. An absent document stays an empty optional and is passed on
// as such, while a present one that does not read ends the call before create_prompt_project is
// reached.
PromptProject create_from_payload(Storage& storage, const json::Value& payload) {
    const std::string project_id = read_optional_string(payload, "project_id");
    const std::string name = read_optional_string(payload, "name");
    std::optional<PromptProject> document;
    // Only a present member is read; null included, it must read as a document.
    if (has_prompt_project_document_param(payload)) document = read_prompt_project_document_param(payload);
    return create_prompt_project(storage, project_id, name, std::move(document));
}

PromptProject get_from_payload(Storage& storage, const json::Value& payload) {
    const std::string id = read_required_string(payload, "prompt_project_id");
    return load_prompt_project(storage, id);
}

// The id, the document and the summary are all read before the store is called, so a payload
// refused at one of them saves nothing. The reply is built from the record that
// save_prompt_project returns, not from the one sent, which has been moved away by then.
PromptProject save_from_payload(Storage& storage, const json::Value& payload) {
    const std::string id = read_required_string(payload, "prompt_project_id");
    PromptProject document = read_prompt_project_document_param(payload);
    const std::string summary = read_optional_string(payload, "summary");
    return save_prompt_project(storage, id, std::move(document), summary);
}

// Both members are read before the store function runs. Its returned record is what the two
// restore forms answer with, so no second load is needed.
PromptProject restore_from_payload(Storage& storage, const json::Value& payload) {
    const std::string id = read_required_string(payload, "prompt_project_id");
    const std::int64_t revision = read_revision_param(payload);
    return restore_prompt_project_revision(storage, id, revision);
}

}  // namespace

json::Value op_promptproject_create(Storage& storage, const json::Value& payload) {
    return prompt_project_reply_to_value(create_from_payload(storage, payload));
}

void op_promptproject_create_text(Storage& storage, const json::Value& payload, std::string& out) {
    // The record is complete before the writer is entered, so a failed create appends nothing to
    // out. The text forms of get, save and restore rely on the same order.
    write_prompt_project_reply(out, create_from_payload(storage, payload));
}

json::Value op_promptproject_get(Storage& storage, const json::Value& payload) {
    return prompt_project_reply_to_value(get_from_payload(storage, payload));
}

void op_promptproject_get_text(Storage& storage, const json::Value& payload, std::string& out) {
    write_prompt_project_reply(out, get_from_payload(storage, payload));
}

json::Value op_promptproject_list(Storage& storage, const json::Value& payload) {
    const std::string project_id = read_optional_string(payload, "project_id");
    return prompt_project_summaries_to_value(list_prompt_projects(storage, project_id));
}

json::Value op_promptproject_save(Storage& storage, const json::Value& payload) {
    return prompt_project_reply_to_value(save_from_payload(storage, payload));
}

void op_promptproject_save_text(Storage& storage, const json::Value& payload, std::string& out) {
    write_prompt_project_reply(out, save_from_payload(storage, payload));
}

json::Value op_promptproject_delete(Storage& storage, const json::Value& payload) {
    const std::string id = read_required_string(payload, "prompt_project_id");
    delete_prompt_project(storage, id);
    // A JSON null is the whole reply.
    return nullptr;
}

json::Value op_promptproject_versions(Storage& storage, const json::Value& payload) {
    const std::string id = read_required_string(payload, "prompt_project_id");
    return prompt_project_versions_to_value(list_prompt_project_versions(storage, id));
}

json::Value op_promptproject_restore(Storage& storage, const json::Value& payload) {
    return prompt_project_reply_to_value(restore_from_payload(storage, payload));
}

void op_promptproject_restore_text(Storage& storage, const json::Value& payload, std::string& out) {
    write_prompt_project_reply(out, restore_from_payload(storage, payload));
}

namespace {

EvaluationReport evaluate_payload_document(const json::Value& payload) {
    const PromptProject document = read_prompt_project_document_param(payload);
    // The read-order rule looks for its entries in the document's package;
    // the package asks for its score with the rule off, so neither recurses.
    return evaluate_prompt_project(document, true, export_package_paths);
}

}  // namespace

json::Value op_promptproject_evaluate(Storage&, const json::Value& payload) {
    return evaluation_report_to_value(evaluate_payload_document(payload));
}

void op_promptproject_evaluate_text(Storage&, const json::Value& payload, std::string& out) {
    // A report of many findings is written straight from its records.
    write_evaluation_report(out, evaluate_payload_document(payload));
}

json::Value op_promptproject_graph(Storage&, const json::Value& payload) {
    return prompt_project_graph(read_prompt_project_document_param(payload));
}

void op_promptproject_graph_text(Storage&, const json::Value& payload, std::string& out) {
    write_prompt_project_graph(out, read_prompt_project_document_param(payload));
}

json::Value op_promptproject_impact(Storage&, const json::Value& payload) {
    // The document is read before the target, so when both are bad the document's error is the one
    // answered.
    const PromptProject document = read_prompt_project_document_param(payload);
    const std::string target = read_required_string(payload, "target");
    return prompt_project_impact(document, target);
}

// Shares no reading helper with the value form. The two must keep the same reading order, or a
// payload with two faults would get a different error from each.
void op_promptproject_impact_text(Storage&, const json::Value& payload, std::string& out) {
    const PromptProject document = read_prompt_project_document_param(payload);
    const std::string target = read_required_string(payload, "target");
    write_prompt_project_impact(out, document, target);
}

// ---- export, master prompt and diagram layout ----

namespace {

// Builds the file list for both export forms. The snapshot is a local of this function, so it is
// held until the package has been built.
std::vector<ExportFile> export_from_payload(Storage& storage, const json::Value& payload) {
    const std::string id = read_required_string(payload, "prompt_project_id");
    // The document and its project's mockups as one committed state.
    const ReadSnapshot snapshot(storage);
    // Loaded after the snapshot is opened, as are the mockups below; an earlier load could pair
    // this document with mockups written in between.
    const PromptProject document = load_prompt_project(storage, id);
    // Stays empty for a document without a project, and the package is then built with no mockups.
    std::vector<Mockup> mockups;
    // Without a project the listing would hold the mockups of every project.
    if (!document.project_id.empty()) {
        for (const MockupSummary& summary : list_mockups(storage, document.project_id)) {
            try {
                // get_mockup runs before push_back, so a failed load adds nothing and the others
                // keep the listing's order: of three mockups whose second fails, the first and
                // third remain. Only a CoreError is skipped; other exceptions end the export.
                mockups.push_back(get_mockup(storage, summary.id));
            } catch (const CoreError&) {
                // A mockup that no longer loads costs only its own file.
            }
        }
    }
    return build_export_package(document, mockups);
}

}  // namespace

json::Value op_promptproject_export(Storage& storage, const json::Value& payload) {
    const std::vector<ExportFile> files = export_from_payload(storage, payload);
    json::Value reply = json::Value::object();
    reply["count"] = files.size();
    reply["files"] = export_files_to_value(files);
    return reply;
}

void op_promptproject_export_text(Storage& storage, const json::Value& payload, std::string& out) {
    // The files' texts are written where they stand, not copied into a value.
    const std::vector<ExportFile> files = export_from_payload(storage, payload);
    // The keys are written by hand in sorted order, count before files. Two files give
    // {"count":2,"files": followed by the list and the closing brace. A new member has to be put
    // in at its sorted place.
    out += R"({"count":)";
    json::write_sorted(out, files.size());
    out += R"(,"files":)";
    write_export_files(out, files);
    out += '}';
}

json::Value op_promptproject_master_prompt(Storage&, const json::Value& payload) {
    json::Value reply = json::Value::object();
    reply["text"] = render_master_prompt(read_prompt_project_document_param(payload));
    return reply;
}

json::Value op_promptproject_layout_diagram(Storage&, const json::Value& payload) {
    // The layout works on a JSON value, so the record is turned into one here and the result is
    // read back into a record below.
    const json::Value document = prompt_project_to_value(read_prompt_project_document_param(payload));
    const std::string diagram_id = read_optional_string(payload, "diagram_id");
    std::optional<json::Value> laid_out = layout_prompt_project_diagram(document, diagram_id);
    // An empty optional becomes an error, not a reply with the unchanged document.
    if (!laid_out) throw no_diagrams_error();
    PromptProject changed;
    try {
        // The laid-out value goes through the same decoder as an incoming document, so the reply
        // is written from a record like the other document replies. A result that does not decode
        // ends as the invalid-document error.
        changed = read_prompt_project_value(*laid_out);
    } catch (const json::DecodeError& error) {
        throw invalid_prompt_project_error(error.what());
    }
    json::Value reply = json::Value::object();
    reply["document"] = prompt_project_reply_to_value(changed);
    return reply;
}

// ---- assistant and build plan ----

namespace {

// Serves both propose and apply_proposal, so they accept and refuse the same proposals. A missing
// member and one that does not decode give different errors, and the second carries the decoder's
// reason.
Proposal read_proposal_param(const json::Value& payload) {
    const json::Value* proposal = find_member(payload, "proposal");
    if (proposal == nullptr) throw missing_proposal_error();
    try {
        return read_prompt_project_proposal(*proposal);
    } catch (const json::DecodeError& error) {
        throw invalid_proposal_error(error.what());
    }
}

}  // namespace

json::Value op_promptproject_propose(Storage&, const json::Value& payload) {
    const PromptProject document = read_prompt_project_document_param(payload);
    const Proposal proposal = read_proposal_param(payload);
    return proposal_preview_to_value(preview_assist_proposal(document, proposal));
}

json::Value op_promptproject_apply_proposal(Storage&, const json::Value& payload) {
    const PromptProject document = read_prompt_project_document_param(payload);
    const Proposal proposal = read_proposal_param(payload);
    // The document read above is const and stays as it was; the merged state is in
    // applied.document, which is what the reply has to carry.
    AppliedProposal applied = apply_assist_proposal(document, proposal);
    json::Value reply = json::Value::object();
    reply["changes"] = proposal_changes_to_value(applied.changes);
    reply["document"] = prompt_project_reply_to_value(applied.document);
    reply["findings"] = string_list_to_value(applied.findings);
    return reply;
}

// Reads document, module and target_id in that order, so the first bad one decides the error.
json::Value op_promptproject_context(Storage&, const json::Value& payload) {
    const PromptProject document = read_prompt_project_document_param(payload);
    const std::string module = read_required_string(payload, "module");
    return build_assistant_context(document, module, read_string_or_absent(payload, "target_id"));
}

json::Value op_promptproject_seed_tasks(Storage&, const json::Value& payload) {
    json::Value reply = json::Value::object();
    reply["tasks"] = build_task_list_to_value(seed_build_tasks(read_prompt_project_document_param(payload)));
    return reply;
}

void op_promptproject_seed_tasks_text(Storage&, const json::Value& payload, std::string& out) {
    // A plan of thousands of tasks is written straight from its records.
    const std::vector<BuildTask> tasks = seed_build_tasks(read_prompt_project_document_param(payload));
    // The tasks are complete before this first append, so a failure while reading the document or
    // seeding leaves out untouched.
    out += R"({"tasks":)";
    write_build_task_list(out, tasks);
    out += '}';
}

json::Value op_promptproject_derive_components(Storage&, const json::Value& payload) {
    json::Value reply = json::Value::object();
    reply["components"] = component_list_to_value(
        derive_prompt_project_components(read_prompt_project_document_param(payload)));
    return reply;
}

void op_promptproject_derive_components_text(Storage&, const json::Value& payload, std::string& out) {
    // Derived in full before anything is appended, for the same reason as the task list: a failure
    // must not leave half a reply in out.
    const std::vector<Component> components =
        derive_prompt_project_components(read_prompt_project_document_param(payload));
    out += R"({"components":)";
    write_component_list(out, components);
    out += '}';
}

// Takes a project_id and no document, and hands on the storage because the call may have to store
// a first prompt project.
json::Value op_promptproject_from_project(Storage& storage, const json::Value& payload) {
    const std::string project_id = read_required_string(payload, "project_id");
    ProjectPromptProject found = prompt_project_from_project(storage, project_id);
    json::Value reply = json::Value::object();
    reply["created"] = found.created;
    reply["prompt_project"] = prompt_project_reply_to_value(found.document);
    return reply;
}

}  // namespace vx
