// The model doctor: how replies are read, the exact requests it sends through
// a scripted completion, the preview check against a stand-in core, and one
// request through the real AI client to a loopback provider.
#include <gtest/gtest.h>

#include <QFile>

#include "services/ai/ai_settings.h"
#include "services/model_doctor.h"
#include "support/await_outcome.h"
#include "support/fake_core_driver.h"
#include "support/fake_provider.h"
#include "support/scripted_completion.h"

namespace vx::app {
namespace {

using testing::ScriptedCompletion;

// One change and one question, so a row that reads this object expects a count of 1 and a single
// question whatever text surrounds it.
const QString kObject = QStringLiteral(
    R"({"explicacion":"Falta la rama","cambios":[{"op":"remove_node","node_id":"n1"}],"preguntas":["¿Cuál?"]})");

struct ReadCase {
    const char* name;
    QString reply;
    QString explanation;
    int changes;
    QStringList questions;
    // Empty when an object was read from the reply. Otherwise it holds the text kept for display:
    // trimmed, cut to 600 characters, or a placeholder when nothing is left.
    std::optional<QString> raw;
};

// The rows follow the fallbacks of parse. Fences and surrounding prose are removed to reach an
// object; a reply that yields none is not an error but comes back as rawReply with every other
// member empty. Inside an object, missing keys and lists of the wrong type count as empty.
TEST(ModelDoctorParse, ReadsEveryShapeOfReply) {
    // The braces and the escaped quotes sit inside a string, so a scan that counted them would end
    // the object too early, at the } before the closing quote.
    const QString prose = QStringLiteral(R"(Aquí va {"explicacion":"a {b} \"c\" }","cambios":[]} y fin)");
    // 601 is the first length that is cut: 600 characters stay and an ellipsis is added, so the
    // result is again 601 long. The 600 of the next line pass whole.
    const QString longText = QString(601, QLatin1Char('x'));
    const QString exact = QString(600, QLatin1Char('y'));
    // In the mixed row two of five changes are objects and survive in order. Of the questions, the
    // blank one and the number are dropped, while "  r " keeps its spaces: trimming decides
    // whether a question is blank but does not alter it.
    const std::vector<ReadCase> cases{
        {"bare object",
         kObject,
         QStringLiteral("Falta la rama"),
         1,
         {QStringLiteral("¿Cuál?")},
         std::nullopt},
        {"fence with a language word",
         QStringLiteral("```json\n") + kObject + QStringLiteral("\n```"),
         QStringLiteral("Falta la rama"),
         1,
         {QStringLiteral("¿Cuál?")},
         std::nullopt},
        {"prose around the object",
         QStringLiteral("Claro: ") + kObject + QStringLiteral(" ¡Listo!"),
         QStringLiteral("Falta la rama"),
         1,
         {QStringLiteral("¿Cuál?")},
         std::nullopt},
        {"braces and escaped quotes in strings", prose, QStringLiteral("a {b} \"c\" }"), 0, {}, std::nullopt},
        {"array", QStringLiteral("[1,2]"), {}, 0, {}, QStringLiteral("[1,2]")},
        {"number", QStringLiteral(" 42 "), {}, 0, {}, QStringLiteral("42")},
        {"lone string", QStringLiteral("\"hola\""), {}, 0, {}, QStringLiteral("\"hola\"")},
        {"unbalanced", QStringLiteral("mira {\"a\": {"), {}, 0, {}, QStringLiteral("mira {\"a\": {")},
        {"empty", QString(), {}, 0, {}, QStringLiteral("(respuesta vacía)")},
        {"blanks", QStringLiteral(" \n\t "), {}, 0, {}, QStringLiteral("(respuesta vacía)")},
        {"600 whole", exact, {}, 0, {}, exact},
        {"601 cut", longText, {}, 0, {}, QString(600, QLatin1Char('x')) + QStringLiteral("…")},
        {"mixed entries",
         QStringLiteral(R"({"cambios":[1,"x",{"op":"a"},null,{"op":"b"}],"preguntas":["q"," ",3,"  r "]})"),
         {},
         2,
         {QStringLiteral("q"), QStringLiteral("  r ")},
         std::nullopt},
        {"changes as an object",
         QStringLiteral(R"({"cambios":{"op":"a"},"preguntas":"q"})"),
         {},
         0,
         {},
         std::nullopt},
        {"none of the keys", QStringLiteral(R"({"otra":1})"), {}, 0, {}, std::nullopt},
        {"null explanation", QStringLiteral(R"({"explicacion":null})"), {}, 0, {}, std::nullopt},
        {"untrimmed explanation",
         QStringLiteral(R"({"explicacion":"  a "})"),
         QStringLiteral("  a "),
         0,
         {},
         std::nullopt},
        {"deeper than the limit",
         QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']')),
         {},
         0,
         {},
         QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']'))},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DoctorProposal proposal = ModelDoctor::parse(c.reply);
        EXPECT_EQ(proposal.explanation, c.explanation);
        EXPECT_EQ(proposal.changes.size(), c.changes);
        EXPECT_EQ(proposal.questions, c.questions);
        EXPECT_EQ(proposal.rawReply, c.raw);
    }
    // Index 12 is the "mixed entries" row. A row inserted before it shifts the index, and these
    // checks would then read another reply.
    const DoctorProposal mixed = ModelDoctor::parse(cases[12].reply);
    EXPECT_EQ(mixed.changes[0]["op"], "a");
    EXPECT_EQ(mixed.changes[1]["op"], "b");
}

// A null explanation reads as empty in the table above, but a number throws instead of falling
// back to rawReply.
TEST(ModelDoctorParse, AnExplanationOfAnotherKindFails) {
    EXPECT_THROW(ModelDoctor::parse(QStringLiteral(R"({"explicacion":5,"cambios":[]})")), FormatError);
}

TEST(ModelDoctorParse, FencesAndObjectsAreCutAsDescribed) {
    // The whole opening line goes, with the language word and the blank after it, so the word
    // cannot end up in front of the JSON.
    EXPECT_EQ(ModelDoctor::_stripFences(QStringLiteral("  ```js \n{}\n```  ")), QStringLiteral("{}"));
    // Without an opening fence the closing one is ordinary text, and only the outer blanks are
    // removed.
    EXPECT_EQ(ModelDoctor::_stripFences(QStringLiteral(" no fence ``` ")), QStringLiteral("no fence ```"));
    // The } inside the string does not close the object, and the later {b} is ignored because the
    // first balanced object ends the search.
    EXPECT_EQ(ModelDoctor::_firstJsonObject(QStringLiteral("a {\"x\":\"}\"} {b}")),
              QStringLiteral("{\"x\":\"}\"}"));
    EXPECT_EQ(ModelDoctor::_firstJsonObject(QStringLiteral("none")), QString());
    // Text that cannot be decoded gives no value rather than an exception, which lets parse go on
    // to its next fallback.
    EXPECT_FALSE(ModelDoctor::_tryDecode(QString()).has_value());
}

// Drives a doctor without a core: proponer and proponerLote only need the completion, and the
// tests decide when and how it answers. The last outcome delivered stays in result.
class ModelDoctorRequests : public ::testing::Test {
protected:
    // ASSERT macros return void and cannot be used in a function with a result, so a missing
    // outcome is recorded as a failure and an empty failure is returned instead of reading an
    // empty optional.
    AiOutcome<DoctorProposal> outcome() {
        EXPECT_TRUE(result.has_value());
        return result ? *result : AiOutcome<DoctorProposal>::failure(nullptr);
    }
    DoctorDone keep() {
        // Captures the fixture, so the callback must not run after the test ends. A later outcome
        // overwrites an earlier one.
        return [this](AiOutcome<DoctorProposal> outcome) { result = std::move(outcome); };
    }

    // Declared before doctor, because members are built in this order and doctor's initialiser
    // calls ai.fn().
    ScriptedCompletion ai;
    ModelDoctor doctor{nullptr, ai.fn()};
    std::optional<AiOutcome<DoctorProposal>> result;
    // The key order matters: the request is compared as text, so Json has to keep name, nodes,
    // connections as written here.
    const Json document = Json::parse(R"({"name":"Año","nodes":[],"connections":[]})");
    const Json problem = Json::parse(R"({"code":"E1","at":"n1","why":"porque","options":["a"]})");
};

TEST_F(ModelDoctorRequests, SingleRequestIsCompactAndCarriesAnswersOnlyWhenGiven) {
    doctor.proponer(document, problem, {}, keep());
    ASSERT_EQ(ai.count(), 1);
    QFile golden(QStringLiteral(VX_APP_FIXTURES_DIR "/doctor_system.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The system text is compared with the whole fixture file, including any final newline, so a
    // change of wording needs the same change there.
    EXPECT_EQ(ai.last().system, QString::fromUtf8(golden.readAll()));
    EXPECT_EQ(ai.last().user,
              QStringLiteral(R"({"blueprint":{"name":"Año","nodes":[],"connections":[]},)"
                             R"("problema":{"code":"E1","at":"n1","why":"porque","options":["a"]}})"));
    EXPECT_EQ(ai.last().maxTokens, 1600);
    EXPECT_TRUE(ai.last().json);

    // The answers come last, under a key that is absent when the list is empty, as the exact text
    // of the first request shows.
    doctor.proponer(document, problem, {{QStringLiteral("¿Nombre?"), QStringLiteral("Pagos")}}, keep());
    EXPECT_TRUE(ai.last().user.endsWith(
        QStringLiteral(R"(,"aclaraciones_previas":[{"pregunta":"¿Nombre?","respuesta":"Pagos"}]})")));

    ai.reply(kObject, 0);
    ASSERT_TRUE(outcome().ok());
    EXPECT_EQ(outcome().value().explanation, QStringLiteral("Falta la rama"));
}

// The batch form uses the same system text as the single one but a larger reply limit, 2400
// against 1600, and adds an instruction covering all the problems.
TEST_F(ModelDoctorRequests, BatchRequestNamesEveryProblemAndTheInstruction) {
    doctor.proponerLote(document, Json::array({problem}), {}, keep());
    ASSERT_EQ(ai.count(), 1);
    const Json sent = Json::parse(ai.last().user.toStdString());
    std::vector<std::string> keys;
    // Collected in the order sent, so the comparison below also fails when the keys are merely
    // rearranged.
    for (const auto& [key, value] : sent.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"blueprint", "problemas", "instruccion"}));
    EXPECT_EQ(
        sent["instruccion"],
        "Propón cambios para TODOS los problemas que puedas resolver con seguridad y pregunta solo por los "
        "que requieran decisión del programador.");
    EXPECT_EQ(ai.last().maxTokens, 2400);
    EXPECT_TRUE(ai.last().json);
    EXPECT_EQ(ai.last().system, ModelDoctor::systemText());

    doctor.proponerLote(document, Json::array({problem}), {{QStringLiteral("q"), QStringLiteral("a")}},
                        keep());
    // This and the next check together show that the answers are added after the instruction and
    // do not replace it.
    EXPECT_TRUE(ai.last().user.contains(QStringLiteral(R"("instruccion":)")));
    EXPECT_TRUE(ai.last().user.endsWith(
        QStringLiteral(R"("aclaraciones_previas":[{"pregunta":"q","respuesta":"a"}]})")));
}

TEST_F(ModelDoctorRequests, FailuresReachTheCaller) {
    doctor.proponer(document, problem, {}, keep());
    ai.fail(QStringLiteral("sin conexión"));
    ASSERT_FALSE(outcome().ok());
    EXPECT_EQ(testing::failureOf(outcome()), QStringLiteral("sin conexión"));

    // result still holds the first failure until the new reply arrives, so the text checked below
    // is what ties the outcome to this second reply. The exception parse throws for the number 5
    // arrives as a failed outcome, not as a throw.
    doctor.proponer(document, problem, {}, keep());
    ai.reply(QStringLiteral(R"({"explicacion":5})"));
    ASSERT_FALSE(outcome().ok());
    EXPECT_TRUE(testing::failureOf(outcome()).contains(QStringLiteral("explicacion")));
}

TEST(ModelDoctorPreview, AsksTheCoreOnlyWithChanges) {
    testing::FakeCore fake;
    auto core = fake.openClient();
    const ModelDoctor doctor(core.get(), {});
    // Counted from here, so that anything sent while the client was opened does not matter.
    const int before = fake.count("execute");
    EXPECT_FALSE(doctor.aplicable(QStringLiteral("bp"), DoctorProposal{}));
    EXPECT_EQ(fake.count("execute"), before);

    DoctorProposal proposal;
    // A braced list of pairs that start with a string becomes a JSON object, not an array of
    // arrays.
    proposal.changes.append(Json{{"op", "remove_node"}, {"node_id", "n1"}});
    fake.replyData(Json{{"ok", true}, {"errors", Json::array()}});
    EXPECT_TRUE(doctor.aplicable(QStringLiteral("bp"), proposal));
    const Json request = fake.lastRequest();
    EXPECT_EQ(request["op"], "changeset.preview");
    EXPECT_EQ(request["payload"]["changeset"]["rationale"], "propuesta de IA");
    EXPECT_EQ(request["payload"]["blueprint_id"], "bp");

    fake.replyData(Json{{"ok", false}});
    EXPECT_FALSE(doctor.aplicable(QStringLiteral("bp"), proposal));
    // Here the core refuses the call itself, whereas above it answered that the change set is not
    // valid. Both read as not applicable, and nothing is thrown to the caller.
    fake.setReply(Json{{"ok", false}, {"error", {{"code", "not_found"}, {"message", "x"}}}});
    EXPECT_FALSE(doctor.aplicable(QStringLiteral("bp"), proposal));
}

TEST(ModelDoctorWiring, TheRealClientCarriesTheRequestToTheProvider) {
    testing::FakeProvider provider;
    // The model's JSON travels as a string inside the provider's JSON. Dumping it as a string
    // value escapes its quotes and adds the outer ones, so it can be spliced into the reply below.
    const QByteArray content = QByteArray::fromStdString(Json(kObject.toStdString()).dump());
    provider.script({testing::FakeReply::json(R"({"choices":[{"message":{"role":"assistant","content":)" +
                                              content + "}}]}")});
    // Declared before the client, which receives its address, so the settings are destroyed after
    // it.
    AiSettings settings;
    settings.providerId = QStringLiteral("openai");
    settings.apiKey = QStringLiteral("KEY");
    settings.model = QStringLiteral("m");
    settings.baseUrl = provider.url(QStringLiteral("/v1"));
    AiClient client(&settings, {});
    const ModelDoctor doctor(nullptr, client.completionFn());
    const auto outcome = testing::awaitOutcome<DoctorProposal>(
        [&](DoctorDone done) { doctor.proponer(Json::object(), Json::object(), {}, std::move(done)); });
    ASSERT_TRUE(outcome.ok()) << testing::failureOf(outcome).toStdString();
    EXPECT_EQ(outcome.value().changes.size(), 1);
    // Stops the test before the index below when nothing arrived, and shows that one question
    // costs one request.
    ASSERT_EQ(provider.requests().size(), 1);
    const Json body = Json::parse(provider.requests()[0].body.toStdString());
    EXPECT_EQ(body["max_tokens"], 1600);
    // Message 0 is the system text, so the user text is at 1. Empty documents still appear as {},
    // and no key for earlier answers is sent.
    EXPECT_EQ(body["messages"][1]["content"], R"({"blueprint":{},"problema":{}})");
}

}  // namespace
}  // namespace vx::app
