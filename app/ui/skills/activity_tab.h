// The skills screen's activity tab.
#pragma once

#include "ui/skills/skills_tab.h"

class QVBoxLayout;

namespace vx::app {

// Tab 4: the activity log.
class ActivityTab : public SkillsTab {
public:
    ActivityTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;

private:
    QVBoxLayout* rows_;
};

}  // namespace vx::app
