// The planning calls against a scripted AI and the real core: analysis,
// authorisation, the batch, the one repair call and the clarifications.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/vermilux_core.h"
#include "services/planning_assistant.h"
#include "support/scripted_completion.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

Json parseProposal(const char* text) {
    return Json::parse(text);
}

// The members are filled by position: id, label, reason, recommended. Only the id and the flag
// vary, as the tests select and compare by those.
PlanningOption option(const char* id, bool recommended) {
    return {QString::fromUtf8(id), QStringLiteral("Opción ") + QString::fromUtf8(id), QStringLiteral("r"),
            recommended};
}

// Every question offers "a", recommended, and "b". For an add operation the target holds the name
// of the new item and the fields stay empty; for a fields operation the target is empty and the
// list names what the answer may change.
PlanningQuestion proposalQuestion(const char* id, const char* module, PlanningOperation operation,
                                  const char* target, QStringList fields) {
    return {QString::fromUtf8(id),
            QString::fromUtf8(module),
            QStringLiteral("¿Qué?"),
            QStringLiteral("Falta"),
            operation,
            QString::fromUtf8(target),
            std::move(fields),
            {option("a", true), option("b", false)}};
}

// An answer that picks an option, with no free text and the last flag off. With that flag on, the
// answer authorises nothing.
PlanningAnswer chose(const char* id) {
    return {QString::fromUtf8(id), QString(), false};
}

// Each test calls run, feeds replies through ai.reply and then reads outcome. The AI is scripted
// while the core is real, so a proposal is accepted or refused by the same rules as in the
// application.
class PlanningProposalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, which
        // is why it checks core for null.
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(testing::realCorePath());
        core->open(folder.filePath(QStringLiteral("vermilux.db")));
        // A skill as the editor adds it: no skill_id, as no core reply has it.
        document = parseProposal(R"({"name":"Tienda","identity":{"name":"Tienda","goals":["Vender"]},
            "requirements":[{"id":"r1","code":"FR-001","kind":"functional","title":"Login","statement":"Entra",
                             "priority":"must","status":"draft","acceptance":[],"links":[]}],
            "skills":[{"id":"s-1","name":"Pagos","purpose":"","when":"implementación"}]})");
    }
    void TearDown() override {
        if (core) core->close();
    }

    // Starts one proposal call in English. The assistant is a local and is gone before the test
    // calls ai.reply, so the pending call has to carry what it needs by itself. Clearing outcome
    // first keeps a result of an earlier run from passing for the new one.
    void run(const PlanningAnswers& answers, const QList<PlanningQuestion>& questions) {
        outcome.reset();
        PlanningAssistant assistant(ai.fn(), core.get());
        assistant.proposal(answers, document, QStringLiteral("en"), questions,
                           [this](AiOutcome<PlanningProposal> result) { outcome = std::move(result); });
    }
    // Null means either success or no result yet, so a test that expects success must also check
    // outcome itself.
    std::exception_ptr failure() const { return outcome && !outcome->ok() ? outcome->error() : nullptr; }
    // The type behind an exception_ptr can only be read by rethrowing it. Returns the kind of a
    // PlanningException, "other" for a different exception, and an empty text when there is no
    // failure or the call is still pending.
    std::string failureKind() const {
        try {
            if (failure()) std::rethrow_exception(failure());
        } catch (const PlanningException& error) {
            return error.kind().toStdString();
        } catch (...) {
            return "other";
        }
        return "";
    }

    // Declared before core so that it is destroyed after it; the database file must outlive the
    // core that has it open.
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    Json document;
    testing::ScriptedCompletion ai;
    // Stays empty until the callback runs, which lets a test tell a call waiting for its repair
    // reply from a finished one.
    std::optional<AiOutcome<PlanningProposal>> outcome;
};

TEST_F(PlanningProposalTest, AnalyzesOnceWithTheQuestionBudget) {
    PlanningAssistant assistant(ai.fn(), core.get());
    std::optional<AiOutcome<QList<PlanningQuestion>>> result;
    // The callback writes to a local by reference, so the reply has to arrive before this test
    // returns.
    assistant.analyze(document, QStringLiteral("es"), [&](auto r) { result = std::move(r); });
    ASSERT_EQ(ai.count(), 1);
    EXPECT_EQ(ai.last().maxTokens, 6000);
    EXPECT_TRUE(ai.last().json);
    EXPECT_TRUE(ai.last().user.startsWith(QStringLiteral("{\"document\":{\"name\":\"Tienda\"")));
    EXPECT_TRUE(ai.last().system.endsWith(QStringLiteral("must be in Spanish.\n")));
    ai.reply(QStringLiteral(R"({"questions":[{"id":"q1","module":"identity","operation":"fields","target":"",
        "fields":["vision"],"question":"¿Visión?","reason":"Falta","options":[
        {"id":"a","label":"A","reason":"r","recommended":true},{"id":"b","label":"B","reason":"r","recommended":false}]}]})"));
    ASSERT_TRUE(result && result->ok());
    ASSERT_EQ(result->value().size(), 1);
    // Comparing the dump fixes the member order as well: question and reason come before operation
    // here, although the reply listed them after fields.
    EXPECT_EQ(
        result->value()[0].toJson().dump(),
        R"({"id":"q1","module":"identity","question":"¿Visión?","reason":"Falta","operation":"fields","target":"","fields":["vision"],"options":[{"id":"a","label":"A","reason":"r","recommended":true},{"id":"b","label":"B","reason":"r","recommended":false}]})");
}

// Three ways of answering without authorising anything: the last flag set despite a chosen option,
// no option with blank text, and the "omit" option. The call must then finish at once with the
// document untouched.
TEST_F(PlanningProposalTest, NothingAuthorisedCallsNoAi) {
    const QList<PlanningQuestion> questions{
        proposalQuestion("q1", "identity", PlanningOperation::fields, "", {QStringLiteral("vision")}),
        proposalQuestion("q2", "identity", PlanningOperation::fields, "", {QStringLiteral("problem")}),
        proposalQuestion("q3", "identity", PlanningOperation::fields, "", {QStringLiteral("users")})};
    // A separate list, since only q3 needs the extra option; appending to it leaves questions with
    // two options each.
    QList<PlanningQuestion> withOmit = questions;
    withOmit[2].options.append(
        {QStringLiteral("omit"), QStringLiteral("Omitir"), QStringLiteral("r"), false});
    run({{"q1", PlanningAnswer{QStringLiteral("a"), QString(), true}},
         {"q2", PlanningAnswer{std::nullopt, QStringLiteral("   "), false}},
         {"q3", chose("omit")}},
        withOmit);
    EXPECT_EQ(ai.count(), 0);
    ASSERT_TRUE(outcome && outcome->ok());
    EXPECT_TRUE(outcome->value().changes().isEmpty());
    EXPECT_EQ(outcome->value().document(), document);

    // An answer to a question that was not asked is refused.
    run({{"q9", chose("a")}}, questions);
    EXPECT_EQ(failureKind(), "answers");
    // The option must exist even when the last flag is on: "zz" is refused, while "a" with the
    // same flag was merely skipped above.
    run({{"q1", PlanningAnswer{QStringLiteral("zz"), QString(), true}}}, questions);
    EXPECT_EQ(failureKind(), "answers");
}

// Faults in the shape of the batch end the call after the first reply, unlike a fault inside one
// decision, which earns a repair call.
TEST_F(PlanningProposalTest, BatchFaultsEndTheCall) {
    const QList<PlanningQuestion> questions{
        proposalQuestion("q1", "identity", PlanningOperation::fields, "", {QStringLiteral("vision")})};
    struct Case {
        const char* name;
        const char* reply;
        const char* kind;
    };
    // The last row has two faults, an extra member and no proposal for q1. It expects "scope"
    // rather than "batch", so the member check comes before the count.
    const Case cases[] = {
        {"one fewer", R"({"proposals":[]})", "batch"},
        {"other module",
         R"({"proposals":[{"question_id":"q1","module":"visual","summary":"s","fields":{},"items":[]}]})",
         "batch"},
        {"blank summary",
         R"({"proposals":[{"question_id":"q1","module":"identity","summary":" ","fields":{},"items":[]}]})",
         "batch"},
        {"extra member",
         R"({"proposals":[{"question_id":"q1","module":"identity","summary":"s","fields":{},"items":[],"x":1}]})",
         "scope"},
        {"extra top-level", R"({"proposals":[],"more":1})", "scope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh call per row, because the previous one has already ended with its own failure.
        run({{"q1", chose("a")}}, questions);
        ai.reply(QString::fromUtf8(c.reply));
        EXPECT_EQ(failureKind(), c.kind);
    }
}

// Of two decisions one is refused and one accepted. Only the refused one goes back to the AI, and
// the final result must hold both.
TEST_F(PlanningProposalTest, RepairsTheRefusedDecisionOnce) {
    const QList<PlanningQuestion> questions{
        proposalQuestion("q1", "processes", PlanningOperation::add, "Cobrar", {}),
        proposalQuestion("q2", "identity", PlanningOperation::fields, "", {QStringLiteral("goals")})};
    // The second answer gives an option and free text together; both are sent, the text trimmed
    // from "  y más  " to "y más".
    run({{"q1", chose("a")}, {"q2", PlanningAnswer{QStringLiteral("b"), QStringLiteral("  y más  "), false}}},
        questions);
    ASSERT_EQ(ai.count(), 1);
    // Twice the budget of the analysis call.
    EXPECT_EQ(ai.last().maxTokens, 12000);
    const Json first = Json::parse(ai.last().user.toStdString());
    EXPECT_EQ(first["authorized_answers"][1]["text"], "y más");
    EXPECT_EQ(first["authorized_answers"][1]["selected_option"]["id"], "b");
    // The editor's skill comes back in the core's shape.
    EXPECT_EQ(first["document"]["skills"][0]["skill_id"], "");
    // The operation "nope" makes the core refuse the process, while the goals are accepted and "
    // Goal " loses its spaces.
    ai.reply(QStringLiteral(R"({"proposals":[
        {"question_id":"q1","module":"processes","summary":"s","fields":{},"items":[{"name":"Cobrar","pseudocode":[{"op":"nope"}]}]},
        {"question_id":"q2","module":"identity","summary":"s","fields":{"goals":["Vender"," Goal "]},"items":[]}]})"));
    ASSERT_EQ(ai.count(), 2);
    // The first reply must not deliver a partial result; the callback waits for the repair.
    EXPECT_FALSE(outcome.has_value());
    EXPECT_TRUE(
        ai.last().system.endsWith(QStringLiteral("Return exactly one proposal per listed question.\n")));
    const Json repair = Json::parse(ai.last().user.toStdString());
    // The repair call sees the document with the accepted decision already in it, so the second
    // attempt builds on the new goals.
    EXPECT_EQ(repair["document"]["identity"]["goals"], parseProposal(R"(["Vender","Goal"])"));
    ASSERT_EQ(repair["authorized_answers"].size(), 1u);
    EXPECT_EQ(repair["authorized_answers"][0]["question"]["id"], "q1");
    ASSERT_EQ(repair["failed_proposals"].size(), 1u);
    // The failure text sent to the AI starts with the section and the item it concerns, here the
    // process "Cobrar".
    EXPECT_EQ(repair["failed_proposals"][0]["error"],
              "Processes · Cobrar: The core rejected or ignored part of the proposal. This change may "
              "require manual "
              "editing; nothing was applied.");
    ai.reply(
        QStringLiteral(R"({"proposals":[{"question_id":"q1","module":"processes","summary":"s","fields":{},
        "items":[{"name":"Cobrar","pseudocode":[{"op":"recibir","variable":"pago","source":"usuario"}]}]}]})"));
    ASSERT_TRUE(outcome && outcome->ok()) << failureKind();
    const Json planned = outcome->value().document();
    EXPECT_EQ(planned["identity"]["goals"], parseProposal(R"(["Vender","Goal"])"));
    // Exactly one process: the refused attempt left nothing behind next to the repaired one.
    ASSERT_EQ(planned["processes"].size(), 1u);
    EXPECT_EQ(planned["processes"][0]["name"], "Cobrar");
    QStringList sections;
    for (const PlanningChange& change : outcome->value().changes())
        sections.append(change.section);
    // The identity change is listed first, although the processes question was asked first.
    EXPECT_EQ(sections, (QStringList{QStringLiteral("identity"), QStringLiteral("processes")}));
}

// When the repair reply cannot be used either, the call fails with a new question for the user
// instead of a third AI request.
TEST_F(PlanningProposalTest, UnreadableRepairBecomesAClarification) {
    const QList<PlanningQuestion> questions{
        proposalQuestion("q1", "identity", PlanningOperation::fields, "", {QStringLiteral("vision")})};
    run({{"q1", chose("a")}}, questions);
    // A list where the vision needs text, so this decision is refused and the repair call starts.
    ai.reply(QStringLiteral(
        R"({"proposals":[{"question_id":"q1","module":"identity","summary":"s","fields":{"vision":[]},"items":[]}]})"));
    ai.reply(QStringLiteral("no es JSON"));
    EXPECT_EQ(ai.count(), 2);
    // Fatal on purpose: rethrowing a null exception_ptr is undefined behaviour.
    ASSERT_TRUE(failure());
    try {
        std::rethrow_exception(failure());
    } catch (const PlanningClarification& clarification) {
        EXPECT_EQ(clarification.message(),
                  QStringLiteral(
                      "The AI could not safely translate 1 decision(s). Nothing was applied and your other "
                      "answers are kept. Answer the clarification to continue."));
        ASSERT_EQ(clarification.questions().size(), 1);
        // Each entry pairs the id of the original question with its replacement, so the caller can
        // tell which answer to ask again.
        EXPECT_EQ(clarification.questions()[0].first, QStringLiteral("q1"));
        const PlanningQuestion& replacement = clarification.questions()[0].second;
        EXPECT_EQ(replacement.id, QStringLiteral("q1_clarify"));
        // The original reason comes first, then a blank line and the failure. It names Identity ·
        // Vision, the field refused in the first reply, even though the second reply was not JSON
        // at all.
        EXPECT_EQ(replacement.reason,
                  QStringLiteral(
                      "Falta\n\nThe AI could not translate your answer safely: Identity · Vision: Incomplete "
                      "or malformed response. Retry; no changes were applied. Pick an option or write a "
                      "more precise answer."));
        // The original "a" and "b" plus an added "omit", which lets the user drop the decision.
        ASSERT_EQ(replacement.options.size(), 3);
        EXPECT_EQ(replacement.options.last().id, QStringLiteral("omit"));
        // A second failure replaces only the latest failure text.
        const PlanningClarification again = PlanningAssistant::_clarification(
            {{replacement, PlanningException(QStringLiteral("core"), QStringLiteral("X"))}},
            QStringLiteral("en"));
        EXPECT_EQ(again.questions()[0].second.id, QStringLiteral("q1_clarify_clarify"));
        // The original "Falta" survives and "X" takes the place of the earlier failure, so the
        // reason does not grow with each round.
        EXPECT_EQ(again.questions()[0].second.reason,
                  QStringLiteral(
                      "Falta\n\nThe AI could not translate your answer safely: X Pick an option or write a "
                      "more precise answer."));
        // Still three: an "omit" that is already there is not added again.
        EXPECT_EQ(again.questions()[0].second.options.size(), 3);
        return;
    }
    FAIL() << "no clarification";
}

// After two replies with an autonomy value that is not accepted, the user gets a set question with
// its own options in place of the original "a" and "b".
TEST_F(PlanningProposalTest, BadAutonomyAsksTheFixedQuestion) {
    const QList<PlanningQuestion> questions{
        proposalQuestion("q1", "instructions", PlanningOperation::fields, "", {QStringLiteral("autonomy")})};
    run({{"q1", chose("a")}}, questions);
    const char* const bad =
        R"({"proposals":[{"question_id":"q1","module":"instructions","summary":"s","fields":{"autonomy":"a veces"},"items":[]}]})";
    ai.reply(QString::fromUtf8(bad));
    ai.reply(QString::fromUtf8(bad));
    EXPECT_EQ(ai.count(), 2);
    try {
        std::rethrow_exception(failure());
    } catch (const PlanningClarification& clarification) {
        const PlanningQuestion& fixed = clarification.questions()[0].second;
        EXPECT_EQ(fixed.question, QStringLiteral("What autonomy level should the assistant have?"));
        QStringList ids;
        // An asterisk marks the recommended option, so one joined string checks ids, order and
        // recommendation together.
        for (const PlanningOption& o : fixed.options)
            ids.append(o.id + (o.recommended ? QStringLiteral("*") : QString()));
        EXPECT_EQ(ids.join(QLatin1Char(',')),
                  QStringLiteral("guided*,autonomous_with_approval,autonomous,omit"));
        return;
    }
    FAIL() << "no clarification";
}

TEST_F(PlanningProposalTest, LongIdKeepsItsIdWhenClarified) {
    // 60 characters in all; with "_clarify" added it would reach 68, so the id is kept as it is.
    const QString id = QStringLiteral("q") + QString(59, QLatin1Char('x'));
    PlanningQuestion q =
        proposalQuestion("q1", "identity", PlanningOperation::fields, "", {QStringLiteral("vision")});
    q.id = id;
    run({{id, chose("a")}}, {q});
    // A missing list ends the call at once, without a repair request, so the next run starts from
    // scratch.
    ai.reply(QStringLiteral("{}"));
    EXPECT_EQ(failureKind(), "batch");  // no "proposals" list
    run({{id, chose("a")}}, {q});
    // A number is not a valid vision, which leads to the repair call; the unreadable "x" then
    // turns the failure into a clarification.
    ai.reply(QStringLiteral(R"({"proposals":[{"question_id":")") + id +
             QStringLiteral(R"(","module":"identity","summary":"s","fields":{"vision":7},"items":[]}]})"));
    ai.reply(QStringLiteral("x"));
    try {
        std::rethrow_exception(failure());
    } catch (const PlanningClarification& clarification) {
        const PlanningQuestion& replacement = clarification.questions()[0].second;
        EXPECT_EQ(replacement.id, id);
        // The replacement passes the next call's question rules.
        Json list = Json::array({replacement.toJson()});
        // A clarification is asked again in a later call, so it must survive the trip through JSON
        // and the validation there.
        EXPECT_NO_THROW(PlanningAssistant::_questions(&list, document, QStringLiteral("en")));
        return;
    }
    FAIL() << "no clarification";
}

// Trimming " Tienda " gives the name the document already has. An authorised decision that changes
// nothing is reported as a failure after one reply, in contrast to the empty success when nothing
// was authorised.
TEST_F(PlanningProposalTest, AChangeThatLandsNowhereIsUnchanged) {
    const QList<PlanningQuestion> questions{
        proposalQuestion("q1", "identity", PlanningOperation::fields, "", {QStringLiteral("name")})};
    run({{"q1", chose("a")}}, questions);
    ai.reply(QStringLiteral(
        R"({"proposals":[{"question_id":"q1","module":"identity","summary":"s","fields":{"name":" Tienda "},"items":[]}]})"));
    EXPECT_EQ(failureKind(), "unchanged");
}

}  // namespace
}  // namespace vx::app
