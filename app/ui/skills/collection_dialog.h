// The members dialog of one collection: its skills, each removable at once,
// and the button that adds one more.
#pragma once

#include <memory>

#include "state/skill_detail_state.h"
#include "ui/skills/skill_widgets.h"

class QLabel;

namespace vx::app {

class CollectionDialog : public SkillDialog {
public:
    // Shows the dialog modally; a collection whose members cannot be read
    // shows why in the snack bar instead.
    static void open(QWidget* parent, VermiluxCore* core, const SkillCollectionInfo& collection);

    CollectionDialog(QWidget* parent, std::unique_ptr<CollectionMembersState> state);

private:
    void rebuild();
    void act(const std::function<void()>& action);

    std::unique_ptr<CollectionMembersState> state_;
    QLabel* count_;
    QWidget* rows_ = nullptr;
};

}  // namespace vx::app
