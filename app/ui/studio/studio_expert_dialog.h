// The profile of one domain expert: bio, what it does, its skills, pieces,
// mockups and pending decisions, with the wizard's start.
#pragma once

#include "model/expert.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioViewState;

class StudioExpertDialog : public StudioDialog {
public:
    StudioExpertDialog(QWidget* parent, const DomainExpert& expert, StudioViewState* state);

    // Opens the dialog modally; "Create project with" closes it first, then
    // starts the wizard.
    static void open(QWidget* parent, const DomainExpert& expert, StudioViewState* state);

    static constexpr QSize kSize{640, 440};
};

}  // namespace vx::app
