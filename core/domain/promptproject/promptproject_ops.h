// The op bindings of the prompt-project area, with the reader of the payload's
// prompt-project document.
#pragma once

#include <cstddef>
#include <string>

#include "domain/promptproject/promptproject.h"
#include "domain/store/storage.h"
#include "json/json.h"

namespace vx {

// Each item of a document list grows many times over in the record and in the
// reply, so a longer list is refused before the document is read.
inline constexpr std::size_t kMaxDocumentListItems = 100000;
// invalid_argument "invalid promptproject document: a list holds {n} items
// (at most 100000)".
CoreError long_document_list_error(std::size_t items);

// The document of the member "document", or the given one
// (GivenDocument<PromptProject>): "Falta el campo 'document'" when it is
// missing, "invalid promptproject document: {}" when it does not read (a null
// included).
PromptProject read_prompt_project_document_param(const json::Value& payload);
// Whether the payload has a member "document", or a given document
// (GivenDocument<PromptProject>) stands in for it.
bool has_prompt_project_document_param(const json::Value& payload);

// promptproject.import_document: the document read by the reading rules and
// answered whole as {"document": ...}; nothing is stored.
json::Value op_promptproject_import_document(Storage& storage, const json::Value& payload);
// Each op with a _text twin answers through it the same reply as compact
// sorted text, written from its records.
void op_promptproject_import_document_text(Storage& storage, const json::Value& payload, std::string& out);

// ---- store, evaluation, graph and impact ----

json::Value op_promptproject_create(Storage& storage, const json::Value& payload);
void op_promptproject_create_text(Storage& storage, const json::Value& payload, std::string& out);
json::Value op_promptproject_get(Storage& storage, const json::Value& payload);
void op_promptproject_get_text(Storage& storage, const json::Value& payload, std::string& out);
json::Value op_promptproject_list(Storage& storage, const json::Value& payload);
json::Value op_promptproject_save(Storage& storage, const json::Value& payload);
void op_promptproject_save_text(Storage& storage, const json::Value& payload, std::string& out);
json::Value op_promptproject_delete(Storage& storage, const json::Value& payload);
json::Value op_promptproject_versions(Storage& storage, const json::Value& payload);
json::Value op_promptproject_restore(Storage& storage, const json::Value& payload);
void op_promptproject_restore_text(Storage& storage, const json::Value& payload, std::string& out);
// These three read only the payload's document; the database is not touched.
json::Value op_promptproject_evaluate(Storage& storage, const json::Value& payload);
void op_promptproject_evaluate_text(Storage& storage, const json::Value& payload, std::string& out);
json::Value op_promptproject_graph(Storage& storage, const json::Value& payload);
void op_promptproject_graph_text(Storage& storage, const json::Value& payload, std::string& out);
json::Value op_promptproject_impact(Storage& storage, const json::Value& payload);
void op_promptproject_impact_text(Storage& storage, const json::Value& payload, std::string& out);

// ---- export, master prompt and diagram layout ----

// The package of the stored prompt project with the loadable stored mockups
// of its project, as {"count", "files"}; nothing is stored.
json::Value op_promptproject_export(Storage& storage, const json::Value& payload);
void op_promptproject_export_text(Storage& storage, const json::Value& payload, std::string& out);
// {"text": the master prompt of the payload's document}.
json::Value op_promptproject_master_prompt(Storage& storage, const json::Value& payload);
// {"document": the payload's document with its diagrams (or the one named by
// diagram_id) laid out on the grid}; nothing is stored.
json::Value op_promptproject_layout_diagram(Storage& storage, const json::Value& payload);

// ---- assistant and build plan ----

// Both read `document`, then `proposal` ("Missing 'proposal'", "invalid
// proposal: {}"); propose answers the preview, apply_proposal the merged
// document with its changes and findings. Nothing is stored.
json::Value op_promptproject_propose(Storage& storage, const json::Value& payload);
json::Value op_promptproject_apply_proposal(Storage& storage, const json::Value& payload);
// `document`, `module` and an optional text `target_id`.
json::Value op_promptproject_context(Storage& storage, const json::Value& payload);
json::Value op_promptproject_seed_tasks(Storage& storage, const json::Value& payload);
void op_promptproject_seed_tasks_text(Storage& storage, const json::Value& payload, std::string& out);
json::Value op_promptproject_derive_components(Storage& storage, const json::Value& payload);
void op_promptproject_derive_components_text(Storage& storage, const json::Value& payload, std::string& out);
// {"prompt_project", "created"}: the project's newest prompt project, or a
// first one made and stored.
json::Value op_promptproject_from_project(Storage& storage, const json::Value& payload);

}  // namespace vx
