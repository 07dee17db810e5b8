// The card of one prefab mockup in the studio's Mockups tab, with "Add to
// project".
#pragma once

#include "model/mockup.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

class StudioViewState;

class StudioMockupCard : public StudioCard {
public:
    StudioMockupCard(const PrefabMockup& mockup, StudioViewState* state, QWidget* parent = nullptr);

    const PrefabMockup& mockup() const { return mockup_; }

    static constexpr int kHeight = 236;

private:
    PrefabMockup mockup_;
};

}  // namespace vx::app
