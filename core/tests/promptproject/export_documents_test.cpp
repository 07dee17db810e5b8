// The Markdown documents of the export package and the master prompt, byte
// for byte where the layout is the point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/promptproject/promptproject_export_documents.h"
#include "domain/promptproject/promptproject_master_prompt.h"
#include "json/json.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

// Feeds small JSON literals through the document reader and compares the Markdown that the export
// renderers produce with expected text. Short documents are compared whole; the master prompt
// blocks and the long entry page are searched for a piece, since only one block matters there. The
// inputs mix missing, empty and blank values on purpose, because the renderers treat them
// differently from field to field. The text of an empty project is shared by the direct rendering
// tests and by the last test, which reaches the same renderer through a named operation.
PromptProject master_document_from(const std::string& text) {
    return read_prompt_project_value(json::parse_text(text));
}

// Full prompt of a project with nothing filled in. The three headings stay even without content,
// and technologies get a placeholder, while sections such as data, processes or testing are
// absent. Three checks compare against it byte for byte, so a change of wording in the renderer
// must be repeated here.
constexpr const char* kEmptyMasterPrompt =
    "# Instrucción maestra — Proyecto sin nombre\n\n"
    "Vas a implementar el software descrito en este paquete de ingeniería. Este documento es el contrato: lo "
    "que no "
    "esté aquí no se inventa, y lo que esté aquí no se cambia unilateralmente.\n\n"
    "## Qué se va a construir\n\n"
    "## Tecnologías obligatorias\n\n"
    "_No definidas todavía: pregunta antes de elegir._\n\n"
    "## Cómo debes proceder\n\n"
    "1. Lee este paquete completo antes de escribir código.\n"
    "2. Resume el proyecto y señala dudas o contradicciones.\n"
    "3. Propón un plan de implementación por módulos y espera confirmación.\n"
    "4. Implementa módulo por módulo, verificando con las pruebas definidas.\n"
    "5. Documenta resultados y desviaciones.\n\n"
    "---\n\n"
    "Si algo del paquete es ambiguo o contradictorio, **detente y pregunta**. No rellenes huecos con "
    "invenciones: un "
    "supuesto silencioso cuesta más que una pregunta.\n";

TEST(MasterPrompt, EmptyDocument) {
    // Starts from a default-constructed project, not from JSON, so a failure here lies in the
    // renderer or the defaults and not in the reader.
    EXPECT_EQ(render_master_prompt(PromptProject{}), kEmptyMasterPrompt);
}

// Each case: a document and a piece its master prompt must hold.
TEST(MasterPrompt, Blocks) {
    // Pieces often include the blank lines or the heading next to a block, so spacing and
    // neighbours are pinned too. Some cases hinge on small differences: "Alta" and "alta" would
    // share a file name, so the second becomes `alta-2.md`; the status "resolved" hides a note
    // while "Resolved" does not; a mockup counts as linked only when it has a `mockup_id`.
    const struct {
        // Holds only the fields under test. In the diagram case, node `a` of the first diagram
        // prints as its label A, but the second diagram has no nodes, so the same id is a broken
        // reference there: ids are looked up within one diagram.
        const char* document;
        // Matched as a substring, so it must be long enough not to occur elsewhere in the fixed
        // text of the prompt.
        const char* piece;
    } cases[] = {
        {R"({"identity":{"goals":[" "]}})", "**Objetivos:**\n\n## Tecnologías"},
        {R"({"identity":{"users":["a","b"],"problem":" p "}})",
         "**Problema que resuelve:** p\n\n**Para quién:** a, b\n\n"},
        {R"({"architecture":{"platform":" ","auth":"JWT"}})", "- Plataforma:\n- Autenticación: JWT\n\n"},
        {R"({"requirements":[{},{"code":"R1","status":"ok","priority":"p","title":"t","statement":"s",)"
         R"("acceptance":["a","b"]}]})",
         "- **—** [draft; prioridad: ] : \n- **R1** [ok; prioridad: p] t: s _(aceptación: a; b)_\n\n"},
        {R"({"data_model":{"entities":[{"name":"E","fields":[{"name":"f","data_type":"int","key":"primary",)"
         R"("references":"X.id","default_value":"0","constraints":["c1","c2"]}],"rules":["r"]}]}})",
         "## Datos\n\n1 entidad(es): E. El esquema SQL está en `03-datos/esquema.sql` y el diagrama en "
         "`03-datos/entidad-relacion.svg`.\n\n### E\n\n\n\n- `f`: int; clave primary; admite nulos: false; "
         "referencia `X.id`; valor inicial `0`; c1; c2\n- r\n\n"},
        {R"({"processes":[{"name":"Alta","summary":"s","links":["x"]},{"name":"alta"}]})",
         "Cada proceso tiene pseudocódigo estructurado en `02-arquitectura/pseudocodigo/`:\n"
         "\n### Alta (`alta.md`)\n\ns\n\n**Trazabilidad:** x\n"
         "\n### alta (`alta-2.md`)\n\n\n\n## Cómo debes proceder"},
        {R"({"visual":{"palette":[{"name":"P","hex":"#1"},{"name":"F","hex":""}]}})",
         "## Cómo debe verse\n\nPaleta: P `#1`, F ``. Guía completa en `04-diseno/guia-visual.md`.\n\n"},
        {R"({"mockups":[{"mockup_id":"m","name":"I","screen":"s","notes":"n"},{"name":"C"}]})",
         "- **I** — vinculado; comprobar el archivo del paquete antes de implementar. Pantalla/proceso: s. "
         "n\n"
         "- **C** — PENDIENTE DE DIBUJAR; no existe aún un archivo visual. Pantalla/proceso: . \n\n"},
        {R"({"decisions":[{"topic":"BD","choice":"pg","rationale":"r"}]})",
         "- **BD** [proposed]: pg. Razón: r\n\nRespeta las decisiones aceptadas."},
        {R"({"diagrams":[{"title":"F","kind":"flow","nodes":[{"id":"a","label":"A","group":"g"}],)"
         R"("edges":[{"from":"a","to":"z","label":"l"}]},{"title":"G","edges":[{"from":"a","to":"a"}]}]})",
         "### F (flow)\n\n\n\n- `a`: A [g]\n- A → REFERENCIA ROTA: z: l\n\n### G ()\n\n\n\n"
         "- REFERENCIA ROTA: a → REFERENCIA ROTA: a: \n\n"},
        {R"({"testing":{"cases":[{}],"definition_of_done":["d"]}})",
         "## Cómo comprobar que está bien\n\n1 caso(s) de prueba en `07-testing/casos-prueba.md`.\n\n"
         "**Terminado significa:**\n- d\n\n"},
        {R"({"deliverables":[{"title":"R"},{"title":"G","format":"pdf"}]})", "- R (markdown)\n- G (pdf)\n\n"},
        {R"({"notes":[{"text":" x ","status":"Resolved"},{"kind":"q","text":"y","status":"resolved"},{"text":" "}]})",
         "## Decisiones pendientes (no las inventes)\n\n- **pendiente**: x\n\n"
         "Si una de estas decisiones es necesaria para continuar, **detente y pregunta**.\n\n"},
        {R"({"instructions":{"workflow":[""],"forbidden":["f"],"notes":" n "}})",
         "## Cómo debes proceder\n\n1. \n\n**Prohibido:**\n- f\n\n**Notas:** n\n\n---"},
    };
    for (const auto& c : cases) {
        // Names the JSON input in a failure, as all cases share the same assertion line.
        SCOPED_TRACE(c.document);
        const std::string text = render_master_prompt(master_document_from(c.document));
        // A non-fatal check, so the remaining cases still run after a miss; the whole prompt is
        // printed because the piece alone would not show what was rendered instead.
        EXPECT_NE(text.find(c.piece), std::string::npos) << text;
    }
    // A definition of done alone is not written.
    EXPECT_EQ(render_master_prompt(master_document_from(R"({"testing":{"definition_of_done":["d"]}})")),
              kEmptyMasterPrompt);
}

TEST(RequirementDocuments, Blocks) {
    // The three requirements run from fully filled to almost bare. The codes are out of order,
    // FR-010 before FR-002, to show that the output keeps the document's order and does not sort.
    const PromptProject document = master_document_from(R"({"requirements":[
        {"code":"FR-010","title":"B","statement":" s ","kind":"functional","priority":"must","status":"ok",
         "acceptance":["a|b"," "],"links":["x",""]},
        {"title":"A","status":"draft","acceptance":[" "]},
        {"code":"FR-002","title":"C"}]})");
    // The renderer takes pointers to a selection of requirements, here all of them. They point
    // into `document`, which must stay alive and unchanged while they are used.
    std::vector<const Requirement*> all;
    // The loop variable has to be a reference: with a copy, each stored address would be that of a
    // local that is gone after its iteration.
    for (const Requirement& r : document.requirements)
        all.push_back(&r);
    // A blank criterion leaves its heading but no bullet, whereas an empty link is still joined,
    // giving "x, ". FR-002 has no status, so its line of attributes is dropped; the master prompt
    // writes "draft" in that situation.
    EXPECT_EQ(render_requirements_document("Requerimientos funcionales", all),
              "# Requerimientos funcionales\n\n"
              "## FR-010 · B\n\ns\n\n_tipo: functional · prioridad: must · estado: ok_\n\n"
              "**Criterios de aceptación:**\n\n- a|b\n\n**Trazabilidad:** x, \n\n"
              "## — · A\n\n_estado: draft_\n\n**Criterios de aceptación:**\n\n\n"
              "## FR-002 · C\n\n");
    // Unlike the sheet above, the matrix keeps blank criteria as rows and turns "a|b" into "a/b",
    // since a pipe would split the table cell. FR-002 has no criteria and so gets no row: three
    // rows in total.
    EXPECT_EQ(render_acceptance_matrix(document),
              "# Criterios de aceptación — Proyecto sin nombre\n\n"
              "Un requerimiento se considera cumplido sólo si se verifican todos sus criterios.\n\n"
              "| Código | Requerimiento | Criterio |\n|---|---|---|\n"
              "| FR-010 | B | a/b |\n| FR-010 | B |   |\n| — | A |   |\n\n");
}

TEST(ArchitectureDocuments, ProcessAndDecisions) {
    const PromptProject document = master_document_from(R"({"processes":[
        {"name":"","trigger":"  clic","inputs":["a",""],"rules":[" "],"errors":["e"],
         "pseudocode":{"statements":[{"op":"guardar","target":"Pedido"}]},"links":["r"]},
        {"name":"P","summary":" s ","pseudocode":{"statements":[]}}],
      "decisions":[{"rationale":"   "},{"topic":"T"}]})");
    // The trigger keeps its two leading spaces, which with the separator makes three. The blank
    // rule leaves an empty section, and the statement is written out as pseudocode with its
    // operation in capitals.
    EXPECT_EQ(render_process_document(document.processes[0]),
              "# Proceso: \n\n**Disparador:**   clic\n\n**Entradas:** a, \n\n## Reglas\n\n\n"
              "## Errores previstos\n\n- e\n\n## Pseudocódigo\n\n```vermilux\nGUARDAR Pedido\n```\n\n"
              "**Trazabilidad:** r\n");
    // An empty statement list gives no pseudocode section, and the summary " s " is trimmed.
    EXPECT_EQ(render_process_document(document.processes[1]), "# Proceso: P\n\ns\n\n");
    // A rationale of spaces still gets its label with nothing after it, while a missing one gets
    // no line at all. A decision without a topic is headed with the generic word.
    EXPECT_EQ(render_decisions_document(document),
              "# Decisiones tecnológicas — Proyecto sin nombre\n\n"
              "Cada decisión registra la alternativa elegida, por qué y qué se descartó. Una decisión sin "
              "razón no se "
              "puede revisar.\n\n"
              "## Decisión\n\n**Por qué:** \n\n## T\n\n");
    EXPECT_EQ(
        render_architecture_document(master_document_from(R"({"architecture":{"style":"capas"}})"), {}),
        "# Arquitectura — Proyecto sin nombre\n\n| Faceta | Decisión |\n|---|---|\n| Estilo | capas |\n\n");
}

TEST(EntryDocuments, ScoreFindingsAndFolderRows) {
    // Built by hand, so the score and findings are independent of what the document below
    // contains.
    EvaluationReport report;
    report.score = 42;
    report.summary = "Resumen.";
    // One finding per severity: the first two must reach the warning block and the third must not.
    report.findings = {{"a", "construccion", FindingSeverity::Critical, "sin plan", "", ""},
                       {"b", "datos", FindingSeverity::Inconsistency, "roto", "", ""},
                       {"c", "datos", FindingSeverity::Warning, "aviso", "", ""}};
    // The identity name is blank, so the title has to fall back to the top-level "name".
    const PromptProject document = master_document_from(
        R"({"identity":{"name":" ","out_of_scope":[" "]},"name":"Tienda","architecture":{"deploy_strategy":"x"},)"
        R"("instructions":{"must_read_order":["02-arquitectura/"," "]},"mockups":[{}],"goals":[]})");
    // The mockup count is an argument: the page must say 3 although the document lists one mockup.
    const std::string entry = render_entry_document(document, 3, report, "MAESTRO");
    EXPECT_TRUE(entry.starts_with("# PROMPTPROJECT — Tienda\n\n> Punto de entrada"));
    // Starting at the table header and ending at the blank line proves that these are the only two
    // folder rows.
    EXPECT_NE(entry.find("|---|---|\n| `04-diseno/` | guía visual y 3 mockup(s) |\n"
                         "| `09-instrucciones/` | agente, plan de implementación y checklist |\n\n"),
              std::string::npos);
    // A blank entry keeps its number in the reading order instead of being skipped.
    EXPECT_NE(entry.find("## Orden de lectura obligatorio\n\n1. `02-arquitectura/`\n2. ` `\n\n## Documentos"),
              std::string::npos);
    EXPECT_NE(entry.find("## Fuera de alcance\n\n\n## Estado"), std::string::npos);
    // Area "datos" is shown under a readable name, while "construccion" is printed as it is. The
    // warning "aviso" must not follow the two listed findings.
    EXPECT_NE(entry.find(
                  "**Puntuación:** 42 / 100. Resumen.\n\n"
                  "> \u26A0\uFE0F El paquete se exportó con vacíos críticos o inconsistencias conocidas:\n>\n"
                  "> - **construccion**: sin plan\n> - **Modelo de datos**: roto\n\n"
                  "## Instrucción maestra\n\nMAESTRO"),
              std::string::npos);
    // The master prompt passed in closes the page, with nothing added after it.
    EXPECT_TRUE(entry.ends_with("MAESTRO"));
    const std::string readme = render_readme_document(document, report);
    EXPECT_NE(readme.find("Diseño evaluado en 42 / 100 con 1 elemento(s) definido(s).\n\n"),
              std::string::npos);
}

TEST(AgentDocuments, PlanStepsAndChecklist) {
    const PromptProject document = master_document_from(
        R"({"architecture":{"language":"X"},"data_model":{"entities":[{},{}]},"identity":{"scope":["a",""," c"]},)"
        R"("mockups":[{}],"testing":{"cases":[{"id":"t1"},{"id":"t2","title":"T"},{},{}],"definition_of_done":[" "]},)"
        R"("requirements":[{"title":"R"}],"deliverables":[{"title":"D"}],"tasks":[{"id":"k"}]})");
    // Numbers run on across the optional steps: two entities share step 2, the three scope entries
    // take 3 to 5, even the empty one, and " c" keeps its space. The task in the input adds no
    // step.
    EXPECT_EQ(render_implementation_plan(document),
              "# Plan de implementación — Proyecto sin nombre\n\n"
              "Secuencia propuesta a partir del alcance y las dependencias declaradas. El agente puede "
              "ajustarla, pero "
              "debe justificarlo.\n\n"
              "1. **Preparar el entorno**: X con sin framework\n"
              "2. **Modelo de datos**: crear 2 entidad(es) desde `03-datos/esquema.sql`.\n"
              "3. **Módulo**: a.\n4. **Módulo**: .\n5. **Módulo**:  c.\n"
              "6. **Interfaz**: aplicar la guía visual y los mockups de `04-diseno/`.\n"
              "7. **Pruebas**: ejecutar los 4 caso(s) de `07-testing/casos-prueba.md`.\n"
              "8. **Documentación**: entregar lo listado en `09-instrucciones/checklist.md`.\n");
    // A test case shows its title if it has one and its id otherwise, so t2 appears as T and the
    // two bare cases leave empty boxes. Blank completion criteria are kept as well.
    EXPECT_EQ(render_delivery_checklist(document),
              "# Checklist de entrega — Proyecto sin nombre\n\n## Diseño\n\n- [ ] — R\n"
              "\n## Verificación\n\n- [ ] Prueba: t1\n- [ ] Prueba: T\n- [ ] Prueba: \n- [ ] Prueba: \n"
              "\n## Entregables\n\n- [ ] D\n"
              "\n## Terminado cuando\n\n- [ ]  \n");
    // A framework without a language is not enough to name the stack. With no other content the
    // documentation step moves up to number 2.
    EXPECT_NE(render_implementation_plan(master_document_from(R"({"architecture":{"framework":"F"}})"))
                  .find("1. **Preparar el entorno**: confirmar stack\n2. **Documentación**"),
              std::string::npos);
}

TEST(GuideDocuments, ContextsTestingAndEnvironments) {
    const PromptProject document = master_document_from(R"({
      "contexts":[{"title":"T","kind":"k","summary":"  ","source_note":"n"},{"title":"Solo"}],
      "testing":{"levels":[{"kind":"unidad","scope":"s","tools":["unidad","e2e"]},{"kind":"e2e"}],
                 "cases":[{"id":"c1"}],"coverage_expected":" 80 "},
      "architecture":{"deploy_strategy":" azul ","infrastructure":"k8s"}})");
    // A blank summary still takes up its paragraph, hence the extra empty lines; in the next check
    // the summary is missing and leaves nothing.
    EXPECT_EQ(render_context_sheet(document.contexts[0]), "# T\n\n_Contexto k_\n\n\n\n**Procedencia:** n\n");
    EXPECT_EQ(render_context_sheet(document.contexts[1]), "# Solo\n\n");
    // A level with only a kind still gets a row with empty cells, and the expected coverage keeps
    // its surrounding spaces.
    EXPECT_EQ(
        render_test_strategy(document),
        "# Estrategia de pruebas — Proyecto sin nombre\n\n## Niveles\n\n"
        "| Nivel | Alcance | Herramientas |\n|---|---|---|\n| unidad | s | unidad, e2e |\n| e2e |  |  |\n\n"
        "**Cobertura esperada:**  80 \n\n");
    // Without a title the id becomes the heading, and a dash stands for the missing link to what
    // the case verifies.
    EXPECT_EQ(render_test_cases(document),
              "# Casos de prueba — Proyecto sin nombre\n\n## c1\n\n- **Verifica:** —\n\n");
    // The infrastructure goes here and the deployment strategy only into the next document, where
    // it is trimmed.
    EXPECT_EQ(render_environments_document(document),
              "# Entornos — Proyecto sin nombre\n\n**Infraestructura:** k8s\n\n");
    EXPECT_EQ(render_deployment_document(document), "# Despliegue — Proyecto sin nombre\n\nazul\n\n");
}

// An own fixture name keeps these tests in a separate suite while inheriting the `data` and `call`
// helpers.
class MasterPromptOp : public test::OpsTest {};

TEST_F(MasterPromptOp, AnswersTheText) {
    // An empty object must read as the same project as a default-constructed one. Comparing the
    // whole value also rules out further keys beside "text".
    EXPECT_EQ(data("promptproject.master_prompt", {{"document", json::Value::object()}}),
              (json::Value{{"text", kEmptyMasterPrompt}}));
    // Leaving out the document is an error, not an empty project; the message names the missing
    // field.
    EXPECT_EQ(call("promptproject.master_prompt")["error"]["message"], "Falta el campo 'document'");
}

}  // namespace
}  // namespace vx
