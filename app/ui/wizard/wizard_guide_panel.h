// The phase guidance under the ribbon: the phase's goal and decisions, what
// is still open, and the question box. Without an AI provider it stays a
// checklist: the ask button is disabled and says how to connect one. The
// AI's guidance only shows; nothing of it is applied.
#pragma once

#include <QFrame>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vx::app {

class NewProjectWizardState;
struct WizardGuidance;

class WizardGuidePanel : public QFrame {
    Q_OBJECT
public:
    WizardGuidePanel(NewProjectWizardState* state, QWidget* parent);
    void refresh();
    bool expanded() const { return expanded_; }

private:
    // Rebuilt only when the guidance (or the language) changed.
    void showGuidance(const std::optional<WizardGuidance>& guidance);
    void fitQuestionHeight();

    NewProjectWizardState* state_;
    QPushButton* header_;
    QLabel* goal_;
    QWidget* body_;
    QLabel* decisions_;
    QLabel* missing_;
    QLabel* questionLabel_;
    QPlainTextEdit* question_;  // one to three lines
    QPushButton* ask_;
    QLabel* note_;
    QLabel* noAi_;
    QLabel* stale_;
    QLabel* error_;
    QWidget* guidance_;
    QString guidanceSignature_;
    bool expanded_ = false;
    int shownPhase_ = -1;
};

}  // namespace vx::app
