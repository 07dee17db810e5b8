// The editor's top bar: back to the projects, the breadcrumb of containers,
// the level chip, the editing tools, the blueprint menu and the save button.
// It acts on the controller it is given; what reaches beyond the controller
// (saving, validating, files, switching blueprints) goes out as signals.
#pragma once

#include <QFrame>
#include <QString>
#include <memory>

namespace vx::app {

class AppState;
class EditorController;

class EditorTopBar : public QFrame {
    Q_OBJECT
public:
    EditorTopBar(AppState* state, QWidget* parent);
    ~EditorTopBar() override;

    // The controller shown; null while no blueprint is open.
    void setController(EditorController* controller);
    // Reads the controller again; only while one is set.
    void refresh();

signals:
    void saveRequested();
    void validateRequested();
    void importRequested();
    void exportRequested();
    void blueprintChosen(const QString& blueprintId);
    void newBlueprintRequested();

private:
    struct Ui;

    void populateBlueprintMenu();

    AppState* state_;
    EditorController* controller_ = nullptr;
    std::unique_ptr<Ui> ui_;
};

}  // namespace vx::app
