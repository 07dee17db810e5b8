#include "domain/promptproject/promptproject_ops.h"

#include "domain/common/payload.h"

namespace vx {

PromptProject read_prompt_project_document_param(const json::Value& payload) {
    const json::Value* document = find_member(payload, "document");
    if (document == nullptr) throw missing_document_field_error();
    try {
        return read_prompt_project_value(*document);
    } catch (const json::DecodeError& error) {
        throw invalid_prompt_project_error(error.what());
    }
}

json::Value op_promptproject_import_document(Storage&, const json::Value& payload) {
    json::Value reply = json::Value::object();
    reply["document"] = prompt_project_reply_to_value(read_prompt_project_document_param(payload));
    return reply;
}

}  // namespace vx
