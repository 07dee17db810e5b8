// Change sets: their reading, the six change kinds applied in memory, every
// per-change refusal, and preview and apply against a stored blueprint.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/blueprint/blueprint_ops.h"
#include "domain/blueprint/blueprint_store.h"
#include "domain/blueprint/changeset.h"
#include "domain/project/project_store.h"
#include "domain/store/storage.h"
#include "support/blueprint_builders.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

using json::Value;

using test::failure;
using test::link;
using test::node;

// root > a > b, and c on its own; root→a, a→b, b→c.
Blueprint tree() {
    Blueprint blueprint;
    blueprint.id = "bp";
    blueprint.nodes = {node("root", "Root", NodeKind::System), node("a", "A", NodeKind::Process, "root"),
                       node("b", "B", NodeKind::Process, "a"), node("c", "C", NodeKind::Screen)};
    // Node "a" starts with a description and properties, so an update test can tell a value that
    // was kept from one that was replaced or emptied.
    blueprint.nodes[1].description = "about a";
    // The update_node case sends {"p":2} and expects exactly that back. The two members here would
    // survive a merge, so their absence proves that properties are replaced as a whole.
    blueprint.nodes[1].properties = Value{{"keep", 1}, {"old", true}};
    blueprint.connections = {link("c1", "root", "a"), link("c2", "a", "b", ConnectionKind::Flow, "x"),
                             link("c3", "b", "c", ConnectionKind::DataFlow)};
    blueprint.connections[1].description = "a to b";
    return blueprint;
}

// Splices the text into an object, so the argument must be a complete JSON array. The rationale
// stays at its default; tests that need one set it afterwards.
ChangeSet changes(const std::string& list) {
    return read_changeset_value(Value::parse("{\"changes\":" + list + "}"));
}

// Renders each node as its id, with "<parent" appended when a parent is set: tree() gives "root",
// "a<root", "b<a", "c". Blueprint order is kept, so a comparison checks position and nesting at
// once.
std::vector<std::string> ids_of(const Blueprint& blueprint) {
    std::vector<std::string> out;
    for (const Node& n : blueprint.nodes)
        out.push_back(n.id + (n.parent_id ? "<" + *n.parent_id : ""));
    return out;
}

// Keeps order and repeats, so a test can see that a connection was appended with an id already in
// use.
std::vector<std::string> connection_ids(const Blueprint& blueprint) {
    std::vector<std::string> out;
    for (const Connection& c : blueprint.connections)
        out.push_back(c.id);
    return out;
}

TEST(ChangeSetRecord, ReadsObjectAndArrayFormsAndRefusesOtherShapes) {
    // The reader takes the elements of "changes" as they are, even a number or a string. Whether
    // an element is a usable change is decided only when it is applied.
    const ChangeSet both =
        read_changeset_value(Value::parse(R"({"rationale":"why","changes":[1,"x",{"op":"a"}]})"));
    EXPECT_EQ(both.rationale, "why");
    ASSERT_EQ(both.changes.size(), 3u);
    EXPECT_EQ(both.changes[1], Value("x"));
    // The array form is positional: rationale first, then changes. A missing tail takes its
    // default, so ["r"] equals a set with rationale "r" and no changes.
    EXPECT_EQ(read_changeset_value(Value::parse(R"(["r"])")), (ChangeSet{"r", {}}));
    // Unknown members are ignored and both known ones may be absent, so this object reads as an
    // empty change set.
    EXPECT_EQ(read_changeset_value(Value::parse(R"({"other":1})")), ChangeSet{});

    struct Case {
        const char* value;
        const char* message;
    };
    // An absent member takes its default, but a member present as null is refused. The positional
    // form has two places, so a third element is an error rather than being ignored.
    const Case cases[] = {
        {"5", "invalid type: integer `5`, expected struct ChangeSet"},
        {"null", "invalid type: null, expected struct ChangeSet"},
        {R"("text")", "invalid type: string \"text\", expected struct ChangeSet"},
        {R"({"rationale":null})", "invalid type: null, expected a string"},
        {R"({"changes":{}})", "invalid type: map, expected a sequence"},
        {R"({"changes":null})", "invalid type: null, expected a sequence"},
        {R"(["r",[],1])", "invalid length 3, expected fewer elements in array"},
    };
    for (const Case& c : cases) {
        // The ADD_FAILURE line is reached only if the reader accepts the value. An exception of
        // another type is not caught here and fails the test as well.
        try {
            read_changeset_value(Value::parse(c.value));
            ADD_FAILURE() << c.value;
        } catch (const json::DecodeError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.value;
        }
    }
}

TEST(ChangeSetRecord, WritesRationaleFirstAndReadsItsOwnTextBack) {
    const ChangeSet set = changes(R"([{"op":"remove_node","node_id":"a"},[1,2]])");
    ChangeSet named = set;
    named.rationale = "r";
    // Only the outer members have a fixed order. Inside a change the keys come out sorted: the
    // input had "op" first, the text has "node_id" first. The bare array [1,2] passes through
    // untouched.
    EXPECT_EQ(write_changeset_text(named),
              R"({"rationale":"r","changes":[{"node_id":"a","op":"remove_node"},[1,2]]})");
    EXPECT_EQ(read_changeset_text(write_changeset_text(named)), named);
    // The generic sorted writer puts "changes" before "rationale", so the rationale-first order
    // belongs to write_changeset_text and not to the value itself.
    EXPECT_EQ(json::write_compact_sorted(changeset_to_value(named)),
              R"({"changes":[{"node_id":"a","op":"remove_node"},[1,2]],"rationale":"r"})");
}

TEST(ChangeSetRecord, PayloadMemberMessages) {
    // An absent member has its own message. A member that is present but null goes on to the
    // change set reader instead, whose message comes back with the prefix "invalid changeset: ".
    EXPECT_EQ(failure([] { read_changeset_param(Value::object()); }).text(), "Missing 'changeset'");
    EXPECT_EQ(failure([] {
                  read_changeset_param(Value{{"changeset", 5}});
              }).text(),
              "invalid changeset: invalid type: integer `5`, expected struct ChangeSet");
    EXPECT_EQ(failure([] {
                  read_changeset_param(Value{{"changeset", nullptr}});
              }).text(),
              "invalid changeset: invalid type: null, expected struct ChangeSet");
}

// One row of the table below: the changes as JSON array text, and a check that runs on the
// blueprint after they were applied to a fresh tree().
struct ApplyCase {
    const char* name;
    const char* changes;
    std::function<void(const Blueprint&)> check;
};

TEST(ApplyChanges, EachKindChangesWhatItNames) {
    const ApplyCase cases[] = {
        {"add_node appends as read, unchecked",
         R"([{"op":"add_node","node":{"id":"a","kind":"data","name":"","position":[1,2],"parent_id":"ghost"}}])",
         [](const Blueprint& b) {
             // The new node repeats the id "a" and names a parent that does not exist, yet it is
             // appended. Applying in memory leaves such faults to validation, which is why preview
             // can report them as errors.
             EXPECT_EQ(ids_of(b), (std::vector<std::string>{"root", "a<root", "b<a", "c", "a<ghost"}));
             EXPECT_EQ(b.nodes.back().kind, NodeKind::Data);
             EXPECT_EQ(b.nodes.back().position, (Position{1, 2}));
         }},
        {"update_node members",
         R"([{"op":"update_node","node_id":"a","name":"New","kind":"module","properties":{"p":2},
              "position":{"x":3,"y":4},"parent_id":"c","extra":1}])",
         [](const Blueprint& b) {
             // Index 1 is "a" because tree() lists it second and an update does not move nodes.
             // The unknown member "extra" is ignored, and the description, which the change does
             // not name, keeps its old text.
             const Node& a = b.nodes[1];
             EXPECT_EQ(a.name, "New");
             EXPECT_EQ(a.kind, NodeKind::Module);
             EXPECT_EQ(a.properties, (Value{{"p", 2}}));
             EXPECT_EQ(a.position, (Position{3, 4}));
             EXPECT_EQ(a.parent_id, std::optional<std::string>("c"));
             EXPECT_EQ(a.description, "about a");
         }},
        {"update_node wrong types: name kept, description emptied, parent lifted",
         R"([{"op":"update_node","node_id":"a","name":7,"description":null,"parent_id":null}])",
         [](const Blueprint& b) {
             // Each member treats a wrong type in its own way: a name that is no string is
             // skipped, a description becomes empty, and a null parent_id takes the node out of
             // its container.
             EXPECT_EQ(b.nodes[1].name, "A");
             EXPECT_EQ(b.nodes[1].description, "");
             EXPECT_FALSE(b.nodes[1].parent_id);
         }},
        {"update_node empty strings are values",
         R"([{"op":"update_node","node_id":"a","name":"","parent_id":""}])",
         [](const Blueprint& b) {
             // An empty parent_id is stored as a present value, which differs from the null of the
             // previous case that clears the parent.
             EXPECT_EQ(b.nodes[1].name, "");
             EXPECT_EQ(b.nodes[1].parent_id, std::optional<std::string>(""));
         }},
        {"update_node changes the first of two with the id",
         R"([{"op":"add_node","node":{"id":"c","kind":"data","name":"Second","position":[0,0]}},
             {"op":"update_node","node_id":"c","name":"First"}])",
         [](const Blueprint& b) {
             // Changes run in order on the same blueprint, so the update already sees two nodes
             // called "c". Index 3 is the one from tree(), index 4 the appended one, and only the
             // first is renamed.
             EXPECT_EQ(b.nodes[3].name, "First");
             EXPECT_EQ(b.nodes[4].name, "Second");
         }},
        {"remove_node lifts direct children to its parent and drops its connections",
         R"([{"op":"remove_node","node_id":"a"}])",
         [](const Blueprint& b) {
             // "b" sat in "a" and moves up to "root", the parent of "a". The connections c1 (root
             // to a) and c2 (a to b) touch the removed node and go with it; c3 (b to c) stays.
             EXPECT_EQ(ids_of(b), (std::vector<std::string>{"root", "b<root", "c"}));
             EXPECT_EQ(connection_ids(b), (std::vector<std::string>{"c3"}));
         }},
        {"remove_node of a top-level container makes its children top-level, grandchildren stay",
         R"([{"op":"remove_node","node_id":"root"}])",
         [](const Blueprint& b) {
             // "root" has no parent to hand on, so "a" ends up with none, while "b" keeps "a" as
             // its parent because only direct children are moved. Of the connections, only c1
             // touched "root".
             EXPECT_EQ(ids_of(b), (std::vector<std::string>{"a", "b<a", "c"}));
             EXPECT_EQ(connection_ids(b), (std::vector<std::string>{"c2", "c3"}));
         }},
        {"remove_node removes every node with the id",
         R"([{"op":"add_node","node":{"id":"c","kind":"data","name":"Again","position":[0,0]}},
             {"op":"remove_node","node_id":"c"}])",
         [](const Blueprint& b) {
             // Removal takes both nodes called "c", whereas an update stops at the first match.
             EXPECT_EQ(ids_of(b), (std::vector<std::string>{"root", "a<root", "b<a"}));
         }},
        {"add_connection appends, unchecked",
         R"([{"op":"add_connection","connection":{"id":"c1","source":"x","target":"x","kind":"dependency"}}])",
         [](const Blueprint& b) {
             // The id c1 is now used twice, and both ends name "x", which is not a node. As with
             // add_node, nothing is checked at this point.
             EXPECT_EQ(connection_ids(b), (std::vector<std::string>{"c1", "c2", "c3", "c1"}));
             EXPECT_EQ(b.connections.back().kind, ConnectionKind::Dependency);
             EXPECT_FALSE(b.connections.back().label);
         }},
        {"update_connection members",
         R"([{"op":"update_connection","connection_id":"c1","kind":"data_flow","label":"","description":"d"}])",
         [](const Blueprint& b) {
             // A string label is stored even when empty, so it stays distinct from having no
             // label.
             EXPECT_EQ(b.connections[0].kind, ConnectionKind::DataFlow);
             EXPECT_EQ(b.connections[0].label, std::optional<std::string>(""));
             EXPECT_EQ(b.connections[0].description, "d");
         }},
        {"update_connection wrong types remove the label and empty the description",
         R"([{"op":"update_connection","connection_id":"c2","label":3,"description":false}])",
         [](const Blueprint& b) {
             // Any label that is not a string removes the label, and a description of the wrong
             // type is emptied. The ends of the connection are left alone.
             EXPECT_FALSE(b.connections[1].label);
             EXPECT_EQ(b.connections[1].description, "");
             EXPECT_EQ(b.connections[1].source, "a");
         }},
        {"remove_connection removes every connection with the id",
         R"([{"op":"add_connection","connection":{"id":"c3","source":"a","target":"c","kind":"flow"}},
             {"op":"remove_connection","connection_id":"c3"}])",
         [](const Blueprint& b) {
             EXPECT_EQ(connection_ids(b), (std::vector<std::string>{"c1", "c2"}));
         }},
    };
    // Every case gets its own tree(), so the indexes used in the checks hold whatever the earlier
    // cases did.
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Blueprint blueprint = tree();
        apply_changes_to_blueprint(blueprint, changes(c.changes));
        c.check(blueprint);
    }
}

TEST(ApplyChanges, EveryRefusalHasItsMessage) {
    struct Case {
        const char* change;
        ErrorKind kind;
        const char* message;
    };
    // A change that is malformed gives InvalidArgument; a well-formed one that names an absent
    // node or connection gives NotFound.
    const ErrorKind invalid = ErrorKind::InvalidArgument;
    const ErrorKind missing = ErrorKind::NotFound;
    // Op and kind names match exactly, case included: "Add_node" and "Process" are refused. An
    // unreadable kind, properties or position stops the change, unlike a name of the wrong type,
    // which is skipped. Those rows use the existing ids "a" and "c1", so the lookup succeeds and
    // the member check is what fails.
    const Case cases[] = {
        {R"("add_node")", invalid, "Change without 'op' field"},
        {R"({"node_id":"a"})", invalid, "Change without 'op' field"},
        {R"({"op":5})", invalid, "Change without 'op' field"},
        {R"({"op":"Add_node"})", invalid, "unknown change op: Add_node"},
        {R"({"op":"move_node"})", invalid, "unknown change op: move_node"},
        {R"({"op":"update_node"})", invalid, "Change requires the field 'node_id'"},
        {R"({"op":"remove_node","node_id":1})", invalid, "Change requires the field 'node_id'"},
        {R"({"op":"update_connection"})", invalid, "Change requires the field 'connection_id'"},
        {R"({"op":"remove_connection","connection_id":null})", invalid,
         "Change requires the field 'connection_id'"},
        {R"({"op":"add_node"})", invalid, "add_node requires 'node'"},
        {R"({"op":"add_node","node":{"id":"x"}})", invalid, "invalid node: missing field `kind`"},
        {R"({"op":"add_connection"})", invalid, "add_connection requires 'connection'"},
        {R"({"op":"add_connection","connection":5})", invalid,
         "invalid connection: invalid type: integer `5`, expected struct Connection"},
        {R"({"op":"update_node","node_id":"zz"})", missing, "Node not found: zz"},
        {R"({"op":"remove_node","node_id":"zz"})", missing, "Node not found: zz"},
        {R"({"op":"update_connection","connection_id":"zz"})", missing, "Connection not found: zz"},
        {R"({"op":"remove_connection","connection_id":"zz"})", missing, "Connection not found: zz"},
        {R"({"op":"update_node","node_id":"a","kind":"Process"})", invalid, "invalid kind"},
        {R"({"op":"update_connection","connection_id":"c1","kind":"flows"})", invalid, "invalid kind"},
        {R"({"op":"update_node","node_id":"a","properties":[]})", invalid, "invalid properties"},
        {R"({"op":"update_node","node_id":"a","position":[10]})", invalid, "invalid position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Blueprint blueprint = tree();
        // Each row holds a single change, wrapped here into a one-element array. failure() hands
        // back the error, so its kind and text can both be compared.
        const CoreError error = failure(
            [&] { apply_changes_to_blueprint(blueprint, changes(std::string("[") + c.change + "]")); });
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.text(), c.message);
    }
}

TEST(ApplyChanges, StopsAtTheFirstFailingChange) {
    Blueprint blueprint = tree();
    // The first removal succeeds, so the second no longer finds c1. The third has an unknown op
    // and would give another message, which shows that ops are checked as their turn comes and not
    // all beforehand.
    const CoreError error = failure([&] {
        apply_changes_to_blueprint(blueprint, changes(R"([{"op":"remove_connection","connection_id":"c1"},
            {"op":"remove_connection","connection_id":"c1"},{"op":"Bad"}])"));
    });
    EXPECT_EQ(error.text(), "Connection not found: c1");
}

// ---- against the store ----

class ChangeSetStore : public test::StoreTest {
protected:
    // Stores the shape of tree() as a new blueprint at revision 1. Creating the project and the
    // blueprint leaves two rows in change_history, the baseline that later tests compare with.
    void SetUp() override {
        const Project project = create_project(db(), "Project", "", "");
        Document document;
        const Blueprint shape = tree();
        document.nodes = shape.nodes;
        document.connections = shape.connections;
        document.metadata = Value{{"m", 1}};
        blueprint_ = create_blueprint(db(), project.id, "Flow", "about", document);
    }
    // Returns the first column of the queried row as text; the callers narrow their query to one
    // row with LIMIT 1.
    std::string text(const std::string& sql) {
        return db().query_row(sql, [](const Row& row) { return row.text(0); });
    }
    Value preview(const std::string& list) { return preview_changeset(db(), blueprint_.id, changes(list)); }

    // The blueprint as it was created, kept so that a test can compare it with what the store
    // holds later.
    Blueprint blueprint_;
};

TEST_F(ChangeSetStore, PreviewValidatesTheResultAndStoresNothing) {
    // The counts describe the blueprint after the change: four stored nodes plus one give 5, and
    // the three connections are untouched. The repeated id comes back as an error in the reply and
    // is not thrown.
    const Value duplicate =
        preview(R"([{"op":"add_node","node":{"id":"c","kind":"data","name":"D","position":[0,0]}}])");
    EXPECT_EQ(duplicate["ok"], false);
    EXPECT_EQ(duplicate["nodes"], 5);
    EXPECT_EQ(duplicate["connections"], 3);
    ASSERT_EQ(duplicate["errors"].size(), 1u);
    EXPECT_EQ(duplicate["errors"][0]["code"], "duplicate_node_id");

    // c3 is the only connection of "c", which has no children either, so removing it leaves the
    // node isolated. That is a warning, and warnings do not turn "ok" false.
    const Value warned = preview(R"([{"op":"remove_connection","connection_id":"c3"}])");
    EXPECT_EQ(json::write_compact_sorted(warned),
              R"({"connections":2,"error_count":0,"errors":[],"nodes":4,"ok":true,"warning_count":1,)"
              R"("warnings":[{"code":"isolated_node",)"
              R"("connection_id":null,"message":"The node has no connections or children","node_id":"c",)"
              R"("severity":"warning"}]})");

    EXPECT_EQ(preview("[]")["ok"], true);
    // After three previews the stored revision and the two history rows from SetUp are unchanged.
    EXPECT_EQ(count("SELECT revision FROM blueprints"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM change_history"), 2);
}

TEST_F(ChangeSetStore, ApplyStoresANewRevisionUnderTheChosenSummary) {
    struct Case {
        const char* summary;
        const char* rationale;
        const char* recorded;
    };
    // The first of summary and rationale that is not blank is recorded, otherwise a fixed text.
    // Blankness covers tabs and the no-break space, but the chosen text is not trimmed: "  why "
    // keeps its spaces.
    const Case cases[] = {
        {"Mine", "why", "Mine"},
        {" \t", "  why ", "  why "},
        {"", "\u00a0", "ChangeSet applied"},
    };
    std::int64_t revision = 1;
    for (const Case& c : cases) {
        // From the second round on the node is already called "Renamed", so the change alters
        // nothing, yet each apply still adds a revision: 2, 3, 4.
        ChangeSet set = changes(R"([{"op":"update_node","node_id":"c","name":"Renamed"}])");
        set.rationale = c.rationale;
        const Blueprint saved = apply_changeset(db(), blueprint_.id, set, c.summary);
        EXPECT_EQ(saved.revision, ++revision);
        // A change set carries only node and connection changes, so the name, description and
        // metadata must come from the stored blueprint. Losing them in the save would show here.
        EXPECT_EQ(saved.name, "Flow");
        EXPECT_EQ(saved.description, "about");
        EXPECT_EQ(saved.metadata, (Value{{"m", 1}}));
        // The summary is written to two tables, the change history and the blueprint's own
        // revisions, and both must hold the same text.
        EXPECT_EQ(text("SELECT summary FROM change_history ORDER BY id DESC LIMIT 1"), c.recorded);
        EXPECT_EQ(text("SELECT summary FROM blueprint_revisions ORDER BY revision DESC LIMIT 1"), c.recorded);
        EXPECT_EQ(load_blueprint(db(), blueprint_.id), saved);
    }
}

TEST_F(ChangeSetStore, ApplyIsForcedButRefusesRepeatedIds) {
    // Errors left by a change set are stored all the same.
    const Blueprint saved = apply_changeset(
        db(), blueprint_.id,
        changes(
            R"([{"op":"add_connection","connection":{"id":"c9","source":"a","target":"gone","kind":"flow"}}])"),
        "");
    EXPECT_EQ(saved.revision, 2);
    EXPECT_EQ(count("SELECT COUNT(1) FROM connections WHERE id='c9'"), 1);

    // A repeated id would break the rows' key: refused before anything is written.
    const char* repeats[] = {
        R"([{"op":"add_node","node":{"id":"c","kind":"data","name":"D","position":[0,0]}}])",
        R"([{"op":"add_connection","connection":{"id":"c1","source":"a","target":"c","kind":"flow"}}])",
    };
    // Paired by index with the repeats above: the first adds a second node "c", the second another
    // connection c1.
    const char* codes[] = {"duplicate_node_id", "duplicate_connection_id"};
    for (int i = 0; i < 2; ++i) {
        const CoreError error =
            failure([&] { apply_changeset(db(), blueprint_.id, changes(repeats[i]), "x"); });
        EXPECT_EQ(error.kind(), ErrorKind::ValidationFailed);
        // The stored blueprint still has c9 with its missing target, yet only the repeated id is
        // listed. The check made before a forced save therefore does not report the dangling
        // connection.
        ASSERT_EQ(error.issues().size(), 1u);
        EXPECT_EQ(error.issues()[0].code, codes[i]);
    }
    // Revision 2 and its row come from the forced save above; the two refused attempts added
    // nothing.
    EXPECT_EQ(count("SELECT revision FROM blueprints"), 2);
    EXPECT_EQ(count("SELECT COUNT(1) FROM blueprint_revisions"), 2);
}

TEST_F(ChangeSetStore, AFailingChangeLeavesNothingAnywhere) {
    // The first change is valid, the second fails and the third is never reached. The rename has
    // therefore already happened in memory when the error is thrown, and must not reach the store.
    const ChangeSet set = changes(R"([{"op":"update_node","node_id":"c","name":"Changed"},
        {"op":"remove_node","node_id":"zz"},{"op":"remove_node","node_id":"a"}])");
    // A change that cannot be applied makes preview throw. Only faults found by validating the
    // finished result are returned in its reply.
    EXPECT_EQ(failure([&] { preview_changeset(db(), blueprint_.id, set); }).text(), "Node not found: zz");
    EXPECT_EQ(failure([&] { apply_changeset(db(), blueprint_.id, set, "s"); }).text(), "Node not found: zz");
    EXPECT_EQ(load_blueprint(db(), blueprint_.id), blueprint_);
    EXPECT_EQ(count("SELECT COUNT(1) FROM change_history"), 2);
    // The same set would fail on "zz", but the unknown blueprint is reported, so the blueprint is
    // loaded before any change is applied.
    EXPECT_EQ(failure([&] { apply_changeset(db(), "nope", set, ""); }).text(), "Blueprint not found");
}

TEST_F(ChangeSetStore, OpsReadTheirPayloadInOrder) {
    // Each payload here has more than one possible complaint, and the message shows which check
    // runs first: the blueprint id, then the presence of the change set, then its content. The id
    // "nope" is not looked up until all of these pass.
    EXPECT_EQ(failure([&] {
                  op_changeset_preview(db(), Value{{"changeset", Value::object()}});
              }).text(),
              "Missing required field 'blueprint_id'");
    EXPECT_EQ(failure([&] {
                  op_blueprint_apply_changeset(db(), Value{{"blueprint_id", "nope"}});
              }).text(),
              "Missing 'changeset'");
    // The array form is read by position, so 1 lands on the rationale, which has to be a string.
    EXPECT_EQ(failure([&] {
                  op_blueprint_apply_changeset(
                      db(), Value{{"blueprint_id", "nope"}, {"changeset", Value::array({1, 2})}});
              }).text(),
              "invalid changeset: invalid type: integer `1`, expected a string");

    // A summary that is not a string counts as absent, so the rationale "r" is recorded. The set
    // has no changes and still produces revision 2.
    const Value reply = op_blueprint_apply_changeset(
        db(),
        Value{{"blueprint_id", blueprint_.id}, {"changeset", Value{{"rationale", "r"}}}, {"summary", 5}});
    EXPECT_EQ(reply["revision"], 2);
    EXPECT_EQ(text("SELECT summary FROM change_history ORDER BY id DESC LIMIT 1"), "r");
    const Value preview =
        op_changeset_preview(db(), Value{{"blueprint_id", blueprint_.id}, {"changeset", Value::object()}});
    EXPECT_EQ(preview["nodes"], 4);
}

}  // namespace
}  // namespace vx
