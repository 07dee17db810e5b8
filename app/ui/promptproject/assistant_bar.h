// The assistant bar of an editing module and its draft card. Asking the
// assistant waits for the AI client of the assistants issue: the ask button
// and the guidance chips stay disabled until then.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vx::app {
class PromptProjectViewState;
}

namespace vx::app::pp {

class AssistantBar : public QWidget {
    Q_OBJECT
public:
    explicit AssistantBar(PromptProjectViewState& state, QWidget* parent = nullptr);

    // The assistant's members as they are now.
    void sync();
    QPushButton* askButton() const { return ask_; }

private:
    void rebuildDraft();

    PromptProjectViewState& state_;
    QPushButton* ask_;
    QLabel* hint_;
    QLabel* analyzing_;
    QLabel* message_;
    QLineEdit* note_ = nullptr;
    QWidget* draftCard_ = nullptr;
    QVBoxLayout* layout_;
    const void* shownDraft_ = nullptr;
    bool shownApplicable_ = false;
};

}  // namespace vx::app::pp
