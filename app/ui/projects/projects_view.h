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

class QLabel;
class QPushButton;
class QScrollArea;

namespace vx::app {

class AppState;
struct Project;

class ProjectsView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsView(AppState* state, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void retranslate();
    void openProject(const QString& projectId);
    void deleteProject(const Project& project);

    AppState* state_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* importButton_;
    QPushButton* newButton_;
    QLabel* empty_;
    QScrollArea* scroll_;
    QWidget* grid_;
};

}  // namespace vx::app
