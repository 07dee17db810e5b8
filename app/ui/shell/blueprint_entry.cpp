#include "ui/shell/blueprint_entry.h"

#include <QPointer>
#include <QWidget>
#include <exception>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/unsaved_guard.h"

namespace vx::app {

namespace {

// %1 the blueprint's name, %2 why.
constexpr Text kBlueprintNotOpened{"The project is open, but its Blueprint “%1” could not be opened: %2",
                                   "El proyecto está abierto, pero no se pudo abrir su Blueprint «%1»: %2"};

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
    // A blueprint on its way, or one whose open failed, is shown as it is:
    // the editor's page says which, and why, and offers the others.
    if (!editor && keepOpenBlueprint && (state.opening() || state.editorFailure())) {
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

void sayOpenFailure(QWidget* from, AppState& state) {
    if (!from) return;
    // The window outlives the screen that asked, which the open may replace.
    const QPointer<QWidget> window(from->window());
    state.afterOpen(window, [window, &state] {
        const auto& failure = state.editorFailure();
        if (!window || !failure) return;
        showSnackBar(window, AppLocalizations::of(window)
                                 .text(kBlueprintNotOpened)
                                 .arg(failure->blueprintName, failure->reason));
    });
}

void showBlueprintEditor(QWidget* from, AppState& state) {
    openOrShow(from, state, true);
}

void openFirstBlueprint(QWidget* from, AppState& state) {
    openOrShow(from, state, false);
}

}  // namespace vx::app
