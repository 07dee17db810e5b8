/*
 * Switches between three pages, for a node, a connection or the whole blueprint, following the
 * controller's selection. All three are built up front and share one stack; each change signalled
 * by the controller runs refresh, which picks the page, decides whether its fields must be forced
 * to reload and refreshes that page alone. The decision compares the current subject and
 * replacement count with those of the previous run.
 */
#include "ui/editor/inspector/inspector.h"

#include <QEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "state/editor_controller.h"
#include "ui/editor/inspector/blueprint_inspector.h"
#include "ui/editor/inspector/connection_inspector.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/node_inspector.h"

namespace vx::app {

Inspector::Inspector(EditorController* controller, AppState* state, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("inspector"));
    setStyleSheet(inspectorStyle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0);  // the panel's left border stays visible
    pages_ = new QStackedWidget(this);
    blueprint_ = new BlueprintInspector(controller, pages_);
    connect(blueprint_, &BlueprintInspector::resolveRequested, this, &Inspector::resolveRequested);
    connection_ = new ConnectionInspector(controller, pages_);
    node_ = new NodeInspector(controller, state, pages_);
    pages_->addWidget(blueprint_);
    pages_->addWidget(connection_);
    pages_->addWidget(node_);
    column->addWidget(pages_);
    connect(controller, &EditorController::changed, this, &Inspector::refresh);
    // Fills the first page straight away, without waiting for the controller to signal a change.
    refresh();
}

void Inspector::refresh() {
    const BlueprintNode* node = controller_->selectedNode();
    // A selected node wins over a selected connection, and with neither the blueprint's page is
    // shown. The prefix in the key keeps a node and a connection with equal ids apart.
    const BlueprintConnection* connection = node ? nullptr : controller_->selectedConnection();
    const QString key = node         ? QStringLiteral("node:") + node->id
                        : connection ? QStringLiteral("connection:") + connection->id
                                     : QStringLiteral("blueprint:") + controller_->blueprint.id;
    const bool replaced = controller_->replacements != shownReplacements_;
    if (replaced) {
        // Keys still queued for a field were typed for the blueprint that is
        // gone: with no field focused they reach no field of the new one. Done
        // before the page changes, as hiding a focused field moves the focus on.
        QWidget* focused = window()->focusWidget();
        if (focused && isAncestorOf(focused)) focused->clearFocus();
    }
    // Moving from node n1 to n2 changes the key and forces the fields. Editing n1 leaves key and
    // count as they were, so the field being typed in isn't forced. A replaced blueprint forces
    // them even when the ids match.
    const bool force = key != shownKey_ || replaced;
    shownKey_ = key;
    shownReplacements_ = controller_->replacements;
    if (node) {
        pages_->setCurrentWidget(node_);
        node_->refresh(*node, force);
    } else if (connection) {
        pages_->setCurrentWidget(connection_);
        connection_->refresh(*connection, force);
    } else {
        pages_->setCurrentWidget(blueprint_);
        blueprint_->refresh(force);
    }
}

void Inspector::changeEvent(QEvent* event) {
    // The subject is the same after a language change, so the captions are translated without
    // forcing the fields.
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

}  // namespace vx::app
