/*
 * Sets up an AppState on a new database in a temporary folder, with an EditorView if asked, and
 * takes both down again. start() ends at the first step that fails and leaves the reason in
 * failure.
 */
#include "support/demo_editor.h"

#include <QTest>

#include "l10n/app_localizations.h"
#include "ui/common/unsaved_guard.h"

namespace vx::app::testing {

bool DemoEditor::start(VermiluxCore* core, bool withView) {
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) {
        failure = QStringLiteral("no temporary folder");
        return false;
    }
    state = std::make_unique<AppState>(core, nullptr, nullptr, nullptr);
    state->init(dir->filePath(QStringLiteral("vermilux.db")));
    if (state->startupError() || !state->editor()) {
        failure = state->startupError().value_or(QStringLiteral("the demo blueprint did not open"));
        return false;
    }
    if (!withView) return true;
    view = std::make_unique<EditorView>(state.get());
    view->resize(1440, 900);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get())) {
        failure = QStringLiteral("the editor screen was not shown");
        return false;
    }
    return true;
}

void DemoEditor::stop() {
    // The choice provider and the language outlive this object, so they are put back for the next
    // test.
    setUnsavedChoiceProvider({});
    AppLocalizations::setCurrent(QStringLiteral("en"));
    // The view points to the state, and the state's database lies in the folder.
    view.reset();
    state.reset();
    dir.reset();
}

}  // namespace vx::app::testing
