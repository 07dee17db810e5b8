// The function-sets state against the real core on the demo project: sets
// made from the editor's selection, the context handed to an agent, the
// pasted answers, approval with its staleness, and the unsaved-edits block.
#include <gtest/gtest.h>

#include <memory>

#include "core/vermilux_core.h"
#include "state/editor_controller.h"
#include "state/function_sets_state.h"
#include "support/demo_editor.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

// Stands in for the dialogs and the clipboard: it answers prompts from its fields and stores
// whatever it is handed. The fixture passes its address to the state, so a test can change an
// answer between two calls and the next prompt will see it.
class ScriptedHost : public FunctionSetsHost {
public:
    bool shown() const override { return open; }
    std::optional<QString> askSetName() override { return name; }
    // The name is stored before the answer is returned, so a test can check what was asked even
    // when the answer is no.
    bool confirmDelete(const QString& asked) override {
        deleteAsked = asked;
        return confirm;
    }
    void copyToClipboard(const QString& text) override { clipboard = text; }
    void showContext(const QString& text) override { context = text; }

    bool open = true;
    // An empty optional, set with reset(), plays a name prompt that ends without a name.
    std::optional<QString> name = QStringLiteral("Pagos");
    bool confirm = true;
    QString deleteAsked;
    QString clipboard;
    QString context;
};

class FunctionSetsStateTest : public ::testing::Test {
protected:
    // release() hands the core over as a raw pointer shared by all cases of the suite, and the
    // fixture does not delete it. Data can therefore outlive a case, which is why SetUp removes
    // function sets itself.
    static void SetUpTestSuite() { core = VermiluxCore::loadFrom(testing::realCorePath()).release(); }

    void SetUp() override {
        ASSERT_TRUE(demo.start(core, false)) << demo.failure.toStdString();
        editor = demo.state->editor();
        // createPagos() indexes blocks 0 and 1. A fatal failure here also keeps the test body from
        // running.
        ASSERT_GE(editor->blueprint.nodes.size(), 2);
        // The demo's own sets go: each case starts from a blueprint without any.
        for (const FunctionSetSummary& set : core->listFunctionSets(editor->blueprint.id))
            core->deleteFunctionSet(set.id);
        // Built only after the old sets are gone, on top of an editor that belongs to the demo.
        state = std::make_unique<FunctionSetsState>(editor, &host);
    }
    void TearDown() override {
        // The state holds the demo's editor, so it has to go before the demo is stopped. If SetUp
        // failed early the pointer is still null and reset() does nothing.
        state.reset();
        demo.stop();
    }

    // "Pagos" from the first two blocks, shown.
    void createPagos() {
        // The first call selects one block and the toggle adds the second, which gives the set its
        // two node ids in this order. The set's name comes from host.name.
        editor->selectNode(editor->blueprint.nodes[0].id);
        editor->toggleNodeSelection(editor->blueprint.nodes[1].id);
        state->_createSet();
        ASSERT_TRUE(state->set().has_value()) << (state->error() ? state->error()->en.toStdString() : "");
    }
    // Fills two templates in turn: the first block's id goes into the change, then the change
    // replaces %1 in the shape. So {"changes":[%1]} becomes
    // {"changes":[{"op":"update_node",...,"name":"Cobro"}]}. A shape needs its own %1 to carry the
    // change.
    QString renameAnswer(const char* shape) const {
        const QString change = QStringLiteral(R"({"op":"update_node","node_id":"%1","name":"Cobro"})")
                                   .arg(editor->blueprint.nodes[0].id);
        return QString::fromUtf8(shape).arg(change);
    }
    // An absent message reads as an empty string, so a missing notice or error shows up as a
    // failed comparison instead of a read from an empty optional.
    QString en(const std::optional<LocalizedText>& text) const { return text ? text->en : QString(); }

    static inline VermiluxCore* core = nullptr;
    testing::DemoEditor demo;
    EditorController* editor = nullptr;
    ScriptedHost host;
    std::unique_ptr<FunctionSetsState> state;
};

TEST_F(FunctionSetsStateTest, CreatingNeedsASelectionAndShowsTheNewSet) {
    state->_loadSets();
    EXPECT_TRUE(state->sets().isEmpty());
    EXPECT_FALSE(state->set().has_value());
    EXPECT_FALSE(editor->assistSet.has_value());

    // The host would still answer "Pagos" here, so the empty selection alone is what stops the
    // creation. It is reported as a notice, not as an error.
    editor->clearSelection();
    state->_createSet();
    EXPECT_EQ(en(state->notice()), QStringLiteral("Select at least one block to create a function set"));
    EXPECT_TRUE(state->sets().isEmpty());

    // The reverse case: a block is selected but the prompt gives no name, and no set may appear.
    host.name.reset();
    editor->selectNode(editor->blueprint.nodes[0].id);
    state->_createSet();
    EXPECT_TRUE(state->sets().isEmpty());

    host.name = QStringLiteral("Pagos");
    // Leftover text in both fields, so that the checks below can show that creating a set clears
    // them.
    state->setInstruction(QStringLiteral("x"));
    state->setProposalJson(QStringLiteral("{}"));
    createPagos();
    EXPECT_EQ(en(state->notice()), QStringLiteral("Function set “Pagos” created"));
    EXPECT_EQ(state->notice()->es, QStringLiteral("Conjunto «Pagos» creado"));
    EXPECT_EQ(state->set()->nodeIds,
              (QStringList{editor->blueprint.nodes[0].id, editor->blueprint.nodes[1].id}));
    ASSERT_EQ(state->sets().size(), 1);
    EXPECT_EQ(state->sets()[0].nodeCount, 2);
    ASSERT_TRUE(editor->assistSet.has_value());
    EXPECT_EQ(editor->assistSet->id, state->set()->id);
    EXPECT_TRUE(state->instruction().isEmpty());
    EXPECT_TRUE(state->proposalJson().isEmpty());

    // Creating the set also published it to the editor as assistSet; closing has to withdraw it.
    state->close();
    EXPECT_FALSE(editor->assistSet.has_value());
}

TEST_F(FunctionSetsStateTest, TheContextIsTwoSpaceJson) {
    createPagos();
    state->_copyContext();
    const Json context = core->functionSetContext(state->set()->id);
    EXPECT_EQ(host.clipboard, QString::fromStdString(context.dump(2)));
    // Checks the line break and the two-space indent literally, apart from the comparison with
    // dump(2).
    EXPECT_TRUE(host.clipboard.startsWith(QStringLiteral("{\n  \"")));
    EXPECT_EQ(en(state->notice()), QStringLiteral("Context copied to the clipboard"));
    state->_viewContext();
    EXPECT_EQ(host.context, host.clipboard);
}

TEST_F(FunctionSetsStateTest, PastedAnswersAreReadOrRefused) {
    createPagos();
    struct Case {
        QString pasted;
        bool accepted;
    };
    // The change list may sit inside "changeset" or at the top level, with blanks around the JSON.
    // Refused are empty text, an array at the root, cut-off JSON, an author that is not a string,
    // and an object without changes.
    const std::vector<Case> cases{
        {renameAnswer(R"({"changeset":{"changes":[%1]}})"), true},
        {renameAnswer(R"( {"instruction":"x","changes":[%1]} )"), true},
        {QString(), false},
        {QStringLiteral("[1]"), false},
        {QStringLiteral("{"), false},
        {QStringLiteral(R"({"author":5,"changes":[]})"), false},
        {QStringLiteral(R"({"instruction":"x"})"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        // Proposals pile up across the cases, so each is measured against the count just before
        // it: the accepted ones go 0 to 1 to 2, and the refused ones must stay at 2.
        const qsizetype before = state->proposals().size();
        state->setProposalJson(c.pasted);
        state->_importProposal();
        if (c.accepted) {
            EXPECT_EQ(en(state->notice()), QStringLiteral("Proposal imported; review it before approving"));
            EXPECT_FALSE(state->error().has_value());
            EXPECT_EQ(state->proposals().size(), before + 1);
            EXPECT_TRUE(state->proposalJson().isEmpty());
        } else {
            EXPECT_EQ(en(state->error()), QStringLiteral("The proposal JSON is not valid"));
            EXPECT_EQ(state->proposals().size(), before);
            // A refused answer stays in the field, so the pasted text is not lost; only a
            // successful import empties it.
            EXPECT_EQ(state->proposalJson(), c.pasted);
        }
    }
    // Newest first: the flat answer carried its own instruction.
    EXPECT_EQ(state->proposals()[0].instruction, QStringLiteral("x"));

    // Without an instruction of its own the answer takes the field's.
    state->setInstruction(QStringLiteral("  Renombra  "));
    state->setProposalJson(renameAnswer(R"({"changes":[%1]})"));
    state->_importProposal();
    // The proposal gets the trimmed text while the field keeps its blanks.
    EXPECT_EQ(state->proposals()[0].instruction, QStringLiteral("Renombra"));
    EXPECT_EQ(state->instruction(), QStringLiteral("  Renombra  "));

    // A change outside the set's scope is the core's refusal.
    state->setProposalJson(QStringLiteral(R"({"changes":[{"op":"remove_node","node_id":"%1"}]})")
                               .arg(editor->blueprint.nodes.last().id));
    state->_importProposal();
    EXPECT_TRUE(state->error().has_value());
    // The JSON is well formed and passes the reading step, so the error must differ from the one
    // for unreadable text. This relies on the demo's last block not being one of the first two,
    // which make up the set.
    EXPECT_NE(en(state->error()), QStringLiteral("The proposal JSON is not valid"));
}

TEST_F(FunctionSetsStateTest, ApprovalAppliesOnceAndStaleProposalsAreRefused) {
    createPagos();
    // Importing does not advance the blueprint, so both proposals rest on the same revision.
    // Approving one then leaves the other behind: made on 4, for example, with the blueprint now
    // on 5.
    for (int i = 0; i < 2; ++i) {
        state->setProposalJson(renameAnswer(R"({"changes":[%1]})"));
        state->_importProposal();
    }
    ASSERT_EQ(state->proposals().size(), 2);
    const qint64 revision = editor->blueprint.revision;
    state->_approve(state->proposals()[0]);
    EXPECT_EQ(en(state->notice()), QStringLiteral("Proposal approved · revision %1").arg(revision + 1));
    EXPECT_EQ(editor->blueprint.revision, revision + 1);
    EXPECT_EQ(editor->blueprint.nodes[0].name, QStringLiteral("Cobro"));
    // The approved result reaches the editor as a saved blueprint, so it must not count as an
    // unsaved edit.
    EXPECT_FALSE(editor->dirty);
    EXPECT_FALSE(state->busy());
    EXPECT_EQ(state->proposals()[0].status, ProposalStatus::applied);

    // The other proposal was made on the revision before.
    const FunctionSetProposal stale = state->proposals()[1];
    // Still listed as pending: the mismatch is reported when approval is tried, not through the
    // status.
    ASSERT_EQ(stale.status, ProposalStatus::pending);
    state->_approve(stale);
    EXPECT_EQ(en(state->error()),
              QStringLiteral("Stale proposal: it was generated on revision %1 and the Blueprint "
                             "is on %2. Prepare the context again.")
                  .arg(revision)
                  .arg(revision + 1));
    EXPECT_EQ(editor->blueprint.revision, revision + 1);
    EXPECT_FALSE(state->busy());

    // Rejecting does not depend on the revision, so a stale proposal can still be closed. The
    // result is read from the core, not from the state's own list.
    state->_reject(stale);
    EXPECT_EQ(en(state->notice()), QStringLiteral("Proposal rejected"));
    for (const FunctionSetProposal& listed : core->listFunctionSetProposals(state->set()->id)) {
        if (listed.id == stale.id) {
            EXPECT_EQ(listed.status, ProposalStatus::rejected);
        }
    }
}

TEST_F(FunctionSetsStateTest, UnsavedEditsBlockImportAndApprovalButNotRejection) {
    createPagos();
    state->setProposalJson(renameAnswer(R"({"changes":[%1]})"));
    state->_importProposal();
    ASSERT_EQ(state->proposals().size(), 1);
    editor->renameNode(editor->blueprint.nodes.last().id, QStringLiteral("Editado"));
    ASSERT_TRUE(editor->dirty);

    const QString saveFirst = QStringLiteral(
        "Save the Blueprint before importing or approving proposals: applying would replace unsaved "
        "changes.");
    // The same answer was accepted above, so only the unsaved edit can be behind this refusal.
    state->setProposalJson(renameAnswer(R"({"changes":[%1]})"));
    state->_importProposal();
    EXPECT_EQ(en(state->error()), saveFirst);
    state->_approve(state->proposals()[0]);
    EXPECT_EQ(en(state->error()), saveFirst);
    // One proposal means the import added nothing, pending means the approval was not carried out,
    // and the name "Editado" means the unsaved edit survived.
    EXPECT_EQ(core->listFunctionSetProposals(state->set()->id).size(), 1);
    EXPECT_EQ(core->listFunctionSetProposals(state->set()->id)[0].status, ProposalStatus::pending);
    EXPECT_EQ(editor->blueprint.nodes.last().name, QStringLiteral("Editado"));

    state->_reject(state->proposals()[0]);
    EXPECT_EQ(en(state->notice()), QStringLiteral("Proposal rejected"));
    // Rejection leaves the blueprint alone, so the edit is still there and still unsaved.
    EXPECT_TRUE(editor->dirty);
}

TEST_F(FunctionSetsStateTest, DeletingTheOnlySetLeavesNone) {
    createPagos();
    // A declined confirmation must still have named the set, and must leave it in place.
    host.confirm = false;
    state->_deleteSet();
    EXPECT_EQ(host.deleteAsked, QStringLiteral("Pagos"));
    EXPECT_TRUE(state->set().has_value());
    host.confirm = true;
    state->_deleteSet();
    EXPECT_FALSE(state->set().has_value());
    EXPECT_TRUE(state->sets().isEmpty());
    EXPECT_FALSE(editor->assistSet.has_value());
}

// The two helpers are static and work on the JSON alone, so this needs neither the fixture nor the
// core.
TEST(FunctionSetsChanges, LabelsAndTargets) {
    struct Case {
        const char* change;
        const char* label;
        const char* target;
    };
    // An added block shows its name, or its id when it has none. A connection with a missing end
    // shows "?" there, an unknown op serves as its own label, and an empty object gives empty
    // texts.
    const Case cases[] = {
        {R"({"op":"add_node","node":{"id":"n9","name":"Cobro"}})", "Add block", "Cobro"},
        {R"({"op":"add_node","node":{"id":"n9"}})", "Add block", "n9"},
        {R"({"op":"update_node","node_id":"n1"})", "Update block", "n1"},
        {R"({"op":"remove_node","node_id":"n1"})", "Remove block", "n1"},
        {R"({"op":"add_connection","connection":{"source":"a"}})", "Add connection", "a → ?"},
        {R"({"op":"update_connection","connection_id":"c1"})", "Update connection", "c1"},
        {R"({"op":"remove_connection","connection_id":"c1"})", "Remove connection", "c1"},
        {R"({"op":"merge","node_id":"n1"})", "merge", "n1"},
        {R"({})", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const Json change = Json::parse(c.change);
        // The expected texts are plain char strings and one holds an arrow, so they are decoded as
        // UTF-8 before comparing.
        EXPECT_EQ(FunctionSetsState::changeLabel(change).en, QString::fromUtf8(c.label));
        EXPECT_EQ(FunctionSetsState::changeTarget(change), QString::fromUtf8(c.target));
    }
    EXPECT_EQ(FunctionSetsState::changeLabel(Json::parse(R"({"op":"remove_node"})")).es,
              QStringLiteral("Quitar bloque"));
}

}  // namespace
}  // namespace vx::app
