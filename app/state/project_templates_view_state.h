// The project-templates screen's state: the library after its first sync,
// the search and type filter, the sync and import actions with their flags,
// the status line, the name lookups and the review's contents. Widget-free.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "services/template_library.h"

namespace vx::app {

class AppState;

// Shows an id by a catalogue's name for it; the id itself when unknown.
using NameLookup = std::function<QString(const QString& id)>;

struct TemplateReviewSection {
    QString title;  // upper case
    QStringList lines;
};

struct TemplateReviewData {
    QString title;
    QString summary;
    QString score;  // "Document evaluation: N/100"
    QList<TemplateReviewSection> sections;
};

class ProjectTemplatesViewState : public QObject {
    Q_OBJECT
public:
    // Nothing is owned. The load starts at once.
    explicit ProjectTemplatesViewState(AppState* state, const TemplateLibrarySources& sources = {},
                                       QObject* parent = nullptr);
    ~ProjectTemplatesViewState() override;

    AppState* const state;

    // Null until the library, the studio catalogue and the resources loaded.
    TemplateLibrary* library() const { return ready_ ? library_.get() : nullptr; }
    const std::optional<QString>& loadError() const { return loadError_; }
    const QString& searchText() const { return searchText_; }
    const QString& selectedType() const { return selectedType_; }
    bool syncing() const { return syncing_; }
    bool importing() const { return importing_; }

    void setSearchText(const QString& text);
    void selectType(const QString& type);
    QList<ProjectTemplate> visible() const;

    // A sync of the remote catalogue; a sync that throws ends with a notice.
    void sync();
    // Starts importing the file: it is read and checked on a worker, then
    // evaluated and kept here; `notice` says how it ended. False, and
    // nothing done, when there is no library or an import runs.
    bool importFile(const QString& path);
    QString syncStatus() const;

    // The review's contents; throws when the evaluation or the package build fails.
    TemplateReviewData review(const ProjectTemplate& projectTemplate) const;

    QString language() const;
    static QString typeLabel(const QString& type, const QString& language);
    QString expertLabel(const QString& id) const;
    QString pieceLabel(const QString& id) const;
    QString resourceLabel(const QString& id) const;

    // Catalogue names; until set, ids show as they are.
    NameLookup expertName;
    NameLookup pieceName;
    NameLookup resourceName;

signals:
    void changed();
    void notice(const QString& text);

private:
    void loaded();
    void finishImport(const std::optional<VppImportResult>& checked, const QString& error);

    std::unique_ptr<TemplateLibrary> library_;
    int pending_ = 0;
    bool ready_ = false;
    std::optional<QString> loadError_;
    QString searchText_;
    QString selectedType_;
    bool syncing_ = false;
    bool importing_ = false;
};

}  // namespace vx::app
