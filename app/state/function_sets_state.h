// The state of the function-sets dialog: the open blueprint's sets, the set
// shown with its proposals, the two text fields' texts and the notice and
// error lines, with every operation of the dialog. It holds no widget: the
// name prompt, the delete confirmation, the clipboard and the context viewer
// are asked of a `FunctionSetsHost`, which tests answer.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "l10n/localized_text.h"
#include "model/functionset.h"

namespace vx::app {

class EditorController;

class FunctionSetsHost {
public:
    virtual ~FunctionSetsHost() = default;
    // Whether the dialog is still open (checked after every question).
    virtual bool shown() const = 0;
    // The new set's name, trimmed; none when cancelled or empty.
    virtual std::optional<QString> askSetName() = 0;
    virtual bool confirmDelete(const QString& name) = 0;
    virtual void copyToClipboard(const QString& text) = 0;
    // The second dialog with the context as selectable text.
    virtual void showContext(const QString& text) = 0;
};

class FunctionSetsState : public QObject {
    Q_OBJECT
public:
    FunctionSetsState(EditorController* controller, FunctionSetsHost* host, QObject* parent = nullptr);

    EditorController* controller() const { return controller_; }
    bool busy() const { return _busy; }
    const QList<FunctionSetSummary>& sets() const { return _sets; }
    const std::optional<FunctionSet>& set() const { return _set; }
    const QList<FunctionSetProposal>& proposals() const { return _proposals; }
    const QString& instruction() const { return _instruction; }
    const QString& proposalJson() const { return _proposalJson; }
    const std::optional<LocalizedText>& notice() const { return _notice; }
    const std::optional<LocalizedText>& error() const { return _error; }

    // The fields' texts as typed; no notification.
    void setInstruction(const QString& text) { _instruction = text; }
    void setProposalJson(const QString& text) { _proposalJson = text; }

    void _loadSets(const std::optional<QString>& selectId = std::nullopt);
    void _selectSet(const QString& id);
    void _createSet();
    void _deleteSet();
    // The context document of the shown set; throws what the core throws.
    Json _context();
    void _copyContext();
    void _viewContext();
    void _importProposal();
    void _approve(const FunctionSetProposal& proposal);
    void _reject(const FunctionSetProposal& proposal);
    // The dialog closes: the canvas stops marking the set.
    void close();

    // The context as the agent gets it: JSON indented by two spaces.
    static QString contextText(const Json& context);
    // One proposed change: its label by "op" and its target.
    static LocalizedText changeLabel(const Json& change);
    static QString changeTarget(const Json& change);

signals:
    void changed();

private:
    // Reads the set and its proposals; throws on a core failure.
    void readSet(const QString& id, FunctionSet& set, QList<FunctionSetProposal>& proposals);
    void fail(const std::exception& error);
    void notify() { emit changed(); }

    QPointer<EditorController> controller_;
    FunctionSetsHost* host_;

    bool _busy = false;
    QList<FunctionSetSummary> _sets;
    std::optional<FunctionSet> _set;
    QList<FunctionSetProposal> _proposals;
    QString _instruction;
    QString _proposalJson;
    std::optional<LocalizedText> _notice;
    std::optional<LocalizedText> _error;
};

}  // namespace vx::app
