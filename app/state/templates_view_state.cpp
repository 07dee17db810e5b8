/*
 * Reads a catalogue once and derives from it, on each call, what the screen lists. The constructor
 * queues _load, which leaves either a catalogue or an error text and ends the loading state. The
 * setters share one path through set, and listeners of changed() ask for the lists again, since no
 * result is kept here.
 */
#include "state/templates_view_state.h"

#include <QTimer>
#include <exception>

#include "common/core_exception.h"

namespace vx::app {

TemplatesViewState::TemplatesViewState(Loader loader, QObject* parent)
    : QObject(parent), loader_(loader ? std::move(loader) : Loader(&TemplateCatalog::load)) {
    // The timer belongs to this object: a screen closed before the next turn
    // never loads.
    QTimer::singleShot(0, this, &TemplatesViewState::_load);
}

void TemplatesViewState::_load() {
    // _loading starts true and nothing sets it back, so a second call returns here and a failed
    // load is not repeated.
    if (!_loading) return;
    try {
        // If the loader throws, this assignment never happens: _catalog stays empty and both list
        // methods return nothing.
        _catalog = loader_();
    } catch (const AppException& error) {
        _loadError = error.toString();
    } catch (const std::exception& error) {
        _loadError = QString::fromUtf8(error.what());
    }
    _loading = false;
    emit changed();
}

QList<CodeTemplate> TemplatesViewState::_visible() const {
    if (!_catalog) return {};
    return _catalog->filtered(_platformFilter, _languageFilter, _databaseFilter, _query);
}

QList<int> TemplatesViewState::visibleIndexes() const {
    if (!_catalog) return {};
    return _catalog->filteredIndexes(_platformFilter, _languageFilter, _databaseFilter, _query);
}

bool TemplatesViewState::filtered() const {
    return !_query.isEmpty() || !_platformFilter.isEmpty() || !_languageFilter.isEmpty() ||
           !_databaseFilter.isEmpty();
}

// The reference names one of the four members, so comparison and write act on that member
// directly.
void TemplatesViewState::set(QString& field, const QString& value) {
    if (field == value) return;
    field = value;
    emit changed();
}

void TemplatesViewState::setQuery(const QString& query) {
    set(_query, query);
}

void TemplatesViewState::setPlatformFilter(const QString& value) {
    set(_platformFilter, value);
}

void TemplatesViewState::setLanguageFilter(const QString& value) {
    set(_languageFilter, value);
}

void TemplatesViewState::setDatabaseFilter(const QString& value) {
    set(_databaseFilter, value);
}

// Clears the fields directly because set would notify after each one and show listeners
// half-cleared filters.
void TemplatesViewState::_clearFilters() {
    if (!filtered()) return;
    _query.clear();
    _platformFilter.clear();
    _languageFilter.clear();
    _databaseFilter.clear();
    emit changed();
}

QString templateAllFiles(const CodeTemplate& t) {
    QString text;
    for (const TemplateFile& file : t.files)
        text += QStringLiteral("// ") + file.path + QLatin1Char('\n') + file.content + QStringLiteral("\n\n");
    return text;
}

}  // namespace vx::app
