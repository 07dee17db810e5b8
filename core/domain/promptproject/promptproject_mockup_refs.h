// A prompt project's list of mockup references, kept in step with the mockups
// that name it: the mockup op hands each written mockup to
// link_mockup_to_prompt_project inside the mockup's own transaction.
#pragma once

#include <string_view>

#include "domain/mockup/mockup_store.h"
#include "domain/store/storage.h"

namespace vx {

// Records the mockup in the prompt project its root's props name under
// "prompt_project_id"; runs inside the caller's transaction.
void link_mockup_to_prompt_project(Storage& storage, const Mockup& mockup);
// The prompt-project side of the link: loads the prompt project (its
// not_found ends the call), refuses one of another project, inserts or
// renames the mockup's reference and saves only when the list changed.
void save_mockup_reference(Storage& storage, std::string_view prompt_project_id, const Mockup& mockup);

}  // namespace vx
