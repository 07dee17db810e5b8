// The editor's status bar: the core's version and ABI, the counts and
// revision of the blueprint, the error and warning chips (both open the
// issues sheet), the work running off the window, the last save error and the
// saved mark.
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace vx::app {

class AppState;
class EditorController;
class ElidedLabel;

class EditorStatusBar : public QFrame {
    Q_OBJECT
public:
    explicit EditorStatusBar(QWidget* parent);

    void refresh(const AppState& state, const EditorController& editor);
    // The work running now (an import, an export, a validation), with a busy
    // sign; empty: none.
    void setBusy(const QString& text);

signals:
    void issuesRequested();

private:
    QLabel* coreInfo_ = nullptr;
    QLabel* counts_ = nullptr;
    QPushButton* errorsChip_ = nullptr;
    QPushButton* warningsChip_ = nullptr;
    QLabel* busySign_ = nullptr;
    ElidedLabel* busy_ = nullptr;
    ElidedLabel* saveError_ = nullptr;
    QLabel* unsaved_ = nullptr;
};

}  // namespace vx::app
