// The megaprompt page: the master prompt of the draft as formatted Markdown,
// with copy, save-and-export and re-evaluation, and the findings.
#pragma once

class QVBoxLayout;

namespace vx::app {
class PromptProjectViewState;
}

namespace vx::app::pp {

void megapromptPage(PromptProjectViewState& state, QVBoxLayout* layout);

}  // namespace vx::app::pp
