// The node inspector's dependencies tab: the nodes this one depends on and
// those that use it, by connection, and the processes its pseudocode calls.
#pragma once

#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vx::app {

class EditorController;
class DependencyTile;
struct BlueprintNode;
struct Statement;

// The process names of every CALL, depth first in statement order, then-branch
// before else-branch, duplicates kept.
QStringList _collectCalls(const std::vector<Statement>& statements);

class DependenciesTab : public QScrollArea {
    Q_OBJECT
public:
    DependenciesTab(EditorController* controller, QWidget* parent);

    void refresh(const BlueprintNode& node);

private:
    struct Section {
        QLabel* title = nullptr;
        QLabel* empty = nullptr;
        QVBoxLayout* tiles = nullptr;
        QList<DependencyTile*> shown;
    };
    // Shows one tile per other end, reusing the tiles by position.
    void fill(Section& section, const QStringList& otherIds, const QList<int>& kinds);

    EditorController* controller_;
    Section dependsOn_;
    Section usedBy_;
    QVBoxLayout* callsLayout_ = nullptr;
    QList<QLabel*> calls_;
    QLabel* hint_ = nullptr;
};

}  // namespace vx::app
