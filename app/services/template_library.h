// The project-template library: the templates shipped in the assets, the ones
// the catalogue server offers (each evaluated by the core before it is
// accepted) and the ones the user imported, merged by id. It lives in memory
// only, for as long as the screen state that holds it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "model/project_template.h"
#include "model/prompt_project.h"
#include "services/vpp_package/validation.h"

class QNetworkAccessManager;

namespace vx::app {

class VermiluxCore;

struct TemplateSyncReport {
    bool synced = false;
    int accepted = 0;
    QStringList rejected;  // one text per rejected remote entry, in catalogue order
    QDateTime time;
    QString error;  // empty, or what stopped the sync

    // The report of a library that has not synced yet.
    static TemplateSyncReport none();
};

struct TemplateImportReport {
    std::optional<ProjectTemplate> projectTemplate;  // absent when rejected
    QStringList errors;                              // codes of the package's error findings
    std::optional<QString> error;                    // why it was rejected
};

// Where the library reads from and how long the download may wait; tests
// point them at fixtures and shorten the waits.
struct TemplateLibrarySources {
    QString assetFile;        // empty: the shipped assets/project_templates/catalog.json
    VppAssetLoader schemas;   // empty: the shipped package schemas
    int limitMillis = 6'000;  // each of opening, response and body
    qint64 maxBodyBytes = 16 << 20;
};

// How a sync's rejection names a remote entry: its text id, "(sin id)" when
// it has none, or else the id's compact JSON, so that it can be told apart.
QString remoteEntryLabel(const Json& entry);

// A blocking finding: one that rejects a remote template and stops a save.
bool isBlocking(const Finding& finding);

class TemplateLibrary : public QObject {
    Q_OBJECT
public:
    using LoadDone = std::function<void(std::unique_ptr<TemplateLibrary> library, const QString& error)>;
    using SyncDone = std::function<void(const TemplateSyncReport& report)>;

    // A library after its first sync, or the error of reading the asset
    // catalogue. `done` runs later on the event loop, and never when
    // `context` is destroyed first. `core` must outlive the library.
    static void load(VermiluxCore& core, QObject* context, LoadDone done,
                     const TemplateLibrarySources& sources = {});

    // The elements of a catalogue text: the top-level array, or the object's
    // "plantillas" (null or missing: none). Throws std::runtime_error for a
    // text that is not JSON (nesting past 128 levels counts as not JSON) or
    // has another shape. At most `limit` of them when it is not negative.
    static QList<Json> catalogElements(const QByteArray& utf8, qsizetype limit = -1);
    // The readable templates of a catalogue text; the rest skipped.
    static QList<ProjectTemplate> readCatalog(const QByteArray& utf8);

    // One sync: the asset catalogue again unless `bundled` is given, then the
    // remote catalogue, whose first 500 entries are each evaluated on a worker.
    // Throws when the asset catalogue cannot be read; the report arrives on
    // the event loop and is kept as lastSync. A sync started before another
    // ends drops the earlier one: its `done` never runs.
    void sync(SyncDone done, const std::optional<QList<ProjectTemplate>>& bundled = std::nullopt);

    // A template package (.vpp, .zip) or a legacy template file, checked by
    // the package validator and the core's evaluation.
    TemplateImportReport importBytes(const QByteArray& bytes, const QString& fileName);
    // importBytes in two halves. checkPackage unzips, parses and checks the
    // package and has `core` evaluate it, on any thread, with the library's
    // schemaLoader and a core connection of that thread's; keepChecked then
    // keeps the template.
    static VppImportResult checkPackage(VermiluxCore& core, const QByteArray& bytes, const QString& fileName,
                                        const VppAssetLoader& schemas);
    TemplateImportReport keepChecked(const VppImportResult& result);
    const VppAssetLoader& schemaLoader() const { return sources_.schemas; }

    void addUserVariant(const ProjectTemplate& projectTemplate);
    bool isLocal(const QString& id) const;
    // Entries of `all` with `type` among their types (any when empty) and the
    // trimmed, lower-cased query inside a name, a summary or a type.
    QList<ProjectTemplate> filtered(const QString& query, const QString& type = QString()) const;
    // Every type of `all`, once, in order of first appearance.
    QStringList types() const;

    QList<ProjectTemplate> assetEntries;
    QList<ProjectTemplate> remote;
    QList<ProjectTemplate> userVariants;
    // The merge, refilled in place after every change of a source.
    const QList<ProjectTemplate>& all() const { return all_; }
    const TemplateSyncReport& lastSync() const { return lastSync_; }

private:
    TemplateLibrary(VermiluxCore& core, TemplateLibrarySources sources, QObject* parent);
    QList<ProjectTemplate> readAsset() const;
    void rebuild();
    void finishSync(QList<ProjectTemplate> accepted, const QStringList& rejected, const QString& error,
                    bool read);

    VermiluxCore& core_;
    TemplateLibrarySources sources_;
    QNetworkAccessManager* network_;
    QList<ProjectTemplate> all_;
    TemplateSyncReport lastSync_ = TemplateSyncReport::none();
    quint64 syncSerial_ = 0;
};

}  // namespace vx::app
