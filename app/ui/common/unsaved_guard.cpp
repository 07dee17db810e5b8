#include "ui/common/unsaved_guard.h"

#include <QMessageBox>
#include <QPushButton>
#include <exception>
#include <utility>

#include "core/core_exception.h"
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
constexpr Text kCancel{"Cancel", "Cancelar"};

std::function<UnsavedChoice()>& choiceProvider() {
    static std::function<UnsavedChoice()> provider;
    return provider;
}

UnsavedChoice askUser(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("unsavedGuard"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(l10n.text(kTitle));
    box.setText(l10n.text(kMessage));
    box.setTextFormat(Qt::PlainText);
    QPushButton* save = box.addButton(l10n.text(kSave), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(l10n.text(kDiscard), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(l10n.text(kCancel), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("unsavedGuardSave"));
    discard->setObjectName(QStringLiteral("unsavedGuardDiscard"));
    cancel->setObjectName(QStringLiteral("unsavedGuardCancel"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return UnsavedChoice::save;
    if (box.clickedButton() == discard) return UnsavedChoice::discard;
    return UnsavedChoice::cancel;
}

}  // namespace

bool guardUnsavedEdits(QWidget* parent, AppState& state) {
    EditorController* editor = state.editor();
    if (editor == nullptr || !editor->dirty) return true;
    const auto& provider = choiceProvider();
    switch (provider ? provider() : askUser(parent)) {
    case UnsavedChoice::discard:
        return true;
    case UnsavedChoice::cancel:
        return false;
    case UnsavedChoice::save:
        break;
    }
    // A refused save keeps its message in saveError, where the status bar shows it.
    try {
        editor->save();
    } catch (const AppException& error) {
        showSnackBar(parent, error.message());
        return false;
    } catch (const std::exception& error) {
        showSnackBar(parent, QString::fromUtf8(error.what()));
        return false;
    }
    return !editor->saveError && !editor->dirty;
}

void setUnsavedChoiceProvider(std::function<UnsavedChoice()> provider) {
    choiceProvider() = std::move(provider);
}

}  // namespace vx::app
