// The template wizard page: a full-window page over the current screen that
// shows TemplateWizardState through its stages (creating, questions, change
// review, error) and answers the state's questions (unsaved edits, notices,
// closing).
//
// Object names for tests: "template-wizard" (the page),
// "template-wizard-cancel", "template-wizard-name",
// "template-wizard-recommended", "template-wizard-next",
// "template-wizard-back", "template-wizard-approve", "template-wizard-save",
// "template-wizard-retry", "template-wizard-open-base", "template-wizard-message",
// "template-option-<question>-<option>", "template-change-<section>-<path>".
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "state/template_wizard_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace vx::app {

class AppState;

class TemplateWizard : public QWidget, public TemplateWizardHost {
    Q_OBJECT
public:
    // Opens the page over `anchor`'s window and returns it (it closes itself).
    static TemplateWizard* show(QWidget* anchor, AppState* state, const ProjectTemplate& projectTemplate);

    TemplateWizard(AppState* state, const ProjectTemplate& projectTemplate, QWidget* parent);
    ~TemplateWizard() override;

    TemplateWizardState* state() const { return state_.get(); }

    // TemplateWizardHost.
    bool guardUnsavedEdits() override;
    void showMessage(const QString& text) override;
    void closeWizard() override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Core calls answer on this thread and block it, so the adoption starts
    // only once its "creating" stage has been painted.
    void adoptOnScreen(std::function<void()> adoption);
    void runPendingAdoption();
    void refresh();
    void buildQuestions();
    void buildReview();
    void buildError();
    QPushButton* button(const QString& text, const QString& name, bool filled);

    AppState* appState_;
    std::unique_ptr<TemplateWizardState> state_;
    QLabel* title_;
    QLabel* line_;
    QVBoxLayout* body_;
    QLineEdit* name_;
    QLabel* message_ = nullptr;
    QPushButton* cancel_;
    QLabel* note_;
    bool quiet_ = false;
    bool closing_ = false;
    std::function<void()> pendingAdoption_;
    QPointer<QWidget> creatingMark_;
    QTimer* adoptionFallback_;
};

}  // namespace vx::app
