// Function-set node choice, the scope check of proposed change sets, the
// assistant context document and the reply forms of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "domain/demo/demo.h"
#include "domain/functionset/functionset.h"
#include "support/blueprint_builders.h"

namespace vx {
namespace {

using json::Value;

using test::failure;
using test::link;

// Every node here is of kind Process, so a case states only what it is about: id, name and parent.
// This helper hides test::node inside the namespace, which is why the call must stay qualified.
Node node(std::string id, std::string name, std::optional<std::string> parent = std::nullopt) {
    return test::node(std::move(id), std::move(name), NodeKind::Process, std::move(parent));
}

// A choice stands for its whole subtree, and what comes back is a list without repeats in the
// order of the blueprint, whatever order the ids were chosen in.
TEST(FunctionSetNodes, ExpandsChoicesToWholeSubtreesInBlueprintOrder) {
    Blueprint blueprint;
    // The leaf stands before its ancestors, so a walk from parent to child would give another
    // order than the expected one. x and y name each other as parent, so a walk up or down between
    // them has no natural end.
    blueprint.nodes = {node("leaf", "L", "mid"), node("top", "T"),    node("mid", "M", "top"),
                       node("other", "O"),       node("x", "X", "y"), node("y", "Y", "x")};
    struct Case {
        std::vector<std::string> chosen;
        std::vector<std::string> stored;
    };
    // "top" brings in "mid", which brings in "leaf"; the blueprint order then gives leaf, top,
    // mid. Choosing "leaf" twice and also by way of "mid" still stores it once. "other" before
    // "leaf" comes back as leaf, other.
    const Case cases[] = {
        {{"top"}, {"leaf", "top", "mid"}},
        {{"leaf", "mid", "leaf"}, {"leaf", "mid"}},
        {{"mid", "top"}, {"leaf", "top", "mid"}},
        {{"other", "leaf"}, {"leaf", "other"}},
        // Parent links in a cycle: each node of it is taken once.
        {{"x"}, {"x", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_function_set_nodes(blueprint, c.chosen), c.stored);

    // One unknown id fails the whole call although "top" exists. Of the two unknown ids only the
    // first, "ghost", is named.
    const CoreError unknown = failure([&] { check_function_set_nodes(blueprint, {"top", "ghost", "gone"}); });
    EXPECT_EQ(unknown.kind(), ErrorKind::NotFound);
    EXPECT_EQ(unknown.text(), "Node not found: ghost");
    // The empty choice is refused in the same way with and without nodes in the blueprint, so a
    // missing selection is not reported as a node that was not found.
    for (const Blueprint& any : {blueprint, Blueprint{}}) {
        const CoreError empty = failure([&] { check_function_set_nodes(any, {}); });
        EXPECT_EQ(empty.kind(), ErrorKind::InvalidArgument);
        EXPECT_EQ(empty.text(), "Select at least one node for the set");
    }
}

// s1 > s2 in the set, o1 outside; k1 inside, k2 across the border.
Blueprint scoped() {
    Blueprint blueprint;
    blueprint.nodes = {node("s1", "S1"), node("s2", "S2", "s1"), node("o1", "O1")};
    // One end outside is enough to put a connection outside the set: k2 starts at s1 but ends at
    // o1.
    blueprint.connections = {link("k1", "s1", "s2"), link("k2", "s1", "o1")};
    return blueprint;
}

// Runs a list of changes against the set {s1, s2} of scoped() and flattens each issue to one line,
// "code @node | message". The lines keep the order of the issues, so a case fixes their order as
// well as their content.
std::vector<std::string> scope_issues(const std::string& changes) {
    // Reading stays outside the try block. Ill-formed changes, such as an add_node without a node,
    // have to get through the reader and be reported by the check; an error from the reader would
    // escape this helper and fail the test.
    const ChangeSet set = read_changeset_value(Value::parse("{\"changes\":" + changes + "}"));
    try {
        check_set_changes(scoped(), {"s1", "s2"}, set);
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::ValidationFailed);
        std::vector<std::string> out;
        for (const ValidationIssue& issue : error.issues()) {
            EXPECT_EQ(issue.severity, IssueSeverity::Error);
            // Issues about connections carry no connection id of their own; the message is where
            // the connection is named.
            EXPECT_FALSE(issue.connection_id);
            // The "@" part is left out when the issue has no node id, so an expected line without
            // it also asserts that the id is absent.
            out.push_back(issue.code + (issue.node_id ? " @" + *issue.node_id : "") + " | " + issue.message);
        }
        return out;
    }
    // Reached when the check did not throw, which is how an accepted change set looks.
    return {};
}

// Node ids grow with the change set: n1 is added under s1, n2 under n1, and the later update of n1
// and removal of n2 raise nothing. Connection ids do not: kn is added and then updated in one set,
// yet is reported as not found, just like zz, which was never there.
TEST(FunctionSetScope, EveryRuleHasItsIssue) {
    using Lines = std::vector<std::string>;
    // The changes are kept as JSON text, so a case can hold shapes that typed changes could not
    // express, such as a number as node or a bare string as change.
    struct Case {
        const char* changes;
        Lines issues;
    };
    // An id of blanks counts as empty. A parent that is null or left out is accepted, for new
    // nodes and when s1 is detached. Moving o1 under o1 gives two issues, one for the node changed
    // and one for its new parent, and only the first carries a node id. Changes whose node id is
    // missing or is no text, and a connection that is no object, add no line. Operation names
    // match by exact case, and a name that is missing or no text is shown as empty.
    const Case cases[] = {
        {"[]", {}},
        {R"([{"op":"add_node"}])", {"invalid_add_node | add_node requires a valid node"}},
        {R"([{"op":"add_node","node":5}])", {"invalid_add_node | add_node requires a valid node"}},
        {R"([{"op":"add_node","node":{"id":" \t","kind":"data","name":"N","position":[0,0]}}])",
         {"empty_new_node_id | The new node needs an id"}},
        {R"([{"op":"add_node","node":{"id":"s1","kind":"data","name":"N","position":[0,0]}}])",
         {"node_already_exists @s1 | The new node already exists: s1"}},
        {R"([{"op":"add_node","node":{"id":"n1","kind":"data","name":"New","position":[0,0],"parent_id":"o1"}}])",
         {"outside_set_scope @n1 | Node \"New\" would end up outside the set (parent o1)"}},
        {R"([{"op":"add_node","node":{"id":"n1","kind":"data","name":"N","position":[0,0],"parent_id":"s1"}},
             {"op":"add_node","node":{"id":"n2","kind":"data","name":"N","position":[0,0],"parent_id":"n1"}},
             {"op":"add_node","node":{"id":"n3","kind":"data","name":"N","position":[0,0],"parent_id":null}},
             {"op":"update_node","node_id":"n1","name":"Renamed"},{"op":"remove_node","node_id":"n2"}])",
         {}},
        {R"([{"op":"update_node","node_id":"o1","parent_id":"o1"}])",
         {"outside_set_scope @o1 | Node o1 is not part of the set",
          "outside_set_scope | Node o1 as new parent is outside the set"}},
        {R"([{"op":"update_node","node_id":"s2","parent_id":"o1"},{"op":"update_node","node_id":"s1","parent_id":null}])",
         {"outside_set_scope | Node o1 as new parent is outside the set"}},
        {R"([{"op":"remove_node","node_id":"o1"},{"op":"remove_node"},{"op":"update_node","node_id":7}])",
         {"outside_set_scope @o1 | Node o1 is not part of the set"}},
        {R"([{"op":"add_connection","connection":{"id":"n","source":"s1","target":"o1","kind":"flow"}},
             {"op":"add_connection","connection":{"id":"m","source":"s2","target":"s1","kind":"flow"}},
             {"op":"add_connection","connection":"bad"}])",
         {"outside_set_scope | Connection s1 \u2192 o1 touches nodes outside the set"}},
        {R"([{"op":"remove_connection","connection_id":"k2"},{"op":"update_connection","connection_id":"k1"}])",
         {"outside_set_scope | Connection k2 touches nodes outside the set"}},
        {R"([{"op":"add_connection","connection":{"id":"kn","source":"s1","target":"s2","kind":"flow"}},
             {"op":"update_connection","connection_id":"kn"},{"op":"remove_connection","connection_id":"zz"}])",
         {"connection_not_found | Connection not found: kn",
          "connection_not_found | Connection not found: zz"}},
        {R"([{"op":"Add_node"},{"op":"delete"},{"node_id":"s1"},"add_node",{"op":3}])",
         {"unknown_change_op | Unknown operation: Add_node", "unknown_change_op | Unknown operation: delete",
          "unknown_change_op | Unknown operation: ", "unknown_change_op | Unknown operation: ",
          "unknown_change_op | Unknown operation: "}},
        // Pass 1 first, then pass 2, each in the order of the changes.
        {R"([{"op":"update_node","node_id":"o1"},
             {"op":"add_node","node":{"id":"s1","kind":"data","name":"Dup","position":[0,0],"parent_id":"o1"}},
             {"op":"add_node","node":{"id":"","kind":"data","name":"E","position":[0,0]}}])",
         {"node_already_exists @s1 | The new node already exists: s1",
          "empty_new_node_id | The new node needs an id",
          "outside_set_scope @o1 | Node o1 is not part of the set",
          "outside_set_scope @s1 | Node \"Dup\" would end up outside the set (parent o1)"}},
    };
    // In the last case the added s1 gets one issue from each pass: it already exists, and its
    // parent o1 is outside. The issue of o1 comes third although its change is the first, because
    // the scope of nodes belongs to the second pass.
    for (const Case& c : cases) {
        // The cases have no names, so the trace puts the JSON of the failing one into the report.
        SCOPED_TRACE(c.changes);
        EXPECT_EQ(scope_issues(c.changes), c.issues);
    }
}

// ---- context ----

const std::vector<std::string> kDemoSetIds = {"n-login", "n-auth",  "n-input",    "n-validate",
                                              "n-query", "n-check", "n-decision", "n-create-session"};

// Builds the stored record by hand, but takes the node ids from the same expansion that the first
// test covers.
FunctionSet demo_set(const Blueprint& blueprint) {
    FunctionSet set;
    set.id = kDemoFunctionSetId;
    set.blueprint_id = blueprint.id;
    set.name = "Inicio de sesión";
    set.description = "Pantalla de login, validación de credenciales y creación de sesión.";
    // Two chosen nodes become the eight of kDemoSetIds; the other six come in as their
    // descendants.
    set.node_ids = check_function_set_nodes(blueprint, {"n-login", "n-auth"});
    set.created_at = 5;
    set.updated_at = 6;
    return set;
}

// Keeps the order of the list, so comparisons made with it check order as well as membership.
std::vector<std::string> ids_in(const Value& list, const char* key) {
    std::vector<std::string> out;
    for (const Value& item : list)
        out.push_back(item[key].get<std::string>());
    return out;
}

TEST(FunctionSetContext, DocumentForTheDemoSet) {
    const Blueprint blueprint = build_demo_blueprint().blueprint;
    const FunctionSet set = demo_set(blueprint);
    // Checked before the document is built, because the later expectations on nodes, borders and
    // dependents all rest on these eight ids.
    EXPECT_EQ(set.node_ids, kDemoSetIds);
    const Value context = build_function_set_context(blueprint, set, "Sistema de autenticación");

    std::vector<std::string> keys;
    // Collecting all the keys also catches an added one, which looking up the known keys would
    // miss.
    for (const auto& [key, value] : context.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"blueprint", "boundary_connections", "dependents", "external_calls",
                                        "format", "instructions", "internal_connections", "limits", "nodes",
                                        "project", "set", "version"}));
    EXPECT_EQ(context["format"], "vermilux.functionset.context");
    // The type has a check of its own, since comparing with 1 need not tell an integer from a
    // floating 1.0, and the two are written differently.
    EXPECT_TRUE(context["version"].is_number_integer());
    EXPECT_EQ(context["version"], 1);
    // The whole text is fixed, so any change of wording shows here. The set name, the blueprint
    // name and the revision are filled in from the arguments.
    EXPECT_EQ(
        context["instructions"],
        "You are a functional design assistant inside Vermilux. Propose an adjustment for the set \"Inicio "
        "de sesión\" of the Blueprint \"Flujo de autenticación\" (revision 1) only.\n"
        "Rules:\n"
        "1. Do not modify nodes or connections outside the set; external dependencies are context only.\n"
        "2. Use stable ids to modify or remove. New nodes need a unique id (uuid v4) and a parent_id inside "
        "the set or null.\n"
        "3. Allowed operations: add_node, update_node, remove_node, add_connection, update_connection, "
        "remove_connection.\n"
        "4. Return only this JSON: {\"instruction\":\"…\",\"author\":\"…\",\"rationale\":\"…\","
        "\"changeset\":{\"rationale\":\"…\",\"changes\":[…]}}.\n"
        "5. If the adjustment requires touching logic outside the set, explain it in rationale and do not "
        "include it in changes.");
    // Comparing the sorted text covers keys, values and number forms at once. The header names the
    // blueprint without its nodes; those of the set follow in a list of their own.
    EXPECT_EQ(json::write_compact_sorted(context["blueprint"]),
              R"({"id":"00000000-0000-4000-8000-0000000000d1","name":"Flujo de autenticación","revision":1,)"
              R"("schema_version":1})");
    EXPECT_EQ(json::write_compact_sorted(context["project"]), R"({"name":"Sistema de autenticación"})");
    EXPECT_EQ(json::write_compact_sorted(context["limits"]),
              R"({"external_edits":"forbidden; report them in rationale",)"
              R"("scope":"only nodes of the set or new nodes inside it"})");
    EXPECT_EQ(context["set"], function_set_to_value(set));
    EXPECT_EQ(ids_in(context["nodes"], "id"), kDemoSetIds);
    // Position 7 is the last id of the set, n-create-session, which sits at position 12 in the
    // blueprint. Nodes of the set are given in full form, unlike the outside nodes further down.
    EXPECT_EQ(context["nodes"][7], node_to_value(blueprint.nodes[12]));
    // A connection belongs here when both its ends are in the set.
    EXPECT_EQ(ids_in(context["internal_connections"], "id"),
              (std::vector<std::string>{"c-login-auth", "k-input-validate", "k-validate-query",
                                        "k-query-check", "k-check-decision", "k-decision-session"}));

    std::vector<std::string> boundary;
    // The direction is told from the side of the set: the connection from n-open to the login is
    // incoming, the one to the dashboard outgoing. Joining the three parts makes one line of each
    // entry, so a mismatch is easy to read.
    for (const Value& entry : context["boundary_connections"]) {
        boundary.push_back(entry["connection"]["id"].get<std::string>() + " " +
                           entry["direction"].get<std::string>() + " " +
                           entry["external_node"]["id"].get<std::string>());
    }
    EXPECT_EQ(boundary, (std::vector<std::string>{
                            "c-open-login incoming n-open", "c-auth-dashboard outgoing n-dashboard",
                            "c-auth-error outgoing n-error", "c-users-auth incoming n-users",
                            "c-auth-session outgoing n-session", "k-users-query incoming n-users",
                            "k-decision-error outgoing n-error", "k-session-create outgoing n-session"}));
    // An outside node is cut down to id, kind and name, enough to recognise it without offering
    // its content for change.
    EXPECT_EQ(json::write_compact_sorted(context["boundary_connections"][0]["external_node"]),
              R"({"id":"n-open","kind":"input","name":"Usuario abre la aplicación"})");
    // The one call, to "Crear sesión", leads into the set.
    EXPECT_EQ(context["external_calls"], Value::array());
    // Eight border connections lead to five dependents: n-users, n-session and n-error are each on
    // two of them but listed once. Targets of outgoing connections count too, such as n-dashboard.
    // The order is not that in which the border list first meets them.
    EXPECT_EQ(ids_in(context["dependents"], "node_id"),
              (std::vector<std::string>{"n-open", "n-users", "n-session", "n-dashboard", "n-error"}));
    EXPECT_EQ(
        json::write_compact_sorted(context["dependents"][0]),
        R"({"name":"Usuario abre la aplicación","node_id":"n-open","reason":"Has connections with the set"})");
}

// Makes a node whose pseudocode is one call per given name, in that order. Calls go by node name
// and not by id, so "Out" is meant to find the node with id "out".
Node caller(std::string id, std::string name, std::vector<std::string> calls) {
    Node n = node(std::move(id), std::move(name));
    // The spec is optional and has to be filled before the loop reaches through it.
    n.spec = ComponentSpec{};
    for (std::string& call : calls)
        n.spec->content.pseudocode.statements.push_back(Llamar{std::move(call), {}, std::nullopt});
    return n;
}

TEST(FunctionSetContext, BorderCallsAndDependents) {
    Blueprint blueprint;
    blueprint.name = "B";
    blueprint.revision = 12;
    // "in" calls a member of the set, an outside node twice and a name that no node has. "out" is
    // called from the set without calling back, which does not make it a dependent; "fan" calls
    // into the set and so is one.
    blueprint.nodes = {caller("in", "Inside", {"Peer", "Out", "Out", "Nowhere"}), node("peer", "Peer"),
                       node("out", "Out"), caller("fan", "Fan", {"Nothing", "Inside"}), node("far", "Far")};
    // "self" has both ends on one member and is internal. "far-out" joins two outside nodes, so it
    // is in neither list and "far" does not become a dependent. "in-ghost" ends at an id the
    // blueprint does not have.
    blueprint.connections = {link("self", "in", "in"), link("fan-in", "fan", "in"),
                             link("far-out", "far", "out"), link("in-ghost", "in", "ghost")};
    FunctionSet set;
    set.name = "Set";
    // "removed" stands for a stored id whose node is gone from the blueprint. It is passed over,
    // and the other two are still described.
    set.node_ids = {"in", "peer", "removed"};
    const Value context = build_function_set_context(blueprint, set, "P");

    EXPECT_EQ(ids_in(context["nodes"], "id"), (std::vector<std::string>{"in", "peer"}));
    EXPECT_EQ(ids_in(context["internal_connections"], "id"), (std::vector<std::string>{"self"}));
    // An ASSERT, because the next lines index the second entry and must not run on a shorter list.
    ASSERT_EQ(context["boundary_connections"].size(), 2u);
    EXPECT_EQ(context["boundary_connections"][1]["direction"], "outgoing");
    // The connection to "ghost" still counts as crossing the border, with null in place of the
    // node that cannot be found.
    EXPECT_TRUE(context["boundary_connections"][1]["external_node"].is_null());
    // Four calls give three entries. "Peer" drops out because it leads to a member, "Out" is
    // listed once per call, and "Nowhere" stays with a null id because no node carries that name.
    EXPECT_EQ(json::write_compact_sorted(context["external_calls"]),
              R"([{"from_node_id":"in","from_node_name":"Inside","internal":false,"resolved_node_id":"out",)"
              R"("target":"Out"},{"from_node_id":"in","from_node_name":"Inside","internal":false,)"
              R"("resolved_node_id":"out","target":"Out"},{"from_node_id":"in","from_node_name":"Inside",)"
              R"("internal":false,"resolved_node_id":null,"target":"Nowhere"}])");
    // The call names the reason even though "fan" is connected too.
    EXPECT_EQ(json::write_compact_sorted(context["dependents"]),
              R"([{"name":"Fan","node_id":"fan","reason":"Calls \"Inside\" from the set"}])");
    const std::string instructions = context["instructions"].get<std::string>();
    // With start position 0, rfind can match only at the very beginning, so this tests the prefix
    // without searching the rest of the text.
    EXPECT_EQ(instructions.rfind("You are a functional design assistant inside Vermilux. Propose an "
                                 "adjustment for the set \"Set\" of "
                                 "the Blueprint \"B\" (revision 12) only.\nRules:\n1. ",
                                 0),
              0u);
    // Seven lines, the request, "Rules:" and five rules, make six breaks, so the text does not end
    // in a newline.
    EXPECT_EQ(std::ranges::count(instructions, '\n'), 6);

    // A set that has lost all its nodes still gets a document, with empty lists and neither null
    // nor an error.
    set.node_ids = {"removed"};
    const Value empty = build_function_set_context(blueprint, set, "P");
    EXPECT_EQ(empty["nodes"], Value::array());
    EXPECT_EQ(empty["external_calls"], Value::array());
    EXPECT_EQ(empty["boundary_connections"], Value::array());
}

// ---- reply forms ----

TEST(FunctionSetRecords, RepliesListTheirKeysSorted) {
    // The two times differ, so swapping them would show. The empty description and the empty id
    // list are written out and not dropped.
    FunctionSet set{"id", "bp", "Name", "", {}, 1, 2};
    EXPECT_EQ(json::write_compact_sorted(function_set_reply_to_value(set)),
              R"({"blueprint_id":"bp","created_at":1,"description":"","id":"id","name":"Name","node_ids":[],)"
              R"("updated_at":2})");
    // The summary gives the number of nodes in place of their ids, and leaves out the blueprint id
    // and the creation time.
    EXPECT_EQ(json::write_compact_sorted(function_set_summary_to_value({{"id", "Name", "d", 3, 4}})),
              R"([{"description":"d","id":"id","name":"Name","node_count":3,"updated_at":4}])");
    // A fresh proposal is pending, and its applied revision is written as null, so the key is
    // there in every state shown. The rationale of the change set and that of the proposal are
    // separate: setting "r" on the first leaves the second empty.
    FunctionSetProposal proposal;
    proposal.id = "p";
    proposal.changeset.rationale = "r";
    EXPECT_EQ(json::write_compact_sorted(function_set_proposal_to_value(proposal)),
              R"({"applied_revision":null,"author":"","base_revision":0,"blueprint_id":"",)"
              R"("changeset":{"changes":[],"rationale":"r"},"created_at":0,"functionset_id":"","id":"p",)"
              R"("instruction":"","rationale":"","status":"pending"})");
    proposal.status = ProposalStatus::Applied;
    proposal.applied_revision = 7;
    const Value applied = function_set_proposal_to_value(proposal);
    EXPECT_EQ(applied["status"], "applied");
    EXPECT_EQ(applied["applied_revision"], 7);
}

// The words are stored and exchanged as text, so reading them allows no other case, no surrounding
// blanks and no empty word.
TEST(FunctionSetRecords, StatusWordsAreExact) {
    EXPECT_EQ(proposal_status_visitor("pending"), ProposalStatus::Pending);
    EXPECT_EQ(proposal_status_visitor("applied"), ProposalStatus::Applied);
    EXPECT_EQ(proposal_status_visitor("rejected"), ProposalStatus::Rejected);
    for (const char* word : {"Applied", " applied", ""}) {
        try {
            proposal_status_visitor(word);
            // Reached when a wrong word was accepted. It records the failure without leaving the
            // loop, so the remaining words are still tried.
            ADD_FAILURE() << word;
        } catch (const json::DecodeError& error) {
            // The refused word is quoted unchanged between the backticks, so the empty word leaves
            // two of them side by side.
            EXPECT_EQ(std::string(error.what()), std::string("unknown variant `") + word +
                                                     "`, expected one of `pending`, `applied`, `rejected`");
        }
    }
}

}  // namespace
}  // namespace vx
