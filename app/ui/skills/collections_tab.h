// The skills screen's collections tab.
#pragma once

#include "ui/skills/skills_tab.h"

class QVBoxLayout;

namespace vx::app {

// Tab 2: the new-collection row over the collection cards.
class CollectionsTab : public SkillsTab {
public:
    CollectionsTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;

private:
    QVBoxLayout* rows_;
};

}  // namespace vx::app
