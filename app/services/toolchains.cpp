#include "services/toolchains.h"

#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>
#include <memory>
#include <stdexcept>

#include "platform/child_process.h"
#include "services/asset_path.h"
#include "services/child_run.h"
#include "services/http_get.h"
#include "services/remote_hosts.h"
#include "services/vpp_package/formats.h"

namespace vx::app {
namespace {

[[noreturn]] void fault(const std::string& what) {
    throw std::runtime_error(what);
}

constexpr qint64 kMaxCatalogueBytes = 4 << 20;
constexpr char kUserAgent[] = "Vermilux/0.2";
constexpr Text kNoWinget{"winget is not available on this system.",
                         "winget no está disponible en este sistema."};

CatalogueSources& sourcesInForce() {
    static CatalogueSources sources;
    return sources;
}

// Catalogues are kept for the process once read, and never refreshed: the
// built-in copies once parsed, a served one once the server gave it. A failed
// load keeps nothing, so the next one asks again.
template <class Catalog>
std::optional<Catalog>& builtInCopy() {
    static std::optional<Catalog> copy;
    return copy;
}
template <class Catalog>
std::optional<Catalog>& servedCopy() {
    static std::optional<Catalog> copy;
    return copy;
}

QString assetFile(const QString& configured, const char* relative) {
    return configured.isEmpty() ? assetPath(QString::fromLatin1(relative)) : configured;
}

QByteArray readAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fault("cannot read " + path.toStdString());
    return file.readAll();
}

// A served body worth parsing: a list after leading white space.
bool looksLikeList(const QByteArray& body) {
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == '[';
    }
    return false;
}

// GETs the served file; `done` gets the body, or none on any failure.
void fetch(QNetworkAccessManager* network, const QString& path, bool limitConnecting, QObject* context,
           std::function<void(std::optional<QByteArray>)> done) {
    const CatalogueSources& sources = sourcesInForce();
    HttpLimits limits;
    limits.bodyMillis = sources.bodyMillis;
    limits.maxBodyBytes = kMaxCatalogueBytes;
    if (limitConnecting) {
        // Connecting and sending count against the response's wait.
        limits.connectMillis = sources.responseMillis;
        limits.headMillis = sources.responseMillis;
        limits.responseMillis = sources.responseMillis;
    } else {
        // Connecting has no limit of its own.
        limits.connectMillis = 24 * 3600 * 1000;
        limits.responseMillis = sources.responseMillis;
    }
    const QUrl url(remoteHosts().catalogueServer + path);
    HttpGet::start(
        network, url, kUserAgent, {}, limits,
        [done = std::move(done)](const HttpResponse& response) {
            if (!response.ok() || response.status != 200) return done(std::nullopt);
            done(response.body);
        },
        context);
}

template <class Catalog>
void loadCatalog(QNetworkAccessManager* network, const QString& path, bool limitConnecting, QObject* context,
                 std::function<void(CatalogLoad<Catalog>)> done) {
    QPointer<QObject> guard = context;
    if (const std::optional<Catalog>& kept = servedCopy<Catalog>()) {
        QMetaObject::invokeMethod(
            context,
            [guard, done = std::move(done), served = *kept] {
                if (guard) done(CatalogLoad<Catalog>{served, {}});
            },
            Qt::QueuedConnection);
        return;
    }
    fetch(network, path, limitConnecting, context,
          [guard, done = std::move(done)](std::optional<QByteArray> body) {
              if (!guard) return;
              CatalogLoad<Catalog> result;
              if (body && looksLikeList(*body)) {
                  try {
                      Catalog served = Catalog::parse(*body);
                      served.served = true;
                      servedCopy<Catalog>() = served;
                      result.catalog = std::move(served);
                  } catch (const std::exception&) {
                      // A served file of the wrong shape gives way to the built-in copy.
                  }
              }
              if (!result.catalog) {
                  try {
                      result.catalog = Catalog::builtIn();
                  } catch (const std::exception& error) {
                      result.error = QString::fromUtf8(error.what());
                  }
              }
              done(std::move(result));
          });
}

}  // namespace

const CatalogueSources& catalogueSources() {
    return sourcesInForce();
}
void setCatalogueSources(const CatalogueSources& sources) {
    sourcesInForce() = sources;
    forgetCatalogues();
}

void forgetCatalogues() {
    builtInCopy<ToolchainCatalog>().reset();
    builtInCopy<McpCatalog>().reset();
    servedCopy<ToolchainCatalog>().reset();
    servedCopy<McpCatalog>().reset();
}

ToolchainCatalog ToolchainCatalog::builtIn() {
    if (const std::optional<ToolchainCatalog>& kept = builtInCopy<ToolchainCatalog>()) return *kept;
    ToolchainCatalog catalog =
        parse(readAsset(assetFile(sourcesInForce().toolchainAsset, "assets/toolchains/catalog.json")));
    for (const Toolchain& toolchain : catalog.entries)
        if (toolchain.detectar && !toolchain.detectar->isEmpty())
            catalog.builtInCommands.append(*toolchain.detectar);
    for (const Toolchain& toolchain : catalog.entries)
        if (toolchain.winget) catalog.builtInWingetIds.append(*toolchain.winget);
    builtInCopy<ToolchainCatalog>() = catalog;
    return catalog;
}

void ToolchainCatalog::load(QNetworkAccessManager* network, QObject* context,
                            std::function<void(CatalogLoad<ToolchainCatalog>)> done) {
    loadCatalog<ToolchainCatalog>(network, QStringLiteral("/datos/entornos.json"), false, context,
                                  [done = std::move(done)](CatalogLoad<ToolchainCatalog> result) {
                                      if (result.catalog && result.catalog->served) {
                                          // A served catalogue runs only the commands the built-in one
                                          // holds; without a readable built-in copy it runs none.
                                          try {
                                              const ToolchainCatalog known = builtIn();
                                              result.catalog->builtInCommands = known.builtInCommands;
                                              result.catalog->builtInWingetIds = known.builtInWingetIds;
                                          } catch (const std::exception&) {
                                          }
                                      }
                                      done(std::move(result));
                                  });
}

void ToolchainCatalog::detectAll(QObject* context, std::function<void(ToolchainCatalog)> done) const {
    struct Pending {
        ToolchainCatalog catalog;
        int left = 0;
        std::function<void(ToolchainCatalog)> done;
    };
    auto pending = std::make_shared<Pending>(Pending{*this, 0, std::move(done)});
    QList<int> runs;
    for (int i = 0; i < entries.size(); ++i)
        if (mayDetect(entries[i])) runs.append(i);
    pending->left = static_cast<int>(runs.size());
    if (runs.isEmpty()) {
        QPointer<QObject> guard = context;
        QMetaObject::invokeMethod(
            context,
            [guard, pending] {
                if (guard) pending->done(std::move(pending->catalog));
            },
            Qt::QueuedConnection);
        return;
    }
    for (const int i : runs) {
        const QStringList command = *entries[i].detectar;
        runChild(command.first(), command.mid(1), childLimits().detectMillis, context,
                 [pending, i](const ChildResult& result) {
                     if (result.ran)
                         applyDetection(pending->catalog.entries[i], result.exitCode, result.out, result.err);
                     if (--pending->left == 0) pending->done(std::move(pending->catalog));
                 });
    }
}

McpCatalog McpCatalog::builtIn() {
    if (const std::optional<McpCatalog>& kept = builtInCopy<McpCatalog>()) return *kept;
    McpCatalog catalog = parse(readAsset(assetFile(sourcesInForce().mcpAsset, "assets/mcp/catalog.json")));
    builtInCopy<McpCatalog>() = catalog;
    return catalog;
}

void McpCatalog::load(QNetworkAccessManager* network, QObject* context,
                      std::function<void(CatalogLoad<McpCatalog>)> done) {
    loadCatalog<McpCatalog>(network, QStringLiteral("/datos/mcp.json"), true, context, std::move(done));
}

ToolchainInstaller::ToolchainInstaller(QObject* parent) : QObject(parent) {}

ToolchainInstaller::~ToolchainInstaller() = default;

ToolchainInstaller& ToolchainInstaller::shared() {
    static ToolchainInstaller* installer = new ToolchainInstaller;
    return *installer;
}

QString ToolchainInstaller::comando(const Toolchain& toolchain) {
    return QStringLiteral("winget install -e --id ") + toolchain.winget.value_or(QString()) +
           QStringLiteral(" --accept-source-agreements --accept-package-agreements");
}

QStringList ToolchainInstaller::arguments(const Toolchain& toolchain) {
    return {QStringLiteral("install"),
            QStringLiteral("-e"),
            QStringLiteral("--id"),
            toolchain.winget.value_or(QString()),
            QStringLiteral("--accept-source-agreements"),
            QStringLiteral("--accept-package-agreements")};
}

void ToolchainInstaller::instalar(const Toolchain& toolchain, QObject* context,
                                  const std::function<void(const QString&)>& line,
                                  const std::function<void(int exitCode, const LocalizedText& error)>& done) {
    QPointer<QObject> guard = context;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("winget"));
    if (program.isEmpty() || !toolchain.winget || !isInstallableId(*toolchain.winget)) {
        const LocalizedText error = program.isEmpty()
                                        ? LocalizedText::of(kNoWinget)
                                        : LocalizedText::same(QStringLiteral("no se pudo ejecutar: winget"));
        QMetaObject::invokeMethod(
            this,
            [guard, done, error] {
                if (guard) done(-1, error);
            },
            Qt::QueuedConnection);
        return;
    }
    // The install runs to its end even when the dialog that showed it is
    // gone; its further output is then dropped.
    auto* process = new QProcess(this);
    prepareChildProcess(*process);
    auto out = std::make_shared<QStringDecoder>(QStringConverter::System);
    auto err = std::make_shared<QStringDecoder>(QStringConverter::System);
    auto emitLines = [guard, line](const QString& piece) {
        if (!guard) return;
        for (const QString& text : outputLines(piece))
            line(text);
    };
    connect(process, &QProcess::readyReadStandardOutput, this,
            [process, out, emitLines] { emitLines((*out)(process->readAllStandardOutput())); });
    connect(process, &QProcess::readyReadStandardError, this,
            [process, err, emitLines] { emitLines((*err)(process->readAllStandardError())); });
    auto finished = std::make_shared<bool>(false);
    connect(process, &QProcess::finished, this,
            [process, out, err, emitLines, guard, done, finished](int code, QProcess::ExitStatus status) {
                emitLines((*out)(process->readAllStandardOutput()));
                emitLines((*err)(process->readAllStandardError()));
                process->deleteLater();
                if (*finished) return;
                *finished = true;
                if (!guard) return;
                if (status == QProcess::NormalExit) {
                    done(code, {});
                } else {
                    done(-1, LocalizedText::same(QStringLiteral("winget: ") + process->errorString()));
                }
            });
    connect(process, &QProcess::errorOccurred, this,
            [process, guard, done, finished](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart || *finished) return;
                *finished = true;
                process->deleteLater();
                if (guard) done(-1, LocalizedText::same(QStringLiteral("no se pudo ejecutar: winget")));
            });
    process->start(program, arguments(toolchain), QIODevice::ReadOnly);
}

}  // namespace vx::app
