// The connections segment: what the saved connections are for, the add
// button and one card per connection, rebuilt whenever the store changes.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vx::app {

class EnvironmentStore;
struct EnvironmentConnection;

class ConnectionsTab : public QWidget {
    Q_OBJECT
public:
    ConnectionsTab(EnvironmentStore* store, QWidget* parent);

    void refresh();
    // The kind chooser, then the editor for the chosen kind.
    void _addConnection();

protected:
    void changeEvent(QEvent* event) override;

private:
    void test(const EnvironmentConnection& connection);

    EnvironmentStore* store_;
    QVBoxLayout* rows_;
};

}  // namespace vx::app
