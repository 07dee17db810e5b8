#include "services/update_service.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#if defined(Q_OS_WIN)
#include <QHostInfo>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include "platform/installer.h"
#include "services/remote_hosts.h"

namespace vx::app {

// One name lookup on a worker. The owner is cleared, under the lock, once the
// answer is no longer wanted; until then the worker may post it to the owner.
struct HostLookup {
    std::mutex mutex;
    UpdateService* owner = nullptr;
    QUrl url;  // read on the UI thread alone
};

namespace {

constexpr Text kInsecure{"The download address is not secure (https)",
                         "La dirección de descarga no es segura (https)"};
constexpr Text kTooLong{"The download took too long", "La descarga tardó demasiado"};
constexpr Text kTooLarge{"The installer is larger than expected",
                         "El instalador es más grande de lo esperado"};
constexpr Text kNotSaved{"The installer could not be saved: ", "No se pudo guardar el instalador: "};

LocalizedText notSaved(const QString& reason) {
    return LocalizedText::followedBy(kNotSaved, LocalizedText::same(reason));
}

LocalizedText serverAnswered(int status) {
    return LocalizedText::same(QStringLiteral("El servidor respondió ") + QString::number(status));
}

// Stops the reply, if any, without telling `owner`, and lets it go.
void dropReply(QPointer<QNetworkReply>& held, QObject* owner) {
    QNetworkReply* reply = held;
    held = nullptr;
    if (!reply) return;
    reply->disconnect(owner);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}

// The "content-length" header as a whole number; none when missing or not one.
std::optional<qint64> contentLength(const QNetworkReply* reply) {
    bool number = false;
    const qint64 length = reply->rawHeader("content-length").trimmed().toLongLong(&number);
    if (!number || length < 0) return std::nullopt;
    return length;
}

int statusOf(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// Redirects are followed only to https addresses; any other ends the request
// through `insecure`.
void verifyRedirects(QNetworkReply* reply, QObject* context, const std::function<void()>& insecure) {
    QObject::connect(reply, &QNetworkReply::redirected, context, [reply, insecure](const QUrl& target) {
        if (httpsAddress(target.toString())) {
            emit reply->redirectAllowed();
        } else {
            insecure();
        }
    });
}

// Whether the name has an address; blocks. The toolkit's own asynchronous
// lookup would load and run much of its network library, and start a thread
// pool of its own, at every start, for a check that offline ends here.
bool hasAddress(const QByteArray& host) {
#if defined(Q_OS_WIN)
    const QHostInfo found = QHostInfo::fromName(QString::fromLatin1(host));
    return found.error() == QHostInfo::NoError && !found.addresses().isEmpty();
#else
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (found != nullptr) freeaddrinfo(found);
    return error == 0;
#endif
}

HostResolver& hostResolver() {
    static HostResolver resolver;
    return resolver;
}

}  // namespace

void setHostResolver(HostResolver resolver) {
    hostResolver() = std::move(resolver);
}

UpdateLimits& updateLimits() {
    static UpdateLimits limits;
    return limits;
}

LocalizedText insecureAddress() {
    return LocalizedText::of(kInsecure);
}

std::optional<QUrl> httpsAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!isHttpsAddress(url)) return std::nullopt;
    return url;
}

// ---- InstallerDownload ----

InstallerDownload::InstallerDownload(const UpdateInfo& info, Progress progress, Done done, QObject* parent)
    : QObject(parent),
      progress_(std::move(progress)),
      done_(std::move(done)),
      network_(new QNetworkAccessManager(this)),
      idle_(new QTimer(this)),
      total_(new QTimer(this)) {
    idle_->setSingleShot(true);
    total_->setSingleShot(true);
    connect(idle_, &QTimer::timeout, this, [this] { fail(LocalizedText::of(kTooLong)); });
    connect(total_, &QTimer::timeout, this, [this] { fail(LocalizedText::of(kTooLong)); });
    // Failures found before any request still reach the caller on the loop,
    // never inside its own call.
    QTimer::singleShot(0, this, [this, info] { start(info); });
}

InstallerDownload::~InstallerDownload() {
    over_ = true;
    release();
}

void InstallerDownload::cancel() {
    over_ = true;
    release();
}

void InstallerDownload::start(const UpdateInfo& info) {
    if (over_) return;
    const std::optional<QUrl> address = httpsAddress(info.setup);
    if (!address) return fail(insecureAddress());

    // A folder of our own (owner only), so no other user can swap the file.
    folder_ =
        std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vermilux-update-XXXXXX")));
    if (!folder_->isValid()) return fail(notSaved(folder_->errorString()));
    QFile::setPermissions(folder_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    file_ = std::make_unique<QFile>(folder_->filePath(installerFileName(info.version)));
    if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) return fail(notSaved(file_->errorString()));

    QNetworkRequest request(*address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // The bytes as sent, so the content-length counts what is written.
    request.setRawHeader("Accept-Encoding", "identity");
    reply_ = network_->get(request);
    verifyRedirects(reply_, this, [this] { fail(insecureAddress()); });
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        if (over_ || !reply_) return;
        const int status = statusOf(reply_);
        if (status >= 300 && status < 400) return;  // the redirect check decides
        if (status != 200) return fail(serverAnswered(status));
        expected_ = contentLength(reply_).value_or(0);
        if (expected_ > updateLimits().maxInstallerBytes) fail(LocalizedText::of(kTooLarge));
    });
    connect(reply_, &QNetworkReply::readyRead, this, &InstallerDownload::receive);
    connect(reply_, &QNetworkReply::finished, this, &InstallerDownload::finish);
    idle_->start(updateLimits().downloadIdleMillis);
    total_->start(updateLimits().downloadTotalMillis);
}

void InstallerDownload::receive() {
    if (over_ || !reply_) return;
    const int status = statusOf(reply_);
    if (status >= 300 && status < 400) return;
    if (status != 200) return fail(serverAnswered(status));
    const QByteArray chunk = reply_->isOpen() ? reply_->readAll() : QByteArray();
    if (chunk.isEmpty()) return;
    idle_->start(updateLimits().downloadIdleMillis);
    received_ += chunk.size();
    if ((expected_ > 0 && received_ > expected_) || received_ > updateLimits().maxInstallerBytes) {
        return fail(LocalizedText::of(kTooLarge));
    }
    if (file_->write(chunk) != chunk.size()) return fail(notSaved(file_->errorString()));
    if (expected_ >= 1 && progress_) progress_(qBound(0.0, double(received_) / double(expected_), 1.0));
}

void InstallerDownload::finish() {
    if (over_ || !reply_) return;
    receive();
    if (over_) return;
    const int status = statusOf(reply_);
    if (status != 0 && status != 200) return fail(serverAnswered(status));
    if (reply_->error() != QNetworkReply::NoError) return fail(LocalizedText::same(reply_->errorString()));
    if (!file_->flush()) return fail(notSaved(file_->errorString()));
    file_->close();
    if (file_->error() != QFileDevice::NoError) return fail(notSaved(file_->errorString()));
    const QString path = file_->fileName();
    // The file outlives the download: the installer is started from it.
    file_.reset();
    folder_->setAutoRemove(false);
    folder_.reset();
    over_ = true;
    release();
    if (done_) done_({path, std::nullopt});
}

void InstallerDownload::fail(const LocalizedText& failure) {
    if (over_) return;
    over_ = true;
    release();
    if (done_) done_({QString(), failure});
}

void InstallerDownload::release() {
    idle_->stop();
    total_->stop();
    dropReply(reply_, this);
    if (file_) {
        file_->close();
        file_->remove();
        file_.reset();
    }
    folder_.reset();  // removes the folder unless the file was kept
}

// ---- UpdateService ----

UpdateService::UpdateService(QString currentVersion, QObject* parent)
    : QObject(parent), current_(std::move(currentVersion)), lookupLimit_(new QTimer(this)) {
    lookupLimit_->setSingleShot(true);
    connect(lookupLimit_, &QTimer::timeout, this, [this] {
        abortLookup();
        endCheck({});
    });
}

UpdateService::~UpdateService() {
    done_ = nullptr;
    abortLookup();
    if (get_) get_->cancel();
}

void UpdateService::disponible(std::function<void(const UpdateCheck&)> done) {
    done_ = std::move(done);
    abortLookup();
    if (get_) get_->cancel();
    const QUrl url(remoteHosts().catalogueServer + QStringLiteral("/datos/version.json"), QUrl::StrictMode);
    const int openMillis = updateLimits().openMillis;
    // A catalogue server that is not https is refused by the GET without a request.
    if (!isHttpsAddress(url)) return startGet(url, openMillis);
    // The server's name first, within the time the request has to be sent:
    // offline, the check fails here, before anything of TLS is loaded. The
    // GET then finds the addresses in the resolver's cache.
    lookupLimit_->start(openMillis);
    auto lookup = std::make_shared<HostLookup>();
    lookup->owner = this;
    lookup->url = url;
    lookup_ = lookup;
    HostResolver resolve = hostResolver() ? hostResolver() : HostResolver(hasAddress);
    // The system resolver cannot be interrupted, and offline or with a name
    // server that does not answer it can wait for many seconds: the lookup
    // gets a thread of its own that nobody joins, so quitting never waits
    // for it and the process's end takes it along. It touches nothing of the
    // service but the hand-over under the lock.
    try {
        std::thread([lookup, host = url.host(QUrl::EncodeUnicode).toLatin1(), resolve] {
            const bool found = resolve(host);
            const std::lock_guard<std::mutex> hold(lookup->mutex);
            UpdateService* owner = lookup->owner;
            if (owner == nullptr) return;
            // Posted while the owner is there; should it go first, the call goes with it.
            QMetaObject::invokeMethod(
                owner, [owner, lookup, found] { owner->landLookup(lookup, found); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the check fails, on the loop as ever.
        QMetaObject::invokeMethod(
            this, [this, lookup] { landLookup(lookup, false); }, Qt::QueuedConnection);
    }
}

void UpdateService::landLookup(const std::shared_ptr<HostLookup>& lookup, bool found) {
    if (lookup_ != lookup) return;  // a later check took its place
    lookup_ = nullptr;
    // What the lookup left of the time to send the request in.
    const int left = lookupLimit_->remainingTime();
    lookupLimit_->stop();
    if (!found || left <= 0) return endCheck({});
    startGet(lookup->url, left);
}

void UpdateService::startGet(const QUrl& url, int connectMillis) {
    const UpdateLimits& limits = updateLimits();
    HttpLimits phases;
    phases.connectMillis = connectMillis;
    phases.responseMillis = limits.responseMillis;
    phases.bodyMillis = limits.bodyMillis;
    phases.maxBodyBytes = limits.maxVersionFileBytes;
    if (network_ == nullptr) network_ = new QNetworkAccessManager(this);
    get_ = HttpGet::start(
        network_, url, (QStringLiteral("Vermilux-Update/") + current_).toUtf8(), {}, phases,
        [this](const HttpResponse& response) { finishCheck(response); }, this);
}

void UpdateService::abortLookup() {
    lookupLimit_->stop();
    if (const std::shared_ptr<HostLookup> lookup = std::exchange(lookup_, nullptr)) {
        const std::lock_guard<std::mutex> hold(lookup->mutex);
        lookup->owner = nullptr;
    }
}

void UpdateService::finishCheck(const HttpResponse& response) {
    if (!response.ok() || response.status != 200 || !QByteArrayView(response.body).isValidUtf8()) {
        return endCheck({});
    }
    const std::optional<UpdateInfo> info = UpdateInfo::parse(QString::fromUtf8(response.body));
    if (!info) return endCheck({});
    if (vx::app::compararVersiones(info->version, current_) < 1) return endCheck({UpdateOutcome::none, {}});
    endCheck({UpdateOutcome::newer, info});
}

void UpdateService::endCheck(const UpdateCheck& check) {
    get_ = nullptr;
    if (auto done = std::exchange(done_, nullptr)) done(check);
}

InstallerDownload* UpdateService::descargar(const UpdateInfo& info, InstallerDownload::Progress progress,
                                            InstallerDownload::Done done, QObject* parent) {
    return new InstallerDownload(info, std::move(progress), std::move(done), parent);
}

std::optional<LocalizedText> UpdateService::instalar(const VerifiedInstaller& installer) {
    return installerLauncher().start(installer,
                                     {QStringLiteral("/SILENT"), QStringLiteral("/RESTARTAPPLICATIONS")});
}

void buscarActualizacion(QObject* context, std::function<void(const UpdateCheck&)> done) {
    auto* service = new UpdateService(QString::fromLatin1(kCurrentVersion), context);
    service->disponible([service, done = std::move(done)](const UpdateCheck& check) {
        service->deleteLater();
        if (done) done(check);
    });
}

}  // namespace vx::app
