// The studio's sheet of one skill: what it gives, where it fits, what it
// does and its provenance, with the wizard's start from it.
#pragma once

#include <optional>

#include "model/skill.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioViewState;

class StudioSkillDialog : public StudioDialog {
public:
    StudioSkillDialog(QWidget* parent, const SkillSummary& skill, const std::optional<SkillDetail>& detail);

    // Asks the core for the detail first (a failure leaves it out), opens the
    // dialog modally; "Start a project from this skill" closes it, then
    // starts the wizard.
    static void open(QWidget* parent, const SkillSummary& skill, StudioViewState* state);

    static constexpr QSize kSize{620, 420};
};

}  // namespace vx::app
