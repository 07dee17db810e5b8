// The wizard's AI layer: the phase guide, the improved intent, the woven
// connecting text and the plan review. Each reply is dropped when the answers
// or the phase moved meanwhile, and replaces nothing before the host approves.
#include "state/new_project_wizard_state.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "services/ai/ai_exception.h"
#include "services/prompt_project_assistant.h"
#include "services/wizard_draft.h"
#include "state/app_state.h"

namespace vx::app {

// ---- AI ----

QString NewProjectWizardState::_languageCode() {
    // The locale name of the running localization, which also tells the guide and weave requests
    // which language to answer in.
    return AppLocalizations::of().localeName();
}

// Builds the context document of every AI request here. `_rebuildMega` runs first because the
// parts at the end are read from `_mega`. Callers keep this call inside a `try`, before they raise
// their busy flag, so a throw leaves nothing marked as running.
Json NewProjectWizardState::_aiSections(int phase) {
    _rebuildMega();
    Json sections = Json::object();
    Json about = Json::object();
    // The index counts from zero and the text from one: `_aiSections(6)` describes phase 7.
    about["number"] = phase + 1;
    about["goal"] = toStdString(_phaseGoal(phase));
    about["decisions"] = toStdString(_phaseDecisions(phase));
    sections["phase"] = about;
    const Json inputs = _inputSections(true);
    // Copied before the fixed sections below, so on an equal key the blueprint, mockup or
    // validation written later wins.
    for (auto it = inputs.begin(); it != inputs.end(); ++it)
        sections[it.key()] = it.value();
    // A design that does not exist yet is sent as an explicit null, so the section is present
    // either way.
    sections["blueprint"] = _blueprint ? *_blueprint : Json(nullptr);
    sections["mockup"] = _mockup ? _mockup->toJson() : Json(nullptr);
    Json validation = Json::object();
    validation["blueprint_errors"] = read::textListToJson(_blueprintErrors);
    validation["blueprint_warnings"] = read::textListToJson(_blueprintWarnings);
    validation["mockup_errors"] = read::textListToJson(_mockupErrors);
    validation["mockup_warnings"] = read::textListToJson(_mockupWarnings);
    validation["stale"] = _designStale;
    sections["validation"] = validation;
    if (_mega) {
        for (const MegaPart& part : _mega->parts) {
            Json entry = Json::object();
            entry["title"] = toStdString(part.title);
            entry["origin"] = toStdString(part.origin);
            entry["edited"] = _parts.edits.contains(part.key);
            entry["needs_review"] = _parts.needsReview.contains(part.key);
            entry["body"] = toStdString(part.body);
            // The prefix keeps part keys apart from the fixed sections: the part `trama` becomes
            // `part:trama`.
            sections[toStdString(QStringLiteral("part:") + part.key)] = entry;
        }
    }
    return sections;
}

// Sends one request and hands the outcome to `done`. Without a controller the failure goes through
// a zero timer, so `done` runs after the caller has returned, as a reply from the network would.
// With `this` as its context object, the timer does not fire once the state is destroyed.
void NewProjectWizardState::_complete(const WizardAiRequest& request, AiTextDone done) {
    AiController* ai = state ? state->ai() : nullptr;
    if (!ai) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            done(AiOutcome<QString>::failure(
                std::make_exception_ptr(AiException(QStringLiteral("No AI provider is connected")))));
        });
        return;
    }
    ai->client().complete(request.system, request.user, request.maxTokens, request.json, std::move(done));
}

// Asks the host and passes its verdict to `answer`. Without a host or after unmounting, the answer
// is false and comes before this method returns, so a caller must be ready for `answer` to run
// inside the call.
void NewProjectWizardState::_approveProposal(const QString& currentText, const QString& proposed,
                                             std::optional<WizardDesignPreview> preview,
                                             std::function<void(bool)> answer) {
    if (!host || !mounted_) {
        answer(false);
        return;
    }
    host->approveProposal(WizardProposal{currentText, proposed, std::move(preview)}, std::move(answer));
}

void NewProjectWizardState::_askGuide() {
    // The phase indexes `_guides` and `_guideQuestionCtrls`, so it is forced into 0 to
    // `kPhaseCount - 1`.
    const int phase = std::clamp(_phase, 0, kPhaseCount - 1);
    WizardPhaseGuide& guide = _guides[size_t(phase)];
    if (!aiConfigured() || guide.loading || _working) return;
    const QString question = _guideQuestionCtrls[size_t(phase)].text().trimmed();
    WizardAiRequest request;
    try {
        request = wizardGuideRequest(wizardBoundedContext(_aiSections(phase), kWizardGuideBudget),
                                     _languageCode(), question, _phaseDecisions(phase));
    } catch (const std::exception& error) {
        guide.error = shownFailure(error);
        notify();
        return;
    }
    // Taken only once the request exists. The reply compares this number with the guide's own, and
    // a mismatch means that the guide has moved on to another question.
    const int epoch = guide.begin();
    notify();
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, phase, epoch](const AiOutcome<QString>& outcome) {
        if (!self || !self->mounted_) return;
        WizardPhaseGuide& asked = self->_guides[size_t(phase)];
        if (asked.epoch != epoch) return;
        // Reading the outcome and parsing it share one `try`, so a throw from either becomes the
        // error of this guide alone, and `loading` is cleared on both paths.
        try {
            asked.guidance = WizardGuidance::parse(outcome.value());
        } catch (const std::exception&) {
            asked.error = shownFailure(std::current_exception());
        }
        asked.loading = false;
        self->notify();
    });
}

// Works in two waits, the AI reply and then the user's approval. The two epochs taken at the start
// are compared after each of them. `_aiBusy` stays set through both, which keeps a second
// improvement or a weave from starting while the proposal is open.
void NewProjectWizardState::_improveIntent() {
    if (_working || _aiBusy || !aiConfigured()) return;
    const int responses = _responsesEpoch;
    const int phase = _phaseEpoch;
    const QString currentText = wizardIntentText(_intentCtrl.text(), _descriptionCtrl.text());
    WizardAiRequest request;
    try {
        request = wizardImproveRequest(wizardBoundedContext(_aiSections(0)));
    } catch (const std::exception& error) {
        _error = LocalizedText::same(errorText(error));
        notify();
        return;
    }
    _aiBusy = true;
    notify();
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, responses, phase, currentText](const AiOutcome<QString>& outcome) {
        if (!self || !self->current(responses, phase)) return;
        RoomIntent improved;
        try {
            improved = wizardReadImprovement(outcome.value());
        } catch (const std::exception&) {
            self->_error = shownFailure(std::current_exception());
            self->_aiBusy = false;
            self->notify();
            return;
        }
        self->_approveProposal(currentText, wizardIntentText(improved.intent, improved.description),
                               std::nullopt, [self, responses, phase, improved](bool approved) {
                                   // The answers may have changed while the proposal was open, so
                                   // the check made on the reply is repeated here.
                                   if (!self || !self->current(responses, phase)) return;
                                   if (approved) {
                                       // Both land, although the first already counts as an answer change.
                                       self->_intentCtrl.setText(improved.intent);
                                       self->_descriptionCtrl.setText(improved.description);
                                   }
                                   self->_aiBusy = false;
                                   self->notify();
                               });
    });
}

void NewProjectWizardState::_weaveWithAi() {
    if (!aiConfigured() || _aiBusy || _working) return;
    const int responses = _responsesEpoch;
    const int phase = _phaseEpoch;
    WizardAiRequest request;
    QString currentText;
    try {
        // The order matters: `_aiSections` rebuilds `_mega`, and only then is its body read, so
        // the text shown beside the proposal matches the context that was sent.
        const Json sections = _aiSections(6);
        currentText = _mega ? _mega->bodyOf() : QString();
        request = wizardWeaveRequest(wizardBoundedContext(sections), _languageCode());
    } catch (const std::exception& error) {
        _error = LocalizedText::same(errorText(error));
        notify();
        return;
    }
    _aiBusy = true;
    notify();
    QPointer<NewProjectWizardState> self(this);
    _complete(request, [self, responses, phase, currentText](const AiOutcome<QString>& outcome) {
        if (!self || !self->current(responses, phase)) return;
        QString proposal;
        try {
            proposal = wizardReadWeave(outcome.value());
        } catch (const std::exception&) {
            self->_error = shownFailure(std::current_exception());
            self->_aiBusy = false;
            self->notify();
            return;
        }
        self->_approveProposal(
            currentText, proposal, std::nullopt, [self, responses, phase, proposal](bool ok) {
                if (!self || !self->current(responses, phase)) return;
                self->_aiBusy = false;
                // Looked up at approval time and not captured earlier, since `_mega` may have been
                // rebuilt during the wait. A refusal or a missing part gives null, and then only
                // the busy flag changes.
                MegaPart* trama = ok && self->_mega ? self->_mega->part(QStringLiteral("trama")) : nullptr;
                if (trama) {
                    self->_parts.edit(*trama, proposal, QStringLiteral("ia"));
                    // The editor field holds the text of the selected part, so it is refreshed
                    // only when that part is the one just replaced.
                    if (self->_selectedPart == QLatin1String("trama")) self->_partEditCtrl.setText(proposal);
                    self->_invalidateResponses();
                }
                self->notify();
            });
    });
}

// Guarded by `_reviewing` alone, so a review may run beside an improvement or a weave.
void NewProjectWizardState::_runReview() {
    if (_reviewing || !aiConfigured()) return;
    const int responses = _responsesEpoch;
    const int phase = _phaseEpoch;
    std::shared_ptr<PromptProjectAssistant> reviewer;
    QString plan;
    try {
        plan = wizardBoundedContext(_aiSections(6));
        // The callback below holds a copy of this pointer, which keeps the reviewer alive until
        // its reply has been handled.
        reviewer = std::make_shared<PromptProjectAssistant>(&core(), state->ai()->client().completionFn());
    } catch (const std::exception& error) {
        _reviewError = shownFailure(error);
        notify();
        return;
    }
    _reviewing = true;
    _reviewError.reset();
    // Set when the review starts, so it stays true even if the review then fails.
    _reviewed = true;
    notify();
    QPointer<NewProjectWizardState> self(this);
    reviewer->reviewPlan(plan, [self, responses, phase, reviewer](const AiOutcome<QList<Critique>>& outcome) {
        if (!self || !self->current(responses, phase)) return;
        if (outcome.ok()) {
            self->_critique = outcome.value();
        } else {
            // A failure leaves the previous `_critique` in place and only adds the error.
            self->_reviewError = shownFailure(outcome.error());
        }
        self->_reviewing = false;
        self->notify();
    });
}

}  // namespace vx::app
