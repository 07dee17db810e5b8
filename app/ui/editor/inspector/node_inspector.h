// The inspector's page for the selected node: a header with the kind, name,
// id and delete button, the pending-proposal banner, and four tabs
// (identity, specification, pseudocode, dependencies) whose choice stays
// when another node is selected.
#pragma once

#include <QWidget>

#include "model/spec.h"

class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace vx::app {

class AppState;
class DependenciesTab;
class EditorController;
class ElidedLabel;
class IdentityTab;
class ProposalBanner;
class PseudocodeTab;
class SpecTab;
struct BlueprintNode;

class NodeInspector : public QWidget {
    Q_OBJECT
public:
    enum Tab { identity, specification, pseudocode, dependencies };

    NodeInspector(EditorController* controller, AppState* state, QWidget* parent);

    void refresh(const BlueprintNode& node, bool force);
    QTabBar* tabs() const { return _tabs; }

private:
    // Attaches the working spec to the node and stores it in the controller.
    void commit();
    void refreshPage(const BlueprintNode& node, bool force);

    EditorController* controller_;
    QString nodeId_;
    // What both spec tabs edit: the node's spec, or a default one until the
    // first change attaches it.
    ComponentSpec working_;
    QLabel* kindIcon_ = nullptr;
    QString kindIconKey_;
    ElidedLabel* name_ = nullptr;
    ElidedLabel* subtitle_ = nullptr;
    QToolButton* delete_ = nullptr;
    ProposalBanner* banner_ = nullptr;
    QTabBar* _tabs = nullptr;
    QStackedWidget* pages_ = nullptr;
    IdentityTab* identity_ = nullptr;
    SpecTab* spec_ = nullptr;
    PseudocodeTab* pseudocode_ = nullptr;
    DependenciesTab* dependencies_ = nullptr;
};

}  // namespace vx::app
