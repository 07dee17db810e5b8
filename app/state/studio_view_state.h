// The studio screen's state: the catalogue and the resource library once
// loaded, the facet options, the skill list, the search text and the four
// facet selections, the current tab, and the actions that lead out of the
// studio. It holds no widget: messages and the new-project wizard are asked
// of a `StudioHost`, which tests answer.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "model/expert.h"
#include "model/skill.h"
#include "services/resource_library.h"
#include "services/studio_data.h"

namespace vx::app {

class AppState;

// How the new-project wizard starts from the studio.
struct StudioWizardStart {
    std::optional<DomainExpert> expert;
    QString preIntent;
    QString preSkillName;
};

class StudioHost {
public:
    virtual ~StudioHost() = default;
    // A transient message at the bottom of the window (plain text).
    virtual void showMessage(const QString& message) = 0;
    // Opens the new-project wizard over the current screen.
    virtual void startWizard(const StudioWizardStart& start) = 0;
    // Opens the address with the system's URL opener.
    virtual void openUrl(const QUrl& url) = 0;
};

// The four facet rows, in their order on screen.
enum class StudioFacet { technologies, projectTypes, platforms, databases };

class StudioViewState : public QObject {
    Q_OBJECT
public:
    // Where the two catalogues come from; the shared loads unless a test
    // gives its own.
    struct Loaders {
        std::function<std::shared_ptr<const StudioData>()> catalogue;
        std::function<void(QObject* context, std::function<void(ResourceLoad)> done)> resources;
    };

    // Starts loading on the event loop's next turn.
    StudioViewState(AppState* app, StudioHost* host, Loaders loaders = {}, QObject* parent = nullptr);
    ~StudioViewState() override;

    const std::shared_ptr<const StudioData>& catalogue() const { return catalogue_; }
    const std::optional<StudioFacetOptions>& facetOptions() const { return facetOptions_; }
    const std::optional<SkillFacets>& skillFacets() const { return skillFacets_; }
    const QString& errorText() const { return errorText_; }
    const QString& search() const { return search_; }
    const QStringList& selected(StudioFacet facet) const;
    const QStringList& options(StudioFacet facet) const;
    int tab() const { return tab_; }
    const QList<SkillSummary>& skills() const { return skills_; }
    // Counts the stored skill lists, so that views rebuild their rows only
    // for a new one.
    int skillsRevision() const { return skillsRevision_; }
    const std::shared_ptr<const ResourceLibrary>& resources() const { return resources_; }
    bool skillsLoading() const { return skillsLoading_; }
    // Content to show: no error, and the catalogue with its options loaded.
    bool ready() const { return errorText_.isEmpty() && catalogue_ && facetOptions_; }

    // The selection the matchers get, built afresh from the search text and
    // copies of the four sets.
    StudioSelection _selection() const;

    // The first load: catalogue, skill facets, options, skills, then the
    // resource library on its own.
    void _load();
    void _reloadSkills();
    void _cargarRecursos();

    // Stores the text; the skills follow only when it is submitted.
    void setSearch(const QString& text);
    void submitSearch();
    // Adds or removes a value and reloads the skills.
    void _toggle(StudioFacet facet, const QString& value);
    // The same from the dialog of further options, without the reload.
    void toggleWithoutReload(StudioFacet facet, const QString& value);
    // Empties the search text and the four sets, then reloads the skills.
    void _clear();
    void setTab(int tab);

    // The card and dialog actions.
    void startFromExpert(const DomainExpert& expert);
    void startFromSkill(const SkillSummary& skill);
    // The skill's full record for its dialog; none when the core fails.
    std::optional<SkillDetail> skillDetail(const QString& skillId) const;
    void _addMockupToProject(const PrefabMockup& mockup);
    void _usarRecurso(const GraphicResource& resource);
    // Opens the resource's address when it is a web address with a host;
    // anything else (file:, custom handlers) does nothing.
    void openSource(const GraphicResource& resource);

signals:
    void changed();
    // Only the selection or the search text changed: the loaded cards stay.
    void filterChanged();

private:
    QStringList& selectedRef(StudioFacet facet);
    void setError(const QString& text);

    AppState* app_;
    StudioHost* host_;
    Loaders loaders_;
    std::shared_ptr<const StudioData> catalogue_;
    std::optional<StudioFacetOptions> facetOptions_;
    std::optional<SkillFacets> skillFacets_;
    QString errorText_;
    QString search_;
    QStringList technologies_;
    QStringList projectTypes_;
    QStringList platforms_;
    QStringList databases_;
    int tab_ = 0;
    QList<SkillSummary> skills_;
    int skillsRevision_ = 0;
    std::shared_ptr<const ResourceLibrary> resources_;
    bool skillsLoading_ = false;
};

}  // namespace vx::app
