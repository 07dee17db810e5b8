// The Pieces phase (code pieces and suggested skills) and the Team phase
// (roles from the chosen skills and the expert's pending decisions).
#pragma once

#include "ui/wizard/wizard_step.h"

class QLabel;
class QVBoxLayout;

namespace vx::app {

class WizardPiecesStep : public WizardStep {
    Q_OBJECT
public:
    WizardPiecesStep(NewProjectWizardState* state, QWidget* parent);
    void refresh() override;

private:
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* skillsNote_;
    QVBoxLayout* pieces_;
    QVBoxLayout* skills_;
    QString signature_;
};

class WizardTeamStep : public WizardStep {
    Q_OBJECT
public:
    WizardTeamStep(NewProjectWizardState* state, QWidget* parent);
    void refresh() override;

private:
    QLabel* title_;
    QLabel* subtitle_;
    QVBoxLayout* roles_;
    QString signature_;
};

}  // namespace vx::app
