// The AI lane of the model repair: given the open blueprint and one or all of
// the problems that the autofix plan leaves to a decision, it asks the AI for
// a repair in the core's change-set vocabulary, with an explanation and
// questions back when it cannot decide safely. It reads replies defensively
// and can ask the core whether a proposal would be accepted; it applies
// nothing itself and keeps no state between requests.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "common/wire_enum.h"  // Json
#include "services/ai/ai_client.h"
#include "services/ai/ai_exception.h"

namespace vx::app {

class VermiluxCore;

// One reading of one AI reply.
struct DoctorProposal {
    QString explanation;
    QList<Json> changes;  // change objects as the AI wrote them, not validated here
    QStringList questions;
    // Present only when the reply could not be read as a proposal.
    std::optional<QString> rawReply;

    bool hasChanges() const { return !changes.isEmpty(); }
    bool asksQuestions() const { return !questions.isEmpty(); }
};

// A question of an earlier proposal and the programmer's answer to it.
struct Clarification {
    QString question;
    QString answer;
};

using DoctorDone = std::function<void(AiOutcome<DoctorProposal>)>;

class ModelDoctor {
public:
    // `core` must outlive every `aplicable` call; requests keep only `complete`.
    ModelDoctor(VermiluxCore* core, AiCompletionFn complete);

    // One judgment of the plan, with the answers to earlier questions.
    void proponer(const Json& document, const Json& problem, const QList<Clarification>& clarifications,
                  DoctorDone done) const;
    // Every judgment of the plan at once.
    void proponerLote(const Json& document, const Json& problems, const QList<Clarification>& clarifications,
                      DoctorDone done) const;
    // Whether the core accepts the proposal's changes in preview on the stored
    // blueprint; false without changes (nothing is asked) and on any error.
    bool aplicable(const QString& blueprintId, const DoctorProposal& proposal) const;

    // The system text of both requests.
    static const QString& systemText();
    // The user texts, compact JSON in key order.
    static QString singleRequest(const Json& document, const Json& problem,
                                 const QList<Clarification>& clarifications);
    static QString batchRequest(const Json& document, const Json& problems,
                                const QList<Clarification>& clarifications);

    // Reads one reply. Unreadable text gives a proposal with `rawReply`; a
    // readable object whose "explicacion" is neither a text nor null throws
    // FormatError.
    static DoctorProposal parse(const QString& reply);
    static std::optional<Json> _tryDecode(const QString& text);
    static QString _stripFences(const QString& text);
    static QString _firstJsonObject(const QString& text);

    static constexpr int kSingleTokens = 1600;
    static constexpr int kBatchTokens = 2400;

private:
    void ask(const QString& user, int maxTokens, DoctorDone done) const;

    VermiluxCore* core_;
    AiCompletionFn complete_;
};

}  // namespace vx::app
