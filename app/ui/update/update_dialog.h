// The update dialog: the published version's notes, and the choice between
// updating now (download, verify, start, exit), the download page in the
// browser, or later. It cannot be dismissed by a click beside it, and not at
// all while the installer downloads.
#pragma once

#include <QUrl>

#include "services/update_info.h"
#include "ui/common/widgets.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vx::app {

class AppState;
class UpdateFlow;

class UpdateDialog : public ScrimDialog {
    Q_OBJECT
public:
    // `state` (not owned) guards the open blueprint's unsaved edits; may be null.
    UpdateDialog(QWidget* parent, AppState* state, const UpdateInfo& info);

    UpdateFlow* flow() const { return flow_; }

public slots:
    void reject() override;

protected:
    QSize cardSize() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();
    void updateNow();
    void openDownloadPage();

    AppState* state_;
    UpdateFlow* flow_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* notes_;
    QProgressBar* bar_;
    QLabel* downloading_;
    QLabel* error_;
    QPushButton* later_;
    QPushButton* openPage_;
    QPushButton* now_;
};

// Opens the dialog over the parent's window without waiting; it deletes
// itself when closed (its `finished` tells when).
UpdateDialog* showUpdateDialog(QWidget* parent, AppState* state, const UpdateInfo& info);

// Opens the address with the system's URL opener; false when it could not.
bool launchUrlFallback(const QUrl& address);

}  // namespace vx::app
