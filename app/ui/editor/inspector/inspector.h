// The side panel at the right of the editor: the node inspector while a node
// is selected, else the connection inspector while a connection is, else the
// blueprint inspector. It keeps no copy of the blueprint: every edit goes at
// once to the editor controller, and every notification redraws it.
#pragma once

#include <QWidget>

class QStackedWidget;

namespace vx::app {

class AppState;
class BlueprintInspector;
class ConnectionInspector;
class EditorController;
class NodeInspector;

class Inspector : public QWidget {
    Q_OBJECT
public:
    Inspector(EditorController* controller, AppState* state, QWidget* parent);

    NodeInspector* nodeInspector() const { return node_; }
    void refresh();

signals:
    // The blueprint page's "Resolve the model".
    void resolveRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    EditorController* controller_;
    QStackedWidget* pages_ = nullptr;
    BlueprintInspector* blueprint_ = nullptr;
    ConnectionInspector* connection_ = nullptr;
    NodeInspector* node_ = nullptr;
    // What the fields showed at the last refresh; another element, or a
    // blueprint replaced by the stored one, shows every field afresh.
    QString shownKey_;
    quint64 shownReplacements_ = 0;
};

}  // namespace vx::app
