// The second planning call: only the authorised answers are translated, one
// proposal each, and every proposal is prepared, previewed, applied, laid out
// and checked on a working copy. Failures get one repair call; what still
// fails becomes a clarification and nothing is returned.
#include <QSet>
#include <memory>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "services/planning_assistant.h"
#include "services/prompt_project_assistant.h"

namespace vx::app {
namespace {

// Exactly "es" selects the Spanish text; any other value falls back to English. The literals hold
// accented letters, so both are decoded as UTF-8.
QString t(const QString& language, const char* es, const char* en) {
    return QString::fromUtf8(language == QLatin1String("es") ? es : en);
}

// Dumps on one line. The replace handler turns invalid UTF-8 bytes into the replacement character,
// where the default handler would throw and stop the message from being built.
QString compact(const Json& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Compared word for word in _acceptableFindings, in Spanish whatever the run's language is. If
// this text and the finding the core reports drift apart, mockups proposals that carry it are
// rejected.
const char* const kPendingScreens =
    "Las pantallas propuestas quedan como pendientes: hay que dibujarlas en Mockups y vincularlas.";

// Pairs a validated question with the JSON entry sent to the model. The entry is kept so that a
// repair call can repeat the same authorisation without rebuilding it from the answers.
struct Authorised {
    PlanningQuestion question;
    Json entry;
};

// Holds the proposal as the model sent it, not the prepared form, because the repair call shows it
// back next to the error. The error's message already starts with the scope label.
struct Failure {
    PlanningQuestion question;
    Json proposal;
    PlanningException error;
};

using Batch = QList<std::pair<PlanningQuestion, Json>>;

// One running `proposal`: what both AI calls and every applied proposal share.
// Only allocation can throw in its implicit members, and that ends the app anyway.
struct Run {  // NOLINT(bugprone-exception-escape)
    AiCompletionFn completion;
    // Plain pointer that the run does not delete. The core has to outlive the run, which can last
    // until the reply to the second AI call has been handled.
    VermiluxCore* core = nullptr;
    int budget = 0;
    QString language;
    // Baseline for the final change list. It is replaced by the core's imported form before the
    // first call and stays fixed from then on.
    Json given;
    QList<Authorised> authorised;
    // Starts equal to given and moves forward one accepted proposal at a time. A proposal that
    // fails leaves it as it was.
    Json working;
    PlanningProposalDone done;

    void fail(std::exception_ptr error) const {
        done(AiOutcome<PlanningProposal>::failure(std::move(error)));
    }

    // Accepts a reply only if it answers the expected questions one to one. Equal counts, known
    // ids and no repeats together prove that: with q1 and q2 expected, a reply of q1 and q1 has
    // the right count but stops at the second element. The first mismatch throws, so no partial
    // batch comes back. Proposals keep the order of the reply, not that of the questions.
    Batch readBatch(const QString& reply, const QList<PlanningQuestion>& expected) const {
        const Json object = PlanningAssistant::_object(reply, language);
        PlanningAssistant::_keys(object, {QStringLiteral("proposals")}, language);
        const Json* proposals = read::find(object, "proposals");
        // Also refuses surplus proposals, which would be changes nobody authorised. The cast
        // brings the unsigned JSON size to Qt's signed size type for the comparison.
        if (!proposals || !proposals->is_array() ||
            static_cast<qsizetype>(proposals->size()) != expected.size())
            PlanningAssistant::_fail(language, QStringLiteral("batch"));
        static const QStringList keys{QStringLiteral("question_id"), QStringLiteral("module"),
                                      QStringLiteral("summary"), QStringLiteral("fields"),
                                      QStringLiteral("items")};
        Batch out;
        QSet<QString> named;
        for (const Json& element : *proposals) {
            Json proposal = PlanningAssistant::_map(&element, language);
            PlanningAssistant::_keys(proposal, keys, language);
            const Json* id = read::find(proposal, "question_id");
            const PlanningQuestion* question = nullptr;
            // There is no break because the expected ids are unique, so at most one candidate
            // matches. The pointer refers into expected, not into proposal, and so stays valid
            // when proposal is moved below.
            for (const PlanningQuestion& candidate : expected)
                if (id && id->is_string() && planningText(id) == candidate.id) question = &candidate;
            if (!question || named.contains(question->id))
                PlanningAssistant::_fail(language, QStringLiteral("batch"));
            // The module must be the one the question authorised; a valid id does not let a
            // proposal reach another part of the document.
            const Json* module = read::find(proposal, "module");
            if (!module || !module->is_string() || planningText(module) != question->module)
                PlanningAssistant::_fail(language, QStringLiteral("batch"));
            const Json* summary = read::find(proposal, "summary");
            if (!summary || !PlanningAssistant::_text(*summary))
                PlanningAssistant::_fail(language, QStringLiteral("batch"));
            // The id, module and summary pointers look into proposal, so the move into the batch
            // has to stay the last use of it in this pass.
            named.insert(question->id);
            out.append({*question, std::move(proposal)});
        }
        return out;
    }

    // Runs one proposal through every stage on a local document and replaces working only at the
    // end, so a failure at any stage leaves no trace. Returns an empty optional on success,
    // otherwise the error with the scope label in front. Standard exceptions are turned into
    // results here, which lets applyAll carry on with the next proposal.
    std::optional<PlanningException> applyOne(const PlanningQuestion& question, const Json& proposal) {
        const QString prefix = PlanningAssistant::scopeLabel(question, language) + QStringLiteral(": ");
        try {
            const Json prepared = PlanningAssistant::_prepare(question, proposal, working, language);
            // The preview comes before the apply so that an invalid proposal, or one with findings
            // that are not tolerated, is turned down without being applied at all.
            const ProposalPreview preview = core->proposePromptProject(working, prepared);
            if (!preview.valid || !PlanningAssistant::_acceptableFindings(question.module, preview.findings))
                PlanningAssistant::_fail(language, QStringLiteral("core"));
            const AppliedProposal applied = core->applyPromptProjectProposal(working, prepared);
            // The findings are checked again because the apply step returns its own list, separate
            // from the one the preview gave.
            if (!PlanningAssistant::_acceptableFindings(question.module, applied.findings))
                PlanningAssistant::_fail(language, QStringLiteral("core"));
            Json document = applied.document;
            // Diagrams get a layout pass before the checks, so _guard and _checkApplied judge the
            // document that will actually be kept, positions included.
            if (question.module == QLatin1String("diagrams")) {
                // These pointers look into document. The id is copied into idText before document
                // is reassigned by the layout call, after which the pointers must not be used.
                const QList<const Json*> diagrams =
                    PlanningAssistant::_records(document, QStringLiteral("diagrams"));
                // Caught further down in this method as a standard exception, so it reaches the
                // caller as an ordinary "core" failure of this proposal.
                if (diagrams.isEmpty()) throw std::runtime_error("no diagram was added");
                // The last record is taken as the one just added, which relies on new diagrams
                // going to the end of the list. An id that is not a string is passed as its JSON
                // text: the number 7 becomes "7", and a missing id becomes "null".
                const Json* id = read::find(*diagrams.last(), "id");
                const QString idText = id && id->is_string()
                                           ? planningText(id)
                                           : QString::fromStdString(id ? id->dump() : "null");
                document = core->promptProjectLayoutDiagram(document, idText);
            }
            // Needs the state from before and after the proposal, so it has to run while working
            // still holds the old document.
            PlanningAssistant::_guard(question, working, document, language);
            PlanningAssistant::_checkApplied(question, prepared, document, language);
            working = std::move(document);
            return std::nullopt;
        } catch (const PlanningException& error) {
            // The kind is carried over unchanged because _clarification looks for "token" to
            // decide which question to ask. Only the message gains the scope label.
            return PlanningException(error.kind(), prefix + error.message());
        } catch (const std::exception&) {
            // Any other standard exception gets the generic "core" message; its own text is
            // dropped and reaches neither the user nor the repair prompt.
            return PlanningException(QStringLiteral("core"),
                                     prefix + PlanningAssistant::_message(language, QStringLiteral("core")));
        }
    }

    // Applies in batch order, each proposal on top of the ones accepted before it, and does not
    // stop at a failure. If the second of three fails, working holds the first and third and the
    // list has one entry. An empty batch gives an empty list.
    QList<Failure> applyAll(const Batch& batch) {
        QList<Failure> failures;
        for (const auto& [question, proposal] : batch)
            if (std::optional<PlanningException> error = applyOne(question, proposal))
                failures.append({question, proposal, *error});
        return failures;
    }

    // Last step of a run in which every proposal was accepted. The change list is computed from
    // the two documents rather than from the model's summaries. Accepted proposals that leave no
    // difference are reported as an "unchanged" failure, not as an empty success.
    void finish() const {
        const QList<PlanningChange> changes = diffPromptProjects(given, working, language);
        if (changes.isEmpty()) {
            fail(std::make_exception_ptr(
                PlanningException(QStringLiteral("unchanged"),
                                  PlanningAssistant::_message(language, QStringLiteral("unchanged")))));
            return;
        }
        done(AiOutcome<PlanningProposal>::success(PlanningProposal(working, changes)));
    }
};

// Handles the reply to the repair call and ends the run; there is no third call. A question that
// is still unresolved comes either from a repaired proposal that failed again or from a first
// failure the repair did not answer. One such question is enough to withhold the whole working
// copy, including proposals that had succeeded.
void repaired(const std::shared_ptr<Run>& run, const QList<Failure>& first, const AiOutcome<QString>& reply) {
    // A repair call that itself fails ends the run with that call's error, not with a
    // clarification about the decisions.
    if (!reply.ok()) {
        run->fail(reply.error());
        return;
    }
    // Only the failed questions are expected back, so a repair reply that also repeats an already
    // accepted proposal is refused by readBatch.
    QList<PlanningQuestion> failedQuestions;
    for (const Failure& failure : first)
        failedQuestions.append(failure.question);
    Batch batch;
    try {
        batch = run->readBatch(reply.value(), failedQuestions);
    } catch (const PlanningException&) {
        // An unusable repair repairs nothing; the first errors stand.
    }
    QList<std::pair<PlanningQuestion, PlanningException>> still;
    QSet<QString> answered;
    try {
        // Works on the copy that already holds the successes of the first round. With an empty
        // batch this adds nothing and the loop further down carries the first errors over.
        for (const Failure& failure : run->applyAll(batch))
            still.append({failure.question, failure.error});
    } catch (...) {
        run->fail(std::current_exception());
        return;
    }
    // Since readBatch takes all expected questions or throws, answered ends up with every failed
    // id or with none. In the first case the newer errors replace the old ones; in the second the
    // old ones stand.
    for (const auto& pair : batch)
        answered.insert(pair.first.id);
    for (const Failure& failure : first)
        if (!answered.contains(failure.question.id)) still.append({failure.question, failure.error});
    if (!still.isEmpty()) {
        // The clarification travels as a failure, and the working copy is dropped with the run.
        // With three decisions and one still failing, the other two are not returned either.
        run->fail(std::make_exception_ptr(PlanningAssistant::_clarification(still, run->language)));
        return;
    }
    run->finish();
}

// Handles the reply to the first call. It finishes the run if every proposal was accepted, or
// starts the single repair call for those that were not.
void firstAnswered(const std::shared_ptr<Run>& run, const AiOutcome<QString>& reply) {
    if (!reply.ok()) {
        run->fail(reply.error());
        return;
    }
    QList<Failure> failures;
    try {
        QList<PlanningQuestion> questions;
        for (const Authorised& a : run->authorised)
            questions.append(a.question);
        // A reply that readBatch refuses ends the run here without a repair. The repair call is
        // for proposals that were well formed but failed while being applied.
        failures = run->applyAll(run->readBatch(reply.value(), questions));
    } catch (...) {
        run->fail(std::current_exception());
        return;
    }
    if (failures.isEmpty()) {
        run->finish();
        return;
    }
    // Two lists for the repair message: the original authorisations of the failed questions,
    // matched by id, and each rejected proposal with its error.
    Json answers = Json::array();
    Json failed = Json::array();
    for (const Failure& failure : failures) {
        for (const Authorised& a : run->authorised)
            if (a.question.id == failure.question.id) answers.push_back(a.entry);
        Json entry = Json::object();
        entry["proposal"] = failure.proposal;
        // This message carries the scope label added in applyOne, which tells the model what part
        // of the project the error belongs to.
        entry["error"] = failure.error.message().toStdString();
        failed.push_back(std::move(entry));
    }
    Json message = Json::object();
    // Sends the working copy, not the original document, so the model extends lists that already
    // contain the accepted proposals. Otherwise a repaired list field could be built on outdated
    // entries.
    message["document"] = run->working;
    message["authorized_answers"] = std::move(answers);
    message["failed_proposals"] = std::move(failed);
    // The callback captures run and failures by value. The shared pointer keeps the working copy
    // and the done callback alive until the reply arrives.
    run->completion(PlanningAssistant::repairPrompt(run->language), compact(message), run->budget, true,
                    [run, failures](const AiOutcome<QString>& repair) { repaired(run, failures, repair); });
}

}  // namespace

// Builds the instructions in a fixed order: rules, prose language, capabilities and tokens, then
// guidance for each append module. The keys in the sample JSON match the list readBatch passes to
// _keys, and the rule of one proposal per question matches its count check, so the text and that
// method need to change together.
QString PlanningAssistant::proposalPrompt(const QString& language) {
    const QString word =
        language == QLatin1String("es") ? QStringLiteral("Spanish") : QStringLiteral("English");
    QString prompt = QStringLiteral(
        "Translate ONLY the explicitly authorized answers into Vermilux proposals. The full document\n"
        "is context, NOT authorization. Omitted/skipped questions remain unresolved. Never infer their "
        "decisions.\n"
        "No extra improvements, metadata edits, status changes, IDs, installed skills, or rendered mockups.\n"
        "Return only JSON: {\"proposals\":[{\"question_id\":\"q1\",\"module\":\"architecture\",\"summary\":"
        "\"...\",\n"
        "\"fields\":{\"auth\":\"...\"},\"items\":[]}]}.\n"
        "Exactly ONE proposal for EACH authorized question, no others. Respect operation, target and field "
        "whitelist.\n"
        "For fields: items empty, fields contains exactly the authorized fields. Retain ALL prior list "
        "entries.\n"
        "For update: fields empty, items contains ONE object with code=target and exactly the authorized "
        "fields;\n"
        "the adapter preserves kind/title when absent. Never send id, links, priority or status for an "
        "update.\n"
        "For add: fields empty, ONE item with title/name/text exactly equal to target. Do not repeat "
        "existing "
        "items.\n"
        "For new requirements OMIT code: the core library assigns it when the proposal is applied, one "
        "proposal at a time. All list helpers besides requirements\n"
        "are append-only, not upserts. Do not use them to replace records. Unsupported operations must not "
        "be "
        "simulated.\n"
        "New entities need explicit primary keys. Test requirement codes and foreign references must exist.\n"
        "Canonical tokens stay unchanged even in Spanish. All prose in ");
    // Completes the sentence the literal above leaves open at "All prose in ", so nothing may be
    // inserted between the two.
    prompt += word + QStringLiteral(".\n") + _capabilities() + QLatin1Char('\n');
    QStringList lines;
    for (const auto& row : appendModules())
        lines.append(row.first + QStringLiteral(": ") + PromptProjectAssistant::moduleGuidance(row.first));
    prompt += lines.join(QLatin1Char('\n'));
    // Stays after the module guidance, because it tells the model which side wins when a general
    // example there conflicts with the narrow authorisation.
    prompt +=
        QStringLiteral("\nThe exact authorization and rules above override the generic module examples.\n");
    return prompt;
}

// Repeats the full proposal prompt, since the repair has to meet the same rules. The name
// failed_proposals in the text is the key firstAnswered puts in the message.
QString PlanningAssistant::repairPrompt(const QString& language) {
    return proposalPrompt(language) +
           QStringLiteral(
               "\nThe previous attempt failed validation for the decisions listed in failed_proposals.\n"
               "Fix ONLY those proposals using each validation error and the canonical token contract.\n"
               "Keep every authorization, preservation and format rule. Return exactly one proposal per "
               "listed "
               "question.\n");
}

// Names a scope for error messages. A target wins when there is one, so an update shows its
// requirement code and not its fields; a fields question has no target and lists its field labels,
// separated by commas.
QString PlanningAssistant::scopeLabel(const PlanningQuestion& question, const QString& language) {
    QString tail = question.target;
    if (tail.isEmpty()) {
        QStringList labels;
        for (const QString& field : question.fields)
            labels.append(planningLabel(field, language));
        tail = labels.join(QStringLiteral(", "));
    }
    return planningLabel(question.module, language) + QStringLiteral(" · ") + tail;
}

// An empty list passes. Otherwise every finding has to be the pending-screens notice and the
// module has to be mockups; a single other finding rejects the proposal.
bool PlanningAssistant::_acceptableFindings(const QString& module, const QStringList& findings) {
    for (const QString& finding : findings)
        if (module != QLatin1String("mockups") || finding != QString::fromUtf8(kPendingScreens)) return false;
    return true;
}

// Turns each remaining failure into a replacement question, paired with the id of the question it
// replaces. The replacements are built to pass _questions when they come back: two to four
// options, one of them recommended, and an id within the length limit.
PlanningClarification PlanningAssistant::_clarification(
    const QList<std::pair<PlanningQuestion, PlanningException>>& failures, const QString& language) {
    // The id "omit" is what proposal() looks for when it leaves a decision out. It is not
    // recommended, because a question may have just one recommended option.
    const PlanningOption omit{
        QStringLiteral("omit"),
        t(language, "Omitir esta decisión por ahora (queda pendiente)",
          "Skip this decision for now (stays pending)"),
        t(language,
          "No se aplica nada de esta decisión. Podrás resolverla a mano o en otra pasada; "
          "el resto sí avanza.",
          "Nothing from this decision is applied. You can resolve it manually or in another "
          "pass; the rest proceeds."),
        false};
    QList<std::pair<QString, PlanningQuestion>> questions;
    for (const auto& [failed, error] : failures) {
        PlanningQuestion replacement = failed;
        // The suffix adds eight characters: an id of 56 grows to 64 and is used, while one of 57
        // would reach 65 and keeps its old form.
        const QString longer = failed.id + QStringLiteral("_clarify");
        // An id past 64 characters would be refused by the next call; the
        // failed id is unique already, since the replacement takes its place.
        replacement.id = longer.size() <= 64 ? longer : failed.id;
        // Only an autonomy answer that failed as a token gets this fixed choice of levels. The
        // same field failing for another reason takes the general path below.
        if (failed.operation == PlanningOperation::fields && failed.module == QLatin1String("instructions") &&
            failed.fields.contains(QStringLiteral("autonomy")) && error.kind() == QLatin1String("token")) {
            // A fields question is valid only with an empty target.
            replacement.target.clear();
            replacement.question = t(language, "¿Qué nivel de autonomía debe tener el asistente?",
                                     "What autonomy level should the assistant have?");
            replacement.reason =
                t(language,
                  "La respuesta anterior no pudo traducirse a un valor válido. Elige un nivel; el "
                  "resto de tu respuesta se conserva como condiciones.",
                  "The previous answer could not be translated into a valid value. Pick a level; "
                  "the rest of your answer is kept as conditions.");
            // Three levels plus omit make four options, the most that _questions accepts, so
            // another level would not fit without removing one.
            replacement.options = {
                {QStringLiteral("guided"), t(language, "Guiado (guided)", "Guided (guided)"),
                 t(language, "El asistente propone y tú apruebas cada paso.",
                   "The assistant proposes and you approve each step."),
                 true},
                {QStringLiteral("autonomous_with_approval"),
                 t(language, "Autónomo con aprobación (autonomous_with_approval)",
                   "Autonomous with approval (autonomous_with_approval)"),
                 t(language, "El asistente trabaja solo, pero pide aprobación antes de aplicar cambios.",
                   "The assistant works on its own but asks approval before applying changes."),
                 false},
                {QStringLiteral("autonomous"),
                 t(language, "Autónomo (autonomous)", "Autonomous (autonomous)"),
                 t(language, "El asistente decide y aplica sin pedir aprobación.",
                   "The assistant decides and applies without asking approval."),
                 false},
                omit,
            };
        } else {
            // Cuts off the explanation a previous clarification added, so that repeated rounds do
            // not pile up. Both languages are searched because the earlier round may have used the
            // other one. A reason of "R", a blank line and the old notice becomes "R" again.
            QString reason = failed.reason;
            for (const char* phrase : {"La IA no pudo traducir tu respuesta con seguridad",
                                       "The AI could not translate your answer safely"}) {
                const qsizetype at = reason.indexOf(QString::fromUtf8(phrase));
                if (at >= 0) reason = reason.left(at);
            }
            // Removes the blank line left before the cut; the text below adds a fresh one.
            while (!reason.isEmpty() && reason.back().isSpace())
                reason.chop(1);
            replacement.reason = reason + QStringLiteral("\n\n") +
                                 t(language, "La IA no pudo traducir tu respuesta con seguridad",
                                   "The AI could not translate your answer safely") +
                                 QStringLiteral(": ") + error.message() + QLatin1Char(' ') +
                                 t(language, "Elige una opción o escribe una respuesta más precisa.",
                                   "Pick an option or write a more precise answer.");
            // Recommended options go first so that the cut to three cannot drop them. For a, b, c
            // and d with c recommended, the result is c, a, b and omit. An earlier omit is
            // filtered out, since a new one is appended and option ids must be unique.
            QList<PlanningOption> kept;
            for (const PlanningOption& option : failed.options)
                if (option.id != QLatin1String("omit") && option.recommended) kept.append(option);
            for (const PlanningOption& option : failed.options)
                if (option.id != QLatin1String("omit") && !option.recommended) kept.append(option);
            replacement.options = kept.mid(0, 3);
            replacement.options.append(omit);
        }
        // The key is the id of the failed question, not that of the replacement, so the caller can
        // find which question to swap.
        questions.append({failed.id, replacement});
    }
    const QString count = QString::number(failures.size());
    const QString message =
        language == QLatin1String("es")
            ? QStringLiteral("La IA no pudo traducir ") + count +
                  QStringLiteral(
                      " decisión(es) con seguridad. No se aplicó nada y tus demás respuestas se "
                      "conservan. Responde la aclaración para continuar.")
            : QStringLiteral("The AI could not safely translate ") + count +
                  QStringLiteral(
                      " decision(s). Nothing was applied and your other answers are kept. Answer the "
                      "clarification to continue.");
    return PlanningClarification(message, questions);
}

// Starts a run: checks the questions and answers, collects what is authorised, and makes the first
// call. Errors raised while checking are passed to done rather than thrown to the caller.
void PlanningAssistant::proposal(const PlanningAnswers& answers, const Json& document,
                                 const QString& language, const QList<PlanningQuestion>& questions,
                                 PlanningProposalDone done) const {
    // Shared because the callbacks need this state after the function has returned.
    auto run = std::make_shared<Run>();
    run->completion = completion_;
    run->core = core_;
    run->budget = proposalBudget_;
    run->language = language;
    run->done = std::move(done);
    try {
        _language(language);
        run->given = _copy(document);
        // The questions go back through JSON and the full validation, against the document as it
        // is now. An add question whose target has been created since, or an update whose code is
        // gone, is refused before any AI call.
        Json list = Json::array();
        for (const PlanningQuestion& question : questions)
            list.push_back(question.toJson());
        const QList<PlanningQuestion> validated = _questions(&list, run->given, language);
        // An answer to an unknown question is an error, not something to skip, because it suggests
        // that answers and questions come from different rounds.
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            bool known = false;
            for (const PlanningQuestion& question : validated)
                if (question.id == it.key()) known = true;
            if (!known) _fail(language, QStringLiteral("answers"));
        }
        // Walks the questions rather than the answers, so the authorised list follows the order of
        // the questions.
        for (const PlanningQuestion& question : validated) {
            if (!answers.contains(question.id)) continue;
            const PlanningAnswer& answer = answers[question.id];
            const PlanningOption* selected = nullptr;
            if (answer.optionId) {
                // The option is looked up before the skip test, so an option id the question does
                // not have is refused even when the answer is marked as skipped.
                for (const PlanningOption& option : question.options)
                    if (option.id == *answer.optionId) selected = &option;
                if (!selected) _fail(language, QStringLiteral("answers"));
            }
            // Free text alone is enough to authorise and so is an option alone; whitespace without
            // an option counts as no answer.
            if (answer.skipped || (!answer.optionId && answer.text.trimmed().isEmpty())) continue;
            // Choosing omit leaves the decision out even if text was typed with it. An empty
            // optional does not compare equal, so text-only answers pass.
            if (answer.optionId == QStringLiteral("omit")) continue;
            Json entry = Json::object();
            entry["question"] = question.toJson();
            // Stays JSON null for an answer given only as text, so the key is present in each
            // entry.
            entry["selected_option"] = selected ? selected->toJson() : Json();
            entry["text"] = answer.text.trimmed().toStdString();
            run->authorised.append({question, std::move(entry)});
        }
        // With nothing authorised there is no AI call, and the document is returned with an empty
        // change list. This does not go through finish(), which would report the lack of changes
        // as a failure.
        if (run->authorised.isEmpty()) {
            run->done(AiOutcome<PlanningProposal>::success(PlanningProposal(run->given, {})));
            return;
        }
        // A record the editor made lacks members the core fills in (a skill's
        // skill_id, a field's default_value); read once through the core, the
        // copy has the shape of every document the core returns, so the guard
        // and the change list compare like with like.
        run->given = core_->promptProjectImportDocument(run->given);
    } catch (...) {
        run->fail(std::current_exception());
        return;
    }
    // Must follow the import, so that both copies start identical and the final list shows only
    // what the proposals changed.
    run->working = run->given;
    Json answersJson = Json::array();
    for (const Authorised& a : run->authorised)
        answersJson.push_back(a.entry);
    Json message = Json::object();
    message["document"] = run->given;
    message["authorized_answers"] = std::move(answersJson);
    // The run is fully set up by now, so the callback works whether the completion answers at once
    // or later.
    completion_(proposalPrompt(language), compact(message), proposalBudget_, true,
                [run](const AiOutcome<QString>& reply) { firstAnswered(run, reply); });
}

}  // namespace vx::app
