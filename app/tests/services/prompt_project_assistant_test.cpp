// The per-module assistant against a scripted AI and the real core: its reply
// reader, the proposal it sends, the wrong-module refusal and the review.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/prompt_project_assistant.h"
#include "support/scripted_completion.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

// Runs raw AI replies through parseProposal. Fences and prose around one object are dropped, while
// a list is refused even when it holds objects: cutting from its first brace to its last would
// leave {"a":1},{"b":2}, which is not one JSON value.
TEST(PromptProjectAssistantParse, Replies) {
    struct Case {
        const char* name;
        const char* reply;
        const char* expected;  // compact JSON, or "" for none
    };
    const Case cases[] = {
        {"plain object", R"({"a":1})", R"({"a":1})"},
        {"json fence", "```json\n{\"a\":1}\n```", R"({"a":1})"},
        {"bare fence", "```\n{\"a\":[1,2]}\n```", R"({"a":[1,2]})"},
        {"prose around", "Aquí va:\n{\"a\":\"x\"}\nGracias.", R"({"a":"x"})"},
        {"non-ASCII kept", R"({"t":"módulo"})", R"({"t":"módulo"})"},
        {"} before {", "} nada {", ""},
        {"no braces", "sin JSON", ""},
        {"invalid inside braces", "{a:1}", ""},
        {"a list of objects", R"([{"a":1},{"b":2}])", ""},
        {"a list of numbers", "[1,2]", ""},
        {"blank", "   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> parsed = PromptProjectAssistant::parseProposal(QString::fromUtf8(c.reply));
        // A reply without a proposal becomes "", which no dumped object can equal, as even an
        // empty one gives "{}". The last argument of dump turns ASCII escaping off, so "módulo" is
        // compared as written.
        EXPECT_EQ(parsed ? parsed->dump(-1, ' ', false) : std::string(), c.expected);
    }
    // Nesting past the reader's limit reads as none rather than deep recursion.
    const QString deep = QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']'));
    // The 200 brackets are balanced and the whole text is well-formed JSON, so only its depth can
    // make the result none.
    EXPECT_FALSE(
        PromptProjectAssistant::parseProposal(QStringLiteral("{\"a\":") + deep + QStringLiteral("}")));
}

// Pins the wording sent to the AI. An unknown module name gets the same closing rule about
// editable fields as "instructions" instead of an error.
TEST(PromptProjectAssistantParse, Prompts) {
    const QString instructions = PromptProjectAssistant::systemPrompt(QStringLiteral("instructions"));
    const QString unknown = PromptProjectAssistant::systemPrompt(QStringLiteral("whatever"));
    const QString tail = QStringLiteral(
        "5. Este módulo se edita por campos: autonomy (guided|autonomous_with_approval|autonomous), notes, y "
        "listas "
        "must_read_order, workflow, forbidden, verification.\n");
    EXPECT_TRUE(instructions.endsWith(tail));
    EXPECT_TRUE(unknown.endsWith(tail));
    EXPECT_TRUE(instructions.contains(QStringLiteral("{\"module\":\"instructions\",\"summary\"")));
    EXPECT_TRUE(
        instructions.startsWith(QStringLiteral("Eres ingeniero de software senior acompañando a un "
                                               "programador en Vermilux Studio.\nTrabajas sobre el "
                                               "módulo \"instructions\" de un PromptProject")));

    // The expected text has "module" before "data", so the context must keep its members in the
    // order read; sorting them by name would break the match.
    const Json context = Json::parse(R"({"module":"identity","data":{"name":"Tienda ñ"}})");
    const QString expected = QStringLiteral(
        "CONTEXTO DEL PROYECTO (lo único que puedes asumir):\n"
        "{\n  \"module\": \"identity\",\n  \"data\": {\n    \"name\": \"Tienda ñ\"\n  }\n}\n\n"
        "Devuelve ahora el JSON de propuesta para este módulo.\n");
    // A note of only spaces counts as no note, so its heading is left out as well. Otherwise the
    // note is trimmed before it goes between the context and the final request.
    EXPECT_EQ(PromptProjectAssistant::userPrompt(context, QStringLiteral("   ")), expected);
    EXPECT_TRUE(PromptProjectAssistant::userPrompt(context, QStringLiteral("  nota  "))
                    .contains(QStringLiteral("}\n\nNOTA DEL PROGRAMADOR:\nnota\n\nDevuelve")));
}

// A review is acceptable only with a "findings" list whose entries have a problem that is not
// blank. An empty list passes, since it means nothing was found, and "why" may be absent but not a
// number.
TEST(PromptProjectAssistantParse, Reviews) {
    struct Case {
        const char* name;
        const char* reply;
        bool acceptable;
        const char* order;  // severities after sorting
    };
    // In the last row the severities arrive as odd, warning, critical, rare and none. The missing
    // one counts as warning, the known ones go first by weight, and odd and rare follow in the
    // order they came.
    const Case cases[] = {
        {"empty list", R"({"findings":[]})", true, ""},
        {"no findings member", R"({"other":1})", false, ""},
        {"findings not a list", R"({"findings":{}})", false, ""},
        {"blank problem", R"({"findings":[{"problem":"  "}]})", false, ""},
        {"numeric why", R"({"findings":[{"problem":"p","why":3}]})", false, ""},
        {"missing why", R"({"findings":[{"problem":"p"}]})", true, "warning"},
        {"sorted, unknown last in reply order",
         R"({"findings":[{"problem":"1","severity":"odd"},{"problem":"2","severity":"warning"},)"
         R"({"problem":"3","severity":"critical"},{"problem":"4","severity":"rare"},{"problem":"5"}]})",
         true, "critical,warning,warning,odd,rare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PromptProjectAssistant::isAcceptableReview(QString::fromUtf8(c.reply)), c.acceptable);
        if (!c.acceptable) continue;
        QStringList order;
        for (const Critique& critique : PromptProjectAssistant::parseReview(QString::fromUtf8(c.reply)))
            order.append(critique.severity);
        EXPECT_EQ(order.join(QLatin1Char(',')).toStdString(), c.order);
    }
}

// Runs the assistant against the real core, with a database in a temporary folder, and only the AI
// is scripted. Members are destroyed in reverse order, so the folder is declared first to outlive
// the core whose database lies in it.
class PromptProjectAssistantCore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(testing::realCorePath());
        core->open(folder.filePath(QStringLiteral("vermilux.db")));
        // The vision starts as "Vender", so a proposal of "Vender más" previews as exactly one
        // change.
        document = core->promptProjectImportDocument(
            Json::parse(R"({"name":"Tienda","identity":{"name":"Tienda","vision":"Vender"}})"));
    }
    void TearDown() override {
        // gtest runs TearDown even when SetUp failed, so the core may still be null here.
        if (core) core->close();
    }

    // Proposes on `module` and answers the one AI call with `reply`.
    AiOutcome<std::optional<ProposalDraft>> propose(const QString& module, const QString& reply) {
        // The optional tells a callback that never ran from one that delivered a failure. The
        // callback writes to this local, so the answer has to arrive before the function returns.
        std::optional<AiOutcome<std::optional<ProposalDraft>>> outcome;
        PromptProjectAssistant assistant(core.get(), ai.fn());
        assistant.propose(
            document, module, QStringLiteral("nota"),
            [&](AiOutcome<std::optional<ProposalDraft>> result) { outcome = std::move(result); });
        EXPECT_EQ(ai.pending(), 1);
        ai.reply(reply);
        EXPECT_TRUE(outcome.has_value());
        return *outcome;
    }

    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    Json document;
    testing::ScriptedCompletion ai;
};

// The reply is fenced, names no module and carries an unknown member. The draft fills in the
// module asked for and an empty item list, and drops "extra".
TEST_F(PromptProjectAssistantCore, ProposesAValidDraft) {
    const auto outcome =
        propose(QStringLiteral("identity"),
                QStringLiteral("```json\n{\"summary\":\"Visión\",\"fields\":{\"vision\":\"Vender "
                               "más\"},\"extra\":1}\n```"));
    EXPECT_EQ(ai.last().maxTokens, 2200);
    EXPECT_TRUE(ai.last().json);
    EXPECT_TRUE(ai.last().system.contains(QStringLiteral("\"identity\"")));
    EXPECT_TRUE(ai.last().user.contains(QStringLiteral("NOTA DEL PROGRAMADOR:\nnota")));
    ASSERT_TRUE(outcome.ok());
    ASSERT_TRUE(outcome.value().has_value());
    const ProposalDraft& draft = *outcome.value();
    // Compares the dumped text, so the order of the members is checked along with their values.
    EXPECT_EQ(draft.proposal.dump(),
              R"({"module":"identity","summary":"Visión","items":[],"fields":{"vision":"Vender más"}})");
    EXPECT_EQ(draft.summary(), QStringLiteral("Visión"));
    EXPECT_TRUE(draft.preview.valid);
    ASSERT_EQ(draft.preview.changes.size(), 1);
    EXPECT_EQ(draft.preview.changes[0].target, QStringLiteral("vision"));
}

// Keeps two results apart: a failure with a message to show, and a successful call that holds no
// draft because the reply offered nothing usable.
TEST_F(PromptProjectAssistantCore, RefusalsAndNone) {
    struct Case {
        const char* name;
        const char* module;
        const char* reply;
        const char* failure;  // "" when the outcome is none
    };
    const Case cases[] = {
        {"another module", "identity", R"({"module":"architecture","fields":{}})",
         "La propuesta pertenece a otro módulo y no se puede aplicar."},
        {"no object", "identity", "No tengo propuesta.", ""},
        {"preview not valid", "review", R"({"summary":"x"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = propose(QString::fromUtf8(c.module), QString::fromUtf8(c.reply));
        if (*c.failure) {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(shownFailure(outcome.error()).en, QString::fromUtf8(c.failure));
        } else {
            ASSERT_TRUE(outcome.ok());
            EXPECT_FALSE(outcome.value().has_value());
        }
    }
    // A wrong kind fails the request instead of reaching the core.
    EXPECT_FALSE(propose(QStringLiteral("identity"), QStringLiteral(R"({"items":"x"})")).ok());
    // An AI failure reaches the caller unchanged.
    std::optional<AiOutcome<std::optional<ProposalDraft>>> failed;
    // The assistant is a temporary that is gone at the end of this statement, while the answer
    // comes only with ai.fail below. The pending request must therefore not need the assistant to
    // be alive.
    PromptProjectAssistant(core.get(), ai.fn())
        .propose(document, QStringLiteral("identity"), QString(),
                 [&](auto result) { failed = std::move(result); });
    ai.fail(QStringLiteral("sin red"));
    ASSERT_TRUE(failed && !failed->ok());
    EXPECT_EQ(shownFailure(failed->error()).en, QStringLiteral("sin red"));
}

// An unreadable review must end as a failure and never as an empty list, because an empty list
// tells the programmer that the plan has no findings.
TEST_F(PromptProjectAssistantCore, ReviewsAPlan) {
    PromptProjectAssistant assistant(core.get(), ai.fn());
    std::optional<AiOutcome<QList<Critique>>> outcome;
    assistant.reviewPlan(QStringLiteral("PLAN"), [&](auto result) { outcome = std::move(result); });
    EXPECT_EQ(ai.last().maxTokens, 1800);
    EXPECT_TRUE(ai.last().user.startsWith(
        QStringLiteral("PLAN DEL PROYECTO (contrato que recibirá el agente):\nPLAN\n\n---\n")));
    ai.reply(QStringLiteral(R"({"findings":[{"problem":"p","why":5}]})"));
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_EQ(
        shownFailure(outcome->error()).en,
        QStringLiteral(
            "La IA no devolvió una revisión válida. Reintente; el proyecto no se ha dado por aprobado."));
    // Cleared so that a second answer that never comes shows as no outcome and not as the earlier
    // failure.
    outcome.reset();
    assistant.reviewPlan(QStringLiteral("PLAN"), [&](auto result) { outcome = std::move(result); });
    ai.reply(QStringLiteral(R"({"findings":[]})"));
    ASSERT_TRUE(outcome && outcome->ok());
    EXPECT_TRUE(outcome->value().isEmpty());
}

}  // namespace
}  // namespace vx::app
