// The function-set store, the proposal store and the proposal ops: what each
// writes, in which order it refuses, and that a refusal writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/blueprint/blueprint_store.h"
#include "domain/blueprint/changeset.h"
#include "domain/functionset/functionset.h"
#include "domain/functionset/functionset_ops.h"
#include "domain/functionset/functionset_store.h"
#include "domain/project/project_store.h"
#include "domain/store/history.h"
#include "domain/store/storage.h"
#include "support/blueprint_builders.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

using json::Value;

using test::failure;
using test::link;

// The name is derived from the id, so node a starts out as "Node a" and a rename can be told from
// it.
Node store_node(const std::string& id, NodeKind kind, std::optional<std::string> parent = std::nullopt) {
    return test::node(id, "Node " + id, kind, std::move(parent));
}

// Each test starts with one project and one blueprint at revision 1, which already account for two
// history entries. The helpers propose, approve and reject go through the ops with JSON payloads,
// as a caller would.
class FunctionSetStore : public test::StoreTest {
protected:
    void SetUp() override {
        project_ = create_project(db(), "Project", "", "");
        // sys > a, b; out beside it.
        Document document;
        // The order matters: a sits at index 1, where the approval test looks for the renamed
        // node. The node out has no parent and stays outside the subtree of sys, which gives the
        // scope checks an id that exists but is not in the set.
        document.nodes = {store_node("sys", NodeKind::System), store_node("a", NodeKind::Process, "sys"),
                          store_node("b", NodeKind::Process, "sys"), store_node("out", NodeKind::Screen)};
        document.connections = {link("ab", "a", "b"), link("bo", "b", "out"), link("so", "sys", "out")};
        blueprint_ = create_blueprint(db(), project_.id, "Flow", "", document);
    }
    // "action|revision|summary" of every history entry after the first `skip`.
    std::vector<std::string> history(int skip = 0) {
        std::vector<std::string> out;
        for (std::string& line : db().query_all(
                 "SELECT action||'|'||coalesce(revision,'-')||'|'||summary FROM change_history ORDER BY id",
                 [](const Row& row) { return row.text(0); })) {
            // Counts down while entries are being dropped: with skip 2 the tests see 2 and 1 and
            // continue, and the third entry finds 0 and is kept. Going negative afterwards does no
            // harm.
            if (skip-- > 0) continue;
            out.push_back(std::move(line));
        }
        return out;
    }
    // Selects sys alone, but the stored set is sys, a, b, because children are taken along.
    FunctionSet make_set(const std::string& name = "Core") {
        return create_function_set(db(), blueprint_.id, name, "d", {"sys"});
    }
    // extra supplies the optional members such as author, rationale or instruction; functionset_id
    // and changeset are overwritten here. The changeset has a rationale of its own, "cs why",
    // which the default checks rely on.
    Value propose(const FunctionSet& set, const std::string& changes, Value extra = Value::object()) {
        extra["functionset_id"] = set.id;
        extra["changeset"] = Value{{"rationale", "cs why"}, {"changes", Value::parse(changes)}};
        return op_functionset_propose(db(), extra);
    }
    Value approve(const std::string& id) {
        return op_functionset_approve_proposal(db(), Value{{"proposal_id", id}});
    }
    Value reject(const std::string& id) {
        return op_functionset_reject_proposal(db(), Value{{"proposal_id", id}});
    }
    // Everything an approval could write.
    std::string written() {
        // Joins the blueprint revision, the number of revision rows, the number of history entries
        // and the number of pending proposals. Equal strings before and after a refused call show
        // that none of these moved; node contents are not part of it.
        return std::to_string(load_blueprint(db(), blueprint_.id).revision) + "/" +
               std::to_string(count("SELECT COUNT(1) FROM blueprint_revisions")) + "/" +
               std::to_string(count("SELECT COUNT(1) FROM change_history")) + "/" +
               std::to_string(count("SELECT COUNT(1) FROM functionset_proposals WHERE status='pending'"));
    }

    Project project_;
    Blueprint blueprint_;
};

// Touches node a, which is in the set made by make_set but drops out once a test narrows the set
// to b.
constexpr const char* kRename = R"([{"op":"update_node","node_id":"a","name":"Renamed"}])";

// The name is trimmed while the description keeps its trailing space. Node a is both selected and
// a child of sys, yet it is stored once.
TEST_F(FunctionSetStore, CreateTrimsTheNameAndStoresTheSubtree) {
    const FunctionSet set = create_function_set(db(), blueprint_.id, "  Core \t", "free text ", {"sys", "a"});
    EXPECT_EQ(set.name, "Core");
    EXPECT_EQ(set.description, "free text ");
    EXPECT_EQ(set.node_ids, (std::vector<std::string>{"sys", "a", "b"}));
    EXPECT_EQ(set.created_at, set.updated_at);
    EXPECT_EQ(load_function_set(db(), set.id), set);
    // Skips the two entries written by SetUp, for the project and the blueprint.
    EXPECT_EQ(history(2), (std::vector<std::string>{"functionset.create|1|Function set \"Core\" created"}));

    struct Case {
        std::string blueprint;
        std::string name;
        std::vector<std::string> nodes;
        const char* message;
    };
    // The rows fix the order of the checks by being wrong in more than one way. The first has an
    // unknown blueprint, a blank name and no nodes, and the blueprint is reported; the second has
    // a blank name and no nodes, and the name is reported.
    const Case cases[] = {
        {"nope", " ", {}, "Blueprint not found"},
        {blueprint_.id, " \u3000", {}, "The function set needs a name"},
        {blueprint_.id, "N", {}, "Select at least one node for the set"},
        {blueprint_.id, "N", {"a", "ghost"}, "Node not found: ghost"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { create_function_set(db(), c.blueprint, c.name, "", c.nodes); }).text(),
                  c.message);
    // Counts the set created at the top, so the four refused calls stored nothing.
    EXPECT_EQ(count("SELECT COUNT(1) FROM function_sets"), 1);
}

// The op works with members that may be absent, and absent means unchanged. A successful update
// also refreshes the time the listing is sorted by.
TEST_F(FunctionSetStore, UpdateKeepsWhatIsAbsentAndMovesTheSetFirst) {
    const FunctionSet first = make_set("First");
    const FunctionSet second = make_set("Second");
    // Both sets may be created within one millisecond, so the first is pushed back in time to make
    // the order certain.
    db().execute("UPDATE function_sets SET updated_at=1 WHERE id=?1", first.id);
    EXPECT_EQ(list_function_sets(db(), blueprint_.id).front().id, second.id);

    // The name 5 is not a string and counts as absent, so "First" stays while the description is
    // replaced.
    const Value updated =
        op_functionset_update(db(), Value{{"functionset_id", first.id}, {"name", 5}, {"description", "new"}});
    EXPECT_EQ(updated["name"], "First");
    EXPECT_EQ(updated["description"], "new");
    EXPECT_EQ(updated["node_ids"], Value::array({"sys", "a", "b"}));
    const std::vector<FunctionSetSummary> listed = list_function_sets(db(), blueprint_.id);
    EXPECT_EQ(listed.front().id, first.id);
    EXPECT_EQ(listed.front().node_count, 3);
    EXPECT_EQ(history().back(), "functionset.update|1|Function set \"First\" updated");

    // A new node list replaces the old one instead of being merged with it. Node b has no
    // children, so the set shrinks to b alone.
    const FunctionSet narrowed =
        update_function_set(db(), first.id, "  Narrow ", std::nullopt, std::vector<std::string>{"b"});
    EXPECT_EQ(narrowed.name, "Narrow");
    EXPECT_EQ(narrowed.node_ids, (std::vector<std::string>{"b"}));

    const std::int64_t entries = count("SELECT COUNT(1) FROM change_history");
    EXPECT_EQ(
        failure([&] {
            // A present but empty list is not the same as an absent one: it asks for a set without
            // nodes and is refused.
            op_functionset_update(db(), Value{{"functionset_id", first.id}, {"node_ids", Value::array()}});
        }).text(),
        "Select at least one node for the set");
    EXPECT_EQ(failure([&] { update_function_set(db(), first.id, " ", std::nullopt, std::nullopt); }).text(),
              "The function set needs a name");
    EXPECT_EQ(
        failure([&] { update_function_set(db(), "nope", std::nullopt, std::nullopt, std::nullopt); }).text(),
        "Function set not found");
    EXPECT_EQ(load_function_set(db(), first.id), narrowed);
    EXPECT_EQ(count("SELECT COUNT(1) FROM change_history"), entries);
    // An unknown blueprint lists as empty, in contrast to an unknown set, which is an error.
    EXPECT_EQ(list_function_sets(db(), "nope"), std::vector<FunctionSetSummary>{});
}

// A stored list that is no JSON, holds a non-string, is not an array or has text after it reads as
// no nodes, without an error. The count in the listing has to agree with the loaded set.
TEST_F(FunctionSetStore, AnUnreadableNodeListReadsEmpty) {
    const FunctionSet set = make_set();
    for (const char* stored : {"not json", "[1]", "{}", "[\"a\"] x"}) {
        db().execute("UPDATE function_sets SET node_ids_json=?2 WHERE id=?1", set.id, stored);
        EXPECT_TRUE(load_function_set(db(), set.id).node_ids.empty()) << stored;
        EXPECT_EQ(list_function_sets(db(), blueprint_.id).at(0).node_count, 0);
    }
    // White space around the JSON is allowed, so trailing text is told apart from a trailing
    // newline.
    db().execute("UPDATE function_sets SET node_ids_json=?2 WHERE id=?1", set.id, " [\"a\"] \n");
    EXPECT_EQ(load_function_set(db(), set.id).node_ids, (std::vector<std::string>{"a"}));
}

TEST_F(FunctionSetStore, DeleteTakesTheProposalsAlong) {
    const FunctionSet set = make_set();
    propose(set, kRename);
    // The op answers null, and its history entry has no revision, unlike those for creating and
    // updating a set.
    EXPECT_TRUE(op_functionset_delete(db(), Value{{"functionset_id", set.id}}).is_null());
    EXPECT_EQ(count("SELECT COUNT(1) FROM functionset_proposals"), 0);
    EXPECT_EQ(history().back(), "functionset.delete|-|Function set \"Core\" deleted");
    EXPECT_EQ(failure([&] {
                  op_functionset_get(db(), Value{{"functionset_id", set.id}});
              }).text(),
              "Function set not found");
}

// The defaults differ in kind. A blank author falls back to agent, while an empty rationale is
// kept as given; null or a non-string rationale falls back to the one in the changeset.
TEST_F(FunctionSetStore, ProposeStoresAPendingProposalWithItsDefaults) {
    const FunctionSet set = make_set();
    struct Case {
        Value extra;
        const char* author;
        const char* rationale;
    };
    const Case cases[] = {
        {Value::object(), "agent", "cs why"},
        {Value{{"author", ""}, {"rationale", ""}}, "agent", ""},
        {Value{{"author", " \t\n"}, {"rationale", nullptr}}, "agent", "cs why"},
        {Value{{"author", " Ana "}, {"rationale", 4}, {"instruction", "do it"}}, " Ana ", "cs why"},
    };
    for (const Case& c : cases) {
        const Value reply = propose(set, kRename, c.extra);
        // The blank test does not trim what it stores: " Ana " keeps its spaces.
        EXPECT_EQ(reply["author"], c.author);
        EXPECT_EQ(reply["rationale"], c.rationale);
        EXPECT_EQ(reply["status"], "pending");
        EXPECT_TRUE(reply["applied_revision"].is_null());
        EXPECT_EQ(reply["base_revision"], 1);
        EXPECT_EQ(reply["changeset"]["rationale"], "cs why");
        // Reloading the proposal must give the reply again, so the answer holds nothing that was
        // not stored.
        EXPECT_EQ(
            function_set_proposal_to_value(load_function_set_proposal(db(), reply["id"].get<std::string>())),
            reply);
    }
    // The doubled spaces come from the untrimmed author and are intended in the expected text.
    EXPECT_EQ(history().back(), "functionset.propose|1|Proposal from  Ana  for the function set");
    // Two orders meet in the stored text: the changeset puts rationale before changes, while the
    // members inside a change are sorted, so op moves from first to last. The four proposals carry
    // the same changeset, so it does not matter which row is read.
    EXPECT_EQ(db().query_row("SELECT changeset_json FROM functionset_proposals LIMIT 1",
                             [](const Row& row) { return row.text(0); }),
              R"({"rationale":"cs why","changes":[{"name":"Renamed","node_id":"a","op":"update_node"}]})");
}

// The set is looked up before the changeset: the first payload lacks both and the set is reported.
// An explicit null counts as present and fails on reading, with a message other than the one for a
// missing member.
TEST_F(FunctionSetStore, ProposeRefusesBeforeStoring) {
    const FunctionSet set = make_set();
    EXPECT_EQ(failure([&] {
                  op_functionset_propose(db(), Value{{"functionset_id", "nope"}});
              }).text(),
              "Function set not found");
    EXPECT_EQ(failure([&] {
                  op_functionset_propose(db(), Value{{"functionset_id", set.id}});
              }).text(),
              "Missing 'changeset'");
    EXPECT_EQ(failure([&] {
                  op_functionset_propose(db(), Value{{"functionset_id", set.id}, {"changeset", nullptr}});
              }).text(),
              "invalid changeset: invalid type: null, expected struct ChangeSet");
    // The id out is taken by a node outside the set. Adding it again is refused when proposing,
    // with an issue code, and not left to the approval.
    const CoreError scope = failure([&] {
        propose(set, R"([{"op":"add_node","node":{"id":"out","kind":"data","name":"X","position":[0,0]}}])");
    });
    EXPECT_EQ(scope.kind(), ErrorKind::ValidationFailed);
    EXPECT_EQ(scope.issues().at(0).code, "node_already_exists");
    EXPECT_EQ(count("SELECT COUNT(1) FROM functionset_proposals"), 0);
}

TEST_F(FunctionSetStore, ListsNewestFirstWithinTheLimit) {
    const FunctionSet set = make_set();
    std::vector<std::string> ids;
    ids.reserve(5);
    for (int i = 0; i < 5; ++i)
        ids.push_back(propose(set, "[]")["id"].get<std::string>());
    // Same millisecond: the greater id first.
    db().execute("UPDATE functionset_proposals SET created_at=7");
    std::vector<std::string> sorted = ids;
    std::ranges::sort(sorted, std::greater<>());
    // A null limit leaves the member out of the payload, so one helper covers both a given and an
    // absent limit.
    const auto listed = [&](const Value& limit) {
        Value payload{{"functionset_id", set.id}};
        if (!limit.is_null()) payload["limit"] = limit;
        std::vector<std::string> out;
        for (const Value& item : op_functionset_list_proposals(db(), payload))
            out.push_back(item["id"].get<std::string>());
        return out;
    };
    // 2 cuts the list to the two greatest ids. With -1 the list is not cut, and the string "2" is
    // not read as a number, so it gives the default as an absent limit does.
    EXPECT_EQ(listed(2), (std::vector<std::string>{sorted[0], sorted[1]}));
    EXPECT_EQ(listed(-1), sorted);
    EXPECT_EQ(listed("2"), sorted);
    EXPECT_EQ(listed(nullptr), sorted);
    EXPECT_TRUE(list_function_set_proposals(db(), "nope", 50).empty());
}

// Follows an approval through its effects: the blueprint rises to revision 2, the proposal becomes
// applied with that revision, and a snapshot is kept under it.
TEST_F(FunctionSetStore, ApprovalAppliesOnceAndRecordsThreeEntries) {
    const FunctionSet set = make_set();
    const std::string id = propose(set, kRename)["id"].get<std::string>();
    const Value reply = approve(id);
    EXPECT_EQ(reply["blueprint"]["revision"], 2);
    EXPECT_EQ(reply["blueprint"]["nodes"][1]["name"], "Renamed");
    EXPECT_EQ(reply["proposal"]["status"], "applied");
    EXPECT_EQ(reply["proposal"]["applied_revision"], reply["blueprint"]["revision"]);
    EXPECT_EQ(reply["blueprint"], blueprint_to_value(load_blueprint(db(), blueprint_.id)));
    // Skips three entries: project, blueprint and set creation. The proposal is logged at revision
    // 1, the revision it was based on, and the save and the approval at 2.
    EXPECT_EQ(history(3),
              (std::vector<std::string>{"functionset.propose|1|Proposal from agent for the function set",
                                        "blueprint.save|2|Assisted adjustment \u00b7 Core",
                                        "functionset.apply|2|Proposal approved for \"Core\""}));
    EXPECT_EQ(db().query_row("SELECT summary FROM blueprint_revisions WHERE revision=2",
                             [](const Row& row) { return row.text(0); }),
              "Assisted adjustment \u00b7 Core");
    EXPECT_EQ(load_blueprint_version(db(), blueprint_.id, 2), load_blueprint(db(), blueprint_.id));

    // Two lambdas have different types, so both are wrapped in std::function to form one list. A
    // resolved proposal refuses approval and rejection alike.
    for (const auto& again :
         {std::function<void()>([&] { approve(id); }), std::function<void()>([&] { reject(id); })}) {
        const CoreError error = failure(again);
        EXPECT_EQ(error.kind(), ErrorKind::InvalidArgument);
        EXPECT_EQ(error.text(), "The proposal was already resolved");
    }
    EXPECT_EQ(failure([&] { approve("nope"); }).text(), "Proposal not found");
}

TEST_F(FunctionSetStore, AStaleProposalIsRefusedButCanBeRejected) {
    const FunctionSet set = make_set();
    const std::string id = propose(set, kRename)["id"].get<std::string>();
    // An empty changeset still raises the revision from 1 to 2, which is enough to make the
    // proposal stale although no node changed.
    apply_changeset(db(), blueprint_.id, ChangeSet{}, "elsewhere");
    const std::string before = written();
    EXPECT_EQ(failure([&] { approve(id); }).text(),
              "Stale proposal: it was generated on revision 1 and the Blueprint is on 2. Prepare the context "
              "again.");
    EXPECT_EQ(written(), before);

    // Rejecting does not compare revisions, so a stale proposal can still be closed. The history
    // entry carries the current revision 2, not the base revision 1.
    const Value rejected = reject(id);
    EXPECT_EQ(rejected["status"], "rejected");
    EXPECT_TRUE(rejected["applied_revision"].is_null());
    EXPECT_EQ(history().back(), "functionset.reject|2|Proposal rejected for \"Core\"");
    EXPECT_EQ(failure([&] { reject(id); }).text(), "The proposal was already resolved");
}

// Node a belonged to the set when the change was proposed and no longer does at approval. The
// scope check therefore has to run again at that point, against the set as stored then.
TEST_F(FunctionSetStore, ApprovalChecksTheSetAsItIsNow) {
    const FunctionSet set = make_set();
    const std::string id = propose(set, kRename)["id"].get<std::string>();
    update_function_set(db(), set.id, std::nullopt, std::nullopt, std::vector<std::string>{"b"});
    const std::string before = written();
    const CoreError error = failure([&] { approve(id); });
    EXPECT_EQ(error.kind(), ErrorKind::ValidationFailed);
    EXPECT_EQ(error.issues().at(0).message, "Node a is not part of the set");
    EXPECT_EQ(written(), before);

    // A change the scope lets through but the apply refuses writes nothing either.
    const std::string lacking = propose(set, R"([{"op":"update_node"}])")["id"].get<std::string>();
    // Taken anew because storing the second proposal has itself added a pending row and a history
    // entry.
    const std::string pending = written();
    EXPECT_EQ(failure([&] { approve(lacking); }).text(), "Change requires the field 'node_id'");
    EXPECT_EQ(written(), pending);
}

// The trigger fails the history insert that closes an approval or a rejection, after the other
// writes have been made. Those must be rolled back, so each op needs one transaction around its
// whole work.
TEST_F(FunctionSetStore, ApprovalAndRejectionAreAllOrNothing) {
    const FunctionSet set = make_set();
    const std::string first = propose(set, kRename)["id"].get<std::string>();
    const std::string second = propose(set, "[]")["id"].get<std::string>();
    const std::string before = written();
    // The last write of each op fails.
    db().exec_batch(
        "CREATE TRIGGER refuse AFTER INSERT ON change_history WHEN NEW.action IN "
        "('functionset.apply','functionset.reject') BEGIN SELECT RAISE(ABORT,'refused'); END;");
    for (const auto& run :
         {std::function<void()>([&] { approve(first); }), std::function<void()>([&] { reject(second); })}) {
        const CoreError error = failure(run);
        EXPECT_EQ(error.kind(), ErrorKind::StorageError);
        EXPECT_EQ(written(), before);
    }
    // written() counts rows and does not look into nodes, so the rename is checked for separately.
    EXPECT_EQ(count("SELECT COUNT(1) FROM nodes WHERE name='Renamed'"), 0);

    db().exec_batch("DROP TRIGGER refuse");
    // The failed attempt left the proposal pending, so the same id can be approved once the
    // trigger is gone.
    EXPECT_EQ(approve(first)["proposal"]["status"], "applied");
}

// Overwrites one stored proposal with a series of contents. Reading must not fail on them, since
// that would block the whole listing; the proposal is flagged instead, and approval checks the
// flag.
TEST_F(FunctionSetStore, ProposalsThatDoNotReadBackAreListedButNotApplied) {
    const FunctionSet set = make_set();
    const std::string id = propose(set, kRename)["id"].get<std::string>();
    struct Case {
        const char* changeset;
        const char* status;
        bool clean;
        std::size_t changes;
    };
    // Reading back is about form, not meaning: an unknown op and an extra member are accepted in
    // the first row. A repeated key or text after the closing brace is not. Status spelling is
    // exact, so neither "Applied" nor " pending" is recognised.
    const Case cases[] = {
        {R"({"rationale":"r","changes":[{"op":"x"}],"base_revision":4})", "pending", true, 1},
        {"not json", "pending", false, 0},
        {R"({"changes":[],"changes":[]})", "pending", false, 0},
        {R"({"rationale":"r","changes":[]} x)", "pending", false, 0},
        {"{}", "Applied", false, 0},
        {"{}", " pending", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changeset);
        db().execute("UPDATE functionset_proposals SET changeset_json=?2, status=?3 WHERE id=?1", id,
                     c.changeset, c.status);
        const FunctionSetProposal read = list_function_set_proposals(db(), set.id, 50).at(0);
        // An unrecognised status falls back to Pending, so the status alone does not tell whether
        // a proposal can be approved; read_cleanly must be looked at too.
        EXPECT_EQ(read.status, ProposalStatus::Pending);
        EXPECT_EQ(read.read_cleanly, c.clean);
        EXPECT_EQ(read.changeset.changes.size(), c.changes);
        if (!c.clean) {
            EXPECT_EQ(read.changeset.rationale, "");
            const std::string before = written();
            EXPECT_EQ(failure([&] { approve(id); }).text(),
                      "The stored proposal could not be read back; it cannot be approved");
            EXPECT_EQ(written(), before);
        }
    }
    // The row still holds the last case, with a changeset and status that did not read cleanly.
    // Rejection works regardless, which leaves a way to close such a proposal.
    EXPECT_EQ(reject(id)["status"], "rejected");
}

}  // namespace
}  // namespace vx
