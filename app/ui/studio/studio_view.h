// The studio: experts, skills, code pieces, prefab mockups and graphic
// resources behind one search field and a bar of four facet rows. The cards
// are made once per load; a keystroke only shows, hides and re-flows them,
// so the field keeps its focus.
//
// Object names for tests: "studioView", "studioTitle", "studioSearch", "studioTemplates",
// "studioTab<i>", "studioClearFilters", "studioNote", "studioError",
// "studioEmpty<i>", the facet bar's "studioFacetChip" and "studioFacetMore",
// and each card's own names.
#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "state/studio_view_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;

namespace vx::app {

class AppState;
class ElidedLabel;
class Spinner;
class StudioFacetBar;
class StudioGrid;

class StudioView : public QWidget, public StudioHost {
    Q_OBJECT
public:
    explicit StudioView(AppState* app, QWidget* parent = nullptr, StudioViewState::Loaders loaders = {});
    ~StudioView() override;

    StudioViewState* state() const { return state_.get(); }
    // The grids of the Experts, Pieces and Mockups tabs (0, 2, 3).
    StudioGrid* grid(int tab) const;
    // The skill rows and resource rows on show or hidden.
    QList<QWidget*> skillRows() const;
    QList<QWidget*> resourceRows() const;
    bool wide() const { return wide_; }
    // The body of the current tab.
    QWidget* currentPage() const;

    // StudioHost.
    void showMessage(const QString& message) override;
    void startWizard(const StudioWizardStart& start) override;
    void openUrl(const QUrl& url) override;

    static constexpr int kWideFrom = 1000;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildFrame();
    void retranslate();
    void onChanged();
    void applyFilter();
    void buildCards();
    void buildSkillRows();
    void buildResourceRows();
    void applyWidth();
    QScrollArea* page(QWidget* content);

    AppState* app_;
    std::unique_ptr<StudioViewState> state_;
    QStackedLayout* stack_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* title_ = nullptr;
    ElidedLabel* subtitle_ = nullptr;
    QPushButton* templates_ = nullptr;
    QLineEdit* search_ = nullptr;
    StudioFacetBar* facetBar_ = nullptr;
    QList<QPushButton*> tabs_;
    QPushButton* clear_ = nullptr;
    QLabel* note_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QList<StudioGrid*> grids_;  // experts, pieces, mockups
    QList<QLabel*> empties_;    // per tab
    Spinner* skillsSpinner_ = nullptr;
    QVBoxLayout* skillList_ = nullptr;
    Spinner* resourcesSpinner_ = nullptr;
    QVBoxLayout* resourceList_ = nullptr;
    const StudioData* cardsFor_ = nullptr;
    std::unique_ptr<StudioMatchIndex> index_;  // of the catalogue the cards show
    const StudioFacetOptions* barFor_ = nullptr;
    int skillsFor_ = -1;
    const ResourceLibrary* resourcesFor_ = nullptr;
    std::optional<QString> resourcesFilteredFor_;  // the search the rows show
    bool wide_ = true;
};

}  // namespace vx::app
