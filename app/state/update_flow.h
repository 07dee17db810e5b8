// The update dialog's state and its "Update now" run: download the
// installer, have the system verify it, start it and end the app. Every
// failure comes back as the error to show, with nothing left on disk.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

#include "l10n/localized_text.h"
#include "services/update_info.h"

namespace vx::app {

class InstallerDownload;

class UpdateFlow : public QObject {
    Q_OBJECT
public:
    explicit UpdateFlow(UpdateInfo info, QObject* parent = nullptr);
    ~UpdateFlow() override;

    const UpdateInfo& info() const { return info_; }
    // Present while a download runs, 0 to 1.
    const std::optional<double>& progress() const { return progress_; }
    const std::optional<LocalizedText>& error() const { return error_; }
    bool busy() const { return progress_.has_value(); }

    // Download, verify, start, exit. Ignored while busy.
    void actualizar();
    // The installer's address when it is https; otherwise the error is set
    // and nothing is to be opened.
    std::optional<QUrl> downloadPage();

signals:
    void changed();

private:
    void downloaded(const QString& file);
    void failed(const LocalizedText& failure);

    UpdateInfo info_;
    std::optional<double> progress_;
    std::optional<LocalizedText> error_;
    QPointer<InstallerDownload> download_;
};

// Deletes a downloaded installer and the private folder it was put in.
void discardInstaller(const QString& file);

}  // namespace vx::app
