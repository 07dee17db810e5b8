// The project-templates screen: the gallery of the template library with its
// search, type chips, import and sync, a card per template, the review
// dialog and the start of the template wizard. It shows
// ProjectTemplatesViewState.
//
// Object names for tests: "templates-search", "templates-import",
// "templates-sync", "templates-sync-status", "templates-type-all",
// "templates-type-<type>", "templates-grid", and per card
// "template-card-<id>", "template-review-<id>", "template-use-<id>".
#pragma once

#include <QWidget>
#include <memory>

#include "state/project_templates_view_state.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTimer;

namespace vx::app {

class AppState;
class Spinner;

class ProjectTemplatesView : public QWidget {
    Q_OBJECT
public:
    ProjectTemplatesView(AppState* state, QWidget* parent = nullptr,
                         const TemplateLibrarySources& sources = {});
    ~ProjectTemplatesView() override;

    ProjectTemplatesViewState* state() const { return state_.get(); }

    // The review dialog of a template; false when it could not open.
    bool openReview(const ProjectTemplate& projectTemplate);
    void useTemplate(const ProjectTemplate& projectTemplate);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fillGrid();
    void importTemplate();
    QWidget* card(const ProjectTemplate& projectTemplate, int width);
    int columns() const;

    AppState* appState_;
    std::unique_ptr<ProjectTemplatesViewState> state_;
    QStackedLayout* pages_;
    Spinner* loading_;
    QLabel* loadError_;
    QWidget* gallery_;
    QLabel* title_;
    QLabel* intro_;
    QLineEdit* search_;
    QPushButton* import_;
    // Turns the import button's busy mark while an import runs.
    QTimer* importTurn_;
    int importAngle_ = 0;
    QPushButton* sync_;
    // The same for the sync button while a sync runs.
    QTimer* syncTurn_;
    int syncAngle_ = 0;
    QLabel* status_;
    QHBoxLayout* chips_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QLabel* empty_;
    int shownColumns_ = 0;
};

}  // namespace vx::app
