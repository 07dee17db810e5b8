// The build plan drawn from a prompt-project document: the build tasks seeded
// from its processes and the components derived from its architecture and
// components diagrams. Both are pure and never read the document's own tasks
// or components.
#pragma once

#include <vector>

#include "domain/promptproject/promptproject.h"

namespace vx {

// A foundation task, one task per process in order and a final delivery task.
std::vector<BuildTask> seed_build_tasks(const PromptProject& document);

// One component per distinct box slug of the architecture and components
// diagrams, with a "component:" link for every dependency edge between boxes.
std::vector<Component> derive_prompt_project_components(const PromptProject& document);

}  // namespace vx
