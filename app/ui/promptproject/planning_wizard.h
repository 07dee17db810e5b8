// The planning wizard: a modal dialog that walks the user through the
// pending decisions of one design document, lets the planning assistant turn
// the answers into changes, shows every change in full and hands the planned
// document back only after the user approves it. It only shows its
// PlanningWizardState; widgets are updated in place, so typing keeps focus.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "state/planning_wizard_state.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vx::app {

class PlanningWizard : public QDialog {
    Q_OBJECT
public:
    PlanningWizard(std::shared_ptr<PlanningAssistant> assistant, const Json& document,
                   const QString& language, QWidget* parent = nullptr);
    ~PlanningWizard() override;

    PlanningWizardState& state() { return state_; }
    // The planned document once the user applied; nothing otherwise.
    const std::optional<Json>& result() const { return result_; }

    // Escape, the close button and "Cancel".
    void reject() override;

private:
    void sync();
    void rebuildBody();
    QWidget* questionBody();
    QWidget* readyBody();
    QWidget* reviewBody();
    QWidget* loadingPanel();
    void syncQuestion();
    void syncButtons();
    QPushButton* actionButton(const char* es, const char* en, const char* role, const QString& key,
                              const QString& iconName = QString());

    PlanningWizardState state_;
    std::optional<Json> result_;
    QLabel* progressText_;
    QProgressBar* progress_;
    QScrollArea* scroll_;
    QString bodyKey_;
    // Question body parts updated in place.
    QList<QPointer<QWidget>> optionCards_;
    QPointer<QPlainTextEdit> freeText_;
    QPointer<QLabel> deferred_;
    QPointer<QPushButton> textOnly_;
    quint64 textLoadsShown_ = 0;
    QPointer<QCheckBox> approve_;
    QPushButton* cancel_;
    QPushButton* auto_;
    QPushButton* retryAnalysis_;
    QPushButton* previous_;
    QPushButton* skip_;
    QPushButton* next_;
    QPushButton* back_;
    QPushButton* generate_;
    QPushButton* apply_;
};

}  // namespace vx::app
