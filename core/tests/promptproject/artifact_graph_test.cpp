/*
 * Turns prompt project documents into a graph of their artifacts and asks which artifacts a change
 * to one of them would reach. A document is read from JSON, its nodes and edges are built in a
 * fixed sequence of steps, and the impact search then follows the edges backwards from a target.
 * Node ids have the form kind:key and join the parts, so much of what is tested is how a key is
 * chosen, trimmed or left as written. The order of the edges matters beyond display: it decides
 * which reason an artifact is listed with.
 */
#include "domain/promptproject/promptproject_graph.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/promptproject/promptproject.h"
#include "json/json.h"

namespace vx {
namespace {

// Goes through the document reader, so members left out of the JSON have the values the reader
// gives them.
PromptProject graph_document_from(const char* text) {
    return read_prompt_project_value(json::parse_text(text));
}

TEST(ArtifactGraphTest, EmptyDocumentHasNoGraph) {
    EXPECT_EQ(prompt_project_graph(PromptProject{}), json::parse_text(R"({"nodes":[],"edges":[]})"));
}

// Every step of the graph once, with the node rule at work: process:p1 is made
// by a requirement's link before the process is reached and keeps the label
// p1; task:t-2 keeps the bare id a component's link gave it.
TEST(ArtifactGraphTest, NodesInByteOrderAndEdgesInStepOrder) {
    // Links are trimmed around the colon, so "skill: s-1 " reaches skill:s-1, while one without a
    // colon or with a blank kind gives nothing. An artifact's link to itself is dropped, as is
    // t-1's dependency on itself. A blank code falls back to the id, giving requirement:r-2. The
    // input "cliente" differs in case from the entity and adds no edge; neither do the key
    // "Foreign" and the blank requirement of tc-2. But tc-1 names r-1 where the requirement is
    // keyed FR-001, so a second node requirement:r-1 appears.
    const PromptProject document = graph_document_from(R"({
      "requirements": [
        {"id": "r-1", "code": "FR-001", "title": "Alta",
         "links": ["process:p1", "requirement:FR-001", "sin dos puntos", " : vacío", "skill: s-1 "]},
        {"id": "r-2", "code": " ", "title": "Baja"}],
      "processes": [{"id": "p1", "name": "Registrar", "inputs": ["Pedido", "cliente"], "outputs": ["Pedido"],
                     "links": ["entity:Pedido"]}],
      "data_model": {
        "entities": [
          {"name": "Pedido", "fields": [{"key": "foreign", "references": "Cliente.id"},
                                        {"key": "Foreign", "references": "X.id"},
                                        {"key": "foreign", "references": "sinpunto"}]},
          {"name": "Cliente"}],
        "relations": [{"kind": "1-n", "from": "", "to": "Pedido"}]},
      "testing": {"cases": [{"id": "tc-1", "title": "Prueba", "requirement": "r-1"},
                            {"id": "tc-2", "title": "Otra", "requirement": " "}]},
      "mockups": [{"mockup_id": "m-1", "name": "Inicio"}],
      "diagrams": [{"id": "g-1", "title": "Mapa", "nodes": [{"id": "n-1", "label": "Caja", "links": ["mockup:m-1"]}]}],
      "components": [{"id": "c-1", "name": "Pagos", "links": ["task:t-2"],
                      "apis": [{"id": "a-1", "method": "GET", "path": "/cobros", "links": ["requirement:FR-001"]}]}],
      "tasks": [{"id": "t-1", "title": "Base", "depends_on": ["t-1", "t-2"], "requirements": ["FR-001"],
                 "tests": ["tc-1"], "components": ["c-1"], "links": ["mockup:m-1"]},
                {"id": "t-2", "title": "Dos"}]
    })");
    // Nodes are sorted by the bytes of their ids, capitals before small letters, so
    // requirement:FR-001 precedes requirement:r-1. Edges keep the order of the walk: requirements,
    // processes, entities, relations, tests, diagrams, components with their APIs, tasks. Repeats
    // stay: Pedido is both input and output of p1 and gives two equal io edges. A reason quotes
    // the link as written, blanks included.
    const json::Value expected = json::parse_text(R"({
      "nodes": [
        {"id": "api:c-1/a-1", "kind": "api", "label": "GET /cobros"},
        {"id": "component:c-1", "kind": "component", "label": "Pagos"},
        {"id": "diagram:g-1", "kind": "diagram", "label": "Mapa"},
        {"id": "entity:", "kind": "entity", "label": ""},
        {"id": "entity:Cliente", "kind": "entity", "label": "Cliente"},
        {"id": "entity:Pedido", "kind": "entity", "label": "Pedido"},
        {"id": "mockup:m-1", "kind": "mockup", "label": "Inicio"},
        {"id": "process:p1", "kind": "process", "label": "p1"},
        {"id": "requirement:FR-001", "kind": "requirement", "label": "Alta"},
        {"id": "requirement:r-1", "kind": "requirement", "label": "r-1"},
        {"id": "requirement:r-2", "kind": "requirement", "label": "Baja"},
        {"id": "skill:s-1", "kind": "skill", "label": "s-1"},
        {"id": "task:t-1", "kind": "task", "label": "Base"},
        {"id": "task:t-2", "kind": "task", "label": "t-2"},
        {"id": "test:tc-1", "kind": "test", "label": "Prueba"},
        {"id": "test:tc-2", "kind": "test", "label": "Otra"}],
      "edges": [
        {"from": "requirement:FR-001", "to": "process:p1", "kind": "links", "reason": "«FR-001» cita «process:p1»"},
        {"from": "requirement:FR-001", "to": "skill:s-1", "kind": "links", "reason": "«FR-001» cita «skill: s-1 »"},
        {"from": "process:p1", "to": "entity:Pedido", "kind": "io", "reason": "«Registrar» lee/escribe «Pedido»"},
        {"from": "process:p1", "to": "entity:Pedido", "kind": "io", "reason": "«Registrar» lee/escribe «Pedido»"},
        {"from": "process:p1", "to": "entity:Pedido", "kind": "links", "reason": "«Registrar» cita «entity:Pedido»"},
        {"from": "entity:Pedido", "to": "entity:Cliente", "kind": "foreign-key",
         "reason": "«Pedido» tiene clave foránea hacia «Cliente»"},
        {"from": "entity:", "to": "entity:Pedido", "kind": "relation", "reason": "relación 1-n declarada"},
        {"from": "test:tc-1", "to": "requirement:r-1", "kind": "covered-by", "reason": "la prueba «tc-1» verifica «r-1»"},
        {"from": "diagram:g-1", "to": "mockup:m-1", "kind": "links",
         "reason": "el nodo «Caja» del diagrama «Mapa» cita «mockup:m-1»"},
        {"from": "component:c-1", "to": "task:t-2", "kind": "links", "reason": "«Pagos» cita «task:t-2»"},
        {"from": "api:c-1/a-1", "to": "component:c-1", "kind": "part-of", "reason": "la API pertenece a «Pagos»"},
        {"from": "api:c-1/a-1", "to": "requirement:FR-001", "kind": "links", "reason": "la API cita «requirement:FR-001»"},
        {"from": "task:t-1", "to": "task:t-2", "kind": "depends-on", "reason": "«Base» depende de «t-2»"},
        {"from": "task:t-1", "to": "requirement:FR-001", "kind": "covers", "reason": "«Base» cubre «FR-001»"},
        {"from": "task:t-1", "to": "test:tc-1", "kind": "tests", "reason": "«Base» exige la prueba «tc-1»"},
        {"from": "task:t-1", "to": "component:c-1", "kind": "uses", "reason": "«Base» construye «c-1»"},
        {"from": "task:t-1", "to": "mockup:m-1", "kind": "links", "reason": "«Base» cita «mockup:m-1»"}]
    })");
    EXPECT_EQ(prompt_project_graph(document), expected);
}

TEST(ArtifactGraphTest, KeysAreUsedAsWritten) {
    // A code with a leading space keeps it; the trimmed link names another node.
    // A bare "requirement:" names the node with the empty key.
    const ArtifactGraph graph = build_artifact_graph(graph_document_from(R"({
      "requirements": [{"id": "r-1", "code": " FR-1", "title": "Uno", "links": ["requirement:FR-1", "requirement:"]}]
    })"));
    // One requirement gives three nodes: its own, keyed " FR-1", and one for each link. Neither
    // link counts as pointing to itself, so both edges stay.
    ASSERT_EQ(graph.nodes.size(), 3u);
    ASSERT_NE(graph.find("requirement: FR-1"), nullptr);
    ASSERT_NE(graph.find("requirement:FR-1"), nullptr);
    ASSERT_NE(graph.find("requirement:"), nullptr);
    EXPECT_EQ(graph.find("requirement: FR-1")->label, "Uno");
    // A node made by a link has no title to show, so its key serves as label.
    EXPECT_EQ(graph.find("requirement:FR-1")->label, "FR-1");
    EXPECT_EQ(graph.find("requirement:")->label, "");
    EXPECT_EQ(graph.find("requirement:FR-2"), nullptr);
    EXPECT_EQ(graph.edges.size(), 2u);
}

const char* kWorkedExample = R"({
  "requirements": [{"id": "r-1", "code": "FR-001", "title": "Alta"}],
  "testing": {"cases": [{"id": "c-1", "requirement": "FR-001"}]},
  "tasks": [{"id": "t-01", "title": "Base", "requirements": ["FR-001"]},
            {"id": "t-02", "title": "Pantalla", "depends_on": ["t-01"]}]
})";

// Edges point from the dependent to what it needs, so impact walks them backwards. The test case
// and t-01 point at FR-001 and get depth 1; t-02 depends on t-01 and gets depth 2 with t-01 as
// via. The count is the length of affected, without the target.
TEST(ImpactTest, WorkedExample) {
    const json::Value expected = json::parse_text(R"({
      "target": "requirement:FR-001", "known": true, "count": 3,
      "affected": [
        {"id": "test:c-1", "kind": "test", "label": "", "reason": "la prueba «c-1» verifica «FR-001»",
         "via": "requirement:FR-001", "depth": 1},
        {"id": "task:t-01", "kind": "task", "label": "Base", "reason": "«Base» cubre «FR-001»",
         "via": "requirement:FR-001", "depth": 1},
        {"id": "task:t-02", "kind": "task", "label": "Pantalla", "reason": "«Pantalla» depende de «t-01»",
         "via": "task:t-01", "depth": 2}]
    })");
    const PromptProject document = graph_document_from(kWorkedExample);
    EXPECT_EQ(prompt_project_impact(document, "requirement:FR-001"), expected);
    // The target is trimmed before lookup, the wide space U+3000 included.
    EXPECT_EQ(prompt_project_impact(document, " \trequirement:FR-001\u3000"), expected);
}

TEST(ImpactTest, TargetsThatReachNothing) {
    const PromptProject document = graph_document_from(R"({
      "mockups": [{"mockup_id": "m-1", "name": "Inicio"}],
      "tasks": [{"id": "t-1"}]
    })");
    struct Case {
        const char* target;
        const char* trimmed;
        bool known;
    };
    // Being known means being a node of the graph, which is apart from having dependents:
    // mockup:m-1 exists but no edge leads to it. Ids are matched with their case, so Task:t-1 is
    // not task:t-1.
    const Case cases[] = {{"", "", false},
                          {"   ", "", false},
                          {"task:t-9", "task:t-9", false},
                          {"mockup:m-1", "mockup:m-1", true},
                          {"Task:t-1", "Task:t-1", false}};
    for (const Case& c : cases) {
        const ImpactReport report = impact_of(document, c.target);
        EXPECT_EQ(report.target, c.trimmed);
        EXPECT_EQ(report.known, c.known) << c.target;
        EXPECT_TRUE(report.affected.empty()) << c.target;
    }
}

TEST(ImpactTest, EachArtifactListedOnceByItsFirstEdge) {
    const PromptProject document = graph_document_from(R"({
      "tasks": [{"id": "a", "title": "A", "depends_on": ["b"]},
                {"id": "b", "title": "B", "depends_on": ["a", "a"], "links": ["task:a"]},
                {"id": "c", "title": "C", "links": ["task:b"], "depends_on": ["a"]}]
    })");
    // Three edges lead from b to a, yet b is listed once, with the reason of the first;
    // dependencies are taken before links. c both links to b and depends on a, and the shorter way
    // gives depth 1 via a.
    const ImpactReport report = impact_of(document, "task:a");
    ASSERT_EQ(report.affected.size(), 2u);
    EXPECT_EQ(report.affected[0].id, "task:b");
    EXPECT_EQ(report.affected[0].reason, "«B» depende de «a»");
    EXPECT_EQ(report.affected[0].depth, 1u);
    EXPECT_EQ(report.affected[1].id, "task:c");
    EXPECT_EQ(report.affected[1].via, "task:a");
    EXPECT_EQ(report.affected[1].depth, 1u);
    // The cycle back to a never lists the target.
    EXPECT_EQ(impact_of(document, "task:b").affected.size(), 2u);
    // a depends on b and c links to it, so two artifacts are affected; a comes first because its
    // task does.
    EXPECT_EQ(impact_of(document, "task:b").affected[0].id, "task:a");
}

}  // namespace
}  // namespace vx
