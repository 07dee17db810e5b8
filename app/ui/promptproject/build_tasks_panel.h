// The build module's panel: the tasks in dependency layers with the inspector
// of the selected task, the components, the core's task seed and component
// derivation, a task's impact and the export of one task as a .vpp package.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace vx::app {
class BuildTasksState;
class PromptProjectViewState;
}  // namespace vx::app

namespace vx::app::pp {

class AnchorRegistry;
class EditorContext;

class BuildTasksPanel : public QWidget {
    Q_OBJECT
public:
    // `panel` lives as long as the build module is shown; `changed` brings
    // the module page up to date after a change of the panel's own state.
    BuildTasksPanel(PromptProjectViewState& state, BuildTasksState& panel, std::function<void()> changed,
                    QWidget* parent = nullptr);
    ~BuildTasksPanel() override;

    // After every change: fields re-read the document; the panel is built
    // anew when its tasks, selection, impact or error changed.
    void sync();

private:
    void rebuild();
    QString shape() const;
    void proposal(bool seed);

    PromptProjectViewState& state_;
    BuildTasksState& panel_;
    std::function<void()> changed_;
    std::unique_ptr<AnchorRegistry> anchors_;
    std::unique_ptr<EditorContext> context_;
    QWidget* content_ = nullptr;
    QString shape_;
};

}  // namespace vx::app::pp
