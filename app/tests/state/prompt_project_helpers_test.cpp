// The prompt-project screen's pure rules: the guided order, where findings
// lead, the score card's colours and chips, the build-task order and the
// diagram numbers.
#include <gtest/gtest.h>

#include "state/build_tasks_state.h"
#include "state/diagram_units.h"
#include "state/prompt_project_findings.h"
#include "state/prompt_project_modules.h"

namespace vx::app {
namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

// Unknown names fall back to "identity", the first step of the route, while "overview" is valid
// although it belongs to no group.
TEST(PromptProjectModules, GuidedOrder) {
    EXPECT_EQ(_route().size(), 17);
    EXPECT_EQ(_route().first(), "identity");
    EXPECT_EQ(_route().last(), "build");
    // Were "contexts" missing, indexOf() would give -1 and this would read the first step,
    // "identity", so the check would still fail.
    EXPECT_EQ(_route()[_route().indexOf("contexts") + 1], "diagrams");
    EXPECT_EQ(_groupOf("architecture"), 1);
    EXPECT_EQ(_groupOf("overview"), -1);
    EXPECT_EQ(_validModule("overview"), "overview");
    EXPECT_EQ(_validModule("review"), "review");
    EXPECT_EQ(_validModule("nonsense"), "identity");
    // Areas are the names that findings carry: the "visual.empty" case below has the area "diseno"
    // and leads back to the module "visual".
    EXPECT_EQ(_areaOf("visual"), "diseno");
    EXPECT_EQ(_areaOf("megaprompt"), "riesgos");
}

TEST(PromptProjectFindings, ModuleAndAnchor) {
    // The records are picked so that each way of finding one gives a single answer: one
    // requirement is approved and one a draft, one note is resolved and one open, and the node
    // sits inside a diagram.
    const Json document = parse(R"({
        "requirements":[{"id":"r-1","code":"FR-001","status":"approved"},{"id":"r-2","code":"FR-002","status":"draft"}],
        "processes":[{"id":"p-1","name":"Pagar"}],
        "diagrams":[{"id":"g-1","nodes":[{"id":"n-1"}],"edges":[]}],
        "data_model":{"entities":[{"id":"e-1","name":"user"}]},
        "decisions":[{"id":"d-1"}],
        "notes":[{"id":"n-a","status":"resolved"},{"id":"n-b","status":"open"}],
        "tasks":[{"id":"t-1"}]})");
    // The target may be an id, a code or a name: "FR-002" has to lead to record r-2 and "user" to
    // entity e-1.
    struct Case {
        const char* code;
        const char* area;
        const char* target;
        const char* module;
        const char* anchor;
    };
    // With no target, the record is found by its state: requirements.unapproved goes to the draft
    // r-2 and notes.open to the open n-b. A broken link goes to the module that holds its target,
    // so p-1 leads to processes and the node n-1 to diagrams, while the task t-1 ends at the start
    // of requirements. Coherence findings share one area and are told apart by their code. An
    // unknown area ends in notes.
    const Case cases[] = {
        {"identity.outofscope.missing", "identidad", "", "identity", "identity.out_of_scope"},
        {"identity.metrics.missing", "identidad", "", "identity", "identity.success_metrics"},
        {"requirement.acceptance.missing", "requerimientos", "r-1", "requirements",
         "requirement-r-1-acceptance"},
        {"requirement.code.missing", "requerimientos", "r-1", "requirements", "record-r-1"},
        {"requirement.code.duplicate", "requerimientos", "FR-002", "requirements", "record-r-2"},
        {"requirements.unapproved", "requerimientos", "", "requirements", "record-r-2"},
        {"link.broken", "trazabilidad", "p-1", "processes", "process-p-1-links"},
        {"link.broken", "trazabilidad", "n-1", "diagrams", "node-links-n-1"},
        {"link.broken", "trazabilidad", "r-1", "requirements", "requirement-r-1-links"},
        {"link.broken", "trazabilidad", "t-1", "requirements", "module-start"},
        {"architecture.platform.missing", "arquitectura", "", "architecture", "architecture.platform"},
        {"architecture.decisions.empty", "arquitectura", "", "architecture", "architecture.decisions"},
        {"decision.pending", "arquitectura", "d-1", "architecture", "record-d-1"},
        {"entity.pk.missing", "datos", "user", "data_model", "entity-e-1-fields"},
        {"process.errors.unclarified", "procesos", "p-1", "processes", "process-p-1-errors"},
        {"process.pseudocode.empty", "procesos", "p-1", "processes", "pseudo-p-1"},
        {"consistency.entities_without_db", "coherencia", "", "architecture", "architecture.database"},
        {"consistency.flow_without_process", "coherencia", "", "processes", "module-start"},
        {"consistency.auth_without_rules", "coherencia", "", "requirements", "module-start"},
        {"diagram.edge.dangling", "diagramas", "g-1", "diagrams", "diagram-g-1-edges"},
        {"visual.empty", "diseno", "", "visual", "visual.identity"},
        {"testing.coverage.gap", "testing", "r-1", "testing", "testing.cases"},
        {"instructions.readorder.missing_artifact", "instrucciones", "x", "instructions",
         "instructions.must_read_order"},
        {"notes.open", "riesgos", "", "notes", "record-n-b"},
        {"task.cycle", "construccion", "t-1", "build", "record-t-1"},
        {"something.else", "unknown-area", "", "notes", "module-start"},
    };
    for (const Case& c : cases) {
        // The code alone would not tell the cases apart, since link.broken occurs four times; the
        // target completes the trace.
        SCOPED_TRACE(std::string(c.code) + " " + c.target);
        Finding finding;
        finding.code = c.code;
        finding.area = c.area;
        finding.target = c.target;
        // The module comes first because the anchor is worked out within it; a wrong module would
        // usually spoil the anchor too.
        const QString module = _findingModule(finding, document);
        EXPECT_EQ(module, c.module);
        EXPECT_EQ(_findingAnchor(finding, module, document), c.anchor);
    }
}

// An anchor inside a folded section names that section, a node's links are their own section, and
// a record's anchor has none and gives an empty string.
TEST(PromptProjectFindings, SectionsAndRecordsToOpen) {
    EXPECT_EQ(_sectionForAnchor("identity.out_of_scope"), "identity-scope");
    EXPECT_EQ(_sectionForAnchor("identity.vision"), "identity-goals");
    EXPECT_EQ(_sectionForAnchor("architecture.database"), "architecture-technical");
    EXPECT_EQ(_sectionForAnchor("node-links-n-1"), "node-links-n-1");
    EXPECT_EQ(_sectionForAnchor("record-r-1"), "");
    // One id is the beginning of the other, so matching by prefix would open the wrong record: r-1
    // and r-10 must each open alone.
    const Json document = parse(R"({"requirements":[{"id":"r-1"},{"id":"r-10"}]})");
    EXPECT_EQ(_recordsToOpen("requirements", "requirement-r-1-acceptance", document), QStringList{"r-1"});
    EXPECT_EQ(_recordsToOpen("requirements", "record-r-10", document), QStringList{"r-10"});
}

// The values sit on both sides of each limit: 70 and above is one colour, 40 to 69 the next, and
// 39 and below the last.
TEST(PromptProjectFindings, ScoreCard) {
    EXPECT_EQ(scoreColor(70), "#4ADE80");
    EXPECT_EQ(scoreColor(69), "#F5B84C");
    EXPECT_EQ(scoreColor(40), "#F5B84C");
    EXPECT_EQ(scoreColor(39), "#EF5350");

    EvaluationReport report;
    // Four counts give two chips, critical before warning: "optional" gets none in spite of its 4,
    // and "missing" stands at 0.
    report.counts = {{"critical", 2}, {"warning", 1}, {"optional", 4}, {"missing", 0}};
    // The chips come from the counts, not from the findings list.
    report.findings = {Finding{}};
    const QList<SeverityChip> chips = severityChips(report);
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].severity, FindingSeverity::critical);
    EXPECT_EQ(chips[0].count, 2);
    EXPECT_EQ(chips[1].severity, FindingSeverity::warning);
    EXPECT_EQ(chips[1].count, 1);

    EvaluationReport areas;
    Finding coherence;
    coherence.area = "coherencia";
    Finding trace;
    trace.area = "trazabilidad";
    Finding requirement;
    requirement.area = "requerimientos";
    areas.findings = {coherence, trace, requirement};
    // No document is passed, so targets cannot be looked up as _findingModule() does. Two of the
    // three findings count for requirements, and the processes and architecture modules get none.
    EXPECT_EQ(findingsOfModule(areas, "requirements").size(), 2);
    EXPECT_EQ(findingsOfModule(areas, "processes").size(), 0);
    EXPECT_EQ(findingsOfModule(areas, "architecture").size(), 0);
}

// Reduces the pointers to ids, so that a failed comparison prints readable names. Every task needs
// an "id" that is a string.
QStringList taskIdsOf(const QList<const Json*>& tasks) {
    QStringList ids;
    for (const Json* task : tasks)
        ids.append(QString::fromStdString((*task)["id"].get<std::string>()));
    return ids;
}

TEST(BuildTaskOrder, LayersByDependencies) {
    struct Case {
        const char* tasks;
        QStringList order;
    };
    // Tasks come out in layers, keeping the input order within each: a and c wait for nothing, so
    // b follows both. A dependency that is not in the list, such as "zz", does not hold a task
    // back. Tasks in a cycle never become ready and go last as they were given, so z precedes x
    // and y. In the last case s waits for itself and w for s, and both land after a and b.
    const Case cases[] = {
        {R"([{"id":"a"},{"id":"b","depends_on":["a"]},{"id":"c"}])", {"a", "c", "b"}},
        {R"([{"id":"b","depends_on":["zz"]},{"id":"a","depends_on":["b"]}])", {"b", "a"}},
        {R"([{"id":"x","depends_on":["y"]},{"id":"y","depends_on":["x"]},{"id":"z"}])", {"z", "x", "y"}},
        {R"([{"id":"s","depends_on":["s"]},{"id":"w","depends_on":["s"]},{"id":"a"},{"id":"b","depends_on":["a"]}])",
         {"a", "b", "s", "w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tasks);
        const Json tasks = parse(c.tasks);
        // The list points into the parsed array, which has to outlive it. The loop below must keep
        // taking references: the address of a copy would dangle after each turn.
        QList<const Json*> list;
        for (const Json& task : tasks)
            list.append(&task);
        EXPECT_EQ(taskIdsOf(_ordered(list)), c.order);
    }
}

// A missing "via" is shown as a dash and a missing "depth" as 0, so the line keeps its form for an
// item that carries only an id and a reason.
TEST(BuildTaskOrder, ImpactLine) {
    EXPECT_EQ(impactLine(parse(R"({"id":"process:p","reason":"covers"})")),
              "process:p · covers (vía —, distancia 0)");
    EXPECT_EQ(impactLine(parse(R"({"id":"a","reason":"r","via":"b","depth":2})")),
              "a · r (vía b, distancia 2)");
}

// Typed text may use a decimal comma and outer spaces. Whatever is no finite number counts as 0,
// including "inf", which a plain conversion to double would accept. Shown values keep at most one
// decimal, so 12.34 becomes 12.3 and 40.0 just 40. Pixels are divided by the scale: 10 at 0.5 make
// 20 units.
TEST(DiagramUnits, TypedAndShownCoordinates) {
    EXPECT_EQ(_coordValue("12,5"), 12.5);
    EXPECT_EQ(_coordValue(" 40 "), 40.0);
    EXPECT_EQ(_coordValue("abc"), 0.0);
    EXPECT_EQ(_coordValue("inf"), 0.0);
    EXPECT_EQ(coordText(Json(12.5)), "12.5");
    EXPECT_EQ(coordText(Json(40.0)), "40");
    EXPECT_EQ(coordText(Json(12.34)), "12.3");
    EXPECT_EQ(coordText(Json("x")), "0");
    EXPECT_EQ(pxToUnits(10, 0.5), 20.0);
}

}  // namespace
}  // namespace vx::app
