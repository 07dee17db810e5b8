// The master prompt: one Spanish Markdown document that tells a coding agent
// what to build from a prompt-project design and how to proceed.
#pragma once

#include <string>

#include "domain/promptproject/promptproject.h"

namespace vx {

// Reads only the document; never fails.
std::string render_master_prompt(const PromptProject& document);

}  // namespace vx
