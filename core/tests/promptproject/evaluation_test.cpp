/*
 * Pins down what evaluating a prompt-project document reports: the findings with their order and
 * texts, the score and note of each area, and the overall score. The central path is a table of
 * changes: each row edits a fresh copy of the clean document, evaluate() runs the rules with the
 * read-order check on, and seen_of() reduces the report to values that can be compared with the
 * row. Because whole lists are compared, an extra finding fails a row just as a lost one does. The
 * remaining tests build small documents of their own or call the scoring and collecting helpers
 * directly, to reach counts and roundings the clean document does not produce.
 */
#include "domain/promptproject/promptproject_evaluation.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "promptproject/evaluation_fixture.h"

namespace vx {
namespace {

using test::clean_document;
using test::test_package_paths;

// The part of a finding that the table compares. Area, severity and suggestion are left out to
// keep rows short; they are checked on single findings in EmptyDocumentReport and
// FindingsCarryTheirRuleTexts.
struct Seen {
    std::string code;
    std::string target;
    std::string message;
    // Compares all three members, which is what lets EXPECT_EQ work on whole vectors of Seen. A
    // member added later joins the comparison by itself.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Seen. Without it a failing row would print the raw bytes of the struct instead of its texts.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{" << seen.code << " | " << seen.target << " | " << seen.message << "}";
}

// Keeps the order of the report, so a comparison with the result also checks how the findings are
// sorted.
std::vector<Seen> seen_of(const EvaluationReport& report) {
    std::vector<Seen> seen;
    for (const Finding& finding : report.findings)
        seen.push_back({std::string(finding.code), finding.target, finding.message});
    return seen;
}

// The shorter form for tests where only the order and the set of codes matter, not the targets or
// messages.
std::vector<std::string> codes_of(const EvaluationReport& report) {
    std::vector<std::string> codes;
    for (const Finding& finding : report.findings)
        codes.emplace_back(finding.code);
    return codes;
}

// The second argument switches the read-order rule on, and the third supplies the package paths
// that rule compares against. ReadOrderRuleRunsOnlyWhenAsked calls the full function itself
// because it needs the switch off.
EvaluationReport evaluate(const PromptProject& document) {
    return evaluate_prompt_project(document, true, test_package_paths);
}

// Looks an area up by name, so tests do not depend on its position in the report. An unknown name
// records a failure but lets the test run on; the returned -1 matches none of the expected scores.
std::int32_t area_score(const EvaluationReport& report, std::string_view area) {
    for (const AreaScore& line : report.areas)
        if (line.area == area) return line.score;
    ADD_FAILURE() << "no area " << area;
    return -1;
}

// Unlike area_score(), this records no failure of its own for an unknown area. The placeholder
// text differs from the expected notes, so the caller's comparison fails and shows it.
std::string area_note(const EvaluationReport& report, std::string_view area) {
    for (const AreaScore& line : report.areas)
        if (line.area == area) return line.note;
    return "<none>";
}

// The document has neither requirements nor content, so only part of the rules speak. For example
// data.empty, processes.empty and skills.empty, which rows of the mutation table do raise, are
// absent from the list below.
TEST(EvaluationTest, EmptyDocumentReport) {
    const EvaluationReport report = evaluate(PromptProject{});

    // The area scores add up to 25, which gives 25 / 15 = 1.67 before deductions. The four
    // critical and four missing findings take off far more than that, and the result is held at 0.
    EXPECT_EQ(report.score, 0);
    // The slots follow the order of the summary text: critical, inconsistency, missing, warning,
    // recommendation. Here 4 + 0 + 4 + 1 + 9 = 18, the number of codes listed further down.
    EXPECT_EQ(report.counts, (SeverityCounts{4, 0, 4, 1, 9, 0}));
    EXPECT_EQ(report.summary,
              "4 crítico(s), 0 inconsistencia(s), 4 faltante(s), 1 advertencia(s), 9 recomendación(es). "
              "Puntuación 0 / 100.");
    // Critical first, then missing, warning and recommendation, each in rule order.
    EXPECT_EQ(
        codes_of(report),
        (std::vector<std::string>{
            "identity.name.missing", "identity.scope.missing", "requirements.empty",
            "architecture.platform.missing", "identity.problem.missing", "identity.users.missing",
            "architecture.language.missing", "instructions.workflow.missing", "architecture.style.missing",
            "identity.vision.missing", "identity.outofscope.missing", "identity.metrics.missing",
            "architecture.decisions.empty", "visual.empty", "testing.dod.missing", "deliverables.empty",
            "instructions.readorder.missing", "instructions.forbidden.missing"}));

    // The vector is compared as a whole, so this also fixes the order of the fifteen areas and the
    // wording of the notes for zero counts. Construction is the one area above zero: a document
    // without tasks is scored on how ready it is to build from, and that starts at 25.
    const std::vector<AreaScore> areas = {
        {"identidad", 0, "problema, visión, usuarios, alcance e indicadores"},
        {"requerimientos", 0, "0 requerimientos, 0% con criterios de aceptación"},
        {"contextos", 0, "0 contexto(s) documentado(s)"},
        {"arquitectura", 0, "plataforma, lenguaje, estilo, datos y decisiones"},
        {"datos", 0, "0 entidad(es)"},
        {"procesos", 0, "0 proceso(s)"},
        {"diagramas", 0, "0 diagrama(s)"},
        {"diseno", 0, "paleta, estilo, componentes y tipografía"},
        {"mockups", 0, "0 mockup(s) vinculado(s)"},
        {"skills", 0, "0 skill(s)"},
        {"testing", 0, "0 caso(s), 0 requerimiento(s) cubierto(s)"},
        {"entregables", 0, "0 entregable(s)"},
        {"instrucciones", 0, "orden de lectura, flujo, prohibiciones y verificación"},
        {"trazabilidad", 0, "0 vínculo(s) entre artefactos"},
        {"construccion", 25, "sin tareas explícitas: preparación del plano para construir"},
    };
    EXPECT_EQ(report.areas, areas);

    // The table rows do not look at area, severity and suggestion, so one finding is checked in
    // full here. The missing name comes first because it is critical and its rule runs before the
    // other critical ones.
    const Finding& first = report.findings.front();
    EXPECT_EQ(first.area, "identidad");
    EXPECT_EQ(first.severity, FindingSeverity::Critical);
    EXPECT_EQ(first.message, "El proyecto no tiene nombre.");
    EXPECT_EQ(first.suggestion, "Ponle un nombre que describa el producto, no la tecnología.");
    // Findings about the document as a whole carry an empty target; those about one element carry
    // its id.
    EXPECT_EQ(first.target, "");
}

// The table depends on this test: a row can only blame its own change for a finding if the
// unchanged document has none. When this fails, expect many rows to fail with it.
TEST(EvaluationTest, CleanDocumentScoresFullWithoutFindings) {
    const EvaluationReport report = evaluate(clean_document());
    // Compares the findings themselves and not just their number, so a failure prints which rule
    // fired.
    EXPECT_EQ(seen_of(report), std::vector<Seen>{});
    EXPECT_EQ(report.score, 100);
    EXPECT_EQ(report.counts, SeverityCounts{});
    EXPECT_EQ(report.summary, "Sin hallazgos: el diseño está completo y coherente.");
    // Stops the test if the number of areas is wrong. Without it an empty list would pass the loop
    // below, which checks nothing when there is nothing to visit.
    ASSERT_EQ(report.areas.size(), 15u);
    for (const AreaScore& area : report.areas)
        EXPECT_EQ(area.score, 100) << area.area;
    // Process p-1 is covered by the link process:p-1 of task t-1. Task t-2 has no links and adds
    // nothing to the count.
    EXPECT_EQ(area_note(report, "construccion"), "2 tarea(s), 1 de 1 proceso(s) cubierto(s)");
}

// One table row. The change edits the document in place, and the expected list must be complete,
// including findings that follow indirectly, such as links left pointing at an element the change
// removed.
struct Mutation {
    const char* name;
    std::function<void(PromptProject&)> change;
    // An empty list is a real expectation too: the change must raise nothing. Rows use it to mark
    // where a rule stops applying.
    std::vector<Seen> expected;  // in report order
};

// Wraps the Guardar in a Statement, so that it can stand in the nested bodies of the branch and
// loop statements in the table. The optional second member stays empty.
Statement guardar(std::string target) {
    return Guardar{std::move(target), std::nullopt};
}

// Each row changes one thing of the clean document and lists every finding the
// report must then hold.
const std::vector<Mutation>& mutations() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The rows hold functions rather than finished documents, which keeps each change next
    // to what it must cause.
    static const std::vector<Mutation> rows = {
        {"no name anywhere",
         [](PromptProject& d) {
             // Both names have to be blank before the finding appears: the next row clears only
             // identity.name, and the document's own name then takes its place. A single space
             // counts as blank here.
             d.identity.name = " ";
             d.name = "";
         },
         {{"identity.name.missing", "", "El proyecto no tiene nombre."}}},
        {"document name stands in", [](PromptProject& d) { d.identity.name = ""; }, {}},
        {"blank problem",
         [](PromptProject& d) { d.identity.problem = "   "; },
         {{"identity.problem.missing", "", "No está definido el problema que resuelve el proyecto."}}},
        {"no vision",
         [](PromptProject& d) { d.identity.vision = ""; },
         {{"identity.vision.missing", "", "Falta la visión del producto."}}},
        {"no users",
         [](PromptProject& d) { d.identity.users.clear(); },
         {{"identity.users.missing", "", "No se han identificado los usuarios destinatarios."}}},
        {"a blank user is an entry", [](PromptProject& d) { d.identity.users = {""}; }, {}},
        {"no scope",
         [](PromptProject& d) { d.identity.scope.clear(); },
         {{"identity.scope.missing", "",
           "El alcance está vacío: sin alcance cualquier entrega es correcta o incorrecta a la vez."}}},
        {"no out of scope",
         [](PromptProject& d) { d.identity.out_of_scope.clear(); },
         {{"identity.outofscope.missing", "", "No has explicado qué queda fuera de alcance."}}},
        {"no metrics",
         [](PromptProject& d) { d.identity.success_metrics.clear(); },
         {{"identity.metrics.missing", "", "Faltan indicadores de éxito medibles."}}},

        {"blank code shows the title",
         [](PromptProject& d) { d.requirements[1].code = " "; },
         {{"requirement.code.missing", "r-2",
           "El requerimiento «Consulta de pedidos» no tiene código estable."}}},
        {"no statement",
         [](PromptProject& d) { d.requirements[0].statement = ""; },
         {{"requirement.statement.missing", "r-1", "«FR-001» no tiene enunciado."}}},
        {"no acceptance",
         [](PromptProject& d) { d.requirements[0].acceptance.clear(); },
         {{"requirement.acceptance.missing", "r-1", "«FR-001» no tiene criterios de aceptación."}}},
        {"kind in another case",
         [](PromptProject& d) { d.requirements[0].kind = "Functional"; },
         {{"requirement.kind.unknown", "r-1", "«FR-001» usa el tipo desconocido «Functional»."}}},
        {"repeated code",
         [](PromptProject& d) { d.requirements[1].code = "FR-001"; },
         {{"requirement.code.duplicate", "FR-001", "El código «FR-001» está repetido."}}},
        {"drafts counted",
         [](PromptProject& d) {
             // An empty status counts as a draft just like an explicit one. The rule gathers them
             // into one finding with the number 2 and no target, instead of one finding per
             // requirement.
             d.requirements[0].status = "borrador";
             d.requirements[1].status = "";
         },
         {{"requirements.unapproved", "", "2 requerimiento(s) siguen en borrador."}}},
        {"no permission and no auth",
         [](PromptProject& d) {
             // Both edits are needed. With only the kind changed and JWT still declared, the
             // report holds consistency.auth_without_rules instead, as a later row shows. The two
             // findings do not appear together.
             d.requirements[1].kind = "functional";
             d.architecture.auth = "";
         },
         {{"requirements.auth.missing", "",
           "No hay requerimientos de permisos ni se definió autenticación."}}},

        {"requirement link to no task",
         [](PromptProject& d) { d.requirements[0].links.push_back("task:t-9"); },
         {{"link.broken", "r-1", "El requerimiento «FR-001» cita «task:t-9», que no existe."}}},
        {"process link to no diagram",
         [](PromptProject& d) { d.processes[0].links.push_back("diagram:g-9"); },
         {{"link.broken", "p-1", "El proceso «Alta de pedido» cita «diagram:g-9», que no existe."}}},
        {"diagram node link",
         [](PromptProject& d) {
             // The message has to name both the node's label and the diagram's title, while the
             // target is the id of the node, n-1, and not that of the diagram.
             d.diagrams[0].title = "Flujo de acceso";
             d.diagrams[0].nodes[0].label = "Login";
             d.diagrams[0].nodes[0].links = {"process:p-9"};
         },
         {{"link.broken", "n-1",
           "El nodo «Login» del diagrama «Flujo de acceso» cita «process:p-9», que no existe."}}},
        {"component and API links",
         [](PromptProject& d) {
             // The links of a component are checked before those of its APIs, which fixes the
             // order of the two findings. An API has no name to show, so its message uses method
             // and path, GET /pedidos.
             d.components[0].links = {"mockup:m-9"};
             d.components[0].apis[0].links = {"entity:Cliente"};
         },
         {{"link.broken", "c-1", "El componente «Catálogo» cita «mockup:m-9», que no existe."},
          {"link.broken", "a-1", "La API «GET /pedidos» cita «entity:Cliente», que no existe."}}},
        {"an entity without a name is no link target",
         [](PromptProject& d) {
             // The added entity has no name, fields or id, so it raises two findings of its own
             // with an empty target. The link names a blank entity as well, yet the two blanks do
             // not match each other, and the link stays broken.
             d.data_model.entities.emplace_back();
             d.requirements[0].links.push_back("entity: ");
         },
         {{"link.broken", "r-1", "El requerimiento «FR-001» cita «entity: », que no existe."},
          {"entity.fields.empty", "", "La entidad «» no tiene campos."},
          {"entity.pk.missing", "", "La entidad «» no tiene clave primaria."}}},
        {"task links: trimmed, skipped and an API path of another component",
         [](PromptProject& d) {
             // Six links, one finding. The spaces around FR-001 and p-1 are trimmed, so those two
             // resolve. Requirement with a capital, the text without a colon and the unknown kind
             // nota are passed over as not being links. In the last one a-1 exists, but under
             // component c-1 and not under c-otro, so it is broken.
             d.tasks[1].links = {"requirement: FR-001 ", "Requirement:FR-9", "ver FR-001", "nota:x",
                                 "process: p-1",         "api:c-otro/a-1"};
         },
         {{"link.broken", "t-2", "La tarea «Pantalla» cita «api:c-otro/a-1», que no existe."}}},

        {"no platform",
         [](PromptProject& d) { d.architecture.platform = " "; },
         {{"architecture.platform.missing", "", "No está definida la plataforma destino."}}},
        {"no language",
         [](PromptProject& d) { d.architecture.language = ""; },
         {{"architecture.language.missing", "", "No está definido el lenguaje principal."}}},
        {"blank style",
         [](PromptProject& d) { d.architecture.style = "  "; },
         {{"architecture.style.missing", "",
           "Falta el estilo de arquitectura (monolito, capas, microservicios…)."}}},
        {"no decisions",
         [](PromptProject& d) { d.decisions.clear(); },
         {{"architecture.decisions.empty", "", "No hay decisiones tecnológicas registradas."}}},
        {"decision without rationale",
         [](PromptProject& d) { d.decisions[0].rationale = ""; },
         {{"decision.rationale.missing", "d-1", "La decisión sobre «base de datos» no explica el porqué."}}},
        {"status in another case",
         [](PromptProject& d) { d.decisions[0].status = "Accepted"; },
         {{"decision.pending", "d-1", "La decisión sobre «base de datos» sigue propuesta."}}},
        {"contradicting decisions",
         [](PromptProject& d) {
             // Same topic as d-1 with another choice, both accepted: this pair gives the one
             // finding, and its target is the later decision.
             d.decisions.push_back({"d-2", "base de datos", "MySQL", "Barata.", {}, "accepted"});
             // Repeats the choice of d-1, so it adds no finding, although it differs from the
             // MySQL of d-2 just above.
             d.decisions.push_back({"d-3", "base de datos", "PostgreSQL", "Otra vez.", {}, "accepted"});
             // Topics are compared as written. BD is a different text from «base de datos», so
             // SQLite does not count as a contradiction.
             d.decisions.push_back({"d-4", "BD", "SQLite", "Local.", {}, "accepted"});
         },
         {{"decision.contradiction", "d-2",
           "Hay dos decisiones aceptadas que se contradicen sobre «base de datos»: «PostgreSQL» y "
           "«MySQL»."}}},

        {"database without entities",
         [](PromptProject& d) { d.data_model.entities.clear(); },
         {{"data.model.missing", "",
           "Declaras «PostgreSQL» como base de datos, pero no hay entidades definidas."},
          {"consistency.pseudocode_unknown_store", "p-1",
           "El proceso «Alta de pedido» guarda o consulta «Pedido», que no es una entidad del modelo."},
          {"data.empty", "", "No hay modelo de datos."}}},
        {"entity without fields",
         [](PromptProject& d) { d.data_model.entities[0].fields.clear(); },
         {{"entity.fields.empty", "e-1", "La entidad «Pedido» no tiene campos."},
          {"entity.pk.missing", "e-1", "La entidad «Pedido» no tiene clave primaria."}}},
        {"no exact primary key",
         [](PromptProject& d) { d.data_model.entities[0].fields[0].key = "PK"; },
         {{"entity.pk.missing", "e-1", "La entidad «Pedido» no tiene clave primaria."}}},
        {"foreign key without reference",
         [](PromptProject& d) {
             // A reference made only of spaces counts as none. The finding targets the entity e-1,
             // and the message names the field with its entity, as Pedido.cliente_id.
             Field field;
             field.name = "cliente_id";
             field.key = "foreign";
             field.references = "  ";
             d.data_model.entities[0].fields.push_back(field);
         },
         {{"field.foreign.unresolved", "e-1",
           "El campo «Pedido.cliente_id» es foráneo pero no indica a qué referencia."}}},
        {"foreign key to no entity, and to itself",
         [](PromptProject& d) {
             // One Field is changed and appended three times; push_back stores a copy, so the
             // earlier entries keep their values. The part before the dot is what must name an
             // entity: cliente.id looks for cliente, which does not exist.
             Field field;
             field.name = "cliente_id";
             field.key = "foreign";
             field.references = "cliente.id";
             d.data_model.entities[0].fields.push_back(field);
             // A reference to the field's own entity is accepted, and the name may stand alone
             // without a dot and a field.
             field.name = "padre_id";
             field.references = "Pedido";
             d.data_model.entities[0].fields.push_back(field);
             // The leading space is kept when the name is looked up, so « Pedido» does not match
             // Pedido. Links behave differently: their targets are trimmed.
             field.name = "otro_id";
             field.references = " Pedido.id";
             d.data_model.entities[0].fields.push_back(field);
         },
         {{"field.foreign.unknown", "e-1",
           "«Pedido.cliente_id» apunta a «cliente», que no es una entidad del modelo."},
          {"field.foreign.unknown", "e-1",
           "«Pedido.otro_id» apunta a « Pedido», que no es una entidad del modelo."}}},

        {"no processes",
         [](PromptProject& d) { d.processes.clear(); },
         {{"link.broken", "t-1", "La tarea «Base» cita «process:p-1», que no existe."},
          {"processes.empty", "", "No hay procesos ni pseudocódigo."}}},
        {"process without pseudocode",
         [](PromptProject& d) { d.processes[0].pseudocode.statements.clear(); },
         {{"process.pseudocode.empty", "p-1", "El proceso «Alta de pedido» no tiene pseudocódigo."}}},
        {"process without errors",
         [](PromptProject& d) { d.processes[0].errors.clear(); },
         {{"process.errors.unclarified", "p-1",
           "El proceso «Alta de pedido» no declara sus errores o excepciones."}}},

        {"cli with mockups",
         [](PromptProject& d) { d.architecture.platform = "cli"; },
         {{"consistency.ux_no_surface", "", "La plataforma «cli» no tiene interfaz, pero hay 2 mockup(s)."}}},
        {"CLI is not cli", [](PromptProject& d) { d.architecture.platform = "CLI"; }, {}},
        {"backend with a visual guide",
         [](PromptProject& d) {
             // In the cli row the mockups are still there, and the report names them but not the
             // visual guide. Without mockups the guide gets its own finding. The missing mockups
             // raise nothing here, whereas on the web platform they would.
             d.architecture.platform = "backend";
             d.mockups.clear();
             // Removing the diagrams leads to diagrams.empty, so that rule holds for a platform
             // without an interface too.
             d.diagrams.clear();
         },
         {{"consistency.visual_no_surface", "",
           "Hay guía visual definida para algo sin interfaz de usuario."},
          {"diagrams.empty", "", "No hay diagramas."}}},
        {"entities without a database",
         [](PromptProject& d) { d.architecture.database = " "; },
         {{"consistency.entities_without_db", "",
           "Hay entidades definidas pero ninguna base de datos declarada."}}},
        {"unknown store deep in a branch",
         [](PromptProject& d) {
             // The reference matters: the statements must be added to the document itself, and a
             // copy would leave the report unchanged.
             auto& statements = d.processes[0].pseudocode.statements;
             // The walk has to go into the else branch and then into the loop to find pedidos.
             // That name is reported because it is not exactly Pedido, while api is accepted
             // although no entity is called that.
             statements.push_back(Si{"ok", {guardar("api")}, {Mientras{"x", {guardar("pedidos")}}}});
             // The store archivo is accepted without being an entity, but only in this spelling:
             // the next statement uses Archivo and is reported.
             statements.push_back(Consultar{"archivo", "todo", std::nullopt});
             statements.push_back(Consultar{"Archivo", "todo", std::nullopt});
         },
         {{"consistency.pseudocode_unknown_store", "p-1",
           "El proceso «Alta de pedido» guarda o consulta «pedidos», que no es una entidad del modelo."},
          {"consistency.pseudocode_unknown_store", "p-1",
           "El proceso «Alta de pedido» guarda o consulta «Archivo», que no es una entidad del modelo."}}},
        {"more mockups than requirements",
         [](PromptProject& d) {
             // Three mockups against two requirements. The clean document has two of each, so
             // equal numbers are still accepted.
             d.mockups.push_back({"m-3", "Perfil", "", ""});
         },
         {{"consistency.mockups_outnumber_requirements", "", "Hay 3 mockup(s) y sólo 2 requerimiento(s)."}}},
        {"auth without access rules",
         [](PromptProject& d) { d.requirements[1].kind = "functional"; },
         {{"consistency.auth_without_rules", "",
           "Declaras autenticación, pero ningún requerimiento dice quién puede hacer qué."}}},
        {"a statement about roles counts",
         [](PromptProject& d) {
             // Takes away the use_case kind that normally satisfies the rule, as in the row above.
             // The new statement of the other requirement is then enough on its own to keep the
             // finding away.
             d.requirements[1].kind = "functional";
             d.requirements[0].statement = "El ADMINISTRADOR controla el stock.";
         },
         {}},
        {"flow diagram without processes",
         [](PromptProject& d) {
             // Task t-1 still links to p-1, so removing the process also breaks that link.
             d.processes.clear();
             // The kind decides about the third finding. The earlier row without processes keeps
             // the architecture diagram and does not raise it.
             d.diagrams[0].kind = "sequence";
         },
         {{"link.broken", "t-1", "La tarea «Base» cita «process:p-1», que no existe."},
          {"processes.empty", "", "No hay procesos ni pseudocódigo."},
          {"consistency.flow_without_process", "",
           "Hay diagramas de flujo pero ningún proceso con pseudocódigo."}}},

        {"no diagrams",
         [](PromptProject& d) { d.diagrams.clear(); },
         {{"diagrams.empty", "", "No hay diagramas."}}},
        {"diagram without nodes",
         [](PromptProject& d) { d.diagrams[0].nodes.clear(); },
         {{"diagram.edge.dangling", "g-1",
           "Una conexión del diagrama «Arquitectura» apunta a un nodo inexistente."},
          {"diagram.empty", "g-1", "El diagrama «Arquitectura» está vacío."}}},
        {"dangling edges",
         [](PromptProject& d) {
             // One end of this edge exists and the other does not, which is enough for a finding.
             d.diagrams[0].edges.push_back({"x-2", "n-1", "pago", "", "", false});
             // Both ends are unknown, yet the edge is reported once. Findings are counted per edge
             // and not per missing end, and both carry the diagram's id as target.
             d.diagrams[0].edges.push_back({"x-3", "x", "y", "", "", false});
         },
         {{"diagram.edge.dangling", "g-1",
           "Una conexión del diagrama «Arquitectura» apunta a un nodo inexistente."},
          {"diagram.edge.dangling", "g-1",
           "Una conexión del diagrama «Arquitectura» apunta a un nodo inexistente."}}},
        {"diagram kind in another case",
         [](PromptProject& d) { d.diagrams[0].kind = "Architecture"; },
         {{"diagram.kind.unknown", "g-1",
           "El diagrama «Arquitectura» usa el tipo desconocido «Architecture»."}}},

        {"no visual guide",
         [](PromptProject& d) {
             // The rule looks at palette and identity together. The style, typography and
             // components of the clean document are still filled in and do not prevent the
             // finding.
             d.visual.palette.clear();
             d.visual.identity = "";
         },
         {{"visual.empty", "", "No hay guía visual."}}},
        {"a visual identity of spaces is present",
         [](PromptProject& d) {
             d.visual.palette.clear();
             // A single space is enough to count as an identity here, unlike the project name or
             // the problem, where spaces count as blank.
             d.visual.identity = " ";
         },
         {}},
        {"short hex",
         [](PromptProject& d) { d.visual.palette[0].hex = "#FFF"; },
         {{"visual.palette.invalid", "", "El color «Primario» no es un hex válido (#RRGGBB)."}}},
        {"web without mockups",
         [](PromptProject& d) { d.mockups.clear(); },
         {{"mockups.empty", "", "La plataforma tiene interfaz, pero no hay mockups."}}},
        {"mockup not drawn",
         [](PromptProject& d) { d.mockups[1].mockup_id = "  "; },
         {{"mockup.not_drawn", "Login",
           "La pantalla «Login» está propuesta pero no tiene mockup dibujado."}}},
        {"no skills",
         [](PromptProject& d) { d.skills.clear(); },
         {{"link.broken", "r-1", "El requerimiento «FR-001» cita «skill:s-1», que no existe."},
          {"link.broken", "p-1", "El proceso «Alta de pedido» cita «skill:Pruebas», que no existe."},
          {"skills.empty", "", "No se han declarado skills para el agente."}}},
        {"skill without purpose",
         [](PromptProject& d) { d.skills[0].purpose = " "; },
         {{"skill.purpose.missing", "s-1", "La skill «Diseño de API» no declara propósito."}}},

        {"no test cases",
         [](PromptProject& d) { d.testing.cases.clear(); },
         {{"task.test_unknown", "t-1", "La tarea «Base» exige la prueba «tc-1», que no existe."},
          {"testing.cases.empty", "", "No hay casos de prueba."}}},
        {"no strategy",
         [](PromptProject& d) { d.testing.strategy = ""; },
         {{"testing.strategy.missing", "", "Falta la estrategia de pruebas."}}},
        {"a case in another case",
         [](PromptProject& d) { d.testing.cases[1].requirement = "fr-002"; },
         {{"testing.coverage.gap", "", "Requerimientos sin ningún caso de prueba: FR-002."}}},
        {"no definition of done",
         [](PromptProject& d) { d.testing.definition_of_done.clear(); },
         {{"testing.dod.missing", "", "No hay definición de terminado."}}},
        {"no deliverables",
         [](PromptProject& d) { d.deliverables.clear(); },
         {{"deliverables.empty", "", "No se han especificado entregables documentales."}}},

        {"no read order",
         [](PromptProject& d) { d.instructions.must_read_order.clear(); },
         {{"instructions.readorder.missing", "",
           "Las instrucciones al agente no indican qué leer y en qué orden."}}},
        {"no workflow",
         [](PromptProject& d) { d.instructions.workflow.clear(); },
         {{"instructions.workflow.missing", "", "No hay flujo de trabajo para el agente."}}},
        {"no prohibitions",
         [](PromptProject& d) { d.instructions.forbidden.clear(); },
         {{"instructions.forbidden.missing", "", "No hay prohibiciones explícitas para el agente."}}},
        {"read order names a file the package lacks",
         [](PromptProject& d) { d.instructions.must_read_order.push_back("docs/arquitectura.md"); },
         {{"instructions.readorder.missing_artifact", "docs/arquitectura.md",
           "El orden de lectura cita «docs/arquitectura.md», que no existe en el paquete exportado."}}},
        {"open notes",
         [](PromptProject& d) {
             // The two new notes are added up in one finding. The clean document's own note has
             // the status resolved and is not counted.
             d.notes.push_back({"n-2", "risk", "Caída", "open", "", 0});
             // The status is compared exactly, so Resolved with a capital still counts as open.
             d.notes.push_back({"n-3", "risk", "Fraude", "Resolved", "", 0});
         },
         {{"notes.open", "", "Hay 2 nota(s) abierta(s) (decisiones, preguntas o riesgos)."}}},

        {"dependency on no task",
         [](PromptProject& d) { d.tasks[1].depends_on.push_back("t-9"); },
         {{"task.dep_missing", "t-2", "La tarea «Pantalla» depende de «t-9», que no existe."}}},
        {"untitled task shows its id",
         [](PromptProject& d) {
             // With a blank title the message falls back to the task's id, t-1.
             d.tasks[0].title = " ";
             // Only t-9 is reported. The dependency of t-1 on itself gives neither a missing
             // dependency nor a cycle; the cycle row needs two tasks that wait for each other.
             d.tasks[0].depends_on = {"t-9", "t-1"};
         },
         {{"task.dep_missing", "t-1", "La tarea «t-1» depende de «t-9», que no existe."}}},
        {"requirement in another case",
         [](PromptProject& d) { d.tasks[0].requirements.push_back("fr-001"); },
         {{"task.req_unknown", "t-1",
           "La tarea «Base» cubre «fr-001», que no es un requerimiento del plano."}}},
        {"test that does not exist",
         [](PromptProject& d) { d.tasks[0].tests.push_back("tc-9"); },
         {{"task.test_unknown", "t-1", "La tarea «Base» exige la prueba «tc-9», que no existe."}}},
        {"task without acceptance",
         [](PromptProject& d) { d.tasks[1].acceptance.clear(); },
         {{"task.no_acceptance", "t-2", "La tarea «Pantalla» no tiene criterios de aceptación."}}},
        {"status with a space",
         [](PromptProject& d) { d.tasks[0].status = " ready"; },
         {{"task.status.unknown", "t-1", "La tarea «Base» usa el estado desconocido « ready»."}}},
        {"a blank status is accepted", [](PromptProject& d) { d.tasks[0].status = "  "; }, {}},
        {"dependency cycle",
         [](PromptProject& d) { d.tasks[0].depends_on = {"t-2"}; },
         {{"task.cycle", "t-1", "Hay un ciclo de dependencias entre tareas: t-1, t-2."}}},
        {"unordered tasks sharing a file",
         [](PromptProject& d) { d.tasks[1].depends_on.clear(); },
         {{"task.file_conflict", "t-1",
           "«Base» y «Pantalla» escriben README.md sin dependencia entre ellas."}}},
        {"a file listed twice is named twice",
         [](PromptProject& d) {
             // While t-2 depends on t-1, the shared README.md is no conflict because the order is
             // fixed. Without the dependency the two tasks may overlap.
             d.tasks[1].depends_on.clear();
             // The message goes through the files of the first task as listed, so the repeated
             // README.md appears twice, while docs/modelo.md is left out because t-2 does not
             // write it.
             d.tasks[0].files = {"README.md", "docs/modelo.md", "README.md"};
         },
         {{"task.file_conflict", "t-1",
           "«Base» y «Pantalla» escriben README.md, README.md sin dependencia entre ellas."}}},
        {"process not covered",
         [](PromptProject& d) { d.tasks[0].links.clear(); },
         {{"coverage.task_gap", "p-1", "El proceso «Alta de pedido» no está cubierto por ninguna tarea."}}},
        {"covered through a requirement naming an entity it writes",
         [](PromptProject& d) {
             // Removes the direct link that covers p-1, which alone would give coverage.task_gap.
             d.tasks[0].links.clear();
             // Coverage now takes a longer way: t-1 covers FR-001, that requirement links to
             // entity Pedido, and p-1 saves Pedido in its pseudocode.
             d.requirements[0].links.push_back("entity:Pedido");
         },
         {}},
        {"covered through a requirement naming the process",
         [](PromptProject& d) {
             d.tasks[0].links.clear();
             // A shorter way than through an entity: t-1 covers FR-001, and that requirement names
             // the process itself.
             d.requirements[0].links.push_back("process:p-1");
         },
         {}},
        {"a requirement link is not trimmed for coverage",
         [](PromptProject& d) {
             d.tasks[0].links.clear();
             // The space after the colon has two effects. The broken-link check trims it, finds
             // Pedido and stays silent, but the coverage check compares the text as written and
             // finds no match, so p-1 counts as uncovered.
             d.requirements[0].links.push_back("entity: Pedido");
         },
         {{"coverage.task_gap", "p-1", "El proceso «Alta de pedido» no está cubierto por ninguna tarea."}}},
        {"a task link is trimmed for coverage",
         [](PromptProject& d) { d.tasks[0].links = {" process : p-1 "}; },
         {}},
        {"no tasks",
         [](PromptProject& d) { d.tasks.clear(); },
         {{"link.broken", "r-1", "El requerimiento «FR-001» cita «task:t-1», que no existe."},
          {"link.broken", "p-1", "El proceso «Alta de pedido» cita «task:t-2», que no existe."},
          {"construction.tasks.empty", "", "El plano no tiene tareas de construcción explícitas."}}},
        {"API without method",
         [](PromptProject& d) { d.components[0].apis[0].method = " "; },
         {{"component.api.incomplete", "a-1",
           "La API «a-1» de «Catálogo» no tiene método y ruta completos."}}},
    };
    return rows;
}

TEST(EvaluationTest, SingleMutationsOfTheCleanDocument) {
    for (const Mutation& row : mutations()) {
        // Adds the row's name to a failure message. All rows share one assertion, so without it
        // the failing row would be hard to identify.
        SCOPED_TRACE(row.name);
        // A new document for each row, so that changes do not pile up from one row to the next.
        PromptProject document = clean_document();
        row.change(document);
        // EXPECT_EQ does not end the loop, so one run shows all the rows that fail.
        EXPECT_EQ(seen_of(evaluate(document)), row.expected);
    }
}

TEST(EvaluationTest, FindingsCarryTheirRuleTexts) {
    PromptProject document = clean_document();
    // Tasks t-1 and t-2 both write README.md, and this removes the order between them. It is a
    // convenient change because it yields exactly one finding.
    document.tasks[1].depends_on.clear();
    const EvaluationReport report = evaluate(document);
    // Has to stop the test on a wrong count, because the next line reads the first element.
    ASSERT_EQ(report.findings.size(), 1u);
    const Finding& finding = report.findings[0];
    EXPECT_EQ(finding.area, "construccion");
    EXPECT_EQ(finding.severity, FindingSeverity::Inconsistency);
    EXPECT_EQ(
        finding.suggestion,
        "Ordena las tareas con depends_on o reparte los archivos: dos agentes no pueden escribir lo mismo a "
        "la vez.");
    // The conflict lands in the second slot, the inconsistencies. All areas stay at 100, so the
    // overall score drops only through this one finding.
    EXPECT_EQ(report.counts, (SeverityCounts{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(report.score, 91);  // 1500 / 15 - 0.35 * 25
    EXPECT_EQ(report.summary,
              "0 crítico(s), 1 inconsistencia(s), 0 faltante(s), 0 advertencia(s), 0 recomendación(es). "
              "Puntuación 91 / 100.");
}

TEST(EvaluationTest, ReadOrderRuleRunsOnlyWhenAsked) {
    PromptProject document = clean_document();
    // This entry is not among the test package paths, and it is the only thing wrong with the
    // document. The two calls below differ only in the switch, so 0 against 1 shows its effect.
    document.instructions.must_read_order.push_back("docs/arquitectura.md");
    EXPECT_EQ(evaluate_prompt_project(document, false, test_package_paths).findings.size(), 0u);
    EXPECT_EQ(evaluate_prompt_project(document, true, test_package_paths).findings.size(), 1u);
}

TEST(EvaluationTest, ReadOrderEntriesMatchFilesAndFolders) {
    // One file at the top and one in a folder. The folder itself is not listed, so a folder entry
    // has to be matched through the path of the file inside it.
    const std::vector<std::string> paths = {"PROMPTPROJECT.md", "01-requerimientos/vision.md"};
    // The first five entries match: a leading ./ is dropped, even repeatedly, outer spaces are
    // trimmed, and a folder may end with a slash or not. The entries ./ and the three spaces have
    // nothing left to look for and are not reported. The others fail on letter case, a leading
    // slash, an unknown file, part of a folder name, or a backslash, which does not separate
    // folders.
    const std::vector<std::string> entries = {"./PROMPTPROJECT.md",
                                              " PROMPTPROJECT.md ",
                                              "01-requerimientos",
                                              "01-requerimientos/",
                                              "././01-requerimientos/vision.md",
                                              "promptproject.md",
                                              "/PROMPTPROJECT.md",
                                              "docs/arquitectura.md",
                                              "01-req",
                                              "./",
                                              "   ",
                                              "01-requerimientos\\vision.md"};
    // The result keeps the order of the entries, so the unmatched ones appear here as they were
    // listed.
    EXPECT_EQ(missing_read_order_entries(entries, paths),
              (std::vector<std::string>{"promptproject.md", "/PROMPTPROJECT.md", "docs/arquitectura.md",
                                        "01-req", "01-requerimientos\\vision.md"}));
    // With an empty package nothing can match, and the entry is reported.
    EXPECT_EQ(missing_read_order_entries({"a.md"}, {}), std::vector<std::string>{"a.md"});
}

TEST(EvaluationTest, OverallScoreWeighsSeverities) {
    struct Case {
        // The sum over all areas, not their average. It is divided by 15, so 1200 stands for an
        // average of 80.
        double area_sum;
        SeverityCounts counts;
        std::int32_t expected;
    };
    // The rows fix the cost of each severity, which is multiplied by 0.35. An inconsistency costs
    // 25. A missing item costs 12, since 80 - 0.35 * 12 = 75.8. A critical finding costs 40, since
    // with two missing items it makes 40 + 24 = 64.
    const Case cases[] = {
        {1200, {1, 0, 2, 0, 0, 0}, 58},  // 80 - 0.35 * 64 = 57.6
        {1200, {0, 0, 0, 3, 5, 0}, 80},  // warnings and recommendations cost nothing
        {1500, {0, 0, 0, 0, 0, 0}, 100}, {25, {4, 0, 4, 1, 9, 0}, 0},  // limited below
        {1500, {0, 1, 0, 0, 0, 0}, 91},                                // 91.25
        {1200, {0, 0, 1, 0, 0, 0}, 76},                                // 75.8
        {1215, {0, 2, 0, 0, 0, 0}, 64},  // 81 - 17.5 = 63.5, half away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(overall_score(c.area_sum, c.counts), c.expected) << c.area_sum;
}

// Builds requirements r-0, r-1 and so on, of which the first accepted ones have an acceptance
// criterion. Everything else stays empty, so the caller controls the shares that the area scores
// depend on.
PromptProject with_requirements(std::size_t count, std::size_t accepted, bool all_coded = true) {
    PromptProject document;
    for (std::size_t at = 0; at < count; ++at) {
        Requirement requirement;
        requirement.id = "r-" + std::to_string(at);
        // Only the first requirement loses its code when all_coded is false, and the rest keep
        // FR-1, FR-2 and so on.
        requirement.code = at == 0 && !all_coded ? "" : "FR-" + std::to_string(at);
        if (at < accepted) requirement.acceptance = {"ok"};
        document.requirements.push_back(requirement);
    }
    return document;
}

TEST(EvaluationTest, RequirementAreaScoresAndNotes) {
    const EvaluationReport three = evaluate(with_requirements(3, 1));
    // One of three requirements has criteria. The value fits 60 + 40 * 1/3 = 73.3, rounded to 73.
    EXPECT_EQ(area_score(three, "requerimientos"), 73);
    EXPECT_EQ(area_note(three, "requerimientos"), "3 requerimientos, 33% con criterios de aceptación");
    // A single requirement without a code costs the whole 20 points, 73 - 20 = 53, and not a share
    // of them.
    EXPECT_EQ(area_score(evaluate(with_requirements(3, 1, false)), "requerimientos"), 53);
    // 12.5 rounds to even.
    EXPECT_EQ(area_note(evaluate(with_requirements(8, 1)), "requerimientos"),
              "8 requerimientos, 12% con criterios de aceptación");
    // Three of eight is 37.5%, which goes up to 38 because that is the even neighbour, while 12.5
    // above goes down to 12. The overall score treats halves differently and rounds them away from
    // zero.
    EXPECT_EQ(area_note(evaluate(with_requirements(8, 3)), "requerimientos"),
              "8 requerimientos, 38% con criterios de aceptación");
}

TEST(EvaluationTest, TraceabilityGrowsWithLinks) {
    // Pairs of link count and expected score. From one link on the values fit 40 + 6 per link: 46
    // for one, 58 for three, 100 for ten. Twelve would give 112 and is capped at 100. No links at
    // all still earns 20.
    const std::pair<std::size_t, std::int32_t> cases[] = {{0, 20}, {1, 46}, {3, 58}, {10, 100}, {12, 100}};
    for (const auto& [links, expected] : cases) {
        PromptProject document = clean_document();
        // Splits the links between a requirement and a process to show that both are counted.
        // Three links become one here and two in the process. They all have the same text, so
        // repeated links count each time.
        document.requirements[0].links.assign(links / 2, "component:c-1");
        document.processes[0].links.assign(links - links / 2, "component:c-1");
        const EvaluationReport report = evaluate(document);
        EXPECT_EQ(area_score(report, "trazabilidad"), expected) << links;
        // The link of task t-1 is still in the document but is not part of this number: with zero
        // links the note says 0.
        EXPECT_EQ(area_note(report, "trazabilidad"), std::to_string(links) + " vínculo(s) entre artefactos");
    }
    // Without requirements there is nothing to trace, so the score is 0 even though the process
    // has two links.
    PromptProject without_requirements;
    without_requirements.processes.resize(1);
    without_requirements.processes[0].links = {"x:1", "x:2"};
    EXPECT_EQ(area_score(evaluate(without_requirements), "trazabilidad"), 0);
}

TEST(EvaluationTest, TestingAreaCountsDistinctNamedRequirements) {
    PromptProject document = with_requirements(2, 0);
    // The requirements are coded FR-0 and FR-1. The cases name FR-1 twice, FR-9, which no
    // requirement has, and nothing at all. Two distinct names remain, FR-1 and FR-9, and that is
    // the number in the note.
    for (const char* requirement : {"FR-1", "FR-1", "FR-9", ""}) {
        TestCase test;
        test.requirement = requirement;
        document.testing.cases.push_back(test);
    }
    // Two names against two requirements count as full coverage, and the 15 points still missing
    // belong to the strategy.
    EXPECT_EQ(area_score(evaluate(document), "testing"), 85);
    EXPECT_EQ(area_note(evaluate(document), "testing"), "4 caso(s), 2 requerimiento(s) cubierto(s)");
    document.testing.strategy = " ";  // earns the bonus though testing.strategy.missing flags it
    EXPECT_EQ(area_score(evaluate(document), "testing"), 100);
    // Without requirements the coverage part is granted in full, so the score stays at 100 and
    // falls to 85 only when the strategy goes.
    document.requirements.clear();
    EXPECT_EQ(area_score(evaluate(document), "testing"), 100);
    document.testing.strategy = "";
    EXPECT_EQ(area_score(evaluate(document), "testing"), 85);
}

TEST(EvaluationTest, ConstructionAreaWithTasks) {
    PromptProject document;
    // Four processes, so that one covered process is exactly a quarter.
    for (const char* id : {"p-1", "p-2", "p-3", "p-4"}) {
        Process process;
        process.id = id;
        document.processes.push_back(process);
    }
    document.tasks.resize(2);
    document.tasks[0].id = "t-1";
    // Only the first task gets an acceptance criterion, so half of the tasks have one.
    document.tasks[0].acceptance = {"ok"};
    document.tasks[0].links = {"process:p-1"};
    document.tasks[1].id = "t-2";
    EvaluationReport report = evaluate(document);
    // The values in this test fit 40 + 40 * covered share + 20 * share of tasks with acceptance.
    // Here that is 40 + 10 + 10 = 60.
    EXPECT_EQ(area_score(report, "construccion"), 60);
    EXPECT_EQ(area_note(report, "construccion"), "2 tarea(s), 1 de 4 proceso(s) cubierto(s)");

    // Ids named by task links count even without a process of their own.
    document.tasks[1].links = {"process:p-99", "process:"};
    // The distinct ids are now p-1, p-99 and the empty one after the colon, which makes three.
    report = evaluate(document);
    EXPECT_EQ(area_note(report, "construccion"), "2 tarea(s), 3 de 4 proceso(s) cubierto(s)");
    // The covered share rises from 1/4 to 3/4, which adds 20 points: 40 + 30 + 10 = 80.
    EXPECT_EQ(area_score(report, "construccion"), 80);

    document.processes.clear();
    // With no processes to cover, that part is granted in full: 80 + 20 * 1/2 = 90.
    EXPECT_EQ(area_score(evaluate(document), "construccion"), 90);  // base 80 without processes
}

TEST(EvaluationTest, CappedAreasByCount) {
    // Each entry holds the count, then the expected score for mockups and the one for
    // deliverables. Two elements already give 100, and a third changes nothing.
    const std::pair<std::size_t, std::pair<std::int32_t, std::int32_t>> cases[] = {
        {0, {0, 0}}, {1, {80, 75}}, {2, {100, 100}}, {3, {100, 100}}};
    for (const auto& [count, scores] : cases) {
        PromptProject document;
        // The added elements are empty. The area scores count them all the same, even mockups with
        // a blank id, which the findings treat as not drawn.
        document.mockups.resize(count);
        document.deliverables.resize(count);
        const EvaluationReport report = evaluate(document);
        EXPECT_EQ(area_score(report, "mockups"), scores.first) << count;
        EXPECT_EQ(area_score(report, "entregables"), scores.second) << count;
    }
}

TEST(EvaluationTest, SeveritySortKeepsRuleOrder) {
    // Appended critical (scope), warning (code), critical (platform), missing
    // (data model): the criticals keep their order, the warning goes last.
    PromptProject document = clean_document();
    document.identity.scope.clear();
    document.requirements[1].code = "";
    document.architecture.platform = "";
    // With a database still declared, this would also raise data.model.missing, so the database is
    // cleared next.
    document.data_model.entities.clear();
    document.architecture.database = "";
    // The process saves Pedido, which is no longer an entity and would be reported as an unknown
    // store. Emptying the pseudocode avoids that and gives process.pseudocode.empty instead, which
    // sorts before the warning although the warning's rule ran earlier.
    document.processes[0].pseudocode.statements.clear();
    EXPECT_EQ(
        codes_of(evaluate(document)),
        (std::vector<std::string>{"identity.scope.missing", "architecture.platform.missing", "data.empty",
                                  "process.pseudocode.empty", "requirement.code.missing"}));
}

TEST(EvaluationTest, StoresOfNestedStatementsInOrder) {
    // Covers each kind of nesting: a block with a loop inside it, both branches of a condition,
    // and a loop body. The texts p, c and w of the outer statements and the call to f are not
    // stores and must not show up in the result.
    const StatementList statements = {
        Consultar{"a", "q", std::nullopt},
        Proceso{"p", {}, {Guardar{"b", std::nullopt}, ParaCada{"x", "xs", {Guardar{"c", std::nullopt}}}}},
        Si{"c", {Guardar{"d", std::nullopt}}, {Consultar{"e", "q", std::nullopt}}},
        Mientras{"w", {Guardar{"a", std::nullopt}}},
        Llamar{"f", {}, std::nullopt},
    };
    std::vector<std::string> stores;
    collect_statement_stores(statements, stores);
    // The order is that of reading the pseudocode from top to bottom, with the then branch before
    // the else branch. The second a comes from the last loop and is kept, because duplicates are
    // not removed.
    EXPECT_EQ(stores, (std::vector<std::string>{"a", "b", "c", "d", "e", "a"}));
}

TEST(EvaluationTest, ReferenceListsKeepOrderAndDuplicates) {
    PromptProject document;
    // The first two members are id and code. The three requirements have both, only a code, and
    // only an id, and two of them share the code FR-1.
    document.requirements = {{"r-1", "FR-1", "", "", "", "", "", {}, {}},
                             {"", "FR-1", "", "", "", "", "", {}, {}},
                             {"r-3", "", "", "", "", "", "", {}, {}}};
    // Each requirement gives its code first and then its id, and blank ones are left out. That
    // makes FR-1 and r-1, then FR-1 again, then r-3.
    EXPECT_EQ(collect_requirement_codes(document), (std::vector<std::string>{"FR-1", "r-1", "FR-1", "r-3"}));
    document.processes.resize(2);
    // The first process keeps its empty id and is skipped, so the result has one entry for two
    // processes.
    document.processes[1].id = "p-2";
    EXPECT_EQ(collect_process_ids(document), std::vector<std::string>{"p-2"});
}

}  // namespace
}  // namespace vx
