// The studio's catalogue of starting points (domain experts, prefab mockups
// and code pieces), the selection the studio screen filters it by, the
// options of its four facet rows and the matchers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "model/expert.h"
#include "model/mockup.h"
#include "model/template.h"

namespace vx::app {

// A search text and four sets of chosen options, each in the order chosen.
struct StudioSelection {
    QString search;
    QStringList technologies;
    QStringList projectTypes;
    QStringList platforms;
    QStringList databases;

    // The four sets in that order, a value chosen in two groups once, at its
    // first place.
    QStringList all() const;
    // No search text after trimming and nothing chosen.
    bool isEmpty() const;
};

struct StudioFacetOptions {
    QStringList technologies;
    QStringList projectTypes;
    QStringList platforms;
    QStringList databases;

    static StudioFacetOptions build(const QStringList& expertTechnologies, const QStringList& skillCategories,
                                    const QStringList& skillTags, const QStringList& skillTechnologies);
};

// Every wanted value (lower-cased here) is in the pool, or one of the values
// its alias row allows is; true for no wanted values. The pool is taken as
// it is: callers lower-case it.
bool matchesAllFacets(const QStringList& wanted, const QStringList& pool);

class StudioData {
public:
    QList<DomainExpert> experts;  // each list in file order
    QList<PrefabMockup> mockups;
    QList<CodeTemplate> templates;

    // The shipped catalogues with the code-piece catalogue, read once and
    // shared for the process. Throws (and keeps nothing) when an asset is
    // missing or not JSON, a text key holds another type, or the code-piece
    // catalogue fails.
    static std::shared_ptr<const StudioData> load();
    // The same from the two catalogue texts; throws as load does.
    static StudioData parse(const QByteArray& expertsJson, const QByteArray& mockupsJson,
                            QList<CodeTemplate> templates);
    static QList<DomainExpert> parseExperts(const QByteArray& json);
    static QList<PrefabMockup> parseMockups(const QByteArray& json);

    // The matching entries, in catalogue order.
    QList<DomainExpert> expertsMatching(const StudioSelection& selection) const;
    QList<CodeTemplate> templatesMatching(const StudioSelection& selection) const;
    QList<PrefabMockup> mockupsMatching(const StudioSelection& selection) const;

    // The lower-cased languages of the experts, then of the code pieces,
    // each once at its first place.
    QStringList expertTechnologies() const;

    // Look-ups by id; null when the catalogue has none.
    const DomainExpert* expert(const QString& id) const;
    const PrefabMockup* mockup(const QString& id) const;
    const CodeTemplate* codeTemplate(const QString& id) const;
};

// The lower-cased facet pools and search texts of a catalogue's entries,
// made once, so that each search compares without lower-casing the
// catalogue again. The matchers of `StudioData` go through it.
class StudioMatchIndex {
public:
    explicit StudioMatchIndex(const StudioData& data);

    // The positions of the matching entries in the catalogue's lists, in
    // catalogue order.
    QList<int> experts(const StudioSelection& selection) const;
    QList<int> templates(const StudioSelection& selection) const;
    QList<int> mockups(const StudioSelection& selection) const;

    // An entry's lower-cased facet pools and search text.
    struct Entry {
        QStringList pool;          // what the chosen values but the project types must meet
        QStringList projectTypes;  // what the chosen project types must meet
        QString text;              // what the search is looked for in
    };

private:
    QList<Entry> experts_;
    QList<Entry> templates_;
    QList<Entry> mockups_;
};

// Where the catalogues are read from; empty paths are the shipped assets.
// Tests point them elsewhere.
struct StudioDataSources {
    QString expertsAsset;
    QString mockupsAsset;
    QString templatesAsset;
};
const StudioDataSources& studioDataSources();
// Also forgets the shared catalogue, so that the next load reads again.
void setStudioDataSources(const StudioDataSources& sources);

}  // namespace vx::app
