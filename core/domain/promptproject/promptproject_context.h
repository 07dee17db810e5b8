// The assistant's context of one module of a prompt-project document: a digest
// of the identity and architecture, the lists the module's assistant needs to
// add without repeating what is there, and the record a target names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "domain/promptproject/promptproject.h"
#include "json/json.h"

namespace vx {

// {"module", "known_modules", "data"} for any module text, known or not; it
// cannot fail. Every text and list is copied whole.
json::Value build_assistant_context(const PromptProject& document, std::string_view module,
                                    const std::optional<std::string>& target_id);

}  // namespace vx
