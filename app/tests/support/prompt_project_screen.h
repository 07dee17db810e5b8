// The design-document screen on a prompt project made from `document` in the
// demo project of a started DemoEditor, shown offscreen at 1440 x 900 and
// active: what the screen's tests start from. Null when it could not show.
#pragma once

#include <QString>
#include <memory>

#include "common/wire_enum.h"
#include "support/demo_editor.h"
#include "ui/promptproject/prompt_project_view.h"

namespace vx::app::testing {

std::unique_ptr<PromptProjectView> showPromptProject(VermiluxCore& core, DemoEditor& demo,
                                                     const Json& document, QString& promptProjectId);

}  // namespace vx::app::testing
