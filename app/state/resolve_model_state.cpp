/*
 * Holds the state of repairing a blueprint: the core's plan splits the problems into mechanical
 * fixes, which can be ticked and applied, and judgments, for which an AI proposal can be
 * requested. Proposals live in lanes, one per judgment index plus a global lane for the whole
 * batch, and a negative index stands for the global one. Both kinds of change go through
 * applyChangeset(), and a successful one is followed by _replan(), which renews the plan, the
 * ticks and the per-judgment lanes. Until _replan() has stored a plan there is nothing to tick or
 * ask about. AI answers arrive through callbacks, so each checks that this object still exists and
 * is not closed.
 */
#include "state/resolve_model_state.h"

#include <exception>
#include <utility>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "services/ai/ai_controller.h"
#include "state/app_state.h"
#include "state/editor_controller.h"

namespace vx::app {
namespace {

constexpr Text kOneApplied{"1 fix applied. The model was re-validated.",
                           "1 arreglo aplicado. El modelo se revalidó."};
constexpr Text kManyApplied{"%1 fixes applied. The model was re-validated.",
                            "%1 arreglos aplicados. El modelo se revalidó."};
constexpr Text kResolveModelStateProposalApplied{"AI proposal applied and re-validated.",
                                                 "Propuesta de IA aplicada y revalidada."};
constexpr Text kApplyNothing{"Apply nothing", "Aplicar nada"};
constexpr Text kApplyOne{"Apply 1 fix", "Aplicar 1 arreglo"};
constexpr Text kApplyMany{"Apply %1 fixes", "Aplicar %1 arreglos"};
constexpr Text kRemoveConnection{
    "Remove connection “%1” (dangling or self-referent)",
    "Quitar la conexión «%1» (cuelga de un nodo inexistente o es autorreferente)"};
constexpr Text kRename{"Rename node “%1” to “%2”", "Renombrar el nodo «%1» a «%2»"};

// The history summaries: the audit log tells a mechanical fix from an
// approved AI change.
const QString kDeterministicSummary = QStringLiteral("resolución determinista del modelo");
const QString kAiSummary = QStringLiteral("propuesta de IA aprobada");

// Walks `path` key by key and copies out the array found there: {"changeset", "changes"} on
// {"changeset": {"changes": [a, b]}} gives [a, b]. No plan, a missing key or a value of the wrong
// kind gives an empty list, so callers need no checks of their own. Being copies, the elements
// outlive a renewed plan.
QList<Json> listAt(const std::optional<Json>& plan, std::initializer_list<const char*> path) {
    if (!plan) return {};
    const Json* at = &*plan;
    for (const char* key : path) {
        if (!at->is_object()) return {};
        const auto found = at->find(key);
        if (found == at->end()) return {};
        at = &*found;
    }
    if (!at->is_array()) return {};
    return QList<Json>(at->begin(), at->end());
}

// A value as the generic text form shows it: texts bare, maps as
// {key: value, …} and lists as [a, b].
QString resolveTextForm(const Json& value) {
    // Handled before the general dump at the end, which would put quotes around the text. Nested
    // values come through here too, so {"a": ["x", null]} reads {a: [x, null]}.
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return QStringLiteral("null");
    if (value.is_object()) {
        QStringList parts;
        for (const auto& [key, member] : value.items())
            parts.append(QString::fromStdString(key) + QStringLiteral(": ") + resolveTextForm(member));
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    if (value.is_array()) {
        QStringList parts;
        for (const Json& element : value)
            parts.append(resolveTextForm(element));
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A member in the text form above (not read::textOf's JSON text); absent or
// null give none.
std::optional<QString> shownMember(const Json& object, const char* key) {
    const Json* value = read::presentMember(object, key);
    return value ? std::optional<QString>(resolveTextForm(*value)) : std::nullopt;
}

// Returns a reference into `object`, or to one shared empty object when the member is absent or no
// object. `object` must therefore outlive the result; the static keeps the fallback valid after
// the call.
const Json& objectMember(const Json& object, const char* key) {
    static const Json empty = Json::object();
    const Json* value = read::objectIfObject(object, key);
    return value ? *value : empty;
}

}  // namespace

ResolveModelState::ResolveModelState(EditorController* controller, AppState* app, AiCompletionFn completion,
                                     QObject* parent)
    : QObject(parent), controller_(controller), app_(app), completion_(std::move(completion)) {}

// Null until a proposal has been requested for this judgment under the current plan.
const ProposalState* ResolveModelState::lane(int index) const {
    const auto found = _lanes.find(index);
    return found == _lanes.end() ? nullptr : found->second.get();
}

QList<Json> ResolveModelState::_changes() const {
    return listAt(_plan, {"changeset", "changes"});
}

QList<Json> ResolveModelState::_judgments() const {
    return listAt(_plan, {"judgments"});
}

// A completion passed to the constructor is enough by itself; otherwise the application's AI has
// to be configured.
bool ResolveModelState::_iaLista() const {
    if (completion_) return true;
    return app_ && app_->ai() && app_->ai()->isConfigured();
}

// Built anew on each call, so it follows the AI settings of the moment. Reading app_ without a
// check relies on _iaLista(): with no completion_, it returns true only when app_ and its AI
// exist.
std::optional<ModelDoctor> ResolveModelState::_doctor() const {
    if (!_iaLista() || !controller_) return std::nullopt;
    return ModelDoctor(controller_->core(), completion_ ? completion_ : app_->ai()->client().completionFn());
}

// False before the first successful plan: "not planned yet" must not read as "no issues".
bool ResolveModelState::clean() const {
    // The global lane's last proposal or error is spent once no issue is left.
    return _plan && _changes().isEmpty() && _judgments().isEmpty();
}

// Stores the typed text without notifying. An unknown lane or a question outside the current
// proposal is ignored, since `answers` has one entry per question only once a proposal has landed.
void ResolveModelState::setAnswer(int index, int question, const QString& text) {
    ProposalState* target = index < 0 ? _globalLane.get() : nullptr;
    if (index >= 0) {
        const auto found = _lanes.find(index);
        if (found != _lanes.end()) target = found->second.get();
    }
    if (target && question >= 0 && question < target->answers.size()) target->answers[question] = text;
}

// Takes a new plan from the current document and ticks every fix in it. The lanes go because their
// keys are judgment indexes of the old plan, where index 2 may have meant another problem.
void ResolveModelState::_replan() {
    if (!controller_) return;
    try {
        // Comes first because it can throw: the old plan, its ticks and its lanes then stay
        // together, and only the status changes.
        _plan = controller_->core()->autofixPlan(controller_->blueprint.documentPayload());
        _selectedFixes.clear();
        for (int index = 0; index < _changes().size(); ++index)
            _selectedFixes.append(index);
        _lanes.clear();
    } catch (const std::exception& error) {
        _status = LocalizedText::same(errorText(error));
    }
    notify();
}

// The tick order is the order in which the fixes are applied. With [0, 1, 2] ticked, toggling 0
// twice gives [1, 2, 0].
void ResolveModelState::toggleFix(int index) {
    if (_selectedFixes.contains(index)) {
        _selectedFixes.removeAll(index);
    } else if (index >= 0 && index < _changes().size()) {
        // A fix ticked again goes after the others.
        _selectedFixes.append(index);
    }
    notify();
}

LocalizedText ResolveModelState::applyLabel() const {
    const qsizetype ticked = _selectedFixes.size();
    if (ticked == 0) return LocalizedText::of(kApplyNothing);
    if (ticked == 1) return LocalizedText::of(kApplyOne);
    return LocalizedText::filled(kApplyMany, ticked);
}

// Returns true only when the change was applied and the dialog is still open. `_applying` is then
// still true, so the caller must clear it after replanning; on a failure with the dialog open it
// is cleared here and the error goes to `_status`.
bool ResolveModelState::applyChangeset(const Json& changeset, const QString& summary) {
    _applying = true;
    notify();
    try {
        controller_->applyAutofix(changeset, summary);
    } catch (const std::exception& error) {
        // The dialog may have closed during the call; its state is then left as it is.
        if (closed_) return false;
        _applying = false;
        _status = LocalizedText::same(errorText(error));
        return false;
    }
    return !closed_;
}

// Leaves the final notification to the caller, because _autoResolverTodo() goes on working after
// it. The notification inside _replan() still goes out with `_applying` true, so a caller has to
// notify once more.
void ResolveModelState::applyFixes() {
    if (_selectedFixes.isEmpty() || !controller_) return;
    const QList<Json> changes = _changes();
    Json picked = Json::array();
    for (const int index : _selectedFixes)
        if (index >= 0 && index < changes.size()) picked.push_back(changes.at(index));
    // The plan can be dereferenced because ticks are only made from a plan's changes. `planned`
    // points into that plan, so the rationale is copied into the changeset before _replan()
    // replaces it.
    const Json& planned = objectMember(*_plan, "changeset");
    const auto rationale = planned.find("rationale");
    const Json changeset{
        {"rationale", rationale != planned.end() && rationale->is_string() ? *rationale : Json("autofix")},
        {"changes", picked}};
    const qsizetype applied = picked.size();
    if (!applyChangeset(changeset, kDeterministicSummary)) return;
    // Set before _replan(), so that if planning fails its error replaces this message.
    _status = applied == 1 ? LocalizedText::of(kOneApplied) : LocalizedText::filled(kManyApplied, applied);
    _replan();
    _applying = false;
}

void ResolveModelState::_aplicarDeterministas() {
    if (_selectedFixes.isEmpty()) return;
    applyFixes();
    if (!closed_) notify();
}

// Pairs each question of the lane's last proposal with its trimmed answer and skips blank ones:
// answers ["yes", " "] to two questions give one pair. Without a proposal there is nothing to
// clarify.
QList<Clarification> ResolveModelState::clarificationsOf(const ProposalState& lane) {
    QList<Clarification> pairs;
    if (!lane.proposal) return pairs;
    for (int index = 0; index < lane.proposal->questions.size(); ++index) {
        const QString answer = lane.answers.value(index).trimmed();
        if (!answer.isEmpty()) pairs.append({lane.proposal->questions.at(index), answer});
    }
    return pairs;
}

// Ends a request on its lane. A failure sets only the error, so an earlier proposal and the
// answers typed for it remain for another try.
void ResolveModelState::land(ProposalState& lane, const AiOutcome<DoctorProposal>& outcome) {
    lane.busy = false;
    if (!outcome.ok()) {
        lane.error = shownFailure(outcome.error());
        return;
    }
    DoctorProposal proposal = outcome.value();
    // One empty answer per new question; the old answers belonged to the previous proposal's
    // questions.
    lane.answers = QStringList(proposal.questions.size(), QString());
    // Stays unset for a proposal without changes, which keeps "nothing to apply" apart from
    // "cannot be applied" (false).
    lane.applicable.reset();
    if (proposal.hasChanges()) {
        const std::optional<ModelDoctor> doctor = _doctor();
        lane.applicable = doctor && doctor->aplicable(controller_->blueprint.id, proposal);
    }
    lane.proposal = std::move(proposal);
}

void ResolveModelState::_proponerPorJuicio(int index) {
    const std::optional<ModelDoctor> doctor = _doctor();
    const QList<Json> judgments = _judgments();
    if (!doctor || index < 0 || index >= judgments.size()) return;
    // Creates the entry when missing, so it comes after the index check: a bad index leaves no
    // empty lane behind.
    std::shared_ptr<ProposalState>& slot = _lanes[index];
    if (!slot) slot = std::make_shared<ProposalState>();
    if (slot->busy) return;
    // An own reference, since `slot` refers into `_lanes` and a listener of the notification below
    // may replan and clear that map. The callback holds it as well, to recognise its lane later.
    const std::shared_ptr<ProposalState> lane = slot;
    lane->busy = true;
    lane->error.reset();
    const QList<Clarification> clarifications = clarificationsOf(*lane);
    notify();
    const QPointer<ResolveModelState> self(this);
    doctor->proponer(controller_->blueprint.documentPayload(), judgments.at(index), clarifications,
                     [self, index, lane](const AiOutcome<DoctorProposal>& outcome) {
                         // Dropped when the dialog closed or the plan was recomputed.
                         if (!self || self->closed_ || !self->controller_) return;
                         const auto found = self->_lanes.find(index);
                         // The index alone is not enough: after a replan, a new request for
                         // judgment 0 has a lane of its own, and the answer to the old request
                         // must not land there.
                         if (found == self->_lanes.end() || found->second != lane) return;
                         self->land(*lane, outcome);
                         self->notify();
                     });
}

// Applies the ticked fixes first, then sends the remaining judgments to the AI as one batch on the
// global lane.
void ResolveModelState::_autoResolverTodo() {
    if (!_doctor() || _globalLane->busy || _applying) return;
    if (!_selectedFixes.isEmpty()) {
        applyFixes();
        if (closed_) return;
    }
    // Read only now, because applying the fixes renews the plan and may change which judgments are
    // left.
    const QList<Json> judgments = _judgments();
    const std::optional<ModelDoctor> doctor = _doctor();
    if (judgments.isEmpty() || !doctor) {
        // applyFixes() cleared `_applying` without notifying, so this return has to announce it.
        notify();
        return;
    }
    const std::shared_ptr<ProposalState> lane = _globalLane;
    lane->busy = true;
    lane->error.reset();
    const QList<Clarification> clarifications = clarificationsOf(*lane);
    notify();
    Json problems = Json::array();
    for (const Json& judgment : judgments)
        problems.push_back(judgment);
    const QPointer<ResolveModelState> self(this);
    doctor->proponerLote(controller_->blueprint.documentPayload(), problems, clarifications,
                         [self, lane](const AiOutcome<DoctorProposal>& outcome) {
                             // No lane comparison here: _replan() leaves the global lane in place,
                             // so an answer still lands after the plan was renewed.
                             if (!self || self->closed_ || !self->controller_) return;
                             self->land(*lane, outcome);
                             self->notify();
                         });
}

void ResolveModelState::_aplicarPropuesta(int index) {
    ProposalState* lane = index < 0 ? _globalLane.get() : nullptr;
    if (index >= 0) {
        const auto found = _lanes.find(index);
        if (found != _lanes.end()) lane = found->second.get();
    }
    if (!lane || !lane->proposal || !lane->proposal->hasChanges() || !controller_) return;
    // Everything needed from the lane is copied before applyChangeset() notifies. The later
    // _replan() clears `_lanes` and can destroy this lane, so `lane` is not used after it.
    Json changes = Json::array();
    for (const Json& change : lane->proposal->changes)
        changes.push_back(change);
    const Json changeset{
        {"rationale", lane->proposal->explanation.isEmpty() ? kAiSummary.toStdString()
                                                            : lane->proposal->explanation.toStdString()},
        {"changes", std::move(changes)}};
    if (!applyChangeset(changeset, kAiSummary)) {
        if (!closed_) notify();
        return;
    }
    _status = LocalizedText::of(kResolveModelStateProposalApplied);
    _replan();
    _applying = false;
    notify();
}

void ResolveModelState::goTo(const QString& at) {
    if (!controller_ || at.isEmpty()) return;
    // A node wins when both a node and a connection have this id; an id that matches neither takes
    // the node path below.
    if (!controller_->blueprint.nodeById(at) && controller_->blueprint.connectionById(at)) {
        controller_->selectConnection(at);
        return;
    }
    controller_->selectNode(at);
    controller_->requestFocus(at);
}

// Setting `closed_` makes the callbacks still under way drop their answers, and an apply in
// progress return false.
void ResolveModelState::close() {
    closed_ = true;
    _lanes.clear();
    _globalLane->answers.clear();
}

// Words one planned change for the list. An update_node with node_id "n1" and name "API" reads:
// Rename node “n1” to “API”. Missing members show as empty text, and a change with an unknown or
// no `op` is shown whole in the text form.
LocalizedText ResolveModelState::_describeFix(const Json& change) {
    // The contains() test has to precede change["op"], because reading a missing key from a const
    // Json is undefined.
    const std::optional<Json> opValue =
        change.is_object() && change.contains("op") && change["op"].is_string()
            ? std::optional<Json>(change["op"])
            : std::nullopt;
    const QString op = opValue ? QString::fromStdString(opValue->get<std::string>()) : QString();
    const auto text = [&change](const char* key) { return shownMember(change, key).value_or(QString()); };
    if (op == QLatin1String("remove_connection"))
        return LocalizedText::filled(kRemoveConnection, text("connection_id"));
    if (op == QLatin1String("update_node"))
        return LocalizedText::filled(kRename, text("node_id"), text("name"));
    if (op == QLatin1String("add_node")) {
        const Json& node = objectMember(change, "node");
        return LocalizedText::same(
            QStringLiteral("add_node · ") +
            shownMember(node, "name").value_or(shownMember(node, "id").value_or(QString())));
    }
    if (op == QLatin1String("add_connection")) {
        const Json& connection = objectMember(change, "connection");
        return LocalizedText::same(
            QStringLiteral("add_connection · ") + shownMember(connection, "source").value_or(QString()) +
            QStringLiteral(" → ") + shownMember(connection, "target").value_or(QString()));
    }
    if (op == QLatin1String("remove_node"))
        return LocalizedText::same(QStringLiteral("remove_node · ") + text("node_id"));
    if (op == QLatin1String("update_connection"))
        return LocalizedText::same(QStringLiteral("update_connection · ") + text("connection_id"));
    return LocalizedText::same(resolveTextForm(change));
}

}  // namespace vx::app
