// The card of one domain expert in the studio's Experts tab.
#pragma once

#include "model/expert.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioViewState;

class StudioExpertCard : public StudioCard {
public:
    StudioExpertCard(const DomainExpert& expert, StudioViewState* state, QWidget* parent = nullptr);

    const DomainExpert& expert() const { return expert_; }

    static constexpr int kHeight = 224;

private:
    DomainExpert expert_;
};

}  // namespace vx::app
