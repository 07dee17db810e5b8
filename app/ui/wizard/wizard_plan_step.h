// The Delivery phase: the plan's parts, the reader (full document, part
// editor, review) and the export bar with the folder, copy and save.
#pragma once

#include "ui/wizard/wizard_step.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace vx::app {

class ElidedLabel;
class MarkdownView;
class Spinner;

// Holds pointers to widgets owned by the Qt parent tree, plus the strings refresh() compares to
// avoid needless rebuilding.
class WizardPlanStep : public WizardStep {
    Q_OBJECT
public:
    WizardPlanStep(NewProjectWizardState* state, QWidget* parent);
    void refresh() override;

private:
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* partsHeading_;
    QVBoxLayout* partRows_;
    QPushButton* weave_;
    // Index 0 is the document, 1 the editor and 2 the review, matching the pages of reader_.
    QPushButton* modes_[3];
    QButtonGroup* modeGroup_;
    ElidedLabel* editTitle_;
    QFrame* reviewStrip_;
    QLabel* reviewStripText_;
    QPushButton* reviewed_;
    QStackedLayout* reader_;
    MarkdownView* document_;
    QPlainTextEdit* editor_;
    QLabel* reviewHeading_;
    QLabel* reviewText_;
    QPushButton* reviewButton_;
    QLabel* reviewNoAi_;
    Spinner* reviewSpinner_;
    QLabel* reviewError_;
    QLabel* reviewClean_;
    QVBoxLayout* critiques_;
    // Language and findings behind the cards now in critiques_.
    QString critiquesSignature_;
    QLabel* exportTitle_;
    QLabel* exportText_;
    ElidedLabel* folderLine_;
    QPushButton* change_;
    QPushButton* copy_;
    QPushButton* save_;
    // Language, selection and parts behind the rows now in partRows_.
    QString partsSignature_;
    // Last Markdown given to document_, not necessarily the current plan, since other modes do not
    // update it.
    QString shownPlan_;
};

}  // namespace vx::app
