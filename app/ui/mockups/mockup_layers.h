// The layer list of the open mockup: one row per node in drawing order (back
// to front), indented by depth, with a layers or square icon, the name and an
// eye that shows whether the node is hidden. A tap selects the node.
#pragma once

#include <QList>
#include <QWidget>

#include "state/mockups_view_state.h"

class QVBoxLayout;

namespace vx::app {

class MockupLayers : public QWidget {
    Q_OBJECT
public:
    explicit MockupLayers(MockupsViewState* state, QWidget* parent = nullptr);

    // The rows shown, in order.
    const QList<MockupsViewState::LayerRow>& rows() const { return rows_; }
    // The left indent of a row of that depth.
    static int indentOf(int depth) { return depth * 12 + 10; }

private:
    void refresh();

    MockupsViewState* state_;
    QVBoxLayout* column_;
    QList<MockupsViewState::LayerRow> rows_;
    QList<QWidget*> rowWidgets_;
    std::optional<QString> highlighted_;
};

}  // namespace vx::app
