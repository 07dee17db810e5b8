// The per-module assistant of the design document: one AI call that proposes a
// change to one module, checked by the core's preview before the screen shows
// it, and the critical review of a whole plan. It never changes a document and
// never stores anything; the caller applies and saves.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "common/wire_enum.h"
#include "model/prompt_project.h"
#include "services/ai/ai_client.h"

namespace vx::app {

class VermiluxCore;

// An assistant proposal the core previewed: the proposal map
// {"module", "summary", "items", "fields"} exactly as sent, and its preview.
struct ProposalDraft {
    Json proposal = Json::object();
    ProposalPreview preview;

    QString summary() const;
};

using ProposalDraftDone = std::function<void(AiOutcome<std::optional<ProposalDraft>>)>;
using CritiquesDone = std::function<void(AiOutcome<QList<Critique>>)>;

class PromptProjectAssistant {
public:
    // `core` is not owned and must outlive every call still running.
    PromptProjectAssistant(VermiluxCore* core, AiCompletionFn completion);

    // One proposal for `module` of `document`: none when the reply holds no
    // JSON object or the core's preview is not valid. Core, AI, wrong-module
    // (FormatError) and wrong-kind (TypeError) failures reach `done`.
    void propose(const Json& document, const QString& module, const QString& note,
                 ProposalDraftDone done) const;
    // The review of a plan text, sorted by severity; a reply that is not an
    // acceptable review fails with FormatError.
    void reviewPlan(const QString& plan, CritiquesDone done) const;

    // The one reader of AI replies: the JSON object found in the text.
    static std::optional<Json> parseProposal(const QString& reply);
    static QList<Critique> parseReview(const QString& reply);
    // True when the reply is a review that reviewPlan accepts.
    static bool isAcceptableReview(const QString& reply);
    // The proposal sent to the core, from a parsed reply for `module`.
    static Json proposalFrom(const Json& reply, const QString& module);

    static QString systemPrompt(const QString& module);
    static QString userPrompt(const Json& context, const QString& note);
    static QString moduleGuidance(const QString& module);
    static QString reviewSystemPrompt();
    static QString reviewUserPrompt(const QString& plan);

    static constexpr int kProposeTokens = 2200;
    static constexpr int kReviewTokens = 1800;

private:
    VermiluxCore* core_;
    AiCompletionFn completion_;
};

}  // namespace vx::app
