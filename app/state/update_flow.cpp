/*
 * Takes an update from download through verification and installer start to the app's exit.
 * progress_ doubles as the busy flag: actualizar sets it and failed clears it, which allows
 * another attempt. Once a file has been downloaded, each failing step deletes it before reporting.
 */
#include "state/update_flow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/installer.h"
#include "services/update_service.h"

namespace vx::app {

void discardInstaller(const QString& file) {
    const QFileInfo info(file);
    // The file must go first, since rmdir refuses a folder that still has an entry.
    QFile::remove(file);
    QDir().rmdir(info.absolutePath());  // only when empty: ours holds nothing else
}

UpdateFlow::UpdateFlow(UpdateInfo info, QObject* parent) : QObject(parent), info_(std::move(info)) {}

// The download goes with the flow, and with it any partial file.
UpdateFlow::~UpdateFlow() = default;

void UpdateFlow::actualizar() {
    if (busy()) return;
    progress_ = 0.0;
    error_.reset();
    emit changed();
    download_ = UpdateService::descargar(
        info_,
        [this](double value) {
            // A progress report arriving after failed would otherwise set progress_ again and
            // leave the flow busy with nothing running.
            if (!busy()) return;
            progress_ = value;
            emit changed();
        },
        [this](const DownloadResult& result) {
            // Deletion waits for the event loop, so the download object outlives this callback.
            if (download_) download_->deleteLater();
            if (result.failure) return failed(*result.failure);
            downloaded(result.file);
        },
        this);
}

void UpdateFlow::downloaded(const QString& file) {
    Verification verification = installerVerifier().verify(file);
    if (!verification.installer) {
        discardInstaller(file);
        return failed(verification.failure);
    }
    if (const auto failure = UpdateService::instalar(*verification.installer)) {
        verification.installer.reset();  // lets go of the file before it is deleted
        discardInstaller(file);
        return failed(*failure);
    }
    verification.installer.reset();
    exitApp(0);
}

void UpdateFlow::failed(const LocalizedText& failure) {
    // Cleared before the signal, so listeners already find the flow idle when they read the error.
    progress_.reset();
    error_ = failure;
    emit changed();
}

std::optional<QUrl> UpdateFlow::downloadPage() {
    if (auto address = httpsAddress(info_.setup)) return address;
    error_ = insecureAddress();
    emit changed();
    return std::nullopt;
}

}  // namespace vx::app
