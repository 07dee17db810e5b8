// The skills screen's my-skills tab.
#pragma once

#include "ui/skills/skills_tab.h"

namespace vx::app {

class SkillCardList;

// Tab 3: the listed skills that are not removed.
class MySkillsTab : public SkillsTab {
public:
    MySkillsTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;
    SkillCardList* cards() const { return cards_; }

private:
    SkillCardList* cards_;
};

}  // namespace vx::app
