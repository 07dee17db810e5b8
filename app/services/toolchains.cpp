/*
 * Loads the toolchain and MCP catalogues from the server or, failing that, from the built-in
 * copies, finds installed toolchains by running their detection commands, and installs one through
 * the package manager. loadCatalog serves both catalogues and keeps what it read in process-wide
 * copies, which setCatalogueSources clears. detectAll groups equal commands and hands a shared
 * state to startDetections and runDetection, which call each other until the last command has
 * ended. Results come back through callbacks tied to a context object.
 */
#include "services/toolchains.h"

#include <QDeadlineTimer>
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
#include <type_traits>

#include "platform/child_process.h"
#include "services/asset_path.h"
#include "services/child_run.h"
#include "services/http_failure_text.h"
#include "services/http_get.h"
#include "services/remote_hosts.h"
#include "services/vpp_package/formats.h"

namespace vx::app {
namespace {

// 4 << 20 = 4194304 bytes, the most that a served catalogue may send.
constexpr qint64 kMaxCatalogueBytes = 4 << 20;
constexpr char kToolchainsUserAgent[] = "Vermilux/0.2";
// At most this many detection commands run at once.
constexpr int kDetectionsAtOnce = 4;

// Returned by reference so that setCatalogueSources can assign to it. It is a plain static without
// a lock, like the copies below, so calls that use them belong on one thread.
CatalogueSources& sourcesInForce() {
    static CatalogueSources sources;
    return sources;
}

// Catalogues are kept for the process once read, and never refreshed: the
// built-in copies once parsed, a served one once the server gave it. A failed
// load keeps nothing, so the next one asks again.
template <class Catalog>
std::optional<Catalog>& builtInCopy() {
    // Each Catalog type gets a static of its own, so the toolchain and MCP copies do not mix.
    // Served catalogues live in a separate slot, which lets builtIn return the built-in one even
    // after a download.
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

// Throws when the file cannot be opened, so that a missing file is not taken for an empty
// catalogue.
QByteArray readAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// A served body worth parsing: a list after leading white space.
bool looksLikeList(const QByteArray& body) {
    // Only the first character after the white space decides: "\n [" passes, while "<html>" is
    // turned away without a parse.
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == '[';
    }
    // An empty or blank body ends here and counts as no list.
    return false;
}

// GETs the served file; `done` gets the body, or none on any failure.
void fetch(QNetworkAccessManager* network, const QString& path, bool limitConnecting, QObject* context,
           std::function<void(std::optional<QByteArray>)> done) {
    // Read at each call, so changed sources apply from the next download on.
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
        network, url, kToolchainsUserAgent, {}, limits,
        [done = std::move(done)](const HttpResponse& response) { done(servedBody(response)); }, context);
}

// A served toolchain catalogue is read only up to its most entries: each
// one read costs a card and a check.
template <class Catalog>
Catalog parseServed(const QByteArray& body) {
    // The branch not taken is dropped at compile time, so the ToolchainCatalog returned here need
    // not convert to the other catalogue type.
    if constexpr (std::is_same_v<Catalog, ToolchainCatalog>) {
        return ToolchainCatalog::parse(body, kMaxServedToolchains);
    } else {
        return Catalog::parse(body);
    }
}

// Tries the kept served copy, then the server, then the built-in copy. The result carries either a
// catalogue or the error of the last resort.
template <class Catalog>
void loadCatalog(QNetworkAccessManager* network, const QString& path, bool limitConnecting, QObject* context,
                 std::function<void(CatalogLoad<Catalog>)> done) {
    QPointer<QObject> guard = context;
    if (const std::optional<Catalog>& kept = servedCopy<Catalog>()) {
        // Queued even though the copy is at hand, so that done does not run before the caller's
        // own call has returned. The lambda holds its own copy, which forgetCatalogues cannot take
        // away.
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
                      Catalog served = parseServed<Catalog>(*body);
                      // Set before the catalogue is stored, so that later loads from the kept copy
                      // are also known as served; ToolchainCatalog::load depends on that flag.
                      served.served = true;
                      servedCopy<Catalog>() = served;
                      result.catalog = std::move(served);
                  } catch (const std::exception&) {
                      // A served file of the wrong shape gives way to the built-in copy.
                  }
              }
              // A failed download, a body that is no list and a parse that threw all arrive here.
              // The caller hears of an error only if the built-in copy fails as well.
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

// One detection run of a catalogue: its distinct commands, started a few
// at a time.
struct Detections {
    // A copy whose entries receive the results; it is moved out to done at the end.
    ToolchainCatalog catalog;
    QList<QStringList> commands;
    DetectionSystem system = DetectionSystem::other;
    // Runs parallel to commands: entriesOf[2] lists the indexes in catalog.entries that share
    // commands[2].
    QList<QList<int>> entriesOf;  // per command, the entries naming it
    qsizetype next = 0;           // the first command not started yet
    // Counts commands, not processes: a command that goes on to its next form keeps its place.
    int running = 0;
    std::function<void(ToolchainCatalog)> done;
    QPointer<QObject> context;
};

// Declared ahead because runDetection and startDetections call each other.
void startDetections(const std::shared_ptr<Detections>& pending);

// Runs the system's forms of command `c` from the `form`th on, until one
// exits with 0; the last form tried gives the command's outcome. The forms
// share the one detection limit, which `deadline` ends: a form that hangs
// leaves the next only what is left of it, and none once it has passed.
void runDetection(const std::shared_ptr<Detections>& pending, qsizetype c, qsizetype form,
                  QDeadlineTimer deadline) {
    // Worked out again for each form; the command and the system stay the same during the run, so
    // the index form keeps its meaning.
    const QList<QStringList> forms = detectionCommands(pending->commands[c], pending->system);
    const QStringList& command = forms[form];
    // Gives the child only the time that is left. With a limit of 5000 ms and a first form that
    // took 2000, the second gets about 3000.
    runChild(command.first(), command.mid(1), int(deadline.remainingTime()), pending->context,
             [pending, c, form, count = forms.size(), deadline](const ChildResult& result) {
                 // A form that did not run and one that exited with another code than 0 are
                 // treated alike. The number of forms is captured because the list is a local that
                 // is gone when this runs.
                 if ((!result.ran || result.exitCode != 0) && form + 1 < count && !deadline.hasExpired()) {
                     runDetection(pending, c, form + 1, deadline);
                     return;
                 }
                 // Reached once per command, after its last form; lowering the count before the
                 // retry above would let too many commands run.
                 --pending->running;
                 // When the last form did not run, there is no outcome to apply, and the entries
                 // keep the state they came with.
                 if (result.ran)
                     for (const int i : pending->entriesOf[c])
                         applyDetection(pending->catalog.entries[i], result.exitCode, result.out, result.err);
                 // The place just freed goes to the next waiting command. With none waiting, the
                 // commands still running leave the hand-over to the last of them.
                 if (pending->next < pending->commands.size()) {
                     startDetections(pending);
                 } else if (pending->running == 0) {
                     pending->done(std::move(pending->catalog));
                 }
             });
}

// Starts commands while fewer than the most run; each one that ends starts
// the next, and the last to end hands the catalogue over.
void startDetections(const std::shared_ptr<Detections>& pending) {
    // With 6 commands the first call starts 4, which leaves running at 4 and next at 4. The first
    // to end lowers running to 3, and the call it makes starts the fifth.
    while (pending->running < kDetectionsAtOnce && pending->next < pending->commands.size()) {
        ++pending->running;
        // The deadline is made here, when the command starts, so time spent waiting for a place
        // does not count against it. next is raised before runDetection begins, so no command is
        // started twice.
        runDetection(pending, pending->next++, 0,
                     QDeadlineTimer(childLimits().detectMillis, Qt::PreciseTimer));
    }
}

}  // namespace

const CatalogueSources& catalogueSources() {
    return sourcesInForce();
}

void setCatalogueSources(const CatalogueSources& sources) {
    sourcesInForce() = sources;
    // The kept copies came from the former sources, so they have to go for the new ones to take
    // effect.
    forgetCatalogues();
}

void forgetCatalogues() {
    builtInCopy<ToolchainCatalog>().reset();
    builtInCopy<McpCatalog>().reset();
    servedCopy<ToolchainCatalog>().reset();
    servedCopy<McpCatalog>().reset();
}

DetectionSystem runningDetectionSystem() {
#if defined(Q_OS_WIN)
    return DetectionSystem::windows;
#else
    return DetectionSystem::other;
#endif
}

// On Windows "python3 --version" becomes "py -3 --version" and then "python --version"; any other
// command comes back as its single form. The list holds at least one form, which runDetection
// relies on when it takes index 0. The test for an empty command comes first because first() needs
// an element.
QList<QStringList> detectionCommands(const QStringList& command, DetectionSystem system) {
    if (system != DetectionSystem::windows || command.isEmpty() ||
        command.first() != QStringLiteral("python3"))
        return {command};
    const QStringList arguments = command.mid(1);
    return {QStringList{QStringLiteral("py"), QStringLiteral("-3")} + arguments,
            QStringList{QStringLiteral("python")} + arguments};
}

ToolchainCatalog ToolchainCatalog::builtIn() {
    if (const std::optional<ToolchainCatalog>& kept = builtInCopy<ToolchainCatalog>()) return *kept;
    ToolchainCatalog catalog =
        parse(readAsset(assetFile(sourcesInForce().toolchainAsset, "assets/toolchains/catalog.json")));
    // Collects what the shipped catalogue itself names: detection commands, winget ids and apt
    // packages. ToolchainCatalog::load copies these lists onto a served catalogue.
    for (const Toolchain& toolchain : catalog.entries)
        if (toolchain.detectar && !toolchain.detectar->isEmpty())
            catalog.builtInCommands.append(*toolchain.detectar);
    for (const Toolchain& toolchain : catalog.entries) {
        if (toolchain.winget) catalog.builtInWingetIds.append(*toolchain.winget);
        if (toolchain.apt) catalog.builtInAptPackages += *toolchain.apt;
    }
    // Kept only after the lists are filled, so that every later call returns them as well.
    builtInCopy<ToolchainCatalog>() = catalog;
    return catalog;
}

void ToolchainCatalog::load(QNetworkAccessManager* network, QObject* context,
                            std::function<void(CatalogLoad<ToolchainCatalog>)> done) {
    // The false leaves connecting without a limit of its own.
    loadCatalog<ToolchainCatalog>(network, QStringLiteral("/datos/entornos.json"), false, context,
                                  [done = std::move(done)](CatalogLoad<ToolchainCatalog> result) {
                                      // The kept served copy was stored without the built-in
                                      // lists, so they are filled in on each load. A built-in
                                      // result already has them.
                                      if (result.catalog && result.catalog->served) {
                                          // A served catalogue runs only the commands the built-in one
                                          // holds; without a readable built-in copy it runs none.
                                          try {
                                              // Fetched before the first assignment, so a throw
                                              // here leaves all three lists untouched.
                                              const ToolchainCatalog known = builtIn();
                                              result.catalog->builtInCommands = known.builtInCommands;
                                              result.catalog->builtInWingetIds = known.builtInWingetIds;
                                              result.catalog->builtInAptPackages = known.builtInAptPackages;
                                          } catch (const std::exception&) {
                                          }
                                      }
                                      done(std::move(result));
                                  });
}

void ToolchainCatalog::detectAll(QObject* context, std::function<void(ToolchainCatalog)> done,
                                 DetectionSystem system) const {
    // Shared by the callbacks of all running commands, which keep it alive until the last of them
    // is gone. This catalogue itself does not change.
    auto pending = std::make_shared<Detections>();
    pending->catalog = *this;
    pending->system = system;
    pending->done = std::move(done);
    pending->context = context;
    // Entries that name the same command share one run of it.
    QHash<QStringList, qsizetype> indexOf;
    for (int i = 0; i < entries.size(); ++i) {
        // An entry turned down here is not run and passes into the result unchanged.
        if (!mayDetect(entries[i])) continue;
        // Read without a check, so mayDetect has to turn down an entry that has no command.
        const QStringList& command = *entries[i].detectar;
        const auto found = indexOf.constFind(command);
        if (found == indexOf.constEnd()) {
            // The size before the append is the new command's index. If entries 0 and 2 name one
            // command and entry 1 another, two commands run, and entriesOf is {0, 2} and {1}.
            indexOf.insert(command, pending->commands.size());
            pending->commands.append(command);
            pending->entriesOf.append(QList<int>{i});
        } else {
            pending->entriesOf[*found].append(i);
        }
    }
    // Without a command no child would end and call done, so the unchanged catalogue is posted
    // here.
    if (pending->commands.isEmpty()) {
        QMetaObject::invokeMethod(
            context,
            [pending] {
                if (pending->context) pending->done(std::move(pending->catalog));
            },
            Qt::QueuedConnection);
        return;
    }
    startDetections(pending);
}

McpCatalog McpCatalog::builtIn() {
    // As with the toolchains, the file is read and parsed once, and callers get copies.
    if (const std::optional<McpCatalog>& kept = builtInCopy<McpCatalog>()) return *kept;
    McpCatalog catalog = parse(readAsset(assetFile(sourcesInForce().mcpAsset, "assets/mcp/catalog.json")));
    builtInCopy<McpCatalog>() = catalog;
    return catalog;
}

void McpCatalog::load(QNetworkAccessManager* network, QObject* context,
                      std::function<void(CatalogLoad<McpCatalog>)> done) {
    // The true makes connecting count against the response's wait, unlike the toolchain
    // catalogue's load.
    loadCatalog<McpCatalog>(network, QStringLiteral("/datos/mcp.json"), true, context, std::move(done));
}

ToolchainInstaller::ToolchainInstaller(QObject* parent) : QObject(parent) {}

ToolchainInstaller::~ToolchainInstaller() = default;

ToolchainInstaller& ToolchainInstaller::shared() {
    // Created on first use and not deleted, so the processes parented to it do not end with a
    // dialog.
    static ToolchainInstaller* installer = new ToolchainInstaller;
    return *installer;
}

QString ToolchainInstaller::comando(const Toolchain& toolchain) {
    // A toolchain without packages for this manager still yields a text, built from an empty
    // package list; instalar refuses such a toolchain.
    const PackageManager& manager = packageManager();
    return manager.command(installPackages(toolchain, manager).value_or(QStringList())).shown();
}

// Built the same way as in instalar, so what is shown matches what is run.
QStringList ToolchainInstaller::arguments(const Toolchain& toolchain) {
    const PackageManager& manager = packageManager();
    return manager.command(installPackages(toolchain, manager).value_or(QStringList())).arguments;
}

void ToolchainInstaller::instalar(const Toolchain& toolchain, QObject* context,
                                  const std::function<void(const QString&)>& line,
                                  const std::function<void(int exitCode, const LocalizedText& error)>& done) {
    QPointer<QObject> guard = context;
    const PackageManager& manager = packageManager();
    const std::optional<QStringList> packages = installPackages(toolchain, manager);
    const PackageCommand command = manager.command(packages.value_or(QStringList()));
    const QString cannotRun = QStringLiteral("no se pudo ejecutar: ") + command.program;
    // Gives the full path, or an empty text when the program is not found. The path is what gets
    // started; the short name serves the messages.
    const QString program = QStandardPaths::findExecutable(command.program);
    // A missing manager or program is reported first, with the manager's own text; if only the
    // packages are missing, the message says that the command could not be run.
    if (!manager.available() || program.isEmpty() || !packages) {
        const LocalizedText error = !manager.available() || program.isEmpty()
                                        ? LocalizedText::of(manager.unavailable())
                                        : LocalizedText::same(cannotRun);
        // Queued, so that done runs after instalar has returned in this case as well.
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
    // One decoder per stream, kept between reads, because a character of several bytes may be
    // split over two of them and the decoder holds the first part until the rest arrives.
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
    // Shared by the two handlers below, so that done is called at most once.
    auto finished = std::make_shared<bool>(false);
    const QString tool = manager.name();
    connect(
        process, &QProcess::finished, this,
        [process, out, err, emitLines, guard, done, finished, tool](int code, QProcess::ExitStatus status) {
            // Takes what is still in the pipes, so that the last lines reach the caller before the
            // result does.
            emitLines((*out)(process->readAllStandardOutput()));
            emitLines((*err)(process->readAllStandardError()));
            process->deleteLater();
            if (*finished) return;
            *finished = true;
            if (!guard) return;
            // A non-zero exit code is also a normal exit and is passed on with an empty error. A
            // crash has no usable code and becomes -1 with the process's error text.
            if (status == QProcess::NormalExit) {
                done(code, {});
            } else {
                done(-1, LocalizedText::same(tool + QStringLiteral(": ") + process->errorString()));
            }
        });
    connect(process, &QProcess::errorOccurred, this,
            [process, guard, done, finished, cannotRun](QProcess::ProcessError e) {
                // Only a failed start is handled here, because Qt emits no finished signal for it.
                // After a crash finished does arrive, and the handler above reports it.
                if (e != QProcess::FailedToStart || *finished) return;
                *finished = true;
                process->deleteLater();
                if (guard) done(-1, LocalizedText::same(cannotRun));
            });
    // The arguments go over as a list, without a shell to split or expand them. ReadOnly fits an
    // install whose output is read but which gets no input.
    process->start(program, command.arguments, QIODevice::ReadOnly);
}

}  // namespace vx::app
