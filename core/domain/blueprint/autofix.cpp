/*
 * Turns the validation of a blueprint document into a plan that separates mechanical repairs from
 * decisions left to a person. Each issue the validator reports goes through one dispatcher, which
 * adds a change to the changeset, adds a judgment with a reason and options, or skips a removal
 * that is already planned. The document itself is only read, so nothing is repaired until a caller
 * applies the changeset. Lookups by node id, built before the issues are walked, decide whether a
 * rename would reach the right node. The remaining functions turn the plan and its judgments into
 * JSON for a reply.
 */
#include "domain/blueprint/autofix.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "domain/common/reply.h"

namespace vx {

namespace {

constexpr std::string_view kRationale = "autofix determinista: solo mecánica, cero semántica nueva";
constexpr std::string_view kNoKnownFix = "sin arreglo mecánico conocido";

// Holds views, not copies, so the texts must outlive the table; string literals do.
struct JudgmentText {
    std::string_view code;
    std::string_view why;
    std::vector<std::string_view> options;
};

// Built once, at the first call. Codes that call for the same decision share their texts, such as
// `invalid_parent` and `parent_cycle`.
const std::vector<JudgmentText>& judgment_texts() {
    static const std::vector<JudgmentText> texts = [] {
        const std::string_view hierarchy =
            "la jerarquía de contención está rota; reubicar el nodo es una decisión de arquitectura";
        const std::vector<std::string_view> hierarchy_options = {"subirlo a la raíz", "cambiarle de padre",
                                                                 "dividir el nodo"};
        const std::string_view branches =
            "falta definir la semántica de la bifurcación: qué camino existe y cómo se llama";
        const std::vector<std::string_view> branch_options = {
            "proponer ramas con IA desde la spec", "etiquetar a mano",
            "convertir en proceso si no hay bifurcación real"};
        return std::vector<JudgmentText>{
            {"duplicate_node_id",
             "renombrar un nodo duplicado exige decidir cuál conserva el id y reconectar sus flechas",
             {"unir los dos nodos", "renombrar el segundo y reconectar",
              "eliminar el duplicado si no tiene conexiones"}},
            {"duplicate_connection_id",
             "dos conexiones comparten el mismo id; el core no adivina cuál conservar",
             {"renombrar una en el editor", "eliminar la que sobre"}},
            {"invalid_parent", hierarchy, hierarchy_options},
            {"parent_cycle", hierarchy, hierarchy_options},
            {"decision_missing_branches", branches, branch_options},
            {"decision_branch_unlabeled", branches, branch_options},
            {"isolated_node",
             "el nodo no participa en ningún flujo: conectarlo o quitarlo cambia el alcance",
             {"proponer conexión con IA", "eliminar", "dejarlo como futuro con nota en la spec"}},
            {"call_unknown_target",
             "el pseudocódigo llama a algo que no existe en el blueprint",
             {"crear el nodo destino con IA", "corregir el nombre de la llamada",
              "marcar como externa (integración)"}},
        };
    }();
    return texts;
}

// A code without an entry in the table keeps the general sentence and an empty list of options, so
// a new validator code still yields a usable judgment.
AutofixJudgment make_judgment(const std::string& code, const std::string& at) {
    AutofixJudgment judgment{code, at, std::string(kNoKnownFix), {}};
    for (const JudgmentText& text : judgment_texts()) {
        if (text.code != code) continue;
        judgment.why = text.why;
        judgment.options.assign(text.options.begin(), text.options.end());
        break;
    }
    return judgment;
}

// The kind name, "_" and the node count with at least two digits.
std::string generated_name(NodeKind kind, std::size_t node_count) {
    std::string name = node_kind_to_value(kind).get<std::string>();
    name += '_';
    // 7 nodes give "_07", 12 give "_12" and 100 give "_100".
    if (node_count < 10) name += '0';
    name += std::to_string(node_count);
    return name;
}

}  // namespace

AutofixPlan plan_blueprint_autofix(const Document& document) {
    const ValidationReport report = validate_blueprint(document.nodes, document.connections);
    const std::size_t node_count = document.nodes.size();

    // How often each id appears, and the first node that bears it.
    std::unordered_map<std::string_view, std::size_t> id_count;
    // The keys of both maps are views into the ids of the document's nodes, so they hold only
    // while the document stays unchanged, as it does during this call.
    std::unordered_map<std::string_view, const Node*> first_node;
    for (const Node& node : document.nodes) {
        ++id_count[node.id];
        // `try_emplace` leaves an existing entry alone, so the first bearer of a repeated id is
        // kept; an assignment would keep the last.
        first_node.try_emplace(node.id, &node);
    }

    AutofixPlan plan;
    plan.changeset.rationale = kRationale;
    // One removal takes every connection with the id, so a second would fail.
    std::unordered_set<std::string> removed;

    const auto take = [&](const ValidationIssue& issue) {
        // The connection's id goes before the node's when an issue has both, and an issue with
        // neither is placed at the empty string.
        const std::string at = issue.connection_id ? *issue.connection_id : issue.node_id.value_or("");
        if (issue.code == "empty_node_name") {
            // update_node renames the first node with the id, which need not be
            // the unnamed one when the id repeats.
            const auto found = first_node.find(at);
            const Node* node = found == first_node.end() ? nullptr : found->second;
            // The null check must come first: it proves that the id is already a key, so
            // `operator[]` inserts nothing. An inserted key would be a view of the local `at`,
            // which ends with this call.
            if (node != nullptr && id_count[at] == 1) {
                plan.changeset.changes.push_back(
                    json::Value{{"op", "update_node"},
                                {"node_id", at},
                                {"name", generated_name(node->kind, node_count)}});
            } else {
                // A repeated or unknown id cannot be renamed by id alone, so it is left to a
                // person, with the general sentence, as the table has no entry for this code.
                plan.judgments.push_back(make_judgment(issue.code, at));
            }
            return;
        }
        if (issue.code == "self_connection" || issue.code == "dangling_connection") {
            // `second` is true only for the first insertion. If connection "c1" is reported both
            // as a self connection and as dangling, one removal is planned and the second report
            // adds nothing.
            if (removed.insert(at).second) {
                plan.changeset.changes.push_back(
                    json::Value{{"op", "remove_connection"}, {"connection_id", at}});
            }
            return;
        }
        plan.judgments.push_back(make_judgment(issue.code, at));
    };
    // Errors are taken before warnings, and this order is also the order of the changes and
    // judgments in the plan.
    for (const ValidationIssue& issue : report.errors)
        take(issue);
    for (const ValidationIssue& issue : report.warnings)
        take(issue);
    return plan;
}

json::Value autofix_judgment_to_value(const AutofixJudgment& judgment) {
    return json::to_value(judgment);
}

json::Value autofix_plan_to_value(const AutofixPlan& plan) {
    // One judgment an issue: listed within the bounds of a report's issues.
    json::Value judgments = listed_values(plan.judgments, autofix_judgment_to_value);
    json::Value reply = json::Value::object();
    reply["changeset"] = changeset_to_value(plan.changeset);
    reply["judgments"] = std::move(judgments);
    // Counted from the plan itself, so it gives the full number even where the listed judgments
    // are cut to their bounds.
    reply["judgment_count"] = plan.judgments.size();
    return reply;
}

}  // namespace vx
