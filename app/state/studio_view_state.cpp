/*
 * Loads the studio's catalogue, skill facets and resource library, and turns the search text and
 * facet selections into a core query for the skill list. The constructor defers `_load()` to the
 * event loop; until that has stored the skill facets, `_reloadSkills()` does nothing. Edits of the
 * selection emit `filterChanged()`, while new data, errors and tab changes emit `changed()`. The
 * other actions go out through the host, the core or the open editor and report their result as a
 * host message.
 */
#include "state/studio_view_state.h"

#include <QSet>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <utility>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup.h"
#include "services/toolchains.h"
#include "state/app_state.h"
#include "state/editor_controller.h"

namespace vx::app {

namespace {

constexpr Text kStudioViewStateOpenProjectFirst{"Open a project first (or create one from an expert).",
                                                "Abra primero un proyecto (o créelo desde un experto)."};
constexpr Text kMockupAddedBefore{"Mockup “", "Mockup «"};
constexpr Text kMockupAddedAfter{"” added to the project", "» añadido al proyecto"};
constexpr Text kNoBlueprint{"Open a project first: the license is recorded in its blueprint.",
                            "Abra primero un proyecto: la licencia se registra en su blueprint."};
constexpr Text kAlreadyRecorded{" was already recorded.", " ya estaba registrada."};
constexpr Text kRecorded{" recorded in the blueprint traceability.",
                         " registrada en la trazabilidad del blueprint."};

QString say(const Text& text) {
    return AppLocalizations::of().text(text);
}

QStringList valuesOf(const QList<SkillFacetValue>& values) {
    QStringList out;
    out.reserve(values.size());
    for (const SkillFacetValue& v : values)
        out.append(v.value);
    return out;
}

// Lower-cased for membership tests only; `valuesOf` keeps the spelling and order that the options
// are built from.
QSet<QString> loweredSet(const QList<SkillFacetValue>& values) {
    QSet<QString> out;
    for (const SkillFacetValue& v : values)
        out.insert(v.value.toLower());
    return out;
}

}  // namespace

StudioViewState::StudioViewState(AppState* app, StudioHost* host, Loaders loaders, QObject* parent)
    : QObject(parent), app_(app), host_(host), loaders_(std::move(loaders)) {
    // Each loader is replaced only when it is empty, so a test can give one and keep the shared
    // load for the other.
    if (!loaders_.catalogue) loaders_.catalogue = [] { return StudioData::load(); };
    if (!loaders_.resources) loaders_.resources = &ResourceLibrary::load;
    // The zero timer lets the caller connect to `changed()` before anything loads. With `this` as
    // its context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] { _load(); });
}

StudioViewState::~StudioViewState() = default;

const QStringList& StudioViewState::selected(StudioFacet facet) const {
    // Shares the switch of `selectedRef`. The cast is harmless because the list is only handed
    // back as const and nothing is written through it.
    return const_cast<StudioViewState*>(this)->selectedRef(facet);
}

QStringList& StudioViewState::selectedRef(StudioFacet facet) {
    switch (facet) {
    case StudioFacet::technologies:
        return technologies_;
    case StudioFacet::projectTypes:
        return projectTypes_;
    case StudioFacet::platforms:
        return platforms_;
    // Leaves the switch for the final return, so every path returns a list while the switch still
    // names each facet without a default.
    case StudioFacet::databases:
        break;
    }
    return databases_;
}

const QStringList& StudioViewState::options(StudioFacet facet) const {
    // Static because a reference is returned: before the options are loaded, callers still need a
    // list that outlives the call.
    static const QStringList none;
    if (!facetOptions_) return none;
    switch (facet) {
    case StudioFacet::technologies:
        return facetOptions_->technologies;
    case StudioFacet::projectTypes:
        return facetOptions_->projectTypes;
    case StudioFacet::platforms:
        return facetOptions_->platforms;
    case StudioFacet::databases:
        break;
    }
    return facetOptions_->databases;
}

StudioSelection StudioViewState::_selection() const {
    StudioSelection s;
    s.search = search_;
    s.technologies = technologies_;
    s.projectTypes = projectTypes_;
    s.platforms = platforms_;
    s.databases = databases_;
    return s;
}

void StudioViewState::setError(const QString& text) {
    errorText_ = text;
    emit changed();
}

void StudioViewState::_load() {
    try {
        // Both results are fetched into locals first, so a throw from the loader or from the core
        // leaves the stored catalogue and options as they were.
        std::shared_ptr<const StudioData> data = loaders_.catalogue();
        SkillFacets facets = app_->core()->skillFacets();
        catalogue_ = std::move(data);
        facetOptions_ =
            StudioFacetOptions::build(catalogue_->expertTechnologies(), valuesOf(facets.categories),
                                      valuesOf(facets.tags), valuesOf(facets.technologies));
        // Moved only now, because building the options above still reads its lists.
        skillFacets_ = std::move(facets);
        emit changed();
    } catch (const std::exception& failure) {
        setError(vx::app::errorText(failure));
        // Without the facets a skill query cannot be built, so a failure here ends the whole first
        // load, the resource library included.
        return;
    }
    // Catches its own failures, so the resource library is still asked for when the skill query
    // fails.
    _reloadSkills();
    _cargarRecursos();
}

// Queries the core with what the current selection maps to and replaces the list as a whole. On
// failure the former list and its revision stay, and only the error text changes.
void StudioViewState::_reloadSkills() {
    if (!skillFacets_) return;
    skillsLoading_ = true;
    // Emitted before the query so that a view reading `skillsLoading()` finds it true.
    emit changed();
    try {
        SkillListFilter filter;
        filter.query = search_.trimmed();
        // The core gets databases as technologies, each value once: technologies {Qt, SQLite} with
        // databases {SQLite, PostgreSQL} send {Qt, SQLite, PostgreSQL}.
        for (const QStringList* group : {&technologies_, &databases_})
            for (const QString& value : *group)
                if (!filter.technologies.contains(value)) filter.technologies.append(value);
        // The core compares categories lower-cased, so a chosen project type
        // is sent as chosen when it equals a category in lower case.
        const QSet<QString> categories = loweredSet(skillFacets_->categories);
        for (const QString& type : projectTypes_)
            if (categories.contains(type.toLower())) filter.categories.append(type);
        const QSet<QString> tags = loweredSet(skillFacets_->tags);
        // A platform that is no known tag is left out and so does not narrow the query.
        for (const QString& platform : platforms_)
            if (tags.contains(platform)) filter.tags.append(platform);
        // Judged by the filter as built, not by the selection: a lone platform without a matching
        // tag leaves all four parts empty, and the whole list is asked for.
        const bool filtered = !filter.query.isEmpty() || !filter.technologies.isEmpty() ||
                              !filter.categories.isEmpty() || !filter.tags.isEmpty();
        QList<SkillSummary> listed = filtered ? app_->core()->listSkills(filter) : app_->core()->listSkills();
        QList<SkillSummary> unique;
        QSet<QString> seen;
        for (SkillSummary& skill : listed)
            if (!seen.contains(skill.id)) {
                // The id is recorded before the skill is moved from. The first skill with an id is
                // kept and later ones are dropped.
                seen.insert(skill.id);
                unique.append(std::move(skill));
            }
        // Stable: equal times keep the core's order.
        std::stable_sort(unique.begin(), unique.end(), [](const SkillSummary& a, const SkillSummary& b) {
            return a.updatedAt > b.updatedAt;
        });
        skills_ = std::move(unique);
        // Raised only together with a new list, so a failed query does not make views rebuild
        // their rows.
        ++skillsRevision_;
        skillsLoading_ = false;
        emit changed();
    } catch (const std::exception& failure) {
        // Cleared before `setError` emits, so that listeners do not see an error and a running
        // load at once.
        skillsLoading_ = false;
        setError(vx::app::errorText(failure));
    }
}

void StudioViewState::_cargarRecursos() {
    // The callback writes to this object and may run after this call has returned, hence `this` as
    // the context.
    loaders_.resources(this, [this](ResourceLoad load) {
        // A failure keeps the progress indicator; the asset copy is the last resort.
        if (!load.library) return;
        resources_ = std::move(load.library);
        emit changed();
    });
}

void StudioViewState::setSearch(const QString& text) {
    // An unchanged text emits nothing, so a field filled from this state does not signal back.
    if (text == search_) return;
    search_ = text;
    emit filterChanged();
}

void StudioViewState::submitSearch() {
    _reloadSkills();
}

void StudioViewState::toggleWithoutReload(StudioFacet facet, const QString& value) {
    QStringList& set = selectedRef(facet);
    // `removeOne` returns false when the value is absent, so the value is then appended: on {A,
    // B}, toggling A gives {B}, and toggling it again gives {B, A}.
    if (!set.removeOne(value)) set.append(value);
    emit filterChanged();
}

void StudioViewState::_toggle(StudioFacet facet, const QString& value) {
    toggleWithoutReload(facet, value);
    _reloadSkills();
}

void StudioViewState::_clear() {
    search_.clear();
    technologies_.clear();
    projectTypes_.clear();
    platforms_.clear();
    databases_.clear();
    // Emitted once, after all five parts are empty, so listeners do not see a half-cleared
    // selection.
    emit filterChanged();
    _reloadSkills();
}

void StudioViewState::setTab(int tab) {
    // Tabs run from 0 to 4; any other index is ignored, as is the current one.
    if (tab < 0 || tab > 4 || tab == tab_) return;
    tab_ = tab;
    emit changed();
}

void StudioViewState::startFromExpert(const DomainExpert& expert) {
    StudioWizardStart start;
    start.expert = expert;
    host_->startWizard(start);
}

void StudioViewState::startFromSkill(const SkillSummary& skill) {
    StudioWizardStart start;
    // The expert stays unset on this path. A skill "Tests" described as "Writes unit tests" gives
    // the intent "Tests: Writes unit tests".
    start.preIntent = skill.name + QStringLiteral(": ") + skill.description;
    start.preSkillName = skill.name;
    host_->startWizard(start);
}

std::optional<SkillDetail> StudioViewState::skillDetail(const QString& skillId) const {
    try {
        return app_->core()->getSkill(skillId);
    } catch (const std::exception&) {
        // The dialog opens without the sections that need the detail.
        return std::nullopt;
    }
}

// Parses, validates and creates the mockup, then leads to the mockups view. A failure at any step
// ends in a message.
void StudioViewState::_addMockupToProject(const PrefabMockup& mockup) {
    const std::optional<Project>& project = app_->project();
    if (!project) return host_->showMessage(say(kStudioViewStateOpenProjectFirst));
    try {
        const MockupDoc document = MockupDoc::fromJson(mockup.doc);
        const MockupValidationReport report = app_->core()->validateMockup(document);
        if (!report.valid) {
            // All the errors go into one message, and nothing is created.
            QStringList messages;
            for (const MockupIssue& issue : report.errors)
                messages.append(issue.message);
            return host_->showMessage(messages.join(QStringLiteral(" · ")));
        }
        // With no editor open, the mockup is created with an empty blueprint id.
        const QString blueprintId = app_->editor() ? app_->editor()->blueprint.id : QString();
        const Mockup created = app_->core()->createMockup(document, project->id, blueprintId);
        host_->showMessage(say(kMockupAddedBefore) + mockup.title + say(kMockupAddedAfter));
        // A mockups screen kept from an earlier visit reloads only for a
        // requested mockup; without it, it showed its old list.
        app_->selectedMockupId = created.id;
        app_->setView(AppView::mockups);
    } catch (const std::exception& failure) {
        host_->showMessage(vx::app::errorText(failure));
    }
}

// Records the resource in the open blueprint's metadata. The list is changed as a copy and written
// back at the end, so the early returns below leave the stored list alone.
void StudioViewState::_usarRecurso(const GraphicResource& resource) {
    EditorController* editor = app_->editor();
    if (!editor) return host_->showMessage(say(kNoBlueprint));
    Json& metadata = editor->blueprint.metadata;
    // Only an object can take the "resources" key, so metadata of another kind is replaced by an
    // empty object.
    if (!metadata.is_object()) metadata = Json::object();
    const Json* present = read::find(metadata, "resources");
    Json list = read::isMissing(present) ? Json::array() : *present;
    if (!list.is_array()) return;  // not ours to repair: nothing changes
    // The id alone decides whether a resource is already recorded; entries that are no objects or
    // have no id are passed over.
    const std::string id = toStdString(resource.id);
    for (const Json& entry : list)
        if (entry.is_object() && read::find(entry, "id") && *read::find(entry, "id") == id)
            return host_->showMessage(resource.nombre + say(kAlreadyRecorded));
    Json entry = Json::object();
    entry["id"] = id;
    entry["nombre"] = toStdString(resource.nombre);
    entry["licencia"] = toStdString(resource.licencia);
    entry["url"] = toStdString(resource.url);
    list.push_back(std::move(entry));
    metadata["resources"] = std::move(list);
    // Called once the metadata holds the new list, so the editor does not react to the old one.
    editor->_touch();
    host_->showMessage(resource.nombre + say(kRecorded));
}

void StudioViewState::openSource(const GraphicResource& resource) {
    if (isOpenableLink(resource.url)) host_->openUrl(QUrl(resource.url));
}

}  // namespace vx::app
