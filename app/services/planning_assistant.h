// The planning assistant: two AI calls complete the plan of a whole design
// document. The first lists the pending decisions as narrow, validated
// questions; the second translates only the authorised answers into one
// proposal each, applied through the core on a working copy, checked for
// anything outside the authorised scope and for what really landed, repaired
// once, and otherwise turned into clarification questions. Nothing is stored.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "common/core_exception.h"
#include "common/wire_enum.h"
#include "services/ai/ai_client.h"
#include "services/planning_diff.h"

namespace vx::app {

class VermiluxCore;

enum class PlanningOperation { fields, add, update };

QString planningOperationName(PlanningOperation operation);

// A text member as the planning readers take it: a string, else empty.
QString planningText(const Json* value);
std::optional<PlanningOperation> planningOperationFrom(const QString& name);

struct PlanningOption {
    QString id;
    QString label;
    QString reason;
    bool recommended = false;

    Json toJson() const;
};

struct PlanningQuestion {
    QString id;
    QString module;
    QString question;
    QString reason;
    PlanningOperation operation = PlanningOperation::fields;
    QString target;
    QStringList fields;
    QList<PlanningOption> options;

    Json toJson() const;
};

struct PlanningAnswer {
    std::optional<QString> optionId;
    QString text;
    bool skipped = false;

    // Not deferred, and an option chosen or a non-blank text written.
    bool answered() const;
};

using PlanningAnswers = QMap<QString, PlanningAnswer>;

class PlanningProposal {
public:
    PlanningProposal(Json document, QList<PlanningChange> changes)
        : document_(std::move(document)), changes_(std::move(changes)) {}
    // A fresh copy at every read: no caller shares the planned document.
    Json document() const { return document_; }
    const QList<PlanningChange>& changes() const { return changes_; }

private:
    Json document_;
    QList<PlanningChange> changes_;
};

// A failure the user can act on, in the planning language.
class PlanningException : public AppException {
public:
    PlanningException(QString kind, QString message)
        : AppException(std::move(message)), kind_(std::move(kind)) {}
    const QString& kind() const noexcept { return kind_; }

private:
    QString kind_;
};

// Raised when some decisions could not be translated safely: the question
// to ask instead of each failed one, keyed by the failed id, in order.
class PlanningClarification : public AppException {
public:
    PlanningClarification(QString message, QList<std::pair<QString, PlanningQuestion>> questions)
        : AppException(std::move(message)), questions_(std::move(questions)) {}
    const QList<std::pair<QString, PlanningQuestion>>& questions() const noexcept { return questions_; }

private:
    QList<std::pair<QString, PlanningQuestion>> questions_;
};

// A programming error of the caller: a bad language code or token budget.
class PlanningArgumentError : public AppException {
public:
    PlanningArgumentError(QString name, QString message, QString value)
        : AppException(std::move(message)), name_(std::move(name)), value_(std::move(value)) {}
    const QString& name() const noexcept { return name_; }
    const QString& value() const noexcept { return value_; }

private:
    QString name_;
    QString value_;
};

// The canonical token sets of the planning contract.
enum class TokenSet {
    autonomy,
    priority,
    requirementKind,
    contextKind,
    deliverableKind,
    deliverableFormat,
    noteKind,
    testLevel,
    fieldKey,
    diagramKind,
    nodeShape,
    edgeKind,
};
const QStringList& planningTokens(TokenSet set);

using PlanningQuestionsDone = std::function<void(AiOutcome<QList<PlanningQuestion>>)>;
using PlanningProposalDone = std::function<void(AiOutcome<PlanningProposal>)>;

class PlanningAssistant {
public:
    static constexpr int kQuestionBudget = 6000;
    static constexpr int kProposalBudget = 12000;

    // `core` is not owned and must outlive every call still running.
    PlanningAssistant(AiCompletionFn completion, VermiluxCore* core, int questionBudget = kQuestionBudget,
                      int proposalBudget = kProposalBudget);

    // The pending decisions of `document`; empty when the AI found none.
    void analyze(const Json& document, const QString& language, PlanningQuestionsDone done) const;
    // The planned document for the authorised answers, or a
    // PlanningClarification, a PlanningException or the AI's failure.
    void proposal(const PlanningAnswers& answers, const Json& document, const QString& language,
                  const QList<PlanningQuestion>& questions, PlanningProposalDone done) const;

    // Shared routines.
    static QString _message(const QString& language, const QString& kind);
    [[noreturn]] static void _fail(const QString& language, const QString& kind);
    static void _language(const QString& language);
    static Json _copy(const Json& map);
    static bool _text(const Json& value);
    static QString _normalized(const Json* value);
    static Json _map(const Json* value, const QString& language);
    static void _keys(const Json& map, const QStringList& allowed, const QString& language);
    static QStringList _recordPath(const QString& module);
    static QList<const Json*> _records(const Json& document, const QString& module);
    static QString _nameKey(const QString& module);
    // The module -> fields and module -> item properties tables, in order.
    static const QList<std::pair<QString, QStringList>>& fieldModules();
    static const QList<std::pair<QString, QStringList>>& appendModules();
    static const QStringList& listValuedNames();

    // Questions.
    static QList<PlanningQuestion> _questions(const Json* value, const Json& document,
                                              const QString& language);
    static Json _object(const QString& reply, const QString& language);
    static QString _capabilities();
    static QString _tokenContract();
    static QString questionPrompt(const QString& language);

    // Proposals.
    static QString proposalPrompt(const QString& language);
    static QString repairPrompt(const QString& language);
    static QString scopeLabel(const PlanningQuestion& question, const QString& language);
    static bool _acceptableFindings(const QString& module, const QStringList& findings);
    static PlanningClarification _clarification(
        const QList<std::pair<PlanningQuestion, PlanningException>>& failures, const QString& language);

    // Preparation and tokens.
    static Json _prepare(const PlanningQuestion& question, const Json& proposal, const Json& working,
                         const QString& language);
    static void _validateItem(const QString& module, Json& item, const Json& working,
                              const QString& language);
    static void _token(Json& map, const char* key, TokenSet set, const QString& language);
    static std::optional<QString> _normalizeToken(const QString& value, TokenSet set);

    // Guard and applied check.
    static void _guard(const PlanningQuestion& question, const Json& before, const Json& after,
                       const QString& language);
    static bool _subsequence(const Json& before, const Json& after);
    static void _checkApplied(const PlanningQuestion& question, const Json& prepared, const Json& after,
                              const QString& language);
    static bool _containsValues(const Json& actual, const Json& expected);

private:
    AiCompletionFn completion_;
    VermiluxCore* core_;
    int questionBudget_;
    int proposalBudget_;
};

}  // namespace vx::app
