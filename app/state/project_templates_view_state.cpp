/*
 * Holds the state behind a gallery of project templates: its loading, filters, portal sync,
 * package import and the review of one template. The constructor loads the studio catalogue at
 * once and starts two further loads, and loaded() opens the gallery when both have reported
 * without error. Filtering, sync and import first test library() and do nothing without it. Sync
 * and import each have a flag that blocks a second run; changed is raised when it flips, and
 * messages for the user go out as notice.
 */
#include "state/project_templates_view_state.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/localized_text.h"
#include "services/resource_library.h"
#include "services/saved_file.h"
#include "services/studio_data.h"
#include "services/vpp_package/vpp.h"
#include "state/app_state.h"

namespace vx::app {

namespace {

constexpr Text kNoSync{
    "No portal sync yet: using the bundled base and last local copy.",
    "Sin sincronización con el portal: usando la base empaquetada y la última copia local."};
constexpr Text kNoAnswer{
    "The portal did not respond; keeping the bundled base and last synced copy.",
    "El portal no respondió; se conservan la base empaquetada y la última copia sincronizada."};
// syncStatus() joins these pieces as they stand, so their leading and trailing spaces matter.
constexpr Text kSynced{"Portal synced: ", "Portal sincronizado: "};
constexpr Text kPortalTemplates{" portal template(s) · ", " plantilla(s) del portal · "};
constexpr Text kRejected{" portal entry(ies) rejected by evaluation: ",
                         " entrada(s) del portal rechazada(s) por evaluación: "};
constexpr Text kPackageRejected{"Package rejected: ", "No se aceptó el paquete: "};
constexpr Text kLoaded{"Template \"%1\" loaded and validated; it stays in your local catalog.",
                       "Plantilla «%1» cargada y validada; queda en su catálogo local."};
constexpr Text kSyncFailed{"The sync could not run: ", "No se pudo sincronizar: "};
constexpr Text kEvaluation{"Document evaluation: ", "Evaluación del documento: "};
constexpr Text kIdentity{"Identity & scope", "Identidad y alcance"};
constexpr Text kExpert{"Expert", "Experto"};
constexpr Text kScope{"Scope", "Alcance"};
constexpr Text kRequirements{"Requirements", "Requerimientos"};
constexpr Text kArchitecture{"Architecture", "Arquitectura"};
constexpr Text kProcesses{"Processes", "Procesos"};
constexpr Text kPreassigned{"Preassigned from the Studio", "Preasignado del Estudio"};
constexpr Text kPieces{"Code pieces", "Piezas de código"};
constexpr Text kResources{"Resources", "Recursos"};
constexpr Text kPackage{"VPP 1.0 package", "Paquete VPP 1.0"};
constexpr Text kProfile{"Profile", "Perfil"};
constexpr Text kArtifacts{"Artifacts", "Artefactos"};
constexpr Text kProjectTemplatesViewStateIncomplete{"Marked incomplete", "Marcados incompletos"};

// One row per known type; type is compared exactly, accents and case included.
struct TypeLabel {
    const char* type;
    const char* en;
    const char* es;
};
constexpr TypeLabel kTypeLabels[] = {
    {"juego 2d", "2D game", "Videojuego 2D"},
    {"videojuegos", "Games", "Videojuegos"},
    {"web", "Web", "Web"},
    {"pwa", "PWA", "PWA"},
    {"móvil", "Mobile", "Móvil"},
    {"api", "API", "API"},
    {"backend", "Backend", "Backend"},
    {"desktop", "Desktop", "Escritorio"},
    {"finanzas", "Finance", "Finanzas"},
    {"logística", "Logistics", "Logística"},
    {"gestión", "Management", "Gestión"},
};

QString say(const Text& text) {
    return AppLocalizations::of().text(text);
}

// A member as the review writes it: text as it is, anything else (null
// included) as compact JSON.
QString written(const Json& record, const char* key) {
    // A missing key reads "null", as a null member does. Text is taken out directly because dump()
    // would put it in quotes.
    const auto it = record.find(key);
    if (it == record.end()) return QStringLiteral("null");
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// An item {"code": "R1", "statement": "Login"} becomes "R1: Login"; items that are no objects are
// skipped, and a missing list gives no lines.
QStringList pairs(const Json& document, const char* list, const char* first, const char* second) {
    QStringList out;
    const auto it = document.find(list);
    if (it == document.end() || !it->is_array()) return out;
    for (const Json& item : *it) {
        if (item.is_object()) out << written(item, first) + QStringLiteral(": ") + written(item, second);
    }
    return out;
}

// What the import's worker hands back: the package checked and evaluated,
// or why that failed.
struct PackageRead {
    // Empty when an exception stopped the read, and error then says why.
    std::optional<VppImportResult> checked;
    QString error;
};

// Touches only the file, the schema loader and a core connection of its own,
// never the library or the app's core.
PackageRead readPackageFile(const QString& path, const VppAssetLoader& schemas,
                            const VermiluxCore::Place& place) {
    // The exception becomes text on the worker, so the UI side receives a plain result in either
    // case.
    try {
        const QByteArray bytes = readWholeFile(path, ChosenFile::projectTemplate);
        const std::unique_ptr<VermiluxCore> core = VermiluxCore::connectTo(place);
        return {TemplateLibrary::checkPackage(*core, bytes, QFileInfo(path).fileName(), schemas), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, errorText(error)};
    }
}

QStringList nonBlank(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) out << line;
    }
    return out;
}

}  // namespace

ProjectTemplatesViewState::ProjectTemplatesViewState(AppState* state, const TemplateLibrarySources& sources,
                                                     QObject* parent)
    : QObject(parent), state(state) {
    if (!state || !state->core()) {
        // No signal is raised on these early returns, as nobody can be connected during
        // construction; loadError_ has to be read afterwards.
        loadError_ = QStringLiteral("The core is not available");
        return;
    }
    // The studio catalogue and the resource library name what the cards
    // list; the gallery shows once all three loads have ended.
    try {
        const std::shared_ptr<const StudioData> studio = StudioData::load();
        // The lambda shares ownership of the catalogue, which so lives as long as the lookup is
        // kept. An unknown id stands for itself.
        expertName = [studio](const QString& id) {
            const DomainExpert* expert = studio->expert(id);
            return expert ? expert->avatar + QLatin1Char(' ') + expert->name : id;
        };
        pieceName = [studio](const QString& id) {
            const CodeTemplate* piece = studio->codeTemplate(id);
            return piece ? piece->title : id;
        };
    } catch (const std::exception& error) {
        loadError_ = errorText(error);
        return;
    }
    // Set before either load starts, since each callback counts it down through loaded().
    pending_ = 2;
    ResourceLibrary::load(this, [this](const ResourceLoad& load) {
        if (load.library) {
            std::shared_ptr<const ResourceLibrary> resources = load.library;
            resourceName = [resources](const QString& id) {
                const GraphicResource* resource = resources->find(id);
                return resource ? resource->nombre : id;
            };
        } else if (!loadError_) {
            loadError_ = load.error;
        }
        // Called on failure as well, or pending_ would never reach 0 and the gallery would wait
        // for good.
        loaded();
    });
    TemplateLibrary::load(
        *state->core(), this,
        [this](std::unique_ptr<TemplateLibrary> library, const QString& error) {
            if (library) {
                library_ = std::move(library);
            } else if (!loadError_) {
                loadError_ = error;
            }
            loaded();
        },
        sources);
}

void ProjectTemplatesViewState::loaded() {
    // From 2, the first call leaves 1 and returns; the second reaches 0 and goes on, whichever
    // load ended first.
    if (--pending_ > 0) return;
    // A failed load keeps nothing of the others.
    if (loadError_) library_.reset();
    // A library that loaded has been dropped above if the resources failed, so ready_ means that
    // all loads succeeded.
    ready_ = library_ != nullptr;
    emit changed();
}

ProjectTemplatesViewState::~ProjectTemplatesViewState() = default;

QString ProjectTemplatesViewState::language() const {
    return AppLocalizations::of().isSpanish() ? QStringLiteral("es") : QStringLiteral("en");
}

// For "finanzas" the result is "Finanzas" with "es" and "Finance" with any other language; a type
// without a row comes back unchanged.
QString ProjectTemplatesViewState::typeLabel(const QString& type, const QString& language) {
    for (const TypeLabel& label : kTypeLabels) {
        if (type == QString::fromUtf8(label.type))
            return QString::fromUtf8(language == QLatin1String("es") ? label.es : label.en);
    }
    return type;
}

QString ProjectTemplatesViewState::expertLabel(const QString& id) const {
    return expertName ? expertName(id) : id;
}

QString ProjectTemplatesViewState::pieceLabel(const QString& id) const {
    return pieceName ? pieceName(id) : id;
}

// resourceName comes from an asynchronous load, so the raw id is shown until that load has
// succeeded.
QString ProjectTemplatesViewState::resourceLabel(const QString& id) const {
    return resourceName ? resourceName(id) : id;
}

void ProjectTemplatesViewState::setSearchText(const QString& text) {
    searchText_ = text;
    emit changed();
}

void ProjectTemplatesViewState::selectType(const QString& type) {
    selectedType_ = type;
    emit changed();
}

QList<ProjectTemplate> ProjectTemplatesViewState::visible() const {
    return library() ? library_->filtered(searchText_, selectedType_) : QList<ProjectTemplate>{};
}

void ProjectTemplatesViewState::sync() {
    if (!library() || syncing_) return;
    // Raised before the call, so a second sync() is refused until the callback or the catch clears
    // it.
    syncing_ = true;
    emit changed();
    // The callback may run after this object is destroyed, so it tests a QPointer instead of using
    // this.
    QPointer<ProjectTemplatesViewState> self = this;
    try {
        library_->sync([self](const TemplateSyncReport&) {
            if (!self) return;
            self->syncing_ = false;
            emit self->changed();
        });
    } catch (const std::exception& error) {
        // The asset catalogue could not be read again: the screen stays usable.
        syncing_ = false;
        emit changed();
        emit notice(say(kSyncFailed) + errorText(error));
    }
}

// True means only that a worker was started; whether the package was accepted comes later as a
// notice.
bool ProjectTemplatesViewState::importFile(const QString& path) {
    if (!library() || importing_) return false;
    VermiluxCore::Place place;
    try {
        // Read before importing_ is set, so a failure can return without resetting the flag.
        place = state->core()->place();
    } catch (const std::exception& error) {
        emit notice(say(kPackageRejected) + errorText(error));
        return false;
    }
    importing_ = true;
    emit changed();
    // Reading, unzipping, checking and evaluating a large package takes
    // seconds: done on a worker with a core connection of its own, so the
    // window stays live. The watcher goes with this state, so a state
    // destroyed meanwhile is never called back and the result is dropped.
    auto* watcher = new QFutureWatcher<PackageRead>(this);
    // Connected before setFuture(), so a worker that ends at once is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // The watcher is the sender of this signal, so it is deleted later and not inside its own
        // handler.
        watcher->deleteLater();
        const PackageRead outcome = watcher->future().takeResult();
        finishImport(outcome.checked, outcome.error);
    });
    // path, the schema loader and place are captured by value, so the worker reads no member of
    // this object.
    watcher->setFuture(QtConcurrent::run(
        [path, schemas = library_->schemaLoader(), place] { return readPackageFile(path, schemas, place); }));
    return true;
}

void ProjectTemplatesViewState::finishImport(const std::optional<VppImportResult>& checked,
                                             const QString& error) {
    QString text;
    try {
        // Thrown so that a failed read and a failing keepChecked() share one catch and one
        // wording.
        if (!checked) throw AppException(error);
        // The library is changed here and not on the worker, which only checked the package.
        const TemplateImportReport report = library_->keepChecked(*checked);
        if (report.projectTemplate) {
            text = LocalizedText::filled(kLoaded, report.projectTemplate->name(language()))
                       .in(AppLocalizations::of());
        } else {
            text = say(kPackageRejected) +
                   (report.error ? *report.error : report.errors.join(QStringLiteral(", ")));
        }
    } catch (const std::exception& failure) {
        text = say(kPackageRejected) + errorText(failure);
    }
    // Cleared after success and failure alike and before the notice, so an import started in reply
    // to it is accepted.
    importing_ = false;
    emit changed();
    emit notice(text);
}

QString ProjectTemplatesViewState::syncStatus() const {
    if (!library()) return {};
    const TemplateSyncReport& report = library_->lastSync();
    // An unsynced or failed report returns here, so the date and counts are shown only after a
    // sync without error.
    if (!report.synced) return say(kNoSync);
    if (!report.error.isEmpty()) return say(kNoAnswer);
    const bool spanish = language() == QLatin1String("es");
    // The locale follows the app's language and not the system's, so the month name fits the rest
    // of the line.
    const QString date =
        spanish ? QLocale(QLocale::Spanish).toString(report.time.date(), QStringLiteral("d MMM yyyy"))
                : QLocale(QLocale::English).toString(report.time.date(), QStringLiteral("MMM d, yyyy"));
    QString line = say(kSynced) + date + say(kPortalTemplates) + QString::number(report.accepted);
    // Two rejected entries a and b add " · a, b portal entry(ies) rejected by evaluation: 2" in
    // English.
    if (!report.rejected.isEmpty())
        line += QStringLiteral(" · ") + report.rejected.join(QStringLiteral(", ")) + say(kRejected) +
                QString::number(report.rejected.size());
    return line;
}

// Evaluates the document and builds the package anew on each call and stores neither. The core
// must be open.
TemplateReviewData ProjectTemplatesViewState::review(const ProjectTemplate& t) const {
    const QString lang = language();
    const EvaluationReport evaluation = state->core()->evaluatePromptProject(t.document);
    // A profile set on the template wins; otherwise one is derived from its types.
    const QString profile = t.vppProfile ? *t.vppProfile : Vpp::profileForTypes(t.types);
    const VppBuild build = Vpp::build(t.document, t.id, t.name(lang), profile);
    const auto artifacts = build.manifest.find("artifacts");
    // A manifest whose artifacts are missing or no array counts as 0.
    const qsizetype artifactCount =
        artifacts != build.manifest.end() && artifacts->is_array() ? qsizetype(artifacts->size()) : 0;

    TemplateReviewData data;
    data.title = t.name(lang);
    data.summary = t.summary(lang);
    data.score = say(kEvaluation) + QString::number(evaluation.score) + QStringLiteral("/100");
    // Sections appear in the order of these calls. One whose lines are all blank still appears,
    // with its title alone.
    const auto section = [&](const Text& title, const QStringList& lines) {
        data.sections.append(TemplateReviewSection{say(title).toUpper(), nonBlank(lines)});
    };
    const QString colon = QStringLiteral(": ");
    QStringList scope;
    for (const QString& type : t.types)
        scope << typeLabel(type, lang);
    section(kIdentity, {say(kExpert) + colon + expertLabel(t.expertId),
                        say(kScope) + colon + scope.join(QStringLiteral(", "))});
    section(kRequirements, pairs(t.document, "requirements", "code", "statement"));
    QString architecture;
    // Any other shape leaves architecture blank, and nonBlank() then drops the line.
    if (const auto a = t.document.find("architecture"); a != t.document.end() && a->is_object()) {
        if (const auto s = a->find("summary"); s != a->end() && s->is_string())
            architecture = QString::fromStdString(s->get<std::string>());
    }
    section(kArchitecture, {architecture});
    section(kProcesses, pairs(t.document, "processes", "id", "name"));
    QStringList pieces;
    for (const QString& id : t.pieces)
        pieces << pieceLabel(id);
    QStringList resources;
    for (const QString& id : t.resources)
        resources << resourceLabel(id);
    // These lines stay even when a list is empty, because the label in front keeps them from being
    // blank.
    section(kPreassigned, {QStringLiteral("Skills: ") + t.skills.join(QStringLiteral(", ")),
                           say(kPieces) + colon + pieces.join(QStringLiteral(", ")),
                           QStringLiteral("Mockups: ") + t.mockups.join(QStringLiteral(", ")),
                           say(kResources) + colon + resources.join(QStringLiteral(", "))});
    QStringList package{say(kProfile) + colon + profile,
                        say(kArtifacts) + colon + QString::number(artifactCount)};
    if (!build.incomplete.isEmpty())
        package << say(kProjectTemplatesViewStateIncomplete) + colon +
                       build.incomplete.join(QStringLiteral(", "));
    section(kPackage, package);
    return data;
}

}  // namespace vx::app
