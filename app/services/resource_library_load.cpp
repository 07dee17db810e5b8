// The library's GET from the catalogue server with the asset copy behind it,
// apart from the reader so that its fuzz target needs no network code.
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUtf8StringView>
#include <exception>
#include <optional>
#include <utility>

#include "common/core_exception.h"
#include "services/asset_path.h"
#include "services/http_failure_text.h"
#include "services/http_get.h"
#include "services/remote_hosts.h"
#include "services/resource_library.h"

namespace vx::app {

namespace {

constexpr char kUserAgent[] = "Vermilux-Studio/0.3";
constexpr char kPath[] = "/datos/recursos.json";
constexpr qint64 kMaxBodyBytes = 4 << 20;

ResourceLibrarySources& sourcesInForce() {
    static ResourceLibrarySources sources;
    return sources;
}

std::shared_ptr<const ResourceLibrary>& sharedRef() {
    static std::shared_ptr<const ResourceLibrary> library;
    return library;
}

// A served body worth reading: valid UTF-8 whose first character after white
// space opens an object.
bool looksLikeObject(const QByteArray& body) {
    if (!QUtf8StringView(body).isValidUtf8()) return false;
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == '{';
    }
    return false;
}

std::shared_ptr<const ResourceLibrary> assetCopy() {
    const QString configured = sourcesInForce().asset;
    const QString path =
        configured.isEmpty() ? assetPath(QStringLiteral("assets/resources/catalog.json")) : configured;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(
            QStringLiteral("no se pudo leer la biblioteca de recursos %1: %2").arg(path, file.errorString()));
    return std::make_shared<const ResourceLibrary>(ResourceLibrary::parse(file.readAll()));
}

}  // namespace

const ResourceLibrarySources& resourceLibrarySources() {
    return sourcesInForce();
}

void setResourceLibrarySources(const ResourceLibrarySources& sources) {
    sourcesInForce() = sources;
    sharedRef().reset();
}

std::shared_ptr<const ResourceLibrary> ResourceLibrary::shared() {
    return sharedRef();
}

void ResourceLibrary::load(QObject* context, std::function<void(ResourceLoad)> done) {
    if (std::shared_ptr<const ResourceLibrary> library = sharedRef()) {
        QTimer::singleShot(0, context, [library, done = std::move(done)] { done({library, {}}); });
        return;
    }
    const ResourceLibrarySources& sources = sourcesInForce();
    HttpLimits limits;
    // Connecting is limited too: without it an unreachable server kept the
    // caller waiting minutes before the asset copy.
    limits.connectMillis = sources.connectMillis;
    limits.responseMillis = sources.responseMillis;
    limits.bodyMillis = sources.bodyMillis;
    limits.maxBodyBytes = kMaxBodyBytes;
    // One client per load, closed with whatever connection it still holds.
    auto* network = new QNetworkAccessManager(context);
    QPointer<QObject> guard = context;
    HttpGet::start(
        network, QUrl(remoteHosts().catalogueServer + QLatin1String(kPath)), kUserAgent, {}, limits,
        [network, guard, done = std::move(done)](const HttpResponse& response) {
            network->deleteLater();
            ResourceLoad result;
            if (const std::optional<QByteArray> body = servedBody(response); body && looksLikeObject(*body)) {
                try {
                    result.library = std::make_shared<const ResourceLibrary>(parse(*body));
                } catch (const std::exception&) {
                    // A served document of the wrong shape gives way to the asset copy.
                }
            }
            if (!result.library) {
                try {
                    result.library = assetCopy();
                } catch (const AppException& failure) {
                    result.error = failure.message();
                } catch (const std::exception& failure) {
                    result.error = QString::fromUtf8(failure.what());
                }
            }
            if (result.library) sharedRef() = result.library;
            if (guard) done(std::move(result));
        },
        network);
}

}  // namespace vx::app
