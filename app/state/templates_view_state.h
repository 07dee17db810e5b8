// The state of the code-pieces screen: the catalogue once loaded (or why it
// could not be), the search text and the three drop-down filters. It only
// reads: nothing here changes or stores anything.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "model/template.h"
#include "services/template_catalog.h"

namespace vx::app {

class TemplatesViewState : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<TemplateCatalog()>;

    // Starts `_load` on the next turn of the event loop, so the screen shows
    // its progress indicator first; without a loader the shipped catalogue is
    // read. The load is dropped when the state is gone by then.
    explicit TemplatesViewState(Loader loader = {}, QObject* parent = nullptr);

    const std::optional<TemplateCatalog>& catalog() const { return _catalog; }
    bool loading() const { return _loading; }
    const QString& loadError() const { return _loadError; }
    const QString& query() const { return _query; }
    const QString& platformFilter() const { return _platformFilter; }
    const QString& languageFilter() const { return _languageFilter; }
    const QString& databaseFilter() const { return _databaseFilter; }

    // The templates that pass the filters and the query, in catalogue order;
    // none while there is no catalogue.
    QList<CodeTemplate> _visible() const;
    // The same as positions in the catalogue.
    QList<int> visibleIndexes() const;
    // "Clear filters" is offered while the query or any filter is set.
    bool filtered() const;

    // Each setter notifies only when the value changes.
    void setQuery(const QString& query);
    void setPlatformFilter(const QString& value);
    void setLanguageFilter(const QString& value);
    void setDatabaseFilter(const QString& value);
    // The query and the three filters back to "", in one notification.
    void _clearFilters();

    // Reads the catalogue once; a failure keeps its text and no catalogue.
    void _load();

signals:
    void changed();

private:
    void set(QString& field, const QString& value);

    Loader loader_;
    std::optional<TemplateCatalog> _catalog;
    bool _loading = true;
    QString _loadError;
    QString _query;
    QString _platformFilter;
    QString _languageFilter;
    QString _databaseFilter;
};

// All files of a template for the clipboard: for each, "// " and the path, a
// line break, the content, a line break and an empty line.
QString templateAllFiles(const CodeTemplate& t);

}  // namespace vx::app
