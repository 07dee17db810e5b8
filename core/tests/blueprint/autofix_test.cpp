// The autofix plan: mechanical repairs for the issues that have one, a
// judgment with options for every other, in the order of the issues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/blueprint/autofix.h"
#include "domain/blueprint/blueprint_ops.h"

namespace vx {
namespace {

using json::Value;

Document document(const std::string& text) {
    return read_blueprint_document_value(Value::parse(text));
}

std::string plan_text(const std::string& text) {
    return json::write_compact_sorted(autofix_plan_to_value(plan_blueprint_autofix(document(text))));
}

// The changes and "code@at" of the judgments, for compact comparisons.
std::string changes_of(const AutofixPlan& plan) {
    return json::write_compact_sorted(Value(plan.changeset.changes));
}

// Keeps the order of the plan, so comparing with a list checks the order of the judgments as well
// as their codes.
std::vector<std::string> judged(const AutofixPlan& plan) {
    std::vector<std::string> out;
    for (const AutofixJudgment& judgment : plan.judgments)
        out.push_back(judgment.code + "@" + judgment.at);
    return out;
}

// Compared byte for byte, both inside the plan text and in the reply of the operation, so a change
// to the wording in the planner must be repeated here.
constexpr const char* kRationale = "autofix determinista: solo mecánica, cero semántica nueva";

// A plan with nothing to do still carries its rationale and a zero count. The second document is
// sound because the one flow connection touches both screens, so neither is isolated.
TEST(AutofixPlan, AnEmptyOrSoundDocumentGivesTheEmptyPlan) {
    const std::string empty = std::string(R"({"changeset":{"changes":[],"rationale":")") + kRationale +
                              R"("},"judgment_count":0,"judgments":[]})";
    EXPECT_EQ(plan_text("{}"), empty);
    EXPECT_EQ(plan_text(R"({"nodes":[{"id":"a","kind":"screen","name":"A","position":[0,0]},
                                     {"id":"b","kind":"screen","name":"B","position":[0,0]}],
                            "connections":[{"id":"c","source":"a","target":"b","kind":"flow"}]})"),
              empty);
}

// The suffix is the node count of the whole document, padded to two digits. The seven n nodes and
// x make 8, hence process_08 and data_08; further down, u and its 122 children make 123, which is
// written in full.
TEST(AutofixPlan, RenamesUseTheKindAndTheNodeCount) {
    // Seven nodes: both unnamed processes get the same name, one unnamed and
    // isolated node also gets its judgment.
    std::string nodes;
    // Only n0 and n1 are left unnamed; the others become N2 to N6.
    for (int i = 0; i < 7; ++i) {
        if (i != 0) nodes += ",";
        const std::string name = i < 2 ? "" : "N" + std::to_string(i);
        nodes += R"({"id":"n)" + std::to_string(i) + R"(","kind":"process","name":")" + name +
                 R"(","position":[0,0]})";
    }
    std::string connections;
    // Six links chain n0 to n6, so none of the seven is isolated and x stays the one node without
    // a connection.
    for (int i = 0; i < 6; ++i) {
        if (i != 0) connections += ",";
        connections += R"({"id":"c)" + std::to_string(i) + R"(","source":"n)" + std::to_string(i) +
                       R"(","target":"n)" + std::to_string(i + 1) + R"(","kind":"dependency"})";
    }
    const AutofixPlan plan =
        plan_blueprint_autofix(document(R"({"nodes":[)" + nodes + R"(,{"id":"x","kind":"data","name":" ",
            "position":[0,0]}],"connections":[)" +
                                        connections + "]}"));
    // The name of x is a single space, and it is renamed like the empty ones. Changes follow the
    // node order of the document.
    EXPECT_EQ(changes_of(plan), R"([{"name":"process_08","node_id":"n0","op":"update_node"},)"
                                R"({"name":"process_08","node_id":"n1","op":"update_node"},)"
                                R"({"name":"data_08","node_id":"x","op":"update_node"}])");
    // A renamed node gets no judgment for its name; what is left for x is the isolation, which has
    // no mechanical repair.
    EXPECT_EQ(judged(plan), (std::vector<std::string>{"isolated_node@x"}));

    std::string many = R"({"id":"u","kind":"decision","name":"","position":[0,0]})";
    for (int i = 0; i < 122; ++i)
        many += R"(,{"id":"m)" + std::to_string(i) +
                R"(","kind":"data","name":"M","position":[0,0],"parent_id":"u"})";
    const AutofixPlan large = plan_blueprint_autofix(document("{\"nodes\":[" + many + "]}"));
    // The first change is enough to check the number, so whatever else the plan says of the 122
    // children does not matter here.
    EXPECT_EQ(large.changeset.changes.at(0)["name"], "decision_123");
}

// A removal names a connection by id alone, so a second one for the same id would ask for the same
// thing again. Three connections therefore give two changes, one for loop and one for d.
TEST(AutofixPlan, RemovesBrokenConnectionsOncePerId) {
    // A self-connection from a missing node, then two connections sharing an
    // id that both point at a missing node.
    const AutofixPlan plan = plan_blueprint_autofix(document(R"({
        "nodes":[{"id":"a","kind":"screen","name":"A","position":[0,0]}],
        "connections":[{"id":"loop","source":"ghost","target":"ghost","kind":"flow"},
                       {"id":"d","source":"a","target":"gone","kind":"flow"},
                       {"id":"d","source":"a","target":"lost","kind":"data_flow"}]})"));
    EXPECT_EQ(changes_of(plan), R"([{"connection_id":"loop","op":"remove_connection"},)"
                                R"({"connection_id":"d","op":"remove_connection"}])");
    // The shared id is still reported as a judgment beside the removal. Node a is not judged
    // isolated, although both of its connections lead to missing nodes.
    EXPECT_EQ(judged(plan), (std::vector<std::string>{"duplicate_connection_id@d"}));
}

TEST(AutofixPlan, NoRenameOfANodeWhoseIdRepeats) {
    // update_node would rename the first node with the id, not the unnamed one.
    const AutofixPlan plan = plan_blueprint_autofix(document(R"({
        "nodes":[{"id":"a","kind":"screen","name":"A","position":[0,0]},
                 {"id":"a","kind":"process","name":"","position":[0,0]}],
        "connections":[{"id":"c","source":"a","target":"a","kind":"dependency"}]})"));
    // The self-connection is still removed: its own id is unique, even though the node id it names
    // is not.
    EXPECT_EQ(changes_of(plan), R"([{"connection_id":"c","op":"remove_connection"}])");
    EXPECT_EQ(judged(plan), (std::vector<std::string>{"duplicate_node_id@a", "empty_node_name@a"}));
    // An empty name normally has a repair and no judgment text of its own, so when the rename is
    // withheld it falls back to the general reason with no options.
    EXPECT_EQ(plan.judgments[1].why, "sin arreglo mecánico conocido");
    EXPECT_TRUE(plan.judgments[1].options.empty());
}

// One document raises five issues. The node that is its own parent gives two, b2 repeats the
// source, target and kind of b1 in spite of its label, b1 leaves a decision without a label, and
// the program of d calls a name that no node has.
TEST(AutofixPlan, JudgmentsCarryTheirTextsErrorsFirst) {
    const AutofixPlan plan = plan_blueprint_autofix(document(R"({
        "nodes":[{"id":"self","kind":"screen","name":"S","position":[0,0],"parent_id":"self"},
                 {"id":"d","kind":"decision","name":"D","position":[0,0],
                  "spec":{"pseudocode":{"statements":[{"op":"llamar","process":"Nada"}]}}},
                 {"id":"t","kind":"screen","name":"T","position":[0,0]}],
        "connections":[{"id":"b1","source":"d","target":"t","kind":"flow"},
                       {"id":"b2","source":"d","target":"t","kind":"flow","label":"Sí"}]})"));
    EXPECT_EQ(judged(plan),
              (std::vector<std::string>{"invalid_parent@self", "parent_cycle@self", "duplicate_connection@b2",
                                        "decision_branch_unlabeled@b1", "call_unknown_target@d"}));
    EXPECT_TRUE(plan.changeset.changes.empty());
    EXPECT_EQ(json::write_compact_sorted(autofix_judgment_to_value(plan.judgments[0])),
              R"({"at":"self","code":"invalid_parent","options":["subirlo a la raíz","cambiarle de padre",)"
              R"("dividir el nodo"],"why":"la jerarquía de contención está rota; reubicar el nodo es una )"
              R"(decisión de arquitectura"})");
    // Both parent issues share one explanation.
    EXPECT_EQ(plan.judgments[1].why, plan.judgments[0].why);
    // A code without a text of its own gets the general reason and an empty option list.
    EXPECT_EQ(plan.judgments[2].why, "sin arreglo mecánico conocido");
    EXPECT_TRUE(plan.judgments[2].options.empty());
    EXPECT_EQ(plan.judgments[3].options,
              (std::vector<std::string>{"proponer ramas con IA desde la spec", "etiquetar a mano",
                                        "convertir en proceso si no hay bifurcación real"}));
    EXPECT_EQ(plan.judgments[4].why, "el pseudocódigo llama a algo que no existe en el blueprint");
}

// The storage is built from a null pointer, so the operation has to answer from its payload alone.
TEST(AutofixPlan, OpReadsTheDocument) {
    Storage unused(nullptr);
    // Turns a CoreError into its text for comparison. Another exception type is not caught and
    // fails the test.
    const auto message = [&](const Value& payload) {
        try {
            op_blueprint_autofix_plan(unused, payload);
        } catch (const CoreError& error) {
            return error.text();
        }
        return std::string("no error");
    };
    // A missing document is an error, while the empty document object further down is valid and
    // gets a plan.
    EXPECT_EQ(message(Value::object()), "Falta el campo 'document'");
    EXPECT_EQ(message(Value{{"document", Value{{"nodes", Value::object()}}}}),
              "invalid document: invalid type: map, expected a sequence");
    const Value reply = op_blueprint_autofix_plan(unused, Value{{"document", Value::object()}});
    EXPECT_EQ(reply["changeset"]["rationale"], kRationale);
}

}  // namespace
}  // namespace vx
