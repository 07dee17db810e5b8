// The skills screen's catalogue tab.
#pragma once

#include "ui/skills/skills_tab.h"

class QLineEdit;
class QStackedWidget;

namespace vx::app {

class FilterDropdown;
class SkillCardList;

// Tab 0: the search field, the specialty and licence filters and the cards.
class CatalogTab : public SkillsTab {
public:
    CatalogTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;
    QLineEdit* search() const { return search_; }
    SkillCardList* cards() const { return cards_; }

private:
    QStackedWidget* pages_;
    QWidget* emptyPanel_ = nullptr;
    QLineEdit* search_;
    FilterDropdown* specialty_;
    FilterDropdown* license_;
    SkillCardList* cards_;
};

}  // namespace vx::app
