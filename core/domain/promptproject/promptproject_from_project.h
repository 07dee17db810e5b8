// A project's prompt project: the newest one it has, or a first one built from
// the project, its newest blueprint (graph, metadata and planning brief) and
// its mockups, and stored. It reads the project, blueprint and mockup stores,
// as an op binding does.
#pragma once

#include <string_view>

#include "domain/promptproject/promptproject.h"
#include "domain/store/storage.h"

namespace vx {

struct ProjectPromptProject {
    PromptProject document;
    // True when this call built and stored it.
    bool created = false;
};

// NotFound "Project not found" for an empty id or one without a row; the
// stores' errors as they are. Only the creation writes.
ProjectPromptProject prompt_project_from_project(Storage& storage, std::string_view project_id);

}  // namespace vx
