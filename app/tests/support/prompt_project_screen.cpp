/*
 * Stores the document through the core, then shows the screen over the demo's state and hands it
 * over only once its window is exposed.
 */
#include "support/prompt_project_screen.h"

#include <QApplication>
#include <QTest>

namespace vx::app::testing {

std::unique_ptr<PromptProjectView> showPromptProject(VermiluxCore& core, DemoEditor& demo,
                                                     const Json& document, QString& promptProjectId) {
    promptProjectId =
        core.createPromptProject(QStringLiteral("Tienda"), demo.state->project()->id, document).id;
    auto view = std::make_unique<PromptProjectView>(demo.state.get());
    view->resize(1440, 900);
    view->show();
    // By now the prompt project is stored and its id set, even when null is returned.
    if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
    QApplication::setActiveWindow(view.get());
    return view;
}

}  // namespace vx::app::testing
