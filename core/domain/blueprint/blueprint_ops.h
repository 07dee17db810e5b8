// The op bindings of the blueprint area: blueprint.*, changeset.* and
// component.*, with the reader of the payload's blueprint document.
#pragma once

#include <string>

#include "domain/blueprint/blueprint.h"
#include "domain/common/issue.h"
#include "domain/store/storage.h"

namespace vx {

// The blueprint document of the member "document": "Falta el campo 'document'"
// when it is missing, "invalid document: {}" when it does not read.
Document read_blueprint_document_param(const Value& payload);

Value op_blueprint_create(Storage& storage, const Value& payload);
Value op_blueprint_delete(Storage& storage, const Value& payload);
Value op_blueprint_export(Storage& storage, const Value& payload);
Value op_blueprint_get(Storage& storage, const Value& payload);
Value op_blueprint_get_version(Storage& storage, const Value& payload);
Value op_blueprint_import(Storage& storage, const Value& payload);
Value op_blueprint_list_versions(Storage& storage, const Value& payload);
Value op_blueprint_save(Storage& storage, const Value& payload);

// The ops above that answer with a blueprint, writing the reply data as text
// (the bytes of the compact sorted form of their values).
void op_blueprint_create_text(Storage& storage, const Value& payload, std::string& out);
void op_blueprint_get_text(Storage& storage, const Value& payload, std::string& out);
void op_blueprint_get_version_text(Storage& storage, const Value& payload, std::string& out);
void op_blueprint_import_text(Storage& storage, const Value& payload, std::string& out);
void op_blueprint_save_text(Storage& storage, const Value& payload, std::string& out);
// blueprint.save with its document already read: `payload` holds the other
// members. Answers as op_blueprint_save_text does for the whole payload.
void op_blueprint_save_document_text(Storage& storage, const Value& payload, Document document,
                                     std::string& out);

Value op_blueprint_validate(Storage& storage, const Value& payload);
json::Value op_blueprint_autofix_plan(Storage& storage, const json::Value& payload);

json::Value op_blueprint_apply_changeset(Storage& storage, const json::Value& payload);
json::Value op_changeset_preview(Storage& storage, const json::Value& payload);

json::Value op_component_propose(Storage& storage, const json::Value& payload);
json::Value op_component_approve_proposal(Storage& storage, const json::Value& payload);
json::Value op_component_reject_proposal(Storage& storage, const json::Value& payload);
json::Value op_component_context(Storage& storage, const json::Value& payload);

}  // namespace vx
