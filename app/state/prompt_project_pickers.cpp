// What the prompt-project screen's pickers offer and show, read from the
// core: the project's mockups, one mockup's document and the skill catalogue.
#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "state/core_not_open.h"
#include "state/prompt_project_view_state.h"

namespace vx::app {
namespace {

VermiluxCore& openCore(VermiluxCore* core) {
    if (!core) refuseWithoutCore();
    return *core;
}

}  // namespace

QList<MockupSummary> PromptProjectViewState::projectMockups() const {
    QString projectId;
    if (promptProject_) {
        projectId = promptProject_->projectId;
    } else if (app_->project()) {
        projectId = app_->project()->id;
    }
    return openCore(core()).listMockups(projectId);
}

Mockup PromptProjectViewState::mockup(const QString& mockupId) const {
    return openCore(core()).getMockup(mockupId);
}

QList<SkillSummary> PromptProjectViewState::skillCatalogue() const {
    return openCore(core()).listSkills();
}

}  // namespace vx::app
