// The page of one editing module: its title, the followed finding, the hint,
// the assistant bar, the anchor "module-start", the module's editor and the
// findings of its area. The editor's pieces re-read the document at every
// sync; the editor is built anew only when the document's shape changes.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vx::app {
class PromptProjectViewState;
}  // namespace vx::app

namespace vx::app::pp {

class AnchorFrame;
class AnchorRegistry;
class AssistantBar;
class BuildTasksPanel;
class EditorContext;
class LazyRows;

class ModulePage : public QWidget {
    Q_OBJECT
public:
    ModulePage(PromptProjectViewState& state, const QString& module, QWidget* parent = nullptr);
    ~ModulePage() override;

    const QString& module() const { return module_; }
    AnchorRegistry& anchors() const { return *anchors_; }
    EditorContext& context() const { return *context_; }
    // The record rows not built yet (built as they scroll into view).
    LazyRows* lazyRows() const { return lazy_.get(); }
    void sync();
    // The page was taken out of the screen and waits for its deletion: it
    // stops building rows as the new page scrolls.
    void retire();

private:
    void buildContent();
    // The pieces re-read the document, then syncRest.
    void syncPieces();
    // Rows a followed finding needs, the findings, the focus and the assistant.
    void syncRest();
    void buildFindings();
    QString findingsKey() const;
    QScrollArea* scrollArea() const;
    // The height of what stands above the editor's content.
    int headerHeight() const;

    PromptProjectViewState& state_;
    QString module_;
    std::unique_ptr<AnchorRegistry> anchors_;
    std::unique_ptr<EditorContext> context_;
    std::unique_ptr<LazyRows> lazy_;
    AnchorFrame* start_ = nullptr;
    QLabel* focus_;
    AssistantBar* assistant_;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentHolder_;
    QWidget* findings_ = nullptr;
    QVBoxLayout* findingsHolder_;
    BuildTasksPanel* panel_ = nullptr;
    QString shape_;
    QString findingsShown_;
};

}  // namespace vx::app::pp
