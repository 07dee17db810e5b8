// The welcome tour: the app's five stages, each with a button that jumps to
// it. Any of its buttons marks the tour as seen; Escape or a click beside it
// closes it without marking anything.
#pragma once

#include <QList>
#include <functional>

#include "ui/common/widgets.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace vx::app {

class AppState;
class OnboardingStore;

class OnboardingDialog : public ScrimDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 580;

    OnboardingDialog(QWidget* parent, AppState* state, OnboardingStore* store);

    // Opens the tour over the parent's window without waiting; it deletes
    // itself when closed (its `finished` tells when).
    static OnboardingDialog* show(QWidget* parent, AppState* state, OnboardingStore* store);

protected:
    QSize cardSize() const override;
    void changeEvent(QEvent* event) override;

private:
    // Marks the tour as seen, closes it, then runs the action, if any.
    void _ir(std::function<void()> antesDeCerrar = {});
    void retranslate();

    AppState* state_;
    OnboardingStore* store_;
    QLabel* title_;
    QLabel* intro_;
    QScrollArea* scroll_;
    QList<QLabel*> stepTexts_;
    QList<QPushButton*> stepButtons_;
    QPushButton* dismiss_;
    QPushButton* start_;
};

}  // namespace vx::app
