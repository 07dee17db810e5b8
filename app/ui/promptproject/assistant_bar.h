// The assistant bar of an editing module and its draft card: the ask button
// with its busy indicator, the guidance chips and note, the assistant's
// message and the draft card with apply and reject.
#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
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
    QIcon askIcon_;
    QProgressBar* progress_;
    QList<QPointer<QPushButton>> chips_;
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
