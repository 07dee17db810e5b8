// The projects list: a header with the create and import actions and a grid
// of project cards that open or delete a project.
//
// Object names for tests: "projectsEmpty" (the empty-list text), "projectsGrid"
// (the scroll area), "projectCard" (one per project, property "projectId"),
// inside a card "projectName", "projectDescription", "projectUpdated",
// "projectPath", "projectCardMenu" and the menu actions "projectOpen" and
// "projectDelete"; the header buttons "projectsImport" and "projectsNew".
#pragma once

#include <QList>
#include <QWidget>
#include "state/project_import.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace vx::app {

class AppState;
struct Project;

class ProjectsView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsView(AppState* state, QWidget* parent = nullptr);
    ~ProjectsView() override;

    // Where the package check reads its schemas; the app's assets by default.
    void setAssetLoader(VppAssetLoader loader) { import_->setAssetLoader(std::move(loader)); }
    bool importing() const { return import_->running(); }

    // Chooses a package and recreates its project (no second one while an
    // import runs).
    void _importVpp();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void retranslate();
    void openProject(const QString& projectId);
    void deleteProject(const Project& project);
    // Opens the imported project or says why there is none.
    void finishImport(const ProjectImportOutcome& outcome);
    void setImporting(bool importing);

    AppState* state_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* importButton_;
    QPushButton* newButton_;
    QLabel* empty_;
    QScrollArea* scroll_;
    QWidget* grid_;
    QTimer* spinner_;
    int spinnerAngle_ = 0;
    ProjectImport* import_;
};

}  // namespace vx::app
