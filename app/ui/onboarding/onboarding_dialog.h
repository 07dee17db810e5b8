// The welcome tour: the app's five stages, each with a button that jumps to
// it. Any of its buttons marks the tour as seen; Escape or a click beside it
// closes it without marking anything.
//
// It is drawn inside its window, over the content, rather than as a window of
// its own: the first start then pays for no second full-window backing store.
// It stays modal all the same: it covers the whole window, keeps the keyboard
// focus among its own controls and lets no shortcut of the window beneath run.
#pragma once

#include <QList>
#include <QPointer>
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
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Covers the window it is drawn in and takes the keyboard focus.
    void openInWindow();
    // Marks the tour as seen, closes it, then runs the action, if any.
    void _ir(const std::function<void()>& antesDeCerrar = {});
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
    // Where the focus was before the tour took it, given back when it closes.
    QPointer<QWidget> returnFocus_;
};

}  // namespace vx::app
