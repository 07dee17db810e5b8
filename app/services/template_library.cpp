/*
 * Keeps three lists of project templates, from the shipped catalogue, the server and the user's
 * imports, and merges them by id into the one list that searches read. load builds a library and
 * hands it over after its first sync; sync downloads the served catalogue, has a worker judge it
 * and lets finishSync store the outcome. Imports pass through checkPackage and keepChecked into
 * the user's list. After a change to one of the lists, rebuild has to run before the merged list
 * shows it.
 */
#include "services/template_library.h"

#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "services/asset_path.h"
#include "services/http_failure_text.h"
#include "services/http_get.h"
#include "services/remote_hosts.h"
#include "services/vpp_package/formats.h"
#include "services/vpp_package/project_io.h"
#include "services/vpp_package/vpp.h"

namespace vx::app {

namespace {

const QByteArray kTemplateLibraryUserAgent = QByteArrayLiteral("Vermilux-Studio/templates");
const char* kUnreadable = "JSON ilegible";

// sync takes an empty text as no failure and checks the status itself. The size named below is the
// default of maxBodyBytes, 16 << 20 = 16777216 bytes, so the two have to change together.
QString failureText(const HttpResponse& response) {
    static const HttpFailureTexts texts{
        .insecure = QStringLiteral("The catalogue server redirected to an address that is not https"),
        .connectTimeout = QStringLiteral("The catalogue server could not be reached in time"),
        .responseTimeout = QStringLiteral("The catalogue server did not answer in time"),
        .bodyTimeout = QStringLiteral("The catalogue did not arrive in time"),
        .tooLarge = QStringLiteral("The catalogue is larger than 16 MiB"),
        .noConnection = QStringLiteral("No connection to the catalogue server: "),
        .unnamed = QStringLiteral("The download failed"),
    };
    return httpFailureText(response, texts);
}

// The pointer leads into the report's own list, so the report must outlive it; null means that
// nothing blocks.
const Finding* firstBlocking(const EvaluationReport& report) {
    for (const Finding& finding : report.findings) {
        if (isBlocking(finding)) return &finding;
    }
    return nullptr;
}

// The most served entries read; the rest of a catalogue is left unread.
constexpr qsizetype kMaxRemoteEntries = 500;

// What the sync's worker hands back: the entries the evaluation accepted and
// the texts of the rest, or why the catalogue could not be judged.
struct RemoteRead {
    QList<ProjectTemplate> accepted;
    QStringList rejected;
    // Set only when the work stops before the first entry is judged, so both lists are empty then.
    // An empty text tells sync that the catalogue was read.
    QString error;
};

// Touches only the body and a core connection of its own, never the library
// or the app's core.
RemoteRead readRemote(const QByteArray& body, const VermiluxCore::Place& place) {
    RemoteRead read;
    QList<Json> elements;
    try {
        elements = TemplateLibrary::catalogElements(body, kMaxRemoteEntries);
    } catch (const std::exception&) {
        // Stands for a text of the wrong shape as well as for one that is not JSON, since
        // catalogElements throws for both.
        read.error = QString::fromUtf8(kUnreadable);
        return read;
    }
    std::unique_ptr<VermiluxCore> core;
    try {
        // No connection is opened for an empty catalogue; core stays null, and the loop below has
        // no turn that would use it. The result still counts as read, so it empties the remote
        // entries.
        if (!elements.isEmpty()) core = VermiluxCore::connectTo(place);
    } catch (const std::exception& error) {
        read.error = errorText(error);
        return read;
    }
    for (const Json& element : elements) {
        if (!element.is_object()) {
            read.rejected.append(QStringLiteral("entrada sin forma de objeto"));
            continue;
        }
        // Taken before the try because both ways of rejecting the entry below put it in their
        // text.
        const QString label = remoteEntryLabel(element);
        try {
            ProjectTemplate entry = ProjectTemplate::fromJson(element);
            const EvaluationReport evaluation = core->evaluatePromptProject(entry.document);
            if (const Finding* blocking = firstBlocking(evaluation)) {
                // One code per entry is enough here: the first blocking finding in the report's
                // order.
                read.rejected.append(label + QStringLiteral(": ") + blocking->code);
            } else {
                read.accepted.append(std::move(entry));
            }
        } catch (const std::exception&) {
            // An exception costs this one entry; the loop goes on with the next.
            read.rejected.append(label + QStringLiteral(": esquema inválido"));
        }
    }
    return read;
}

}  // namespace

bool isBlocking(const Finding& finding) {
    return finding.severity == FindingSeverity::critical ||
           finding.severity == FindingSeverity::inconsistency || finding.severity == FindingSeverity::missing;
}

// The time is filled in even though nothing was synced, so the synced flag is what tells the two
// cases apart.
TemplateSyncReport TemplateSyncReport::none() {
    TemplateSyncReport report;
    report.time = QDateTime::currentDateTime();
    return report;
}

TemplateLibrary::TemplateLibrary(VermiluxCore& core, TemplateLibrarySources sources, QObject* parent)
    : QObject(parent), core_(core), sources_(std::move(sources)), network_(new QNetworkAccessManager(this)) {
    // The defaults are settled here once, so that readAsset and schemaLoader can use the sources
    // without asking again.
    if (sources_.assetFile.isEmpty())
        sources_.assetFile = assetPath(QStringLiteral("assets/project_templates/catalog.json"));
    if (!sources_.schemas) sources_.schemas = vppAssetLoader();
}

QList<ProjectTemplate> TemplateLibrary::readAsset() const {
    QFile file(sources_.assetFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            ("No se pudo leer el catálogo de plantillas: " + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    // Checked before parsing, so that bytes in another encoding fail with a message of their own.
    if (!QByteArrayView(bytes).isValidUtf8())
        throw std::runtime_error("El catálogo de plantillas no es texto UTF-8");
    return readCatalog(bytes);
}

void TemplateLibrary::load(VermiluxCore& core, QObject* context, LoadDone done,
                           const TemplateLibrarySources& sources) {
    // Parented to the context while the first sync runs, so that the
    // download stops with it; handed over without a parent.
    auto* library = new TemplateLibrary(core, sources, context);
    QPointer<QObject> guard = context;
    try {
        library->assetEntries = library->readAsset();
    } catch (const std::exception& error) {
        delete library;
        // Copied out now, since the exception no longer exists when the timer fires.
        const QString text = QString::fromUtf8(error.what());
        QTimer::singleShot(0, context, [guard, done = std::move(done), text] {
            if (guard) done(nullptr, text);
        });
        return;
    }
    // Shows the shipped entries even if the sync fails, because finishSync rebuilds only after a
    // catalogue was read.
    library->rebuild();
    // A failed sync still hands the library over with an empty error; its reason is in lastSync.
    // Passing assetEntries spares sync a second read of the file.
    library->sync(
        [library, done = std::move(done)](const TemplateSyncReport&) {
            library->setParent(nullptr);
            done(std::unique_ptr<TemplateLibrary>(library), QString());
        },
        library->assetEntries);
}

void TemplateLibrary::sync(SyncDone done, const std::optional<QList<ProjectTemplate>>& bundled) {
    // Comes before the serial is raised: if reading the asset throws, a sync already under way
    // stays the newest and can still report.
    assetEntries = bundled ? *bundled : readAsset();
    // Only the newest sync's result is kept: an older one still on its way
    // is dropped when it arrives.
    const quint64 serial = ++syncSerial_;
    HttpLimits limits;
    limits.connectMillis = sources_.limitMillis;
    limits.responseMillis = sources_.limitMillis;
    limits.bodyMillis = sources_.limitMillis;
    limits.maxBodyBytes = sources_.maxBodyBytes;
    const QUrl url(remoteHosts().catalogueServer + QStringLiteral("/datos/project_templates.json"));
    HttpGet::start(
        network_, url, kTemplateLibraryUserAgent, {}, limits,
        [this, serial, done = std::move(done)](const HttpResponse& response) {
            if (serial != syncSerial_) return;
            QString failure = failureText(response);
            if (failure.isEmpty() && response.status == 200 && !QByteArrayView(response.body).isValidUtf8())
                failure = QStringLiteral("The catalogue is not valid UTF-8 text");
            // Anything but a 200 with content ends here, and the remote entries stay as they were.
            // The failure text may be empty, so a report without an error does not prove that a
            // catalogue was read.
            if (!failure.isEmpty() || response.status != 200 || response.body.trimmed().isEmpty()) {
                finishSync({}, {}, failure, false);
                done(lastSync_);
                return;
            }
            VermiluxCore::Place place;
            try {
                // Asked for on this thread, because the worker gets the place by value and opens
                // its own connection from it.
                place = core_.place();
            } catch (const std::exception& error) {
                finishSync({}, {}, errorText(error), false);
                done(lastSync_);
                return;
            }
            // Parsing a large catalogue and evaluating its entries takes
            // seconds: done on a worker with a core connection of its own, so
            // the window stays live. The watcher goes with the library, and a
            // library gone meanwhile is never called back.
            auto* watcher = new QFutureWatcher<RemoteRead>(this);
            QPointer<TemplateLibrary> self(this);
            connect(watcher, &QFutureWatcherBase::finished, this, [self, watcher, serial, done] {
                watcher->deleteLater();
                // The serial is compared a second time because another sync may have started while
                // the worker ran.
                if (!self || serial != self->syncSerial_) return;
                RemoteRead read = watcher->future().takeResult();
                self->finishSync(std::move(read.accepted), read.rejected, read.error, read.error.isEmpty());
                done(self->lastSync_);
            });
            // Set after the connect, so that a worker that ends at once cannot finish unnoticed.
            // The body and the place are captured by value, which leaves the worker nothing of the
            // library's to read.
            watcher->setFuture(
                QtConcurrent::run([body = response.body, place] { return readRemote(body, place); }));
        },
        this);
}

void TemplateLibrary::finishSync(QList<ProjectTemplate> accepted, const QStringList& rejected,
                                 const QString& error, bool read) {
    TemplateSyncReport report;
    report.synced = true;
    report.time = QDateTime::currentDateTime();
    report.error = error;
    // Only a catalogue that was read replaces the remote entries.
    if (read) {
        // Counted before the move below empties the list.
        report.accepted = int(accepted.size());
        report.rejected = rejected;
        remote = std::move(accepted);
    }
    // Stored before the callers run done, which gets this member as its argument.
    lastSync_ = report;
    if (read) rebuild();
}

TemplateImportReport TemplateLibrary::importBytes(const QByteArray& bytes, const QString& fileName) {
    // Both halves run on the calling thread with the library's own core; a caller that wants the
    // check elsewhere uses the halves directly.
    return keepChecked(checkPackage(core_, bytes, fileName, sources_.schemas));
}

VppImportResult TemplateLibrary::checkPackage(VermiluxCore& core, const QByteArray& bytes,
                                              const QString& fileName, const VppAssetLoader& schemas) {
    return Vpp::finishTemplateRead(Vpp::readTemplateBytes(bytes, fileName, schemas, true),
                                   VppProjectIo::coreDocumentCheck(core));
}

TemplateImportReport TemplateLibrary::keepChecked(const VppImportResult& result) {
    TemplateImportReport report;
    // The presence of an entry decides. With one, the package's findings are not copied into the
    // report; without one, all error codes are listed and the first message gives the reason.
    if (result.templateEntry && result.templateEntry->is_object()) {
        try {
            ProjectTemplate entry = ProjectTemplate::fromJson(*result.templateEntry);
            // Has to come before the move on the next line, which leaves the entry without its
            // contents.
            addUserVariant(entry);
            report.projectTemplate = std::move(entry);
        } catch (const std::exception& error) {
            report.error = QStringLiteral("esquema inválido: ") + QString::fromUtf8(error.what());
        }
        return report;
    }
    const QList<VppFinding> errors = result.report.errors();
    for (const VppFinding& finding : errors)
        report.errors.append(finding.code);
    report.error =
        errors.isEmpty() ? QStringLiteral("paquete sin entrada de plantilla") : errors.first().message;
    return report;
}

void TemplateLibrary::addUserVariant(const ProjectTemplate& projectTemplate) {
    // A second import with the same id replaces the first and goes to the end of the user's list,
    // so an id occurs there once.
    userVariants.removeIf([&](const ProjectTemplate& t) { return t.id == projectTemplate.id; });
    userVariants.append(projectTemplate);
    rebuild();
}

// Also true when the user's template covers a shipped or served one with the same id.
bool TemplateLibrary::isLocal(const QString& id) const {
    return std::any_of(userVariants.cbegin(), userVariants.cend(),
                       [&](const ProjectTemplate& t) { return t.id == id; });
}

void TemplateLibrary::rebuild() {
    // Later sources replace earlier entries in the first entry's place.
    QList<ProjectTemplate> merged;
    // Maps an id to its index in merged. With shipped a and b, served b and c and an imported a,
    // the result is the imported a, the served b and then c.
    QHash<QString, qsizetype> at;
    for (const QList<ProjectTemplate>* source : {&assetEntries, &remote, &userVariants}) {
        for (const ProjectTemplate& entry : *source) {
            const auto found = at.constFind(entry.id);
            if (found != at.constEnd()) {
                merged[*found] = entry;
            } else {
                // The size before the append is the index the entry is about to get.
                at.insert(entry.id, merged.size());
                merged.append(entry);
            }
        }
    }
    all_.clear();
    all_.append(merged);
}

QList<ProjectTemplate> TemplateLibrary::filtered(const QString& query, const QString& type) const {
    const QString q = query.trimmed().toLower();
    QList<ProjectTemplate> out;
    for (const ProjectTemplate& t : all_) {
        // The type must match one of the entry's types exactly, while the query below may match
        // part of a text. Both have to hold.
        if (!type.isEmpty() && !t.types.contains(type)) continue;
        const bool matches = q.isEmpty() || t.nameEs.toLower().contains(q) ||
                             t.nameEn.toLower().contains(q) || t.summaryEs.toLower().contains(q) ||
                             t.summaryEn.toLower().contains(q) ||
                             std::any_of(t.types.cbegin(), t.types.cend(),
                                         [&](const QString& kind) { return kind.contains(q); });
        if (matches) out.append(t);
    }
    return out;
}

QStringList TemplateLibrary::types() const {
    QStringList out;
    for (const ProjectTemplate& t : all_) {
        for (const QString& kind : t.types) {
            // Kept as a list because callers get the order of first appearance, which a hash set
            // would lose.
            if (!out.contains(kind)) out.append(kind);
        }
    }
    return out;
}

}  // namespace vx::app
