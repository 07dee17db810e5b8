// One build task packaged alone, for every task of the fixture and of a
// document without build tasks: what the cut keeps agrees with itself.
#include <gtest/gtest.h>

#include <QSet>

#include "common/core_exception.h"
#include "services/vpp_package/vpp.h"
#include "vpp_fixture.h"

namespace vx::app {
namespace {

using testing::shippedSchemas;
using testing::vppDesign;

// Holds one package up against itself, without looking at the design it came from. The first loop
// collects the artefact ids and the later loops use them, so the order matters. The ASSERT on a
// missing file returns from this helper only; the calling test goes on with its next task.
void expectConsistent(const VppBuild& package, const QString& taskId) {
    // Both callers that use this helper run it in a loop, so the trace puts the task id on each
    // failure message.
    SCOPED_TRACE(taskId.toStdString());
    const Json& manifest = package.manifest;
    QSet<QString> ids;
    for (const Json& a : manifest["artifacts"]) {
        const QString path = QString::fromStdString(a["path"].get<std::string>());
        // A null pointer means the manifest lists a path the package does not carry. The assert
        // has to come before the hash check, which dereferences the pointer.
        const QString* content = package.files.find(path);
        ASSERT_NE(content, nullptr) << path.toStdString();
        EXPECT_EQ(QString::fromStdString(a["sha256"].get<std::string>()), vpp::sha256Hex(*content))
            << path.toStdString();
        ids.insert(QString::fromStdString(a["id"].get<std::string>()));
    }
    // A second pass over the artefacts, because an entry may depend on one listed further down;
    // checking inside the first loop would meet an id set that is still half filled.
    for (const Json& a : manifest["artifacts"]) {
        for (const Json& d : a["depends_on"])
            EXPECT_TRUE(ids.contains(QString::fromStdString(d.get<std::string>()))) << d.dump();
    }
    // Both ends are looked up in the index of the cut manifest, so a relation that leads to an
    // element left out of this task's package fails here.
    for (const Json& r : manifest["relations"]) {
        EXPECT_TRUE(vpp::knownEndpoint(QString::fromStdString(r["from"].get<std::string>()),
                                       manifest["element_index"]));
        EXPECT_TRUE(vpp::knownEndpoint(QString::fromStdString(r["to"].get<std::string>()),
                                       manifest["element_index"]));
    }
    // A pending mark has to name an artefact of this package; a mark kept for one that was cut
    // would fail.
    for (const QString& id : package.incomplete)
        EXPECT_TRUE(ids.contains(id)) << id.toStdString();
    EXPECT_EQ(manifest["security"]["sha256"], Vpp::contentHash(package.files).toStdString());
    // Tags compare as an ordered array: for t1 they must be exactly "ai-agent" and then "task:t1",
    // with nothing else.
    EXPECT_EQ(manifest["package"]["tags"], Json::array({"ai-agent", ("task:" + taskId).toStdString()}));
    EXPECT_TRUE(manifest["extensions"].empty());
    // No document check is passed, so the report may still hold document.unchecked; ok() accepts
    // that, as the test of the package check on its own fixture shows.
    const VppValidationReport report = Vpp::validate(package.files, shippedSchemas());
    EXPECT_TRUE(report.ok()) << report.errors().value(0).toString().toStdString();
}

TEST(VppTaskPackageTest, EveryTaskOfTheFixture) {
    const Json design = vppDesign();
    // Only m1 has a document here. Task t2 brings in m2, which has none, and that is why m2 is
    // expected below as a file that is also listed as incomplete.
    const Json mockups = Json{{"m1", {{"document", {{"name", "Inicio"}}}}}};
    // These packages are given the schema copies, which must turn up under schemas/; the t2
    // package after the loop passes nullopt in their place.
    for (const char* task : {"t1", "t2"}) {
        const VppBuild package =
            Vpp::taskPackage(design, QStringLiteral("tienda-") + QString::fromLatin1(task), mockups,
                             QStringLiteral("Tienda"), testing::schemaCopies(), QString::fromLatin1(task));
        expectConsistent(package, QString::fromLatin1(task));
        EXPECT_TRUE(package.files.contains(QStringLiteral("schemas/manifest.schema.json")));
    }
    const VppBuild t2 = Vpp::taskPackage(design, QStringLiteral("x"), mockups, QStringLiteral("Tienda"),
                                         std::nullopt, QStringLiteral("t2"));
    // The mockup the task links but the document does not list is left out;
    // the one it lists comes with its reference and pending mark.
    EXPECT_FALSE(t2.files.contains(QStringLiteral("04-design/mockups/zz.json")));
    EXPECT_TRUE(t2.files.contains(QStringLiteral("04-design/mockups/m2.json")));
    EXPECT_TRUE(t2.incomplete.contains(QStringLiteral("04-design-mockups-m2-json")));
    // The index is compared whole, so a mockup of another task left in it, such as m1, would fail.
    EXPECT_EQ(t2.manifest["element_index"]["mockups"], Json::array({"m2"}));
    EXPECT_TRUE(t2.manifest["element_index"]["skills"].empty());
    // The expected ending runs from the section heading to the last character, which pins the list
    // to the single row of t2. Task t1 is named there only as a dependency and gets no row of its
    // own.
    EXPECT_TRUE(
        t2.files.find(QStringLiteral("05-agents/build-plan.md"))
            ->endsWith(QStringLiteral("## Tarea\n\n- [t2](tasks/t2.md) · Listado · depende de: t1\n")));
    for (const Json& r : t2.manifest["relations"])
        EXPECT_NE(r["to"], "component:c1");
}

// With no tasks in the design, the plan is generated. The ids come from agentContext and go into
// taskPackage, so both must generate the same plan or the lookup by id would throw as in
// UnknownTask.
TEST(VppTaskPackageTest, GeneratedPlanTasks) {
    Json design = vppDesign();
    design.erase("tasks");
    const VppAgentContext context = Vpp::agentContext(design, QStringLiteral("Tienda"));
    ASSERT_EQ(context.tasks.size(), 4);
    EXPECT_EQ(context.buildPlan.first(),
              QStringLiteral("t-00-cimientos · Cimientos: arquitectura y modelo de datos"));
    // Each generated id is fed back as the task to package, with no mockup documents at all.
    for (const VppAgentTask& task : context.tasks) {
        const VppBuild package = Vpp::taskPackage(design, QStringLiteral("p"), Json::object(),
                                                  QStringLiteral("Tienda"), std::nullopt, task.id);
        expectConsistent(package, task.id);
    }
    const VppBuild base =
        Vpp::taskPackage(design, QStringLiteral("p"), Json::object(), QStringLiteral("Tienda"), std::nullopt,
                         QStringLiteral("t-00-cimientos"));
    // A task without dependencies shows a dash in its row, and the row is again the end of the
    // file.
    EXPECT_TRUE(base.files.find(QStringLiteral("05-agents/build-plan.md"))
                    ->endsWith(QStringLiteral("depende de: —\n")));
    const Json& plan = base.manifest["artifacts"];
    // The entry is searched by path so that the test does not rest on the order of the artefacts.
    // The variable named plan holds that whole array, not the plan file.
    const auto entry = std::find_if(plan.begin(), plan.end(),
                                    [](const Json& a) { return a["path"] == "05-agents/build-plan.md"; });
    // The end iterator must not be dereferenced, so a missing entry stops the test here.
    ASSERT_NE(entry, plan.end());
    EXPECT_EQ((*entry)["description"],
              "Contexto general e instrucciones maestras, acotados a la tarea t-00-cimientos");
}

TEST(VppTaskPackageTest, UnknownTask) {
    // Caught by hand instead of with EXPECT_THROW because the text matters as well as the type: it
    // has to name the id that was asked for.
    try {
        Vpp::taskPackage(vppDesign(), QStringLiteral("p"), Json::object(), QStringLiteral("Tienda"),
                         std::nullopt, QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("La tarea «x» no existe en el plan de construcción"));
    }
}

TEST(VppAgentContextTest, OrderSelectionAndFallbacks) {
    // Expected order: ids compare as text, so "10" precedes "9"; "nadie" is no task and does not
    // hold 9 back; b follows its dependency a; c and d depend on each other, yet both are kept and
    // come out by id.
    Json design = vppDesign();
    design["tasks"] = Json::parse(R"([
        {"id": "b", "depends_on": ["a"]}, {"id": "d", "depends_on": ["c"]}, {"id": "c", "depends_on": ["d"]},
        {"id": "a"}, {"id": "10"}, {"id": "9", "depends_on": ["nadie"]}])");
    QStringList order;
    // The loop reads a member of a temporary context; binding the range to that member keeps the
    // whole context alive until the loop ends.
    for (const VppAgentTask& t : Vpp::agentContext(design, QStringLiteral("T")).tasks)
        order << t.id;
    EXPECT_EQ(order, (QStringList{"10", "9", "a", "b", "c", "d"}));

    const VppAgentContext context = Vpp::agentContext(vppDesign(), QStringLiteral("Tienda"));
    const VppAgentTask& t1 = context.tasks.first();
    ASSERT_EQ(t1.id, QStringLiteral("t1"));
    EXPECT_EQ(t1.requirements, (QStringList{"FR-001", "BR-1", "XX-9"}));
    EXPECT_EQ(t1.tests, QStringList{QStringLiteral("tc1")});
    EXPECT_EQ(t1.constraints, QStringList{QStringLiteral("No borrar datos")});
    EXPECT_EQ(t1.validation, QStringList{QStringLiteral("pytest")});
    // The last criterion comes from the test case: its id tc1 is put before the text, while the
    // others stand without a prefix.
    EXPECT_EQ(t1.acceptance, (QStringList{"a", "b", "stock", "tc1: queda creado"}));
    // The list is compared in order as well as in content, so a change in how the artefacts are
    // gathered shows up here even when the set stays the same.
    EXPECT_EQ(t1.artifacts,
              (QStringList{"03-blueprint/workflows.json", "03-blueprint/data-model.json",
                           "03-blueprint/architecture.json", "06-implementation/pseudocode/p1.md",
                           "02-requirements/functional.yaml", "02-requirements/business-rules.yaml",
                           "02-requirements/acceptance-criteria.yaml", "04-design/mockups/m1.json",
                           "07-validation/acceptance-tests/tc1.yaml"}));
    // This relation does not touch t1 itself; it counts because FR-001 is among the requirements
    // of t1. The next one has t1 as its target, so relations are followed in both directions.
    EXPECT_TRUE(t1.references.contains(QStringLiteral("requirement:FR-001 —links→ entity:Cliente")));
    EXPECT_TRUE(t1.references.contains(QStringLiteral("task:t2 —depends-on→ task:t1")));
    EXPECT_TRUE(t1.content.contains(QStringLiteral(
        "## Componentes y APIs\n\n- **API** (service, backend)\n  - GET /pedidos · lista\n\n")));
    EXPECT_TRUE(context.generalContext.contains(
        QStringLiteral("## Arquitectura\n\nweb / Python / FastAPI / PostgreSQL\n\n")));
    EXPECT_TRUE(context.generalContext.contains(QStringLiteral("- s1: Escribir pruebas")));

    // A string in links is refused with an exception, unlike the odd pseudocode shapes of the next
    // test, which are taken as no pseudocode.
    Json broken = vppDesign();
    broken["requirements"][0]["links"] = "entity:Cliente";
    EXPECT_THROW(Vpp::agentContext(broken, QStringLiteral("T")), TypeError);
}

// The package and the agent context read one process's pseudocode alike: a
// non-empty list of statements is a pseudocode file, any other shape none,
// and neither fails on it.
TEST(VppAgentContextTest, PseudocodeStatementsOfAnyShape) {
    const QString pseudocode = QStringLiteral("06-implementation/pseudocode/p1.md");
    struct Case {
        const char* statements;
        bool file;
    } cases[] = {
        {R"([{"op": "asignar"}])", true}, {"[]", false}, {"null", false}, {R"("asignar")", false},
        {R"({"op": "asignar"})", false},  {"5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        Json design = vppDesign();
        // Only the statements change, so the rest of the process stays as the fixture has it and
        // the outcome depends on their shape alone.
        design["processes"][0]["pseudocode"]["statements"] = Json::parse(c.statements);
        const VppBuild package =
            Vpp::build(design, QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("web-app"));
        // Package and agent context are compared with the same expected flag; a reader that
        // changed its rule alone would break one of the two checks.
        EXPECT_EQ(package.files.find(pseudocode) != nullptr, c.file);
        const VppAgentContext context = Vpp::agentContext(design, QStringLiteral("T"));
        ASSERT_EQ(context.tasks.first().id, QStringLiteral("t1"));
        EXPECT_EQ(context.tasks.first().artifacts.contains(pseudocode), c.file);
    }
    // Here the pseudocode itself is a string, so there is no object to look for statements in.
    Json noProgram = vppDesign();
    noProgram["processes"][0]["pseudocode"] = "asignar";
    EXPECT_FALSE(
        Vpp::agentContext(noProgram, QStringLiteral("T")).tasks.first().artifacts.contains(pseudocode));
}

// The stack line of the build plan and of the foundations task names only the
// declared parts.
TEST(VppAgentContextTest, StackLineOfAPartlyDeclaredArchitecture) {
    // A summary alone does not make a stack, and empty, null or blank parts count as undeclared.
    // The declared ones are joined by " / " with no gap for the missing, as in "web / PostgreSQL".
    const struct {
        const char* architecture;
        const char* line;
    } cases[] = {
        {"null", "(pendiente de definir)"},
        {"{}", "(pendiente de definir)"},
        {R"({"summary": "Monolito", "platform": "", "language": null, "framework": " ", "database": ""})",
         "(pendiente de definir)"},
        {R"({"platform": "web", "database": "PostgreSQL"})", "web / PostgreSQL"},
        {R"({"language": "Python", "framework": "FastAPI"})", "Python / FastAPI"},
        {R"({"platform": "web", "language": "Python", "framework": "FastAPI", "database": "PostgreSQL"})",
         "web / Python / FastAPI / PostgreSQL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.architecture);
        const QString line = QString::fromUtf8(c.line);
        Json document = Json::object();
        const Json architecture = Json::parse(c.architecture);
        // For the null case the key is left out, which tests an absent architecture and not a null
        // one.
        if (!architecture.is_null()) document["architecture"] = architecture;
        const VppBuild build =
            Vpp::build(document, QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("web-app"), {});
        const QString* plan = build.files.find(QStringLiteral("05-agents/build-plan.md"));
        ASSERT_NE(plan, nullptr);
        // The line is matched together with the headings on both sides, so extra text or a stray
        // separator next to it fails.
        EXPECT_TRUE(
            plan->contains(QStringLiteral("## Arquitectura\n\n") + line + QStringLiteral("\n\n## Skills")))
            << plan->toStdString();
        const VppAgentContext context = Vpp::agentContext(document, QStringLiteral("P"));
        // The document has no tasks, so the first one is generated; first() needs a list that is
        // not empty.
        ASSERT_FALSE(context.tasks.isEmpty());
        EXPECT_EQ(context.tasks.first().id, QStringLiteral("t-00-cimientos"));
        EXPECT_TRUE(context.tasks.first().content.contains(QStringLiteral("\n\nStack: ") + line +
                                                           QStringLiteral("\n\n## Modelo de datos")))
            << context.tasks.first().content.toStdString();
    }
}

}  // namespace
}  // namespace vx::app
