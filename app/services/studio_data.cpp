/*
 * Reads expert and mockup catalogues from JSON, filters them and the code pieces by a studio
 * selection, and sorts raw technologies, tags and categories into the options of the facet rows. A
 * filter call reduces each catalogue entry to lower-cased facet lists and one search text, reduces
 * the selection to a Criteria, and tests the one against the other. The outcome is a list of
 * positions, which the StudioData matchers turn into copies of the entries. Positions fit only the
 * lists the index was made from, as long as those stay unchanged.
 */
#include "services/studio_data.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <utility>

#include "common/json_reader.h"
#include "services/vpp_package/formats.h"

namespace vx::app {

namespace {

// The sequence matters: build puts the technologies named here ahead of the others, in this order.
// Entries must be lower-case, as they are compared with lower-cased values.
const QStringList& priorityTechnologies() {
    static const QStringList list{"rust", "dart", "typescript", "javascript", "python",   "php",
                                  "c#",   "c++",  "godot",      "unity",      "gdscript", "sql",
                                  "go",   "java", "kotlin",     "swift"};
    return list;
}

// A technology named here becomes a database option instead of a technology option.
const QStringList& databaseWords() {
    static const QStringList list{"postgresql", "mysql", "sqlite", "sql server", "mongodb", "redis"};
    return list;
}

// The spelling on the left is folded into the option on the right, so "postgres" and "postgresql"
// in the skills give one database option, not two.
const QHash<QString, QString>& databaseAliases() {
    static const QHash<QString, QString> table{{"postgres", "postgresql"},
                                               {"mariadb", "mysql"},
                                               {"sqlserver", "sql server"},
                                               {"sql-server", "sql server"}};
    return table;
}

// Platform options are picked out of the skill tags by this list; a tag that is not in it, such as
// "auth", gives no option.
const QStringList& platformWords() {
    static const QStringList list{"web", "desktop", "mobile", "móvil", "cli", "cloud", "backend"};
    return list;
}

// Added to the skill categories in build, so the project types are not empty even when there are
// no categories.
const QStringList& fixedProjectTypes() {
    static const QStringList list{"pwa", "videojuegos", "gestión"};
    return list;
}

// One-way: a wanted value on the left is also met by any value of its row.
const QHash<QString, QStringList>& facetAliases() {
    // Keys and values must be lower-case, since both are compared with lower-cased text. The
    // wanted value itself is tried before its row, which is why "juego 2d" need not list itself.
    // One-way means that wanting "pwa" accepts an entry with "web", while wanting "web" does not
    // accept an entry that has only "pwa".
    static const QHash<QString, QStringList> table{
        {"pwa", {"web", "mobile", "móvil", "pwa"}},
        {"mobile", {"mobile", "móvil"}},
        {"móvil", {"mobile", "móvil"}},
        {"desktop", {"desktop", "escritorio"}},
        {"escritorio", {"desktop", "escritorio"}},
        {"web", {"web"}},
        {"backend", {"backend", "api", "datos"}},
        {"api", {"backend", "api"}},
        {"datos", {"datos", "backend"}},
        {"gestión", {"gestión", "gestion"}},
        {"gestion", {"gestión", "gestion"}},
        {"videojuegos", {"videojuegos", "juego 2d", "juego 3d"}},
        {"juego 2d", {"videojuegos"}},
        {"juego 3d", {"videojuegos"}},
        {"finanzas", {"finanzas", "gestión", "gestion"}},
        {"logística", {"logística", "logistica", "gestión", "gestion"}},
        {"salud", {"salud", "gestión", "gestion"}},
        {"educación", {"educación", "educacion"}},
        {"comercio", {"comercio", "pwa", "web"}},
        {"devops", {"devops", "cloud"}},
        {"cloud", {"cloud", "devops"}},
        {"cli", {"cli", "herramientas"}},
        {"herramientas", {"herramientas", "cli"}},
        {"productividad", {"productividad", "gestión", "gestion"}},
    };
    return table;
}

QStringList lowered(const QStringList& values) {
    QStringList out;
    out.reserve(values.size());
    for (const QString& value : values)
        out.append(value.toLower());
    return out;
}

void appendOnce(QStringList& list, const QString& value) {
    if (!list.contains(value)) list.append(value);
}

// Sorting has to come first, because std::unique drops only equal neighbours.
QStringList distinctSorted(QStringList values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// What every matcher derives from the selection once per call.
struct Criteria {
    QString search;                   // trimmed, lower-cased
    QStringList words;                // the search split at white space
    QStringList wanted;               // all chosen values but the project types
    // Borrowed from the selection, so a Criteria must not outlive it; matching keeps it within one
    // call.
    const QStringList* projectTypes;  // as chosen

    explicit Criteria(const StudioSelection& selection)
        : search(selection.search.trimmed().toLower()), projectTypes(&selection.projectTypes) {
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        if (!search.isEmpty()) words = search.split(spaces, Qt::SkipEmptyParts);
        // Project types are held against a list of their own, so they are left out here. The test
        // goes by value and not by group: "web" chosen both as platform and as project type is
        // asked for only as a project type.
        for (const QString& value : selection.all())
            if (!selection.projectTypes.contains(value)) wanted.append(value);
    }

    // One word is enough. With no words the answer is false, so entryMatches settles an empty
    // search before it gets here.
    bool anyWordIn(const QString& haystack) const {
        return std::any_of(words.begin(), words.end(),
                           [&](const QString& word) { return haystack.contains(word); });
    }
};

QString joined(const QStringList& parts) {
    return parts.join(QLatin1Char(' '));
}

// The project types are lowered here because matchesAllFacets lowers only the wanted side; the
// pool is used just as facetPool returns it.
StudioMatchIndex::Entry indexed(const DomainExpert& expert) {
    return {expert.facetPool(), lowered(expert.projectTypes),
            joined({expert.name, expert.tagline, expert.bio, expert.projectTypes.join(' '),
                    expert.languages.join(' ')})
                .toLower()};
}

// A piece has no project types, so its category stands in for them. The category is in the pool as
// well, where a chosen technology, platform or database can meet it.
StudioMatchIndex::Entry indexed(const CodeTemplate& piece) {
    const QString category = piece.category.toLower();
    QStringList pool = lowered(piece.platforms) + lowered(piece.languages) + lowered(piece.technologies);
    pool.append(category);
    if (!piece.database.isEmpty()) pool.append(piece.database.toLower());
    return {
        std::move(pool),
        {category},
        joined({piece.title, piece.description, piece.tagsEn.join(' '), piece.tagsEs.join(' ')}).toLower()};
}

// The domain plays the part of the project type. The outline counts for the facets but is not in
// the search text, so a word found only there does not make a mockup match.
StudioMatchIndex::Entry indexed(const PrefabMockup& mockup) {
    const QString domain = mockup.domain.toLower();
    QStringList pool{mockup.platform.toLower(), domain};
    pool += lowered(mockup.outline);
    return {std::move(pool), {domain}, joined({mockup.title, mockup.description, mockup.domain}).toLower()};
}

template <class Item>
QList<StudioMatchIndex::Entry> indexedAll(const QList<Item>& items) {
    QList<StudioMatchIndex::Entry> out;
    out.reserve(items.size());
    for (const Item& item : items)
        out.append(indexed(item));
    return out;
}

// Experts hold the whole search as one substring; pieces and mockups any of
// its words.
enum class SearchBy { whole, anyWord };

// All three tests must pass, and a part of the selection left empty restricts nothing. For the
// search "rust backend" an expert's text must hold exactly that phrase, while a piece needs only
// "rust" or "backend".
bool entryMatches(const StudioMatchIndex::Entry& entry, const Criteria& criteria, SearchBy search) {
    if (!criteria.wanted.isEmpty() && !matchesAllFacets(criteria.wanted, entry.pool)) return false;
    if (!criteria.projectTypes->isEmpty() && !matchesAllFacets(*criteria.projectTypes, entry.projectTypes))
        return false;
    if (criteria.search.isEmpty()) return true;
    return search == SearchBy::whole ? entry.text.contains(criteria.search) : criteria.anyWordIn(entry.text);
}

QList<int> matching(const QList<StudioMatchIndex::Entry>& entries, const StudioSelection& selection,
                    SearchBy search) {
    const Criteria criteria(selection);
    QList<int> out;
    for (int i = 0; i < int(entries.size()); ++i)
        if (entryMatches(entries[i], criteria, search)) out.append(i);
    return out;
}

// The indices must come from these same items, unchanged since, as no range is checked here.
template <class Item>
QList<Item> picked(const QList<Item>& items, const QList<int>& indices) {
    QList<Item> out;
    out.reserve(indices.size());
    for (const int i : indices)
        out.append(items[i]);
    return out;
}

// The objects of a decoded catalogue: an array's object elements, nothing
// for any other top-level value.
template <class Entry>
QList<Entry> entriesOf(const QByteArray& text) {
    const Json root = vpp::parseJson(text.toStdString());
    QList<Entry> out;
    if (!root.is_array()) return out;
    for (const Json& item : root) {
        if (!item.is_object()) continue;
        // An element for which fromJson gives no entry is skipped and the rest still load, so a
        // position in the result may differ from the one in the file. An exception is not caught
        // and ends the whole read.
        if (std::optional<Entry> entry = Entry::fromJson(item)) out.append(std::move(*entry));
    }
    return out;
}

// A linear search in which the first of several equal ids wins. The pointer goes into the list
// itself and is valid only until that list is changed or destroyed.
template <class Entry>
const Entry* byId(const QList<Entry>& list, const QString& id) {
    for (const Entry& entry : list)
        if (entry.id == id) return &entry;
    return nullptr;
}

}  // namespace

QStringList StudioSelection::all() const {
    QStringList out;
    for (const QStringList* group : {&technologies, &projectTypes, &platforms, &databases})
        for (const QString& value : *group)
            appendOnce(out, value);
    return out;
}

bool StudioSelection::isEmpty() const {
    return search.trimmed().isEmpty() && technologies.isEmpty() && projectTypes.isEmpty() &&
           platforms.isEmpty() && databases.isEmpty();
}

bool matchesAllFacets(const QStringList& wanted, const QStringList& pool) {
    for (const QString& value : wanted) {
        const QString lower = value.toLower();
        if (pool.contains(lower)) continue;
        const auto row = facetAliases().constFind(lower);
        // Neither in the pool nor in the alias table: one such value is enough to refuse the
        // entry. For wanted "rust" and "pwa" and a pool of "rust" and "web", the first is found
        // directly and the second through its row; adding "postgresql" would make the result
        // false.
        if (row == facetAliases().constEnd()) return false;
        if (std::none_of(row->begin(), row->end(),
                         [&](const QString& alias) { return pool.contains(alias); }))
            return false;
    }
    return true;
}

StudioFacetOptions StudioFacetOptions::build(const QStringList& expertTechnologies,
                                             const QStringList& skillCategories, const QStringList& skillTags,
                                             const QStringList& skillTechnologies) {
    const QStringList pool = distinctSorted(lowered(skillTechnologies) + lowered(expertTechnologies));
    StudioFacetOptions options;
    QStringList databases;
    QStringList others;
    for (const QString& value : pool) {
        const auto alias = databaseAliases().constFind(value);
        // The alias is looked up first, so a variant spelling is stored under its main name and
        // does not end up among the technologies.
        if (alias != databaseAliases().constEnd())
            databases.append(*alias);
        else if (databaseWords().contains(value))
            databases.append(value);
        else
            others.append(value);
    }
    // Made distinct again, since two different pool values can have become the same database
    // through an alias.
    options.databases = distinctSorted(databases);
    // The pool is lower-cased already, so its order is the others' order.
    for (const QString& value : priorityTechnologies())
        if (others.contains(value)) options.technologies.append(value);
    // The remainder follows in sorted order: from "go", "rust" and "zig" the result is "rust",
    // "go", "zig", the first two by priority.
    for (const QString& value : others)
        if (!priorityTechnologies().contains(value)) options.technologies.append(value);
    // The cut falls on the sorted tail. The priority list has 16 names, so at least 44 places
    // remain for other technologies.
    if (options.technologies.size() > 60) options.technologies.resize(60);

    QStringList platforms;
    for (const QString& tag : lowered(skillTags))
        if (platformWords().contains(tag)) platforms.append(tag);
    options.platforms = distinctSorted(platforms);
    // Categories keep their own spelling here, which matching allows for by lower-casing the
    // chosen value.
    options.projectTypes = distinctSorted(skillCategories + fixedProjectTypes());
    return options;
}

StudioData StudioData::parse(const QByteArray& expertsJson, const QByteArray& mockupsJson,
                             QList<CodeTemplate> templates) {
    StudioData data;
    data.experts = parseExperts(expertsJson);
    data.mockups = parseMockups(mockupsJson);
    data.templates = std::move(templates);
    return data;
}

QList<DomainExpert> StudioData::parseExperts(const QByteArray& json) {
    return entriesOf<DomainExpert>(json);
}

QList<PrefabMockup> StudioData::parseMockups(const QByteArray& json) {
    return entriesOf<PrefabMockup>(json);
}

QList<DomainExpert> StudioData::expertsMatching(const StudioSelection& selection) const {
    // Indexes all three lists for this single call. Code that filters the same catalogue
    // repeatedly can keep one StudioMatchIndex and use its positions instead.
    return picked(experts, StudioMatchIndex(*this).experts(selection));
}

QList<CodeTemplate> StudioData::templatesMatching(const StudioSelection& selection) const {
    return picked(templates, StudioMatchIndex(*this).templates(selection));
}

QList<PrefabMockup> StudioData::mockupsMatching(const StudioSelection& selection) const {
    return picked(mockups, StudioMatchIndex(*this).mockups(selection));
}

// Keeps its own strings and no reference to the data, so a later change to the catalogue is not
// seen until a new index is made.
StudioMatchIndex::StudioMatchIndex(const StudioData& data)
    : experts_(indexedAll(data.experts)),
      templates_(indexedAll(data.templates)),
      mockups_(indexedAll(data.mockups)) {}

QList<int> StudioMatchIndex::experts(const StudioSelection& selection) const {
    return matching(experts_, selection, SearchBy::whole);
}

QList<int> StudioMatchIndex::templates(const StudioSelection& selection) const {
    return matching(templates_, selection, SearchBy::anyWord);
}

QList<int> StudioMatchIndex::mockups(const StudioSelection& selection) const {
    return matching(mockups_, selection, SearchBy::anyWord);
}

QStringList StudioData::expertTechnologies() const {
    // Lower-casing before the duplicate check makes "Rust" and "rust" one value.
    QStringList out;
    for (const DomainExpert& expert : experts)
        for (const QString& language : expert.languages)
            appendOnce(out, language.toLower());
    for (const CodeTemplate& piece : templates)
        for (const QString& language : piece.languages)
            appendOnce(out, language.toLower());
    return out;
}

const DomainExpert* StudioData::expert(const QString& id) const {
    return byId(experts, id);
}

const PrefabMockup* StudioData::mockup(const QString& id) const {
    return byId(mockups, id);
}

const CodeTemplate* StudioData::codeTemplate(const QString& id) const {
    return byId(templates, id);
}

}  // namespace vx::app
