#include "ui/shell/blueprint_entry.h"

#include <QPointer>
#include <QWidget>
#include <exception>

#include "common/core_exception.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/unsaved_guard.h"

namespace vx::app {

namespace {

void openOrShow(QWidget* from, AppState& state, bool keepOpenBlueprint) {
    const EditorController* editor = state.editor();
    if (!state.project() || state.blueprints().isEmpty()) {
        // The editor's own page says what is missing and offers the way on.
        state.setView(AppView::editor);
        return;
    }
    const QString first = state.blueprints().first().id;
    if (editor && (keepOpenBlueprint || editor->blueprint.id == first)) {
        state.setView(AppView::editor);
        return;
    }
    // Another blueprint replaces the open one: its edits are asked about first.
    const QPointer<QWidget> self(from);
    if (editor && !guardUnsavedEdits(from, state)) return;
    try {
        state.openBlueprint(first);
    } catch (const std::exception& error) {
        if (self) showSnackBar(self, errorMessage(error));
    }
}

}  // namespace

void showBlueprintEditor(QWidget* from, AppState& state) {
    openOrShow(from, state, true);
}

void openFirstBlueprint(QWidget* from, AppState& state) {
    openOrShow(from, state, false);
}

}  // namespace vx::app
