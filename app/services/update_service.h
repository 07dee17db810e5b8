// The update check against the catalogue server's version file and the
// download of the published installer. Every wait runs on the UI thread's
// event loop under our own time limits and size caps.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "l10n/localized_text.h"
#include "services/http_get.h"
#include "services/update_info.h"

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;
class QTimer;

namespace vx::app {

class VerifiedInstaller;
struct HostLookup;

enum class UpdateOutcome { newer, none, failed };

struct UpdateCheck {
    UpdateOutcome outcome = UpdateOutcome::failed;
    std::optional<UpdateInfo> info;  // set exactly when newer
};

// Process-wide; tests shorten them.
struct UpdateLimits {
    int openMillis = 8000;      // until the request is sent
    int responseMillis = 8000;  // from then until the response's head
    int bodyMillis = 8000;      // from then until the whole body
    qint64 maxVersionFileBytes = 1 << 20;
    int downloadIdleMillis = 30 * 1000;
    int downloadTotalMillis = 30 * 60 * 1000;
    qint64 maxInstallerBytes = qint64(512) << 20;
};
UpdateLimits& updateLimits();

// Whether a host name has an address; called on a worker, may block.
// Process-wide; tests put one that never answers in its place, and an empty
// one restores the system resolver.
using HostResolver = std::function<bool(const QByteArray& host)>;
void setHostResolver(HostResolver resolver);

// The address when it is a valid https address with a host, else none.
std::optional<QUrl> httpsAddress(const QString& text);
// Why an address that is not https is neither opened nor fetched.
LocalizedText insecureAddress();

struct DownloadResult {
    QString file;                          // the installer, when it arrived whole
    std::optional<LocalizedText> failure;  // else why not
};

// One running installer download. Going away, or cancel(), stops it and
// deletes the partial file and its folder.
class InstallerDownload : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(double)>;
    using Done = std::function<void(const DownloadResult&)>;

    InstallerDownload(const UpdateInfo& info, Progress progress, Done done, QObject* parent = nullptr);
    ~InstallerDownload() override;

    // Stops without calling back.
    void cancel();

private:
    void start(const UpdateInfo& info);
    void receive();
    void finish();
    void fail(const LocalizedText& failure);
    void release();

    Progress progress_;
    Done done_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QFile> file_;
    QTimer* idle_;
    QTimer* total_;
    qint64 expected_ = 0;
    qint64 received_ = 0;
    bool over_ = false;
};

class UpdateService : public QObject {
    Q_OBJECT
public:
    explicit UpdateService(QString currentVersion, QObject* parent = nullptr);
    ~UpdateService() override;

    const QString& currentVersion() const { return current_; }

    // GET /datos/version.json on the catalogue server: newer with the
    // published version, none when it is not newer, failed on anything else.
    // Calls back once, on the event loop, unless the service goes away first.
    void disponible(std::function<void(const UpdateCheck&)> done);

    // The installer into a new private folder, replacing nothing; the
    // download belongs to `parent`.
    static InstallerDownload* descargar(const UpdateInfo& info, InstallerDownload::Progress progress,
                                        InstallerDownload::Done done, QObject* parent);

    // Starts the verified installer detached, silently, asking it to restart
    // the app; the failure's text, or none.
    static std::optional<LocalizedText> instalar(const VerifiedInstaller& installer);

private:
    void startGet(const QUrl& url, int connectMillis);
    void finishCheck(const HttpResponse& response);
    void endCheck(const UpdateCheck& check);
    void abortLookup();
    // The lookup's answer, on the UI thread.
    void landLookup(const std::shared_ptr<HostLookup>& lookup, bool found);

    QString current_;
    // Made for the first request: a check that cannot reach the server then
    // never sets up TLS, which stays in memory for the rest of the run.
    QNetworkAccessManager* network_ = nullptr;
    QPointer<HttpGet> get_;
    std::shared_ptr<HostLookup> lookup_;
    QTimer* lookupLimit_;
    std::function<void(const UpdateCheck&)> done_;
};

// disponible of a service for this build's version; the check ends with
// `context`.
void buscarActualizacion(QObject* context, std::function<void(const UpdateCheck&)> done);

}  // namespace vx::app
