/*
 * Runs the two AI calls and turns each reply into a result handed to the caller's done. propose
 * asks the core for the module's context, builds both prompts and passes them to the completion
 * function; the reply then goes through parseProposal and proposalFrom, and the core's preview
 * decides whether a draft comes out. reviewPlan needs no core, but checks the whole reply before
 * reading it. In propose, exceptions from building the prompts or reading the reply reach done as
 * failures instead of being thrown.
 */
#include "services/prompt_project_assistant.h"

#include <exception>
#include <utility>

#include "common/core_exception.h"
#include "core/vermilux_core.h"

namespace vx::app {

PromptProjectAssistant::PromptProjectAssistant(VermiluxCore* core, AiCompletionFn completion)
    : core_(core), completion_(std::move(completion)) {}

void PromptProjectAssistant::propose(const Json& document, const QString& module, const QString& note,
                                     ProposalDraftDone done) const {
    using Outcome = AiOutcome<std::optional<ProposalDraft>>;
    QString system;
    QString user;
    // Only the preparation is guarded here: done is moved into the callback below, so it can be
    // called from this function only before that.
    try {
        const Json context = core_->promptProjectContext(document, module);
        system = systemPrompt(module);
        user = userPrompt(context, note);
    } catch (...) {
        done(Outcome::failure(std::current_exception()));
        return;
    }
    // The callback captures this pointer and copies of document and module instead of the
    // assistant itself, so a late reply does not touch the assistant.
    VermiluxCore* core = core_;
    completion_(system, user, kProposeTokens, true,
                [core, document, module, done = std::move(done)](const AiOutcome<QString>& reply) {
                    if (!reply.ok()) {
                        done(Outcome::failure(reply.error()));
                        return;
                    }
                    std::optional<ProposalDraft> draft;
                    try {
                        if (const std::optional<Json> object = parseProposal(reply.value())) {
                            Json proposal = proposalFrom(*object, module);
                            ProposalPreview preview = core->proposePromptProject(document, proposal);
                            if (preview.valid) draft = ProposalDraft{std::move(proposal), std::move(preview)};
                        }
                    } catch (...) {
                        done(Outcome::failure(std::current_exception()));
                        return;
                    }
                    // Called outside the try block, so an exception thrown by done itself cannot
                    // make it run a second time with a failure.
                    done(Outcome::success(std::move(draft)));
                });
}

void PromptProjectAssistant::reviewPlan(const QString& plan, CritiquesDone done) const {
    using Outcome = AiOutcome<QList<Critique>>;
    completion_(reviewSystemPrompt(), reviewUserPrompt(plan), kReviewTokens, true,
                [done = std::move(done)](const AiOutcome<QString>& reply) {
                    if (!reply.ok()) {
                        done(Outcome::failure(reply.error()));
                        return;
                    }
                    // parseReview drops bad findings silently, so without this check a malformed
                    // reply would come out as an empty list, which reads like a plan without
                    // problems.
                    if (!isAcceptableReview(reply.value())) {
                        done(Outcome::failure(std::make_exception_ptr(FormatError(QStringLiteral(
                            "La IA no devolvió una revisión válida. Reintente; el proyecto no se ha dado "
                            "por aprobado.")))));
                        return;
                    }
                    done(Outcome::success(parseReview(reply.value())));
                });
}

}  // namespace vx::app
