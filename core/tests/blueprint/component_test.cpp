// Spec proposals (propose, approve, reject, each a new revision through the
// validated save) and the component context of one node.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "domain/blueprint/blueprint_ops.h"
#include "domain/blueprint/blueprint_store.h"
#include "domain/blueprint/changeset.h"
#include "domain/blueprint/component.h"
#include "domain/project/project_store.h"
#include "domain/pseudocode/pseudocode.h"
#include "domain/store/storage.h"
#include "support/blueprint_builders.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

using json::Value;

using test::failure;
using test::link;
using test::node;

class SpecOps : public test::StoreTest {
protected:
    // Builds one blueprint for all tests: "n1" has a validated spec with calls in its pseudocode,
    // one connection leaving it and one arriving. The other nodes have no spec and serve as call
    // targets or as nodes to propose on.
    void SetUp() override {
        project_ = create_project(db(), "Shop", "", "");

        Node comp = node("n1", "Comp", NodeKind::Component);
        comp.description = "the component";
        comp.spec = ComponentSpec{};
        comp.spec->status = SpecStatus::Validated;
        comp.spec->content.objective = "old";
        comp.spec->content.inputs = {DataPort{"in", "text", "given"}};
        // The calls cover each way a target can resolve: "Target" by name, "Comp" to the calling
        // node itself, "Nada" to no node at all, and two calls nested in the branches of a
        // condition.
        comp.spec->content.pseudocode.statements = {
            Llamar{"Target", {}, std::nullopt}, Llamar{"Comp", {}, std::nullopt},
            Llamar{"Nada", {}, std::nullopt},
            Si{"c", {Llamar{"Target", {}, std::nullopt}}, {Llamar{"Dup", {}, std::nullopt}}}};
        Document document;
        // "Target" is n2's name before it is n4's id; "Dup" names n5 first.
        document.nodes = {comp,
                          node("n2", "Target"),
                          node("n3", "Screen", NodeKind::Screen),
                          node("Target", "Other"),
                          node("n5", "Dup"),
                          node("n6", "Dup")};
        // From the view of n1, c1 is a dependency (n1 to n2) and c2 a dependent (n3 to n1).
        document.connections = {link("c1", "n1", "n2", ConnectionKind::Flow),
                                link("c2", "n3", "n1", ConnectionKind::DataFlow)};
        // These layers come back in the component context under "global" as the architecture.
        document.metadata = Value{{"layers", Value::array({"ui", "core"})}};
        blueprint_ = create_blueprint(db(), project_.id, "Map", "", document);
    }
    std::string last_summary() {
        return db().query_row("SELECT summary FROM change_history ORDER BY id DESC LIMIT 1",
                              [](const Row& row) { return row.text(0); });
    }
    // Reads from the store rather than from blueprint_, which stays as SetUp made it and goes
    // stale after the first save.
    std::int64_t revision() { return load_blueprint(db(), blueprint_.id).revision; }
    // Goes through the op with a payload, so the tests cover the reading of the payload as well as
    // the save.
    Value propose(const std::string& node_id, const Value& proposal) {
        return op_component_propose(
            db(), Value{{"blueprint_id", blueprint_.id}, {"node_id", node_id}, {"proposal", proposal}});
    }
    // Approve and reject take the same payload, so one helper serves both and the flag picks the
    // op.
    Value resolve(const std::string& node_id, bool approve) {
        const Value payload{{"blueprint_id", blueprint_.id}, {"node_id", node_id}};
        return approve ? op_component_approve_proposal(db(), payload)
                       : op_component_reject_proposal(db(), payload);
    }
    // The node must have a spec, since the optional is dereferenced unchecked. The result refers
    // into the blueprint passed in; with a temporary it is valid only until the end of that full
    // expression.
    const ComponentSpec& spec_of(const Blueprint& blueprint, std::size_t index) {
        return *blueprint.nodes.at(index).spec;
    }

    Project project_;
    Blueprint blueprint_;
};

TEST_F(SpecOps, ProposeTakesItsDefaultsFromThePayload) {
    struct Case {
        Value proposal;
        const char* author;
        const char* rationale;
        const char* objective;
    };
    // A proposal that is null or plain text is accepted and yields the defaults, and so do members
    // of the wrong type. An author that is a string is used as given, without falling back to
    // "agente".
    const Case cases[] = {
        {nullptr, "agente", "", ""},
        {"text", "agente", "", ""},
        {Value{{"author", 5}, {"rationale", 1}}, "agente", "", ""},
        {Value{{"author", ""}, {"rationale", "why"}, {"content", Value{{"objective", "new"}}}}, "", "why",
         "new"},
    };
    std::int64_t expected = 1;
    for (const Case& c : cases) {
        const Value reply = propose("n3", c.proposal);
        EXPECT_EQ(reply["revision"], ++expected);
        // n3 had no spec before, so proposing creates one as a draft. The proposed objective stays
        // inside "proposal", and the spec's own objective remains empty until an approval.
        const Value& spec = reply["nodes"][2]["spec"];
        EXPECT_EQ(spec["status"], "draft");
        EXPECT_EQ(spec["objective"], "");
        EXPECT_EQ(spec["proposal"]["author"], c.author);
        EXPECT_EQ(spec["proposal"]["rationale"], c.rationale);
        EXPECT_EQ(spec["proposal"]["content"]["objective"], c.objective);
        EXPECT_EQ(last_summary(), std::string("Proposal from ") + c.author);
    }
    // The last proposal replaced the earlier ones.
    EXPECT_EQ(spec_of(load_blueprint(db(), blueprint_.id), 2).proposal->rationale, "why");
}

TEST_F(SpecOps, ProposeRefusals) {
    struct Case {
        Value payload;
        const char* message;
    };
    // The rows also fix the order of the checks: both ids, the presence of the proposal, the
    // decoding of its content, then the blueprint and last the node. A content given as an array
    // is read by position, so 5 lands on a text field.
    const Case cases[] = {
        {Value{{"node_id", "n1"}, {"proposal", Value::object()}}, "Missing required field 'blueprint_id'"},
        {Value{{"blueprint_id", blueprint_.id}, {"node_id", 1}}, "Missing required field 'node_id'"},
        {Value{{"blueprint_id", blueprint_.id}, {"node_id", "n1"}}, "Falta 'proposal'"},
        {Value{{"blueprint_id", blueprint_.id}, {"node_id", "n1"}, {"proposal", Value{{"content", nullptr}}}},
         "invalid content: invalid type: null, expected struct SpecContent"},
        {Value{{"blueprint_id", blueprint_.id},
               {"node_id", "n1"},
               {"proposal", Value{{"content", Value::array({5})}}}},
         "invalid content: invalid type: integer `5`, expected a string"},
        {Value{{"blueprint_id", "nope"}, {"node_id", "n1"}, {"proposal", Value::object()}},
         "Blueprint not found"},
        {Value{{"blueprint_id", blueprint_.id}, {"node_id", "zz"}, {"proposal", Value::object()}},
         "Node not found: zz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { op_component_propose(db(), c.payload); }).text(), c.message);
    // Every refusal comes before the save, so the blueprint is still at its first revision.
    EXPECT_EQ(revision(), 1);
}

TEST_F(SpecOps, ApproveTakesTheContentAndRejectKeepsIt) {
    // The proposal names no inputs, while the stored spec has one called "in". That difference
    // shows below whether approval merges or replaces.
    propose("n1", Value{{"content", Value{{"objective", "proposed"}, {"mini_prompt", "m"}}}});
    const Value approved = resolve("n1", true);
    const Value& spec = approved["nodes"][0]["spec"];
    EXPECT_EQ(spec["status"], "accepted");
    EXPECT_EQ(spec["objective"], "proposed");
    // Approval replaces the whole content: the old input is gone because the proposal did not
    // repeat it.
    EXPECT_EQ(spec["inputs"], Value::array());
    EXPECT_TRUE(spec["proposal"].is_null());
    EXPECT_EQ(last_summary(), "Propuesta aprobada");

    const Blueprint before = load_blueprint(db(), blueprint_.id);
    propose("n1", Value{{"content", Value{{"objective", "again"}}}});
    const Value rejected = resolve("n1", false);
    EXPECT_EQ(last_summary(), "Propuesta rechazada");
    const Blueprint after = load_blueprint(db(), blueprint_.id);
    // The whole spec is compared, so rejecting must drop the proposal and leave both the content
    // and the "accepted" status as they were.
    EXPECT_EQ(spec_of(after, 0), spec_of(before, 0));
    // Proposing and rejecting each save once: revision 3 after the approval becomes 4 and then 5.
    EXPECT_EQ(rejected["revision"], before.revision + 2);
}

TEST_F(SpecOps, ResolveRefusals) {
    // n1 has a spec but nothing proposed, which is reported differently from n2, which has no spec
    // at all.
    const CoreError none = failure([&] { resolve("n1", true); });
    EXPECT_EQ(none.kind(), ErrorKind::NotFound);
    EXPECT_EQ(none.text(), "No hay propuesta pendiente");
    EXPECT_EQ(failure([&] { resolve("n2", false); }).text(), "The node has no specification");
    EXPECT_EQ(failure([&] { resolve("zz", true); }).text(), "Node not found: zz");
    EXPECT_EQ(revision(), 1);
}

TEST_F(SpecOps, ABlueprintWithErrorsRefusesSpecSaves) {
    // The proposal has to be stored while the blueprint is still valid. After the next step every
    // spec save is refused, and the approve and reject runs would have no proposal to resolve.
    propose("n1", Value::object());
    // A change set is saved even when it leaves errors, so it can put the missing target "gone"
    // into the store.
    apply_changeset(
        db(), blueprint_.id,
        read_changeset_value(Value::parse(
            R"({"changes":[{"op":"add_connection","connection":{"id":"d","source":"n1","target":"gone","kind":"flow"}}]})")),
        "");
    const std::int64_t stored = revision();
    // The bad connection belongs to n1, yet proposing on n2 is refused too: a spec save validates
    // the whole blueprint and not just the node it touches.
    for (const auto& run : {std::function<void()>([&] { propose("n2", Value::object()); }),
                            std::function<void()>([&] { resolve("n1", true); }),
                            std::function<void()>([&] { resolve("n1", false); })}) {
        const CoreError error = failure(run);
        EXPECT_EQ(error.kind(), ErrorKind::ValidationFailed);
        ASSERT_EQ(error.issues().size(), 1u);
        EXPECT_EQ(error.issues()[0].code, "dangling_connection");
    }
    EXPECT_EQ(revision(), stored);
}

TEST_F(SpecOps, ContextOfASpecifiedNode) {
    // Done before the forced change set, because a proposal goes through the validated save and
    // would be refused once the connection to itself is stored.
    propose("n1", Value{{"author", "ai"}, {"content", Value{{"objective", "p"}}}});
    // A connection to itself can only come from a forced change set.
    apply_changeset(
        db(), blueprint_.id,
        read_changeset_value(Value::parse(
            R"({"changes":[{"op":"add_connection","connection":{"id":"c3","source":"n1","target":"n1","kind":"dependency"}}]})")),
        "");
    const Blueprint blueprint = load_blueprint(db(), blueprint_.id);
    const Value context =
        op_component_context(db(), Value{{"blueprint_id", blueprint_.id}, {"node_id", "n1"}});
    const ComponentSpec& spec = spec_of(blueprint, 0);

    EXPECT_EQ(json::write_compact_sorted(context["node"]),
              R"({"description":"the component","id":"n1","kind":"component","name":"Comp"})");
    // The pending proposal does not leak into the spec: content and status are still the stored
    // ones, and the proposal is returned beside them.
    EXPECT_EQ(context["spec"], spec_content_to_value(spec.content));
    EXPECT_EQ(context["status"], "validated");
    EXPECT_EQ(context["proposal"], spec_proposal_to_value(spec.proposal));
    EXPECT_EQ(context["pseudocode_text"], render_pseudocode(spec.content.pseudocode.statements, "en"));
    EXPECT_EQ(context["interfaces"]["inputs"], data_ports_to_value(spec.content.inputs));
    EXPECT_EQ(context["interfaces"]["outputs"], Value::array());
    // Outgoing connections come first (c1, c3), then calls in the order of the pseudocode.
    // "Target" gives n2, since a name wins over the node whose id is "Target"; "Dup" gives n5, the
    // first of two with that name. "Nada" matches nothing and is left out, and the repeated call
    // to "Target" is listed twice.
    EXPECT_EQ(json::write_compact_sorted(context["dependencies"]),
              R"([{"kind":"flow","node_id":"n2","via":"conexion"},{"kind":"dependency","node_id":"n1",)"
              R"("via":"conexion"},{"node_id":"n2","via":"llamar"},{"node_id":"n1","via":"llamar"},)"
              R"({"node_id":"n2","via":"llamar"},{"node_id":"n5","via":"llamar"}])");
    // Dependents come from incoming connections only: c2 from n3 and c3 from n1 itself. The call
    // n1 makes to "Comp" adds no entry here.
    EXPECT_EQ(json::write_compact_sorted(context["dependents"]),
              R"([{"kind":"data_flow","node_id":"n3"},{"kind":"dependency","node_id":"n1"}])");
    EXPECT_EQ(json::write_compact_sorted(context["global"]),
              R"({"architecture":{"layers":["ui","core"]},"blueprint_id":")" + blueprint_.id +
                  R"(","blueprint_name":"Map","project_id":")" + project_.id + R"(","project_name":"Shop"})");
    // Reads only.
    EXPECT_EQ(revision(), 3);
}

TEST_F(SpecOps, ContextOfANodeWithoutSpec) {
    const Value context = build_component_context(db(), blueprint_.id, "n3");
    // A node without a spec gets the same shape as one with an empty draft, so a reader of the
    // context needs no special case for it.
    EXPECT_EQ(context["spec"], spec_content_to_value(SpecContent{}));
    EXPECT_EQ(context["status"], "draft");
    EXPECT_TRUE(context["proposal"].is_null());
    EXPECT_EQ(context["pseudocode_text"], "");
    EXPECT_EQ(json::write_compact_sorted(context["interfaces"]), R"({"inputs":[],"outputs":[]})");
    // c2 runs from n3 to n1, so it counts as a dependency here and as a dependent in the context
    // of n1.
    EXPECT_EQ(json::write_compact_sorted(context["dependencies"]),
              R"([{"kind":"data_flow","node_id":"n1","via":"conexion"}])");

    // The context builder words an unknown node differently from the proposal ops, which say "Node
    // not found: zz"; the kind is NotFound in both.
    const CoreError missing = failure([&] { build_component_context(db(), blueprint_.id, "zz"); });
    EXPECT_EQ(missing.kind(), ErrorKind::NotFound);
    EXPECT_EQ(missing.text(), "Nodo no encontrado: zz");
    EXPECT_EQ(failure([&] { build_component_context(db(), "", "n1"); }).text(), "Blueprint not found");
    EXPECT_EQ(failure([&] {
                  op_component_context(db(), Value{{"blueprint_id", blueprint_.id}});
              }).text(),
              "Missing required field 'node_id'");
}

}  // namespace
}  // namespace vx
