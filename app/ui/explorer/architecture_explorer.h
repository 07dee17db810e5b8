// The workspace screen with one card per blueprint of the open project: its
// revision, counts of entities, screens, processes, mockups and
// dependencies, and chips for its entity, screen and process nodes, which a
// search narrows by name. A chip opens its blueprint with the node selected.
// The blueprints are read off the window, and again only when their
// revision changed.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "state/blueprint_overview.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vx::app {

class AppState;
class BlueprintCard;

class ArchitectureExplorer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxChips = BlueprintOverview::kMaxChips;

    explicit ArchitectureExplorer(AppState* state, QWidget* parent = nullptr);

    const QString& query() const { return query_; }
    void refresh();
    // Opens the node's blueprint when another is open, then selects the node.
    void _openNode(const QString& blueprintId, const QString& nodeId);

protected:
    void changeEvent(QEvent* event) override;

private:
    AppState* state_;
    QString query_;
    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    QList<BlueprintCard*> cards_;
    QLabel* empty_ = nullptr;
    // Shown while blueprints are read for their cards.
    QLabel* loading_ = nullptr;
};

}  // namespace vx::app
