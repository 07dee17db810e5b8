/*
 * Walks a user from the analysis of a document, through the questions it raises, to a proposal
 * that can be approved and applied. _analyze() fills questions_, the answers collect in answers_
 * under the question ids, and _generate() sends both with the snapshot, ending in review on
 * success, in ready on an error, or where mergeClarification() puts it. Changing an answer or
 * moving to another position drops the proposal and its approval. Replies arrive through callbacks
 * and are ignored once the object is gone or closed_ is set.
 */
#include "state/planning_wizard_state.h"

#include <QPointer>

namespace vx::app {

QString PlanningWizardState::stepName(Step step) {
    switch (step) {
    case Step::analyzing:
        return QStringLiteral("analyzing");
    case Step::question:
        return QStringLiteral("question");
    case Step::ready:
        return QStringLiteral("ready");
    case Step::generating:
        return QStringLiteral("generating");
    case Step::review:
        return QStringLiteral("review");
    }
    return QString();
}

PlanningWizardState::PlanningWizardState(std::shared_ptr<PlanningAssistant> assistant, const Json& document,
                                         QString language, QObject* parent)
    : QObject(parent),
      assistant_(std::move(assistant)),
      snapshot_(PlanningAssistant::_copy(document)),
      language_(std::move(language)) {}

QString PlanningWizardState::scrollKey() const {
    return QStringLiteral("planning-scroll-") + stepName(step_) + QLatin1Char('-') + QString::number(index_);
}

const PlanningQuestion* PlanningWizardState::_question() const {
    return index_ >= 0 && index_ < questions_.size() ? &questions_[index_] : nullptr;
}

PlanningAnswer PlanningWizardState::_answer() const {
    const PlanningQuestion* question = _question();
    return question ? answers_.value(question->id) : PlanningAnswer{};
}

// Asks each entry instead of taking the map's size, because _store() leaves an entry behind even
// when the option is cleared and the text is empty.
int PlanningWizardState::_answered() const {
    int count = 0;
    for (const PlanningAnswer& answer : answers_)
        count += answer.answered() ? 1 : 0;
    return count;
}

QString PlanningWizardState::_t(const char* es, const char* en) const {
    return QString::fromUtf8(language_ == QLatin1String("es") ? es : en);
}

// An exception_ptr shows its type only when rethrown. The two planning exceptions bring their own
// message; a null pointer or any other exception falls through to the general text.
QString PlanningWizardState::_errorText(const std::exception_ptr& error) const {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const PlanningClarification& clarification) {
        return clarification.message();
    } catch (const PlanningException& planning) {
        return planning.message();
    } catch (...) {
    }
    return _t(
        "No se pudo completar la solicitud. Revisa la conexión o el proveedor y reintenta. Tus respuestas "
        "se conservan.",
        "The request could not be completed. Check the connection or provider and retry. Your answers "
        "are kept.");
}

// With target T and fields a and b the result is "module · T · a, b"; an add names no fields and
// reads "module · Add only: T" in English.
QString PlanningWizardState::_scope(const PlanningQuestion& question) const {
    const QString module = planningLabel(question.module, language_);
    if (question.operation == PlanningOperation::add)
        return module + QStringLiteral(" · ") + _t("Añadir únicamente", "Add only") + QStringLiteral(": ") +
               question.target;
    QString out = module;
    if (!question.target.isEmpty()) out += QStringLiteral(" · ") + question.target;
    QStringList labels;
    for (const QString& field : question.fields)
        labels.append(planningLabel(field, language_));
    return out + QStringLiteral(" · ") + labels.join(QStringLiteral(", "));
}

QString PlanningWizardState::answerSummary(const PlanningQuestion& question) const {
    if (!answers_.contains(question.id) || !answers_[question.id].answered())
        return _t("Pospuesta / sin respuesta", "Deferred / unanswered");
    const PlanningAnswer& answer = answers_[question.id];
    QStringList parts;
    if (answer.optionId)
        for (const PlanningOption& option : question.options)
            if (option.id == *answer.optionId) parts.append(option.label);
    if (!answer.text.trimmed().isEmpty()) parts.append(answer.text.trimmed());
    return parts.join(QLatin1Char('\n'));
}

void PlanningWizardState::loadText(const QString& text) {
    text_ = text;
    // The counter goes up even when the text is the same. editText() bypasses this method, so
    // typing does not make the view overwrite its own field.
    ++textLoads_;
}

void PlanningWizardState::_analyze() {
    step_ = Step::analyzing;
    busy_ = true;
    error_.reset();
    update();
    // The reply may come after the object is destroyed, which the QPointer shows, or after the
    // dialog is closed, which _alive() shows.
    QPointer<PlanningWizardState> self(this);
    assistant_->analyze(snapshot_, language_, [self](const AiOutcome<QList<PlanningQuestion>>& outcome) {
        if (!self || !self->_alive()) return;
        if (outcome.ok()) {
            self->questions_ = outcome.value();
            self->index_ = 0;
            // Without questions the wizard goes straight to ready. On a failure step_ stays at
            // analyzing, with error_ set and busy_ cleared.
            self->step_ = self->questions_.isEmpty() ? Step::ready : Step::question;
            self->busy_ = false;
            if (!self->questions_.isEmpty()) self->loadText(self->_answer().text);
        } else {
            self->busy_ = false;
            self->error_ = self->_errorText(outcome.error());
        }
        self->update();
    });
}

void PlanningWizardState::_store(bool changeOption, const std::optional<QString>& optionId,
                                 std::optional<bool> skipped) {
    const PlanningQuestion* question = _question();
    if (!question) return;
    const PlanningAnswer current = _answer();
    PlanningAnswer next;
    // changeOption is needed because an empty optionId alone could mean either "leave the choice"
    // or "clear it".
    next.optionId = changeOption ? optionId : current.optionId;
    next.text = text_;
    next.skipped = skipped.value_or(false);
    answers_[question->id] = next;
    proposal_.reset();
    approved_ = false;
    error_.reset();
    update();
}

void PlanningWizardState::tapOption(const QString& optionId) {
    const PlanningAnswer current = _answer();
    if (current.optionId == optionId)
        _store(true, std::nullopt);
    else
        _store(true, optionId);
}

void PlanningWizardState::editText(const QString& text) {
    text_ = text;
    _store();
}

// With three questions, position 3 or more leads to ready and leaves index_ alone, while -1 is
// raised to 0.
void PlanningWizardState::_go(int position) {
    emit unfocus();
    error_.reset();
    proposal_.reset();
    approved_ = false;
    if (position >= questions_.size()) {
        step_ = Step::ready;
    } else {
        index_ = std::max(0, position);
        step_ = Step::question;
        loadText(_answer().text);
    }
    update();
}

// Gives each question its first recommended option in place of the user's choice, or no option if
// none is recommended, keeps typed text and goes on to _generate().
void PlanningWizardState::_resolveAll() {
    if (busy_ || questions_.isEmpty()) return;
    emit unfocus();
    for (const PlanningQuestion& question : questions_) {
        PlanningAnswer answer;
        for (const PlanningOption& option : question.options)
            if (option.recommended && !answer.optionId) answer.optionId = option.id;
        answer.text = answers_.value(question.id).text;
        answer.skipped = false;
        answers_[question.id] = answer;
    }
    proposal_.reset();
    approved_ = false;
    error_.reset();
    update();
    _generate();
}

void PlanningWizardState::_generate() {
    if (busy_ || _answered() == 0) return;
    emit unfocus();
    step_ = Step::generating;
    busy_ = true;
    error_.reset();
    approved_ = false;
    update();
    QPointer<PlanningWizardState> self(this);
    assistant_->proposal(answers_, snapshot_, language_, questions_,
                         [self](const AiOutcome<PlanningProposal>& outcome) {
                             if (!self || !self->_alive()) return;
                             if (outcome.ok()) {
                                 self->proposal_ = outcome.value();
                                 self->step_ = Step::review;
                                 self->busy_ = false;
                                 self->update();
                                 return;
                             }
                             // Rethrown to tell a request for clarification, which leads back to
                             // the questions, from other failures, which end in ready with the
                             // answers kept.
                             try {
                                 std::rethrow_exception(outcome.error());
                             } catch (const PlanningClarification& clarification) {
                                 self->busy_ = false;
                                 self->proposal_.reset();
                                 self->approved_ = false;
                                 self->error_ = clarification.message();
                                 self->mergeClarification(clarification);
                                 self->update();
                                 return;
                             } catch (...) {
                             }
                             self->step_ = Step::ready;
                             self->busy_ = false;
                             self->proposal_.reset();
                             self->approved_ = false;
                             self->error_ = self->_errorText(outcome.error());
                             self->update();
                         });
}

// Swaps each failed question for its replacement at the same position and moves the answer to the
// new id; ids not found in questions_ are passed over.
void PlanningWizardState::mergeClarification(const PlanningClarification& clarification) {
    std::optional<int> smallest;
    for (const auto& [failedId, replacement] : clarification.questions()) {
        int position = -1;
        for (int i = 0; i < questions_.size(); ++i)
            if (questions_[i].id == failedId) position = i;
        if (position < 0) continue;
        // take() removes the entry under the old id, so _answered() does not count it next to the
        // new one.
        const std::optional<PlanningAnswer> remembered =
            answers_.contains(failedId) ? std::optional<PlanningAnswer>(answers_.take(failedId))
                                        : std::nullopt;
        questions_[position] = replacement;
        PlanningAnswer answer;
        // The old choice survives only if the replacement still offers an option with that id; the
        // text is kept either way.
        if (remembered && remembered->optionId)
            for (const PlanningOption& option : replacement.options)
                if (option.id == *remembered->optionId) answer.optionId = option.id;
        answer.text = remembered ? remembered->text : QString();
        answers_[replacement.id] = answer;
        // Failures at positions 4 and 1 leave 1 here, so the user starts at the earliest replaced
        // question.
        if (!smallest || position < *smallest) smallest = position;
    }
    if (!smallest) {
        index_ = questions_.isEmpty() ? 0 : static_cast<int>(questions_.size()) - 1;
        step_ = Step::ready;
        return;
    }
    index_ = *smallest;
    step_ = Step::question;
    loadText(_answer().text);
}

void PlanningWizardState::setApproved(bool approved) {
    approved_ = approved;
    update();
}

std::optional<Json> PlanningWizardState::apply() {
    // With any of the three missing the wizard stays open and the caller gets nothing, also for a
    // proposal without changes.
    if (!proposal_ || !approved_ || proposal_->changes().isEmpty()) return std::nullopt;
    closed_ = true;
    return proposal_->document();
}

void PlanningWizardState::_cancel() {
    // A running request is not stopped; its callback sees _alive() turn false and returns.
    closed_ = true;
}

}  // namespace vx::app
