// The model repair state against the real core on a blueprint made invalid
// by a change set, with a scripted AI completion: the mechanical lane, the
// judgment and global lanes with their answers, previews and applies, and
// requests that land after a replan or a close.
#include <gtest/gtest.h>

#include <memory>

#include "core/vermilux_core.h"
#include "state/editor_controller.h"
#include "state/resolve_model_state.h"
#include "support/demo_editor.h"
#include "support/repair_blueprint.h"
#include "support/scripted_completion.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

// Fixture around one repair state. The state works on the demo editor's blueprint through raw
// pointers, and the scripted completion holds requests until a test answers them, so tests decide
// when and in which order replies land.
class ResolveModelStateTest : public ::testing::Test {
protected:
    // release() detaches the core from its smart pointer, so one loaded core outlives the
    // individual tests and is shared by the suite.
    static void SetUpTestSuite() { core = VermiluxCore::loadFrom(testing::realCorePath()).release(); }

    // A failed assertion here makes gtest skip the test body but still run TearDown, which
    // therefore has to cope with a state that was never created.
    void SetUp() override {
        ASSERT_TRUE(demo.start(core, false)) << demo.failure.toStdString();
        QString failure;
        blueprintId = testing::openRepairBlueprint(*demo.state, &failure);
        ASSERT_FALSE(blueprintId.isEmpty()) << failure.toStdString();
        editor = demo.state->editor();
    }
    // The state goes first because it holds pointers to the editor and to the demo's app state,
    // which stop() may take down.
    void TearDown() override {
        state.reset();
        demo.stop();
    }
    // Without AI the state gets an empty completion function, which is how it learns that no
    // assistant is available. _replan() is called by hand so that fixes and judgments are listed
    // before the first check.
    ResolveModelState& open(bool withAi = true) {
        state = std::make_unique<ResolveModelState>(editor, demo.state.get(),
                                                    withAi ? ai.fn() : AiCompletionFn());
        state->_replan();
        return *state;
    }
    // Keeps the order of _changes(), so a comparison checks the plan's order as well as its
    // wording.
    QStringList fixTexts() const {
        QStringList texts;
        for (const Json& change : state->_changes())
            texts.append(ResolveModelState::_describeFix(change).en);
        return texts;
    }
    // Takes the first history entry as the newest; the tests call it straight after an apply.
    QString lastSummary() const { return core->listHistory(demo.state->project()->id).first().summary; }
    // A missing text reads as an empty string, so a comparison fails with a message instead of
    // dereferencing an empty optional.
    QString en(const std::optional<LocalizedText>& text) const { return text ? text->en : QString(); }

    static inline VermiluxCore* core = nullptr;
    testing::DemoEditor demo;
    testing::ScriptedCompletion ai;
    QString blueprintId;
    EditorController* editor = nullptr;
    std::unique_ptr<ResolveModelState> state;
};

TEST_F(ResolveModelStateTest, MechanicalFixesAreTickedAppliedAndRecorded) {
    open(false);
    EXPECT_FALSE(state->_iaLista());
    EXPECT_EQ(fixTexts(),
              (QStringList{QStringLiteral("Rename node “n3” to “process_07”"),
                           QStringLiteral("Remove connection “c9” (dangling or self-referent)")}));
    // Both fixes start ticked. The selection is a list of indexes in ticking order, not a set,
    // which the toggles below depend on.
    EXPECT_EQ(state->selectedFixes(), (QList<int>{0, 1}));
    ASSERT_EQ(state->_judgments().size(), 1);
    EXPECT_EQ(state->_judgments()[0]["at"], "n7");
    EXPECT_EQ(state->applyLabel().en, QStringLiteral("Apply 2 fixes"));

    // A fix ticked again goes last; none ticked applies nothing.
    state->toggleFix(0);
    state->toggleFix(0);
    // From {0, 1}, the first toggle of 0 leaves {1} and the second appends it again, giving {1,
    // 0}.
    EXPECT_EQ(state->selectedFixes(), (QList<int>{1, 0}));
    state->toggleFix(0);
    state->toggleFix(1);
    EXPECT_EQ(state->applyLabel().en, QStringLiteral("Apply nothing"));
    EXPECT_EQ(state->applyLabel().es, QStringLiteral("Aplicar nada"));
    EXPECT_FALSE(state->canApplyFixes());
    // Kept so that an unchanged revision shows that applying an empty selection stored nothing.
    const qint64 revision = editor->blueprint.revision;
    state->_aplicarDeterministas();
    EXPECT_EQ(editor->blueprint.revision, revision);

    state->toggleFix(1);
    state->toggleFix(0);
    EXPECT_EQ(state->applyLabel().en, QStringLiteral("Apply 2 fixes"));
    state->_aplicarDeterministas();
    EXPECT_EQ(en(state->status()), QStringLiteral("2 fixes applied. The model was re-validated."));
    // Two fixes raise the revision by one: they travel as a single change set, not one save per
    // fix.
    EXPECT_EQ(editor->blueprint.revision, revision + 1);
    EXPECT_EQ(editor->blueprint.nodeById(QStringLiteral("n3"))->name, QStringLiteral("process_07"));
    EXPECT_EQ(lastSummary(), QStringLiteral("resolución determinista del modelo"));
    // A successful apply replans, so the fixes just made are no longer listed.
    EXPECT_TRUE(state->_changes().isEmpty());
    EXPECT_FALSE(state->applying());
    EXPECT_FALSE(state->clean());  // the isolated node still waits for a decision
}

TEST_F(ResolveModelStateTest, AJudgmentsQuestionsTravelWithItsNextRequest) {
    open();
    state->_proponerPorJuicio(0);
    ASSERT_EQ(ai.count(), 1);
    EXPECT_TRUE(state->lane(0)->busy);
    // The first request carries the judgment unchanged under “problema”. With no earlier
    // questions, the key for previous answers is left out rather than sent empty.
    const Json sent = Json::parse(ai.last().user.toStdString());
    EXPECT_EQ(sent["problema"], state->_judgments()[0]);
    EXPECT_FALSE(sent.contains("aclaraciones_previas"));
    state->_proponerPorJuicio(0);  // busy: nothing more
    EXPECT_EQ(ai.count(), 1);

    ai.reply(QStringLiteral(
        R"({"explicacion":"Depende","cambios":[],"preguntas":["¿Conectar o quitar?","¿Con cuál?"]})"));
    // Two questions give two answer slots. The reply proposes no changes, so there is nothing to
    // preview and applicable stays unset, which differs from false.
    const ProposalState* lane = state->lane(0);
    ASSERT_TRUE(lane->proposal);
    EXPECT_FALSE(lane->busy);
    EXPECT_EQ(lane->answers.size(), 2);
    EXPECT_FALSE(lane->applicable.has_value());

    // The answer is trimmed before it is sent, and the second question, left unanswered, is
    // omitted: two questions produce one entry below.
    state->setAnswer(0, 0, QStringLiteral("  Quitar  "));
    state->_proponerPorJuicio(0);
    const Json again = Json::parse(ai.last().user.toStdString());
    EXPECT_EQ(again["aclaraciones_previas"],
              Json::parse(R"([{"pregunta":"¿Conectar o quitar?","respuesta":"Quitar"}])"));

    ai.fail(QStringLiteral("Tiempo agotado"));
    EXPECT_EQ(en(state->lane(0)->error), QStringLiteral("Tiempo agotado"));
    ASSERT_TRUE(state->lane(0)->proposal);  // the earlier proposal stays
    state->_proponerPorJuicio(0);
    EXPECT_FALSE(state->lane(0)->error.has_value());  // cleared as the next request starts
    // Text that is not JSON still becomes a proposal; the reply is kept in rawReply so that it can
    // be shown.
    ai.reply(QStringLiteral("no es JSON"));
    EXPECT_EQ(state->lane(0)->proposal->rawReply, QStringLiteral("no es JSON"));
}

TEST_F(ResolveModelStateTest, PreviewDecidesAndAnApprovedProposalIsRecordedAsSuch) {
    open();
    // Clearing the mechanical fixes first leaves one judgment as the last problem, so applying its
    // proposal can make the model clean at the end.
    state->_aplicarDeterministas();
    ASSERT_EQ(state->_judgments().size(), 1);

    state->_proponerPorJuicio(0);
    ai.reply(QStringLiteral(
        R"({"cambios":[{"op":"add_connection","connection":{"id":"c10","source":"n7","target":"nada","kind":"flow"}}]})"));
    // The preview has run and turned down the connection to “nada”, so applicable is false rather
    // than unset.
    EXPECT_EQ(state->lane(0)->applicable, false);

    state->_proponerPorJuicio(0);
    ai.reply(QStringLiteral(R"({"explicacion":"Sobra","cambios":[{"op":"remove_node","node_id":"n7"}]})"));
    EXPECT_EQ(state->lane(0)->applicable, true);
    const qint64 revision = editor->blueprint.revision;
    state->_aplicarPropuesta(0);
    EXPECT_EQ(en(state->status()), QStringLiteral("AI proposal applied and re-validated."));
    EXPECT_EQ(editor->blueprint.revision, revision + 1);
    EXPECT_EQ(editor->blueprint.nodeById(QStringLiteral("n7")), nullptr);
    // The summary differs from that of the mechanical lane, so the history shows which way a
    // change came in.
    EXPECT_EQ(lastSummary(), QStringLiteral("propuesta de IA aprobada"));
    EXPECT_TRUE(state->clean());
}

TEST_F(ResolveModelStateTest, TwoLanesAtOnceAndLateAnswersAreDropped) {
    open();
    state->_proponerPorJuicio(0);
    state->_autoResolverTodo();  // applies the two fixes first, which replans
    ASSERT_EQ(ai.count(), 2);
    EXPECT_EQ(ai.call(1).maxTokens, 2400);
    EXPECT_TRUE(state->globalLane().busy);
    EXPECT_EQ(state->lane(0), nullptr);  // the replan dropped the first lane

    // The isolated node is still a judgment after the replan, so index 0 can be asked again. This
    // is call 2, with call 0 still unanswered.
    state->_proponerPorJuicio(0);
    ASSERT_EQ(ai.count(), 3);
    ai.reply(QStringLiteral(R"({"explicacion":"Tarde"})"), 0);  // lands in a lane no longer listed
    EXPECT_TRUE(state->lane(0)->busy);
    // The replies arrive in the order 0, 2, 1, so a reply has to find its lane by the request it
    // belongs to, not by arrival.
    ai.reply(QStringLiteral(R"({"explicacion":"Uno"})"), 2);
    ai.reply(QStringLiteral(R"({"explicacion":"Todos","preguntas":["¿Seguro?"]})"), 1);
    EXPECT_EQ(state->lane(0)->proposal->explanation, QStringLiteral("Uno"));
    EXPECT_EQ(state->globalLane().proposal->explanation, QStringLiteral("Todos"));

    // The global card's answers go with the next batch.
    state->setAnswer(-1, 0, QStringLiteral("Sí"));
    // Index -1 in setAnswer above stands for the global card, which is not in the numbered list of
    // judgments.
    state->_autoResolverTodo();
    const Json batch = Json::parse(ai.last().user.toStdString());
    EXPECT_EQ(batch["aclaraciones_previas"][0]["respuesta"], "Sí");
    ai.fail(QStringLiteral("Sin red"));
    EXPECT_EQ(en(state->globalLane().error), QStringLiteral("Sin red"));
    EXPECT_FALSE(state->globalLane().busy);

    state->_proponerPorJuicio(0);
    const qint64 revision = editor->blueprint.revision;
    // Closes with a request in flight. Its reply holds a change that could be applied, yet it must
    // neither bring a lane back nor touch the blueprint.
    state->close();
    ai.reply(QStringLiteral(R"({"cambios":[{"op":"remove_node","node_id":"n7"}]})"));
    EXPECT_EQ(state->lane(0), nullptr);
    EXPECT_EQ(editor->blueprint.revision, revision);
}

TEST(ResolveModelDescribe, EveryKindOfChange) {
    // One row: a change as JSON text and the English sentence expected for it.
    struct Case {
        const char* change;
        const char* en;
    };
    // The rows cover the fallbacks too. A missing name gives empty quotes; add_node uses the name,
    // then the id, then nothing when the node is not an object. An unknown or non-text op prints
    // the whole change without quotes.
    const Case cases[] = {
        {R"({"op":"remove_connection","connection_id":"c1"})",
         "Remove connection “c1” (dangling or self-referent)"},
        {R"({"op":"update_node","node_id":"n1","kind":"data"})", "Rename node “n1” to “”"},
        {R"({"op":"add_node","node":{"id":"n9","name":"Cobro"}})", "add_node · Cobro"},
        {R"({"op":"add_node","node":{"id":"n9"}})", "add_node · n9"},
        {R"({"op":"add_node","node":5})", "add_node · "},
        {R"({"op":"add_connection","connection":{"source":"a","target":"b"}})", "add_connection · a → b"},
        {R"({"op":"remove_node","node_id":7})", "remove_node · 7"},
        {R"({"op":"update_connection","connection_id":"c2"})", "update_connection · c2"},
        {R"({"op":"merge","ids":["a",1],"x":{"y":null}})", "{op: merge, ids: [a, 1], x: {y: null}}"},
        {R"({"op":5})", "{op: 5}"},
    };
    for (const Case& c : cases) {
        // Adds the row's JSON to a failure message, since the rows share one expectation.
        SCOPED_TRACE(c.change);
        EXPECT_EQ(ResolveModelState::_describeFix(Json::parse(c.change)).en, QString::fromUtf8(c.en));
    }
    // Row 1 again, in Spanish: the missing name is empty there too, between that language's own
    // quotation marks.
    EXPECT_EQ(ResolveModelState::_describeFix(Json::parse(cases[1].change)).es,
              QStringLiteral("Renombrar el nodo «n1» a «»"));
}

}  // namespace
}  // namespace vx::app
