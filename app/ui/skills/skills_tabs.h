// The five tabs of the skills screen. Each shows the screen's state and
// hands the user's actions to it; `refresh` follows the state after a change.
#pragma once

#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace vx::app {

class FilterDropdown;
class SkillCardList;
class SkillsViewState;

class SkillsTab : public QWidget {
public:
    SkillsTab(SkillsViewState* state, QWidget* parent) : QWidget(parent), state_(state) {}
    virtual void refresh() = 0;

protected:
    SkillsViewState* state_;
};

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

// Tab 1: the import and add buttons over the source cards.
class SourcesTab : public SkillsTab {
public:
    SourcesTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;

private:
    QVBoxLayout* rows_;
};

// Tab 2: the new-collection row over the collection cards.
class CollectionsTab : public SkillsTab {
public:
    CollectionsTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;

private:
    QVBoxLayout* rows_;
};

// Tab 3: the listed skills that are not removed.
class MySkillsTab : public SkillsTab {
public:
    MySkillsTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;
    SkillCardList* cards() const { return cards_; }

private:
    SkillCardList* cards_;
};

// Tab 4: the activity log.
class ActivityTab : public SkillsTab {
public:
    ActivityTab(SkillsViewState* state, QWidget* parent);
    void refresh() override;

private:
    QVBoxLayout* rows_;
};

}  // namespace vx::app
