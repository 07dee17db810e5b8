// The state of the model repair dialog: the core's autofix plan of the open
// blueprint, the ticked mechanical fixes, one AI lane per judgment and one
// for "auto-resolve all", and the status line, with every operation of the
// dialog. It holds no widget; the dialog shows it and answers nothing but
// its own close.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

#include "l10n/localized_text.h"
#include "services/model_doctor.h"

namespace vx::app {

class AppState;
class EditorController;

// One AI lane.
struct ProposalState {
    std::optional<DoctorProposal> proposal;
    bool busy = false;
    std::optional<LocalizedText> error;
    // The answer fields' texts, one per question of `proposal`.
    QStringList answers;
    // Absent when the proposal has no changes; else the core's preview verdict.
    std::optional<bool> applicable;

    // A reply read as a proposal that offers neither a change nor a question:
    // the card has to say so, or it would look as if nothing came back.
    bool proposesNothing() const {
        return proposal && !proposal->rawReply && !proposal->hasChanges() && !proposal->asksQuestions();
    }
};

class ResolveModelState : public QObject {
    Q_OBJECT
public:
    // `completion`, when given, stands for the AI client's (tests); otherwise
    // the AI settings decide whether there is a doctor.
    ResolveModelState(EditorController* controller, AppState* app, AiCompletionFn completion = {},
                      QObject* parent = nullptr);

    EditorController* controller() const { return controller_; }
    const std::optional<Json>& plan() const { return _plan; }
    bool applying() const { return _applying; }
    const std::map<int, std::shared_ptr<ProposalState>>& lanes() const { return _lanes; }
    // The lane of judgment `index`, or null while it has none.
    const ProposalState* lane(int index) const;
    const ProposalState& globalLane() const { return *_globalLane; }
    const std::optional<LocalizedText>& status() const { return _status; }
    const QList<int>& selectedFixes() const { return _selectedFixes; }

    QList<Json> _changes() const;
    QList<Json> _judgments() const;
    bool _iaLista() const;
    std::optional<ModelDoctor> _doctor() const;

    // An answer field's text as typed; no notification. `index` -1 is the global lane.
    void setAnswer(int index, int question, const QString& text);

    void _replan();
    void toggleFix(int index);
    void _aplicarDeterministas();
    void _proponerPorJuicio(int index);
    void _autoResolverTodo();
    // The proposal of judgment `index`, or of the global lane for -1.
    void _aplicarPropuesta(int index);
    // Selects and shows the element a judgment names (after the dialog closed).
    void goTo(const QString& at);
    // The dialog closed: nothing that arrives later is shown or applied.
    void close();
    bool closed() const { return closed_; }

    // What the footer button says and whether it acts.
    LocalizedText applyLabel() const;
    bool canApplyFixes() const { return !_applying && !_selectedFixes.isEmpty(); }
    // No issue left: nothing to fix or decide, and nothing offered.
    bool clean() const;

    static LocalizedText _describeFix(const Json& change);

signals:
    void changed();

private:
    void applyFixes();
    // Applies a change set with the history summary; true when it was stored.
    bool applyChangeset(const Json& changeset, const QString& summary);
    void ask(int index, const std::shared_ptr<ProposalState>& lane);
    static QList<Clarification> clarificationsOf(const ProposalState& lane);
    // Takes a proposal that arrived for `lane`.
    void land(ProposalState& lane, const AiOutcome<DoctorProposal>& outcome);
    void notify() { emit changed(); }

    QPointer<EditorController> controller_;
    AppState* app_;
    AiCompletionFn completion_;
    bool closed_ = false;

    std::optional<Json> _plan;
    bool _applying = false;
    std::map<int, std::shared_ptr<ProposalState>> _lanes;
    std::shared_ptr<ProposalState> _globalLane = std::make_shared<ProposalState>();
    std::optional<LocalizedText> _status;
    QList<int> _selectedFixes;  // insertion-ordered, no repeats
};

}  // namespace vx::app
