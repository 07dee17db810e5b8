// The Context phase: platform, languages, engines and database, beside the
// recommendation panel.
#pragma once

#include <QList>

#include "ui/wizard/wizard_step.h"

class QLabel;
class QProgressBar;

namespace vx::app {

class WizChipRow;
class WizRecommendPanel;
class WizTwoColumn;

class WizardContextStep : public WizardStep {
    Q_OBJECT
public:
    WizardContextStep(NewProjectWizardState* state, QWidget* parent);
    void refresh() override;
    WizTwoColumn* body() const { return body_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* platformLabel_;
    QLabel* languagesLabel_;
    QLabel* mixedNote_;
    QLabel* enginesLabel_;
    QLabel* databaseLabel_;
    WizChipRow* platforms_;
    WizChipRow* languages_;
    // One row per engine group, in the order of wizEngineGroups(). Filled only by the constructor;
    // refresh() updates the rows together.
    QList<WizChipRow*> engineGroups_;
    // The first chip is the "None" entry with an empty value, and refresh() depends on that
    // position.
    WizChipRow* databases_;
    QProgressBar* loading_;
    WizRecommendPanel* panel_;
    WizTwoColumn* body_;
};

}  // namespace vx::app
