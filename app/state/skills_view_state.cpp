/*
 * Holds the lists, filters and busy flag behind the skills view and carries its actions to the
 * core, with the host supplying dialogs and messages. Most actions run inside guarded(), which
 * turns an exception into a host message, and end in _reload(), which reads the lists again and
 * emits changed(). Checking a source and importing from the index finish later in callbacks. These
 * hold a QPointer to the state, because it may be destroyed before they run, and test it before
 * touching any member.
 */
#include "state/skills_view_state.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <exception>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/skill_discovery.h"
#include "state/app_state.h"

namespace vx::app {
namespace {

constexpr Text kCatalogLoaded{"Catalog loaded: %1 new, %2 already present",
                              "Catálogo cargado: %1 nuevas, %2 ya presentes"};
constexpr Text kDiscovered{"Discovery: %1 new, %2 updated, %3 retired, %4 examined",
                           "Descubrimiento: %1 nuevas, %2 actualizadas, %3 retiradas, %4 examinadas"};
constexpr Text kCheckFailed{"Could not check the source: ", "No se pudo revisar la fuente: "};
constexpr Text kIndexFailed{"Could not read the index: ", "No se pudo leer el índice: "};
constexpr Text kIndexNothingNew{"The index has no new sources: all are already registered.",
                                "El índice no trae fuentes nuevas: ya tiene registradas todas."};
constexpr Text kDeleteSource{"Remove source “%1”? Skills already discovered are kept.",
                             "¿Quitar la fuente «%1»? Las skills ya descubiertas se conservan."};
constexpr Text kDeleteCollection{"Delete collection “%1”? Skills are not deleted.",
                                 "¿Eliminar la colección «%1»? Las skills no se eliminan."};

QString local(const Text& text) {
    return AppLocalizations::of().text(text);
}

// A missing key or a value that is not an integer counts as 0, so an incomplete reply still gives
// a full message.
qint64 count(const Json& reply, const char* key) {
    const Json* value = read::find(reply, key);
    return value && value->is_number_integer() ? value->get<qint64>() : 0;
}

}  // namespace

const QStringList& skillLicenseClasses() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QStringList classes = {QStringLiteral("permissive"), QStringLiteral("notice_required"),
                                        QStringLiteral("no_redistribution"), QStringLiteral("unknown"),
                                        QStringLiteral("incompatible")};
    return classes;
}

SkillsViewState::SkillsViewState(AppState* app, SkillsHost* host, QObject* parent)
    : QObject(parent), app_(app), host_(host) {
    // No signal is sent, as nothing can be connected to this object yet. A failed load is shown
    // through the host, which must therefore already be able to show messages while this
    // constructor runs.
    guarded([this] { _reload(false); });
}

SkillsViewState::~SkillsViewState() = default;

// Throws instead of returning null, so callers can use the result directly but must call it within
// guarded() or handle the exception themselves.
VermiluxCore* SkillsViewState::core() const {
    VermiluxCore* core = app_ ? app_->core() : nullptr;
    if (!core) throw StateError(QStringLiteral("El núcleo no está abierto"));
    return core;
}

// Returns false after showing the error, which lets a caller stop there. Steps placed after the
// call run on failure too, unless the result is tested.
bool SkillsViewState::guarded(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        host_->showMessage(errorText(error));
        return false;
    }
}

void SkillsViewState::setBusy(bool busy) {
    _busy = busy;
    emit changed();
}

// Built from the loaded skills, skipping empty specialties and repeats. The sort uses QString's
// own comparison, which is case-sensitive and not locale-aware, so "Zoology" comes before "art".
QStringList SkillsViewState::specialtyOptions() const {
    QSet<QString> seen;
    QStringList options;
    for (const SkillSummary& skill : _skills) {
        if (skill.specialty.isEmpty() || seen.contains(skill.specialty)) continue;
        seen.insert(skill.specialty);
        options.append(skill.specialty);
    }
    std::sort(options.begin(), options.end());
    return options;
}

QList<SkillSummary> SkillsViewState::mySkills() const {
    QList<SkillSummary> mine;
    for (const SkillSummary& skill : _skills)
        if (skill.status != QLatin1String("removed")) mine.append(skill);
    return mine;
}

bool SkillsViewState::catalogEmpty() const {
    // An empty list under an active filter only means that nothing matched, so all three filters
    // must be empty as well.
    return _skills.isEmpty() && _query.isEmpty() && _specialty.isEmpty() && _license.isEmpty();
}

void SkillsViewState::_reload(bool notify) {
    VermiluxCore* client = core();
    SkillListFilter filter;
    filter.query = _query;
    filter.specialty = _specialty;
    filter.license = _license;
    // All four first: a failure keeps every list as it was.
    QList<SkillSummary> skills = client->listSkills(filter);
    QList<SkillSource> sources = client->listSkillSources();
    QList<SkillCollectionInfo> collections = client->listSkillCollections();
    QList<SkillActivity> activity = client->listSkillActivity();
    // From here on nothing calls the core, so the four lists change together.
    _skills = std::move(skills);
    _sources = std::move(sources);
    _collections = std::move(collections);
    _activity = std::move(activity);
    if (notify) emit changed();
}

void SkillsViewState::setTab(int tab) {
    _tab = tab;
    emit changed();
}

void SkillsViewState::setQuery(const QString& query) {
    // The filter is stored before the reload and stays set if that fails; the lists then remain
    // those of the earlier filter. The other two filter setters work the same way.
    _query = query;
    guarded([this] { _reload(); });
}

void SkillsViewState::setSpecialty(const QString& specialty) {
    _specialty = specialty;
    guarded([this] { _reload(); });
}

void SkillsViewState::setLicense(const QString& license) {
    _license = license;
    guarded([this] { _reload(); });
}

void SkillsViewState::_seed() {
    setBusy(true);
    // A failure is swallowed here, so the busy flag is cleared in either case. The reload has its
    // own guard and runs even when seeding failed.
    guarded([this] {
        const SkillSeedResult result = core()->skillSeed();
        host_->showMessage(QString(local(kCatalogLoaded)).arg(result.created).arg(result.existing));
    });
    setBusy(false);
    guarded([this] { _reload(); });
}

void SkillsViewState::_checkSource(const SkillSource& source) {
    VermiluxCore* client = nullptr;
    // The core is fetched now, while this object surely exists, because the callback may have to
    // use it after the state is gone. Failing here leaves the busy flag untouched.
    if (!guarded([&] { client = core(); })) return;
    setBusy(true);
    // The check belongs to no screen: a screen discarded meanwhile still has
    // its source checked; only the screen's own part is skipped.
    auto* discovery = new SkillDiscovery();
    QPointer<SkillsViewState> self(this);
    // Copied because `source` is a reference that may no longer be valid when the callback runs.
    const QString sourceId = source.id;
    // The callback captures by value and never uses `this`, only `self`. The discovery object has
    // no parent, so the callback must release it; deleteLater() waits for the event loop, as the
    // object may still be running the code that called back.
    discovery->discoverGitHub(source.url, [=](const DiscoveryOutcome& outcome) {
        discovery->deleteLater();
        std::optional<QString> message;
        try {
            // Rethrowing puts a failed discovery on the same path as a failure of the core calls
            // below, so both mark the source as checked without success.
            if (!outcome.ok()) std::rethrow_exception(outcome.error);
            const Json reply = client->skillDiscover(sourceId, outcome.result.items, outcome.result.complete);
            // Success is recorded only once the core has taken the discovered items.
            client->checkSkillSource(sourceId, true);
            // A reply of {"added": 2, "checked": 40} gives "Discovery: 2 new, 0 updated, 0
            // retired, 40 examined".
            message = QString(local(kDiscovered))
                          .arg(count(reply, "added"))
                          .arg(count(reply, "updated"))
                          .arg(count(reply, "retired"))
                          .arg(count(reply, "checked"));
        } catch (const std::exception& error) {
            const QString text = errorText(error);
            try {
                client->checkSkillSource(sourceId, false);
                message = local(kCheckFailed) + text;
            } catch (const std::exception&) {
                // The failure could not even be recorded: nothing to report.
            }
        }
        // The core is up to date by now; what remains belongs to the view.
        if (!self) return;
        if (message) self->host_->showMessage(*message);
        self->setBusy(false);
        self->guarded([&] { self->_reload(); });
    });
}

void SkillsViewState::_addSourceDialog() {
    const auto answer = host_->askSource();
    if (!answer) return;
    const QString name = answer->first.trimmed();
    const QString url = answer->second.trimmed();
    // A blank name or address ends the action without a message, just like a cancelled dialog.
    if (name.isEmpty() || url.isEmpty()) return;
    guarded([&] {
        core()->createSkillSource(name, url);
        _reload();
    });
}

void SkillsViewState::_importarDelIndice() {
    setBusy(true);
    QPointer<SkillsViewState> self(this);
    fetchSourceIndex(this, [self](const IndexRead& read) {
        if (!self) return;
        QList<IndexEntry> candidates;
        QString error = read.error;
        if (read.ok()) {
            try {
                // The registered sources go in with the index text, and an empty result is
                // reported below as nothing new.
                candidates = source_index::readCandidates(read.body, self->_sources);
            } catch (const std::exception& failure) {
                error = errorText(failure);
            }
        }
        self->setBusy(false);
        // The error is tested before the empty list; otherwise a failed read would be announced as
        // an index without new sources.
        if (!error.isEmpty()) return self->host_->showMessage(local(kIndexFailed) + error);
        if (candidates.isEmpty()) return self->host_->showMessage(local(kIndexNothingNew));
        const std::optional<QList<int>> rows = self->host_->chooseSources(candidates);
        // Tested again because the state may be destroyed while the user is choosing. `self` comes
        // first, before anything that leads to a member.
        if (!self || !rows || rows->isEmpty()) return;
        self->guarded([&] {
            // The rows are positions in `candidates`. An exception ends the loop and skips the
            // reload, but the rows before it have already been sent to the core.
            for (int row : *rows) {
                const IndexEntry& entry = candidates.value(row);
                self->core()->createSkillSource(entry.name, entry.url, entry.origin);
            }
            self->_reload();
        });
    });
}

void SkillsViewState::deleteSource(const SkillSource& source) {
    if (!host_->confirmDelete(QString(local(kDeleteSource)).arg(source.name))) return;
    guarded([&] {
        core()->deleteSkillSource(source.id);
        _reload();
    });
}

void SkillsViewState::_collectionDialog(const std::optional<SkillCollectionInfo>& collection) {
    const auto answer = host_->askCollection(collection);
    if (!answer) return;
    const QString name = answer->first.trimmed();
    const QString description = answer->second.trimmed();
    // Only the name is required; an empty description is passed on.
    if (name.isEmpty()) return;
    guarded([&] {
        // With a collection given, its id is kept and its texts are replaced; without one, a new
        // collection is created.
        if (collection) {
            core()->updateSkillCollection(collection->id, name, description);
        } else {
            core()->createSkillCollection(name, description);
        }
        _reload();
    });
}

void SkillsViewState::deleteCollection(const SkillCollectionInfo& collection) {
    if (!host_->confirmDelete(QString(local(kDeleteCollection)).arg(collection.name))) return;
    guarded([&] {
        core()->deleteSkillCollection(collection.id);
        _reload();
    });
}

void SkillsViewState::openCollection(const SkillCollectionInfo& collection) {
    // The state may be gone when the host returns, so it is tested before the reload. The reload
    // picks up membership changes, which the members dialog writes straight to the core.
    QPointer<SkillsViewState> self(this);
    host_->showCollection(collection);
    if (self) guarded([this] { _reload(); });
}

void SkillsViewState::openSkill(const QString& skillId) {
    QPointer<SkillsViewState> self(this);
    host_->showSkillDetail(skillId);
    // Reloads whatever was done in the dialog, since nothing here tells whether the skill changed.
    if (self) guarded([this] { _reload(); });
}

}  // namespace vx::app
