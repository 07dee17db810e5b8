/*
 * Turns a save, discard or cancel answer into one boolean: may the caller go on? The answer comes
 * from the installed provider if there is one, otherwise from a modal message box. The blueprint
 * guard wraps the general guard with the editor's state, and the window close runs the blueprint
 * guard first, then the registered sources, stopping at the first refusal. Discard merely lets the
 * caller proceed; nothing here clears the edits.
 */
#include "ui/common/unsaved_guard.h"

#include <QMessageBox>
#include <QPushButton>
#include <exception>
#include <map>
#include <utility>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"

namespace vx::app {
namespace {

constexpr Text kTitle{"Unsaved changes", "Cambios sin guardar"};
constexpr Text kMessage{"The blueprint has unsaved changes.", "El blueprint tiene cambios sin guardar."};
constexpr Text kSave{"Save", "Guardar"};
constexpr Text kDiscard{"Discard", "Descartar"};
constexpr Text kUnsavedGuardCancel{"Cancel", "Cancelar"};
constexpr Text kKeepEditing{"Keep editing", "Seguir editando"};

// Returns a reference to the one shared provider, so the setter can replace it in place. An empty
// function means that the dialogs are shown.
std::function<UnsavedChoice()>& choiceProvider() {
    static std::function<UnsavedChoice()> provider;
    return provider;
}

// The guards' warning box: their title, the message as plain text.
void prepareBox(QMessageBox& box, const QString& objectName, const AppLocalizations& l10n,
                const Text& message) {
    box.setObjectName(objectName);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(l10n.text(kTitle));
    box.setText(l10n.text(message));
    box.setTextFormat(Qt::PlainText);
}

UnsavedChoice askUser(QWidget* parent, const Text& message) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QMessageBox box(parent);
    prepareBox(box, QStringLiteral("unsavedGuard"), l10n, message);
    QPushButton* save = box.addButton(l10n.text(kSave), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(l10n.text(kDiscard), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(l10n.text(kUnsavedGuardCancel), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("unsavedGuardSave"));
    discard->setObjectName(QStringLiteral("unsavedGuardDiscard"));
    cancel->setObjectName(QStringLiteral("unsavedGuardCancel"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return UnsavedChoice::save;
    if (box.clickedButton() == discard) return UnsavedChoice::discard;
    // Any way out other than the first two buttons, Escape included, counts as cancel, so unsaved
    // work is kept.
    return UnsavedChoice::cancel;
}

}  // namespace

bool guardUnsaved(QWidget* parent, bool dirty, const Text& message, const std::function<bool()>& save) {
    if (!dirty) return true;
    const auto& provider = choiceProvider();
    switch (provider ? provider() : askUser(parent, message)) {
    case UnsavedChoice::discard:
        return true;
    case UnsavedChoice::cancel:
        return false;
    case UnsavedChoice::save:
        break;
    }
    // An exception from the save becomes a snack bar message and the answer false, so the caller
    // stays where it is with the edits still there.
    try {
        return save();
    } catch (const AppException& error) {
        showSnackBar(parent, error.message());
    } catch (const std::exception& error) {
        showSnackBar(parent, QString::fromUtf8(error.what()));
    }
    return false;
}

bool confirmDiscard(QWidget* parent, const Text& message) {
    // Only discard gives true; both save and cancel mean the work stays.
    if (const auto& provider = choiceProvider()) return provider() == UnsavedChoice::discard;
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QMessageBox box(parent);
    prepareBox(box, QStringLiteral("discardGuard"), l10n, message);
    QPushButton* discard = box.addButton(l10n.text(kDiscard), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(l10n.text(kKeepEditing), QMessageBox::RejectRole);
    discard->setObjectName(QStringLiteral("discardGuardDiscard"));
    keep->setObjectName(QStringLiteral("discardGuardKeep"));
    // Enter and Escape both keep the work, so dropping it takes a deliberate choice.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == discard;
}

bool guardUnsavedEdits(QWidget* parent, AppState& state) {
    EditorController* editor = state.editor();
    // With no editor the dirty flag is false and the guard returns before calling the lambda, so
    // the null pointer is never dereferenced.
    return guardUnsaved(parent, editor != nullptr && editor->dirty, kMessage, [editor] {
        // A refused save keeps its message in saveError, where the status bar shows it.
        editor->save();
        // A refused save is read from the editor's state rather than from a return value: an
        // error, or edits still dirty afterwards, both block the caller.
        return !editor->saveError && !editor->dirty;
    });
}

bool guardWindowClose(QWidget* parent, AppState& state) {
    if (!guardUnsavedEdits(parent, state)) return false;
    // A copy: a save may register or unregister sources.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::map<int, UnsavedSource> registered = unsavedSources();
    // The map yields sources by ascending handle. A refusal midway does not undo saves already
    // made for earlier ones.
    for (const auto& [handle, source] : registered) {
        if (source.discardOnly) {
            // An empty dirty function counts as nothing unsaved. These sources are never saved
            // from here, so their save function is not used.
            if (source.dirty && source.dirty() && !confirmDiscard(parent, source.message)) return false;
            continue;
        }
        // The dirty state is asked for only when the source's turn comes, so it reflects what
        // earlier saves changed.
        if (!guardUnsaved(parent, source.dirty && source.dirty(), source.message, source.save)) return false;
    }
    return true;
}

void setUnsavedChoiceProvider(std::function<UnsavedChoice()> provider) {
    choiceProvider() = std::move(provider);
}

}  // namespace vx::app
