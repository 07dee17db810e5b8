// One skill of the studio's Skills tab: initial, name, description, status
// and publisher chips; a click opens the skill's dialog.
#pragma once

#include "model/skill.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioViewState;

class StudioSkillRow : public StudioCard {
public:
    StudioSkillRow(const SkillSummary& skill, StudioViewState* state, QWidget* parent = nullptr);

    const SkillSummary& skill() const { return skill_; }

    // The publisher chip's text for an origin, empty when none applies.
    static QString publisherOf(const QString& origin);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SkillSummary skill_;
    StudioViewState* state_;
};

}  // namespace vx::app
