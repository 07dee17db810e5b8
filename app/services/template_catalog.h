// The built-in code-template catalogue ("Code pieces"): read once from its
// asset, with its value lists for filters and the bilingual query search.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "model/template.h"

namespace vx::app {

class TemplateCatalog {
public:
    QList<CodeTemplate> templates;  // in file order

    // The asset "assets/templates/catalog.json", parsed; the first successful
    // load is kept for the process. Throws on a missing asset or bad JSON.
    static TemplateCatalog load();
    // The same from a file (tests, the loader).
    static TemplateCatalog loadFrom(const QString& path);
    // A list of templates, or an object whose "templates" is that list.
    // Throws on invalid JSON and on a text member of another type.
    static TemplateCatalog parse(const QString& jsonText);

    // Matching templates in catalogue order; an empty criterion matches all.
    QList<CodeTemplate> filtered(const QString& platform, const QString& language, const QString& database,
                                 const QString& query = QString()) const;
    // The same selection as positions in `templates`, for views that keep one
    // widget per template and only show or hide them.
    QList<int> filteredIndexes(const QString& platform, const QString& language, const QString& database,
                               const QString& query = QString()) const;

    QStringList platforms() const;
    QStringList languages() const;
    QStringList databases() const;
};

// The search terms of a query: pieces of two or more characters that are not
// stop words, each followed by its English synonyms.
QStringList _expandQuery(const QString& query);

}  // namespace vx::app
