// The skills screen's sources tab.
#pragma once

#include "ui/skills/skills_tab.h"

class QVBoxLayout;

namespace vx::app {

// Tab 1: the import and add buttons over the source cards.
class SourcesTab : public SkillsTab {
public:
    SourcesTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;

private:
    QVBoxLayout* rows_;
};

}  // namespace vx::app
