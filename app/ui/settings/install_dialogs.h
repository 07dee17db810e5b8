// Installing a toolchain with the system's package manager: the
// confirmation that shows the exact command, and the progress dialog with
// the tool's output line by line.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "services/toolchains.h"
#include "ui/settings/settings_widgets.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace vx::app {

// "Back" (or a dismissal) rejects, "Install" accepts. Parts: "installConfirm",
// "installCommand", buttons "installBack" and "installGo".
class InstallConfirmDialog : public SettingsDialog {
public:
    InstallConfirmDialog(QWidget* parent, const Toolchain& toolchain);
};

// Runs the command as soon as it opens. `onDone` (the screen's re-check) runs
// after exit code 0 only; a dialog dismissed while the tool runs drops the
// rest of its output. Parts: "installProgress", "installOutput",
// "installLines", "installBar", "installOutcome", "installClose".
class InstallProgressDialog : public SettingsDialog {
public:
    InstallProgressDialog(QWidget* parent, const Toolchain& toolchain, std::function<void()> onDone);

    const QStringList& lines() const { return lines_; }
    const std::optional<int>& exitCode() const { return exitCode_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _ejecutar(const Toolchain& toolchain);
    void refresh(bool scrollToEnd);

    std::function<void()> onDone_;
    QStringList lines_;
    std::optional<int> exitCode_;
    QScrollArea* output_;
    QLabel* text_;
    QProgressBar* bar_;
    QLabel* outcome_;
    QPushButton* close_;
};

// Sizes of the output area, in logical pixels.
inline constexpr int kInstallOutputWidth = 520;
inline constexpr int kInstallOutputHeight = 260;

}  // namespace vx::app
