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
#include <atomic>
#include <memory>

#include "services/vpp_package/validation.h"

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
    void setAssetLoader(VppAssetLoader loader) { loadAsset_ = std::move(loader); }
    bool importing() const { return importing_; }

    // A package file imported off the UI thread.
    struct ImportOutcome;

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
    // Reads, checks and writes the package on a worker; finishImport then
    // opens the new project or says why there is none.
    void runImport(const QString& file);
    void finishImport(const ImportOutcome& outcome);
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
    bool importing_ = false;
    VppAssetLoader loadAsset_;
    // Set when the view goes, for an import still reading.
    std::shared_ptr<std::atomic<bool>> dropped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vx::app
