// The side panel beside the blueprint editor. Model lists the open project's
// blueprints and, under the open one, its leaf nodes; Files shows the
// project's folder on disk as a tree, or lets the user choose one.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "services/project_files.h"
#include "state/project_file_tree.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace vx::app {

class AppState;
class EditorController;
class ElidedLabel;
class ExplorerRow;

class SolutionExplorer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxNodes = 40;

    explicit SolutionExplorer(AppState* state, QWidget* parent = nullptr);
    ~SolutionExplorer() override;

    int tab() const { return tab_; }
    void setTab(int tab);
    // The brief's folder of the open blueprint, else the project's path.
    QString _projectFolder() const;
    // Lists the folder on a worker; a result is dropped when a newer reload
    // started or the panel went away.
    void _reloadFiles();
    void _elegirCarpeta();
    const std::optional<QList<FileEntry>>& entries() const { return entries_; }
    const std::optional<QString>& loadError() const { return loadError_; }

signals:
    // A reload ended (its result shown, or dropped).
    void filesLoaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // Follows the open blueprint's own changes, which the application state
    // does not announce (a node the model doctor or a change set added).
    void watchEditor();
    void refreshModel();
    void refreshFiles();
    void openBlueprint(const QString& blueprintId);

    AppState* state_;
    QPointer<EditorController> watched_;
    QMetaObject::Connection editorChanges_;
    int tab_ = 0;
    std::optional<QList<FileEntry>> entries_;
    std::optional<QString> loadError_;
    quint64 reloads_ = 0;
    QString treeShownFor_;

    QPushButton* modelTab_ = nullptr;
    QPushButton* filesTab_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    ElidedLabel* heading_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<ExplorerRow*> rows_;
    QLabel* help_ = nullptr;
    QStackedWidget* filesPages_ = nullptr;
    QLabel* noFolderText_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLabel* error_ = nullptr;
    ElidedLabel* folderPath_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace vx::app
