// The new-project wizard page: a full-window page over the current screen
// with its header, phase ribbon, guidance, the phase body, the error line and
// the footer. It shows NewProjectWizardState and calls it; the state asks the
// page for the folder chooser, the guards and the messages.
//
// Object names for tests: "new-project-wizard" (the page), "wizard-close",
// "wizard-step-counter", "wizard-error", "wizard-back", "wizard-next",
// "wizard-finish", the ribbon's "wizard-phase-<i>" and each phase's controls.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "model/expert.h"
#include "state/new_project_wizard_state.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace vx::app {

class AppState;
class WizardGuidePanel;
class WizardRibbon;
class WizardStep;

class NewProjectWizard : public QWidget, public WizardHost {
    Q_OBJECT
public:
    struct Options {
        std::optional<DomainExpert> expert;
        QString preIntent;
        QString preSkillName;
    };

    // Opens the page over `anchor`'s window and returns it (it closes itself).
    static NewProjectWizard* show(QWidget* anchor, AppState* state, const Options& options = {});

    NewProjectWizard(AppState* state, const Options& options, QWidget* parent);
    ~NewProjectWizard() override;

    NewProjectWizardState* state() const { return state_.get(); }
    WizardStep* step(int phase) const { return steps_.value(phase); }

    // Closes the page; with entered data asks first. True when it closed.
    bool requestClose();

    // WizardHost.
    bool confirmReplacePlan(const QString& path) override;
    bool guardUnsavedEdits() override;
    std::optional<QString> chooseFolder() override;
    void showMessage(const QString& text) override;
    void copyToClipboard(const QString& text) override;
    void closeWizard() override;
    void approveProposal(const WizardProposal& proposal, std::function<void(bool)> answer) override;

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fromTemplate();

    AppState* appState_;
    std::unique_ptr<NewProjectWizardState> state_;
    QLabel* title_;
    QLabel* counter_;
    QPushButton* close_;
    WizardRibbon* ribbon_;
    WizardGuidePanel* guide_;
    QProgressBar* aiBusy_;
    QStackedLayout* body_;
    QWidget* working_;
    QList<WizardStep*> steps_;
    QLabel* error_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
    int unsavedHandle_ = 0;
    bool closing_ = false;
};

}  // namespace vx::app
