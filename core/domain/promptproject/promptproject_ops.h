// The op bindings of the prompt-project area, with the reader of the payload's
// prompt-project document.
#pragma once

#include "domain/promptproject/promptproject.h"
#include "domain/store/storage.h"
#include "json/json.h"

namespace vx {

// The document of the member "document": "Falta el campo 'document'" when it
// is missing, "invalid promptproject document: {}" when it does not read (a
// null included).
PromptProject read_prompt_project_document_param(const json::Value& payload);

// promptproject.import_document: the document read by the reading rules and
// answered whole as {"document": ...}; nothing is stored.
json::Value op_promptproject_import_document(Storage& storage, const json::Value& payload);

}  // namespace vx
