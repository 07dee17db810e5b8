// The state of the skills screen: the selected tab, the catalogue's filters,
// the four lists the core gives (skills, sources, collections, activity) and
// every action of the screen. It holds no widget: dialogs and transient
// messages are asked of a `SkillsHost`, which tests answer. A failed action
// keeps the lists it had and says why in a message.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "model/skill.h"
#include "services/skill_discovery_read.h"

namespace vx::app {

class AppState;
class VermiluxCore;

class SkillsHost {
public:
    virtual ~SkillsHost() = default;
    // A transient message (plain text).
    virtual void showMessage(const QString& message) = 0;
    // The skill detail and collection members dialogs; each returns once closed.
    virtual void showSkillDetail(const QString& skillId) = 0;
    virtual void showCollection(const SkillCollectionInfo& collection) = 0;
    // The "Delete" confirmation with this text: true to delete.
    virtual bool confirmDelete(const QString& message) = 0;
    // The add-source dialog: (name, address) as typed, or none when cancelled.
    virtual std::optional<std::pair<QString, QString>> askSource() = 0;
    // The collection editor, filled from `editing` when given: (name,
    // description) as typed, or none when cancelled.
    virtual std::optional<std::pair<QString, QString>> askCollection(
        const std::optional<SkillCollectionInfo>& editing) = 0;
    // The index choice: the rows to register, in the order they became
    // ticked, or none when cancelled.
    virtual std::optional<QList<int>> chooseSources(const QList<IndexEntry>& candidates) = 0;
};

class SkillsViewState : public QObject {
    Q_OBJECT
public:
    // Loads the lists at once; a failure leaves them empty and says why.
    SkillsViewState(AppState* app, SkillsHost* host, QObject* parent = nullptr);
    ~SkillsViewState() override;

    int tab() const { return _tab; }
    const QList<SkillSummary>& skills() const { return _skills; }
    const QList<SkillSource>& sources() const { return _sources; }
    const QList<SkillCollectionInfo>& collections() const { return _collections; }
    const QList<SkillActivity>& activity() const { return _activity; }
    const QString& query() const { return _query; }
    const QString& specialty() const { return _specialty; }
    const QString& license() const { return _license; }
    bool busy() const { return _busy; }

    // The distinct non-empty specialties of the listed skills, sorted.
    QStringList specialtyOptions() const;
    // The listed skills that are not removed.
    QList<SkillSummary> mySkills() const;
    // The catalogue tab shows only its empty panel.
    bool catalogEmpty() const;

    // Reloads the four lists; passes a failure on, keeping the lists.
    void _reload(bool notify = true);
    void setTab(int tab);
    void setQuery(const QString& query);
    void setSpecialty(const QString& specialty);
    void setLicense(const QString& license);

    void _seed();
    void _checkSource(const SkillSource& source);
    void _addSourceDialog();
    void _importarDelIndice();
    void deleteSource(const SkillSource& source);
    void _collectionDialog(const std::optional<SkillCollectionInfo>& collection);
    void deleteCollection(const SkillCollectionInfo& collection);
    void openCollection(const SkillCollectionInfo& collection);
    void openSkill(const QString& skillId);

signals:
    void changed();

private:
    VermiluxCore* core() const;
    // Runs a core action; a failure shows its text and ends the action.
    bool guarded(const std::function<void()>& action);
    void setBusy(bool busy);

    AppState* app_;
    SkillsHost* host_;

    int _tab = 0;
    QList<SkillSummary> _skills;
    QList<SkillSource> _sources;
    QList<SkillCollectionInfo> _collections;
    QList<SkillActivity> _activity;
    QString _query;
    QString _specialty;
    QString _license;
    bool _busy = false;
};

// The licence classes of the catalogue's licence filter, in its order.
const QStringList& skillLicenseClasses();

}  // namespace vx::app
