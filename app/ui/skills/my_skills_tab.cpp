/*
 * Shows the user's skills as a list of cards: each refresh() replaces the whole list with what the
 * state reports, and a click on a card hands its id back to the state to be opened.
 */
#include "ui/skills/my_skills_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/skills_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/skills/skill_card_list.h"
#include "ui/skills/skill_labels.h"
#include "ui/skills/skill_widgets.h"

namespace vx::app {

MySkillsTab::MySkillsTab(SkillsViewState* state, QWidget* parent)
    : SkillsTab(state, parent), cards_(new SkillCardList(QStringLiteral("skillsMineCards"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list is created without a parent; adding it to the layout makes the tab its owner.
    layout->addWidget(cards_);
    connect(cards_, &SkillCardList::skillClicked, this, [this](const QString& id) { state_->openSkill(id); });
}

void MySkillsTab::refresh() {
    cards_->setSkills(state_->mySkills());
}

}  // namespace vx::app
