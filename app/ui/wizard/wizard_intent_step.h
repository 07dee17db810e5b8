// The Intent phase: name, description, intent, folder and the shortcut to
// the project templates.
#pragma once

#include "ui/wizard/wizard_step.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vx::app {

class WizardIntentStep : public WizardStep {
    Q_OBJECT
public:
    WizardIntentStep(NewProjectWizardState* state, QWidget* parent);
    void refresh() override;

signals:
    void fromTemplate();

private:
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* banner_;
    QPushButton* fromTemplate_;
    QLabel* nameLabel_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QLabel* intentLabel_ = nullptr;
    QLineEdit* name_;
    QLineEdit* description_;
    QPlainTextEdit* intent_;
    QPushButton* improve_;
    QLabel* folderLabel_;
    QLineEdit* folder_;
    QPushButton* browse_;
    QLabel* note_;
};

}  // namespace vx::app
