/*
 * Writes the Markdown text, in Spanish, of the documents of the export package. Each render
 * function reads the document, or one item of it, builds one string from a title and the sections
 * that have content, and returns it; nothing is written to disk and no state is kept between
 * calls, so the functions can run in any order. The evaluation report, the master prompt, the
 * stored mockup count and the diagram file stems are not worked out here: the caller passes them
 * in. Paths such as `09-instrucciones/agente.md` are plain text inside the documents, so a renamed
 * file or folder must be changed here by hand too.
 */
#include "domain/promptproject/promptproject_export_documents.h"

#include <algorithm>
#include <string>
#include <utility>

#include "domain/common/text.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "domain/pseudocode/pseudocode.h"

namespace vx {
namespace {

// "{heading}{display name}\n\n": the title line of most documents.
std::string titled(std::string_view heading, const PromptProject& document) {
    // The heading brings its own "#" and separator: "# Visión — " with the display name "Agenda"
    // gives "# Visión — Agenda" and a blank line.
    std::string out(heading);
    out += project_display_name(document);
    out += "\n\n";
    return out;
}

// `value` and "\n\n" when the text is not empty; `trim` writes it trimmed.
void append_paragraph(std::string& out, std::string_view prefix, const std::string& value, bool trim = true) {
    // Leaving before the prefix is written keeps a heading or label from standing alone: with
    // "**Hosting:** " and an empty value the document gets nothing at all.
    if (value.empty()) return;
    out += prefix;
    out += trim ? trim_white_space(value) : value;
    out += "\n\n";
}

// Turns an area code of a finding into the label shown to the reader. The result views either a
// literal of the table or the argument itself, so it must not outlive the text passed in.
std::string_view area_label(std::string_view area) {
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"identidad", "Identidad"},
        {"requerimientos", "Requerimientos"},
        {"contextos", "Contextos"},
        {"arquitectura", "Arquitectura"},
        {"datos", "Modelo de datos"},
        {"procesos", "Procesos"},
        {"diagramas", "Diagramas"},
        {"diseno", "Diseño visual"},
        {"mockups", "Mockups"},
        {"skills", "Skills"},
        {"testing", "Testing"},
        {"entregables", "Entregables"},
        {"instrucciones", "Instrucciones"},
        {"trazabilidad", "Trazabilidad"},
        {"riesgos", "Riesgos"},
    };
    for (const auto& [code, label] : kLabels)
        if (code == area) return label;
    // An area without a label is shown by its raw code, so a new area still reads sensibly before
    // the table knows it.
    return area;
}

// `after` carries its own leading space and any separator: 3 with " caso(s)" gives "3 caso(s)",
// and 2 with " decisión(es), " leaves the text ready for the next count.
std::string count_text(std::size_t count, std::string_view after) {
    std::string out = std::to_string(count);
    out += after;
    return out;
}

}  // namespace

// ---- entry documents ----

std::string render_entry_document(const PromptProject& document, std::size_t stored_mockups,
                                  const EvaluationReport& report, std::string_view master_prompt) {
    std::string out = titled("# PROMPTPROJECT — ", document);
    out +=
        "> Punto de entrada del agente de IA. Lee este archivo primero y después el orden indicado "
        "abajo.\n\n";
    out += "## Qué contiene este paquete\n\n";
    out += "| Carpeta | Contenido |\n|---|---|\n";
    // The rows below follow the folder numbers, and a folder gets its row only when the document
    // has something for it. These conditions are written out here, apart from the code that adds
    // the files, so a change to what a folder holds must be made in both places.
    const Architecture& arch = document.architecture;
    if (!document.requirements.empty())
        append_table_row(
            out, {"`01-requerimientos/`", count_text(document.requirements.size(), " requerimiento(s)")});
    // Any one of the four is enough for the row, so the counts can be zero: a document with only a
    // platform gives "stack, 0 decisión(es), 0 proceso(s), 0 diagrama(s)".
    if (!arch.platform.empty() || !document.decisions.empty() || !document.processes.empty() ||
        !document.diagrams.empty()) {
        append_table_row(
            out, {"`02-arquitectura/`", "stack, " + count_text(document.decisions.size(), " decisión(es), ") +
                                            count_text(document.processes.size(), " proceso(s), ") +
                                            count_text(document.diagrams.size(), " diagrama(s)")});
    }
    if (!document.data_model.entities.empty())
        append_table_row(
            out, {"`03-datos/`", count_text(document.data_model.entities.size(), " entidad(es), DDL y ER")});
    // The count is the number of stored mockups handed in by the caller, not the size of the
    // document's own mockup list. A palette alone also gives the row, then with "0 mockup(s)".
    if (!document.visual.palette.empty() || stored_mockups > 0)
        append_table_row(out, {"`04-diseno/`", "guía visual y " + count_text(stored_mockups, " mockup(s)")});
    if (!document.skills.empty())
        append_table_row(out, {"`05-skills/`", count_text(document.skills.size(), " capacidad(es)")});
    if (!document.contexts.empty())
        append_table_row(out, {"`06-contextos/`", count_text(document.contexts.size(), " referencia(s)")});
    if (!document.testing.cases.empty() || !document.testing.strategy.empty())
        append_table_row(
            out, {"`07-testing/`", "estrategia y " + count_text(document.testing.cases.size(), " caso(s)")});
    if (!arch.environments.empty() || !arch.dependencies.empty())
        append_table_row(out, {"`08-entornos/`", "desarrollo, dependencias y despliegue"});
    // This row has no condition, so the table has at least one row under its header even for an
    // empty document.
    append_table_row(out, {"`09-instrucciones/`", "agente, plan de implementación y checklist"});
    // Markdown needs the blank line to end the table; without it the following text could be taken
    // as another row.
    out += '\n';

    out += "## Orden de lectura obligatorio\n\n";
    // An order given by the document replaces the fixed one completely; the two are not merged.
    // The entries are paths, hence the backticks around each.
    if (!document.instructions.must_read_order.empty()) {
        append_numbered(out, document.instructions.must_read_order, "`", "`");
    } else {
        out +=
            "1. `PROMPTPROJECT.md` (este archivo)\n2. `01-requerimientos/`\n3. `02-arquitectura/`\n"
            "4. `03-datos/`\n5. `04-diseno/`\n6. `07-testing/`\n7. `09-instrucciones/`\n\n";
    }
    out += "## Documentos contractuales (no se cambian sin aprobación)\n\n";
    out +=
        "- `01-requerimientos/` — el contrato funcional.\n"
        "- `02-arquitectura/decisiones-tecnologicas.md` — el stack decidido.\n"
        "- `03-datos/esquema.sql` — el esquema acordado.\n"
        "- `09-instrucciones/agente.md` — las reglas de trabajo.\n\n";
    append_list_section(out, "## Fuera de alcance\n\n", document.identity.out_of_scope);
    out += "## Estado del diseño en el momento de exportar\n\n";
    out += "**Puntuación:** ";
    out += std::to_string(report.score);
    out += " / 100. ";
    out += report.summary;
    out += "\n\n";
    // One test serves both the check for a warning and the loop that lists it, so the two cannot
    // disagree on which findings count.
    const auto serious = [](const Finding& finding) {
        return finding.severity == FindingSeverity::Critical ||
               finding.severity == FindingSeverity::Inconsistency;
    };
    // Looks for a serious finding first because the warning line is written before the list:
    // without this check a report with only milder findings would announce problems and then show
    // none.
    if (std::any_of(report.findings.begin(), report.findings.end(), serious)) {
        // The closing ">" line is an empty line inside the quote: it separates the warning from
        // the list while keeping both in one block quote. Each finding below repeats the "> " for
        // the same reason.
        out += "> \u26A0\uFE0F El paquete se exportó con vacíos críticos o inconsistencias conocidas:\n>\n";
        for (const Finding& finding : report.findings) {
            if (!serious(finding)) continue;
            out += "> - **";
            out += area_label(finding.area);
            out += "**: ";
            out += finding.message;
            out += '\n';
        }
        out += '\n';
    }
    // The master prompt goes last and is added as it comes, with no newline after it, so the end
    // of this document is the end of the prompt.
    out += "## Instrucción maestra\n\n";
    out += master_prompt;
    return out;
}

// Short front page for a person opening the folder: description, where to start, and one line of
// state made from the report's score and a count of the document's items.
std::string render_readme_document(const PromptProject& document, const EvaluationReport& report) {
    std::string out = "# " + project_display_name(document) + "\n\n";
    append_paragraph(out, "", document.identity.description);
    out +=
        "Este repositorio contiene un **PromptProject**: el paquete de ingeniería que describe el software "
        "antes "
        "de implementarlo.\n\n";
    out += "## Por dónde empezar\n\n";
    out += "1. `PROMPTPROJECT.md` — punto de entrada y orden de lectura.\n";
    out += "2. `09-instrucciones/agente.md` — reglas para el agente que implementará.\n";
    out += "3. `09-instrucciones/plan-implementacion.md` — secuencia de trabajo propuesta.\n\n";
    out += "## Estado\n\n";
    // Adds up the sizes of twelve lists as a rough measure of how much is designed: 3 goals, 5
    // requirements and nothing else give 8. Mockups are counted from the document here, while the
    // entry document counts the stored ones, so the two figures may differ. A new list in the
    // document counts only if it is added to this sum.
    const std::size_t defined =
        document.identity.goals.size() + document.requirements.size() + document.contexts.size() +
        document.decisions.size() + document.data_model.entities.size() + document.processes.size() +
        document.diagrams.size() + document.visual.palette.size() + document.mockups.size() +
        document.skills.size() + document.testing.cases.size() + document.deliverables.size();
    out += "Diseño evaluado en " + std::to_string(report.score) + " / 100 con " + std::to_string(defined) +
           " elemento(s) definido(s).\n\n";
    out += "_Generado por Vermilux Studio. El diseño manda; el código lo obedece._\n";
    return out;
}

// ---- requirements ----

std::string render_vision_document(const PromptProject& document) {
    // Walks the identity fields from the problem to the measures of success. Goals, specific goals
    // and use cases stay separate lists with their own headings.
    const Identity& identity = document.identity;
    std::string out = titled("# Visión — ", document);
    append_paragraph(out, "", identity.description);
    append_paragraph(out, "## Problema\n\n", identity.problem);
    append_paragraph(out, "## Visión\n\n", identity.vision);
    append_list_section(out, "## Objetivos generales\n\n", identity.goals);
    append_list_section(out, "## Objetivos específicos\n\n", identity.specific_goals);
    append_list_section(out, "## Usuarios destinatarios\n\n", identity.users);
    append_list_section(out, "## Casos de uso principales\n\n", identity.use_cases);
    append_list_section(out, "## Indicadores de éxito\n\n", identity.success_metrics);
    return out;
}

std::string render_scope_document(const PromptProject& document) {
    const Identity& identity = document.identity;
    // What is out of scope is also listed in the entry document; both read the same field, so they
    // agree.
    std::string out = titled("# Alcance — ", document);
    append_list_section(out, "## Dentro de alcance\n\n", identity.scope);
    append_list_section(out, "## Fuera de alcance\n\n", identity.out_of_scope);
    append_list_section(out, "## Restricciones\n\n", identity.constraints);
    return out;
}

// The caller picks which requirements go in and under which title, so one function can serve
// several documents. The pointers are followed without a test: none may be null, and the
// requirements must live until the call returns. Requirements appear in the order given, and an
// empty list leaves just the title.
std::string render_requirements_document(std::string_view title,
                                         const std::vector<const Requirement*>& requirements) {
    std::string out = "# ";
    out += title;
    out += "\n\n";
    std::string attributes;  // one requirement's at a time
    for (const Requirement* requirement : requirements) {
        out += "## ";
        out += dash_if_empty(requirement->code);
        out += " · ";
        out += requirement->title;
        out += "\n\n";
        append_paragraph(out, "", requirement->statement);
        // The string is reused from one requirement to the next to save allocations; without this
        // reset, each requirement would also show the attributes of those before it.
        attributes.clear();
        // Adds the separator only when something is already there, so a missing value leaves no
        // gap: kind "funcional", no priority and status "aprobado" give "tipo: funcional · estado:
        // aprobado".
        const auto part = [&attributes](std::string_view label, const std::string& value) {
            if (value.empty()) return;
            if (!attributes.empty()) attributes += " · ";
            attributes += label;
            attributes += value;
        };
        part("tipo: ", requirement->kind);
        part("prioridad: ", requirement->priority);
        part("estado: ", requirement->status);
        // With no attribute set the line is left out, as the two underscores alone would show as
        // stray characters instead of italics.
        if (!attributes.empty()) append_all(out, {"_", attributes, "_\n\n"});
        append_list_section(out, "**Criterios de aceptación:**\n\n", requirement->acceptance);
        append_labelled_texts(out, "**Trazabilidad:** ", requirement->links, "\n\n");
    }
    return out;
}

// One row per criterion, so each can be checked alone: a requirement with three criteria gives
// three rows repeating its code and title, and one without criteria gives none.
std::string render_acceptance_matrix(const PromptProject& document) {
    std::string out = titled("# Criterios de aceptación — ", document);
    out += "Un requerimiento se considera cumplido sólo si se verifican todos sus criterios.\n\n";
    out += "| Código | Requerimiento | Criterio |\n|---|---|---|\n";
    std::string item;  // one criterion at a time
    for (const Requirement& requirement : document.requirements) {
        for (const std::string& criterion : requirement.acceptance) {
            // A "|" inside a cell would start a new column, so it becomes "/": "A | B" is shown as
            // "A / B". The change is made on a copy, since the requirement document prints the
            // same criterion unchanged.
            item = criterion;
            std::replace(item.begin(), item.end(), '|', '/');
            append_table_row(out, {dash_if_empty(requirement.code), requirement.title, item});
        }
    }
    out += '\n';
    return out;
}

// ---- architecture ----

std::string render_architecture_document(const PromptProject& document,
                                         const std::vector<std::string>& diagram_stems) {
    const Architecture& arch = document.architecture;
    std::string out = titled("# Arquitectura — ", document);
    out += "| Faceta | Decisión |\n|---|---|\n";
    // The pairs point at the document's strings instead of copying them, and their order is the
    // order of the rows. A new facet needs only a new pair here.
    const std::pair<std::string_view, const std::string*> facets[] = {
        {"Plataforma", &arch.platform},
        {"Lenguaje", &arch.language},
        {"Framework", &arch.framework},
        {"Estilo", &arch.style},
        {"Base de datos", &arch.database},
        {"Acceso a datos", &arch.data_access},
        {"API", &arch.api_style},
        {"Autenticación", &arch.auth},
        {"Infraestructura", &arch.infrastructure},
        {"Hosting", &arch.hosting},
        {"Despliegue", &arch.deploy_strategy},
    };
    // A facet nobody decided gives no row, so the table shows decisions and no blanks.
    for (const auto& [label, value] : facets)
        if (!value->empty()) append_table_row(out, {label, *value});
    out += '\n';
    append_list_section(out, "## Servicios externos\n\n", arch.external_services);
    append_list_section(out, "## Entornos\n\n", arch.environments);
    if (!document.diagrams.empty()) {
        out += "## Diagramas\n\n";
        // The index pairs each diagram with its stem: diagram_stems[i] belongs to diagrams[i], and
        // the caller must pass at least as many stems as there are diagrams, because no bound is
        // checked. A stem "flujo" gives the path `02-arquitectura/diagramas/flujo.svg`, so the
        // file itself must be stored under that same stem.
        for (std::size_t i = 0; i < document.diagrams.size(); ++i) {
            const Diagram& diagram = document.diagrams[i];
            append_all(out, {"- **", diagram.title, "** (`", diagram.kind, "`): `02-arquitectura/diagramas/",
                             diagram_stems[i], ".svg`\n"});
        }
        out += '\n';
    }
    return out;
}

std::string render_decisions_document(const PromptProject& document) {
    std::string out = titled("# Decisiones tecnológicas — ", document);
    out +=
        "Cada decisión registra la alternativa elegida, por qué y qué se descartó. Una decisión sin razón no "
        "se "
        "puede revisar.\n\n";
    for (const TechDecision& decision : document.decisions) {
        out += "## ";
        // Making both branches a string_view gives the expression one type without building a
        // temporary string for the topic.
        out += decision.topic.empty() ? std::string_view("Decisión") : std::string_view(decision.topic);
        out += "\n\n";
        append_paragraph(out, "**Elegido:** ", decision.choice, false);
        append_paragraph(out, "**Por qué:** ", decision.rationale);
        append_list_section(out, "**Alternativas consideradas:**\n\n", decision.alternatives);
        if (!decision.status.empty()) append_all(out, {"_Estado: ", decision.status, "_\n\n"});
    }
    return out;
}

// One document per process, laid out as a contract: what starts it, what goes in and out, its
// rules and expected errors, then the pseudocode. Unlike most documents, its title carries the
// name of the process and not that of the project.
std::string render_process_document(const Process& process) {
    std::string out = "# Proceso: ";
    append_all(out, {process.name, "\n\n"});
    append_paragraph(out, "", process.summary);
    append_paragraph(out, "**Disparador:** ", process.trigger, false);
    append_labelled_texts(out, "**Entradas:** ", process.inputs, "\n\n");
    append_labelled_texts(out, "**Salidas:** ", process.outputs, "\n\n");
    append_list_section(out, "## Reglas\n\n", process.rules);
    append_list_section(out, "## Errores previstos\n\n", process.errors);
    // The statements are rendered to text with "es" as the language. Trailing white space is cut
    // because the closing fence brings its own newline; otherwise blank lines would stand before
    // it.
    const std::string pseudocode =
        trim_trailing_white_space(render_pseudocode(process.pseudocode.statements, "es"));
    // A program without statements gives no section, not an empty fence.
    if (!is_blank_text(pseudocode)) {
        out += "## Pseudocódigo\n\n```vermilux\n";
        out += pseudocode;
        out += "\n```\n\n";
    }
    append_labelled_texts(out, "**Trazabilidad:** ", process.links, "\n");
    return out;
}

// ---- visual design ----

std::string render_visual_guide(const PromptProject& document) {
    const VisualDesign& visual = document.visual;
    std::string out = titled("# Guía visual — ", document);
    append_paragraph(out, "## Identidad\n\n", visual.identity);
    append_paragraph(out, "**Estilo:** ", visual.style, false);
    // The heading and table header are written here by hand, so an empty palette has to be caught
    // first or it would leave a table without rows.
    if (!visual.palette.empty()) {
        out += "## Paleta\n\n| Nombre | Hex | Uso |\n|---|---|---|\n";
        // The backticks show the colour as code, so its "#" is read as plain text. The joined
        // string is a temporary that lives until the call ends.
        for (const PaletteColor& color : visual.palette)
            append_table_row(out, {color.name, "`" + color.hex + "`", color.usage});
        out += '\n';
    }
    append_list_section(out, "## Tipografía\n\n", visual.typography);
    append_list_section(out, "## Componentes\n\n", visual.components);
    append_paragraph(out, "## Navegación\n\n", visual.navigation);
    append_paragraph(out, "## Responsive\n\n", visual.responsive_notes);
    append_list_section(out, "## Fuentes de recursos\n\n", visual.asset_sources);
    append_list_section(out, "## Referencias\n\n", visual.references);
    return out;
}

// ---- skills, contexts, testing and environments ----

std::string render_skills_document(const PromptProject& document) {
    std::string out = titled("# Skills — ", document);
    out +=
        "Capacidades especializadas que el agente debe aplicar. Son instrucciones y criterio, no agentes "
        "autónomos.\n\n";
    out += "| Skill | Cuándo | Propósito |\n|---|---|---|\n";
    // One row per skill, in document order. The table header above is written even when there are
    // no skills.
    for (const SkillNeed& skill : document.skills)
        append_table_row(out, {skill.name, skill.when, skill.purpose});
    out += '\n';
    return out;
}

// One sheet per context, titled with the context's own title. The kind, the summary and the source
// note are each left out when empty, so the smallest sheet is just the title.
std::string render_context_sheet(const ContextDoc& context) {
    std::string out = "# " + context.title + "\n\n";
    if (!context.kind.empty()) out += "_Contexto " + context.kind + "_\n\n";
    append_paragraph(out, "", context.summary);
    if (!context.source_note.empty()) out += "**Procedencia:** " + context.source_note + "\n";
    return out;
}

std::string render_test_strategy(const PromptProject& document) {
    const Testing& testing = document.testing;
    std::string out = titled("# Estrategia de pruebas — ", document);
    append_paragraph(out, "", testing.strategy);
    if (!testing.levels.empty()) {
        out += "## Niveles\n\n| Nivel | Alcance | Herramientas |\n|---|---|---|\n";
        // The tools of a level share one cell: "gtest" and "ctest" become "gtest, ctest".
        for (const TestLevel& level : testing.levels)
            append_table_row(out, {level.kind, level.scope, join_texts(level.tools, ", ")});
        out += '\n';
    }
    append_paragraph(out, "**Cobertura esperada:** ", testing.coverage_expected, false);
    return out;
}

std::string render_test_cases(const PromptProject& document) {
    std::string out = titled("# Casos de prueba — ", document);
    for (const TestCase& test : document.testing.cases) {
        // A case without a title is headed by its id. The delivery checklist makes the same
        // choice, so a case bears the same name in both documents; change them together.
        append_all(out, {"## ", test.title.empty() ? test.id : test.title, "\n\n"});
        out += "- **Verifica:** ";
        // The requirement line is written for every case, so a case tied to no requirement stays
        // visible; level and priority appear only when set.
        out += dash_if_empty(test.requirement);
        out += '\n';
        if (!test.level.empty()) append_all(out, {"- **Nivel:** ", test.level, "\n"});
        if (!test.priority.empty()) append_all(out, {"- **Prioridad:** ", test.priority, "\n"});
        // The blank line closes the bullet list, so that the "Dado" text starts a paragraph of its
        // own and does not run on from the last bullet.
        out += '\n';
        append_paragraph(out, "**Dado** ", test.given);
        append_paragraph(out, "**Cuando** ", test.when);
        append_paragraph(out, "**Entonces** ", test.then);
    }
    return out;
}

std::string render_definition_of_done(const PromptProject& document) {
    return titled("# Definición de terminado — ", document) +
           markdown_bullets(document.testing.definition_of_done);
}

std::string render_environments_document(const PromptProject& document) {
    // Infrastructure, hosting, environments and external services also appear in the architecture
    // document. Both are made from the same fields, so neither holds anything the other could
    // contradict.
    const Architecture& arch = document.architecture;
    std::string out = titled("# Entornos — ", document);
    append_list_section(out, "## Entornos previstos\n\n", arch.environments);
    append_paragraph(out, "**Infraestructura:** ", arch.infrastructure, false);
    append_paragraph(out, "**Hosting:** ", arch.hosting, false);
    append_list_section(out, "## Servicios externos\n\n", arch.external_services);
    return out;
}

std::string render_dependencies_document(const PromptProject& document) {
    return titled("# Dependencias — ", document) + markdown_bullets(document.architecture.dependencies);
}

std::string render_deployment_document(const PromptProject& document) {
    const Architecture& arch = document.architecture;
    std::string out = titled("# Despliegue — ", document);
    // Appended without a check for empty text: a document with no strategy still gets the title
    // and the blank lines, followed by the environments.
    out += trim_white_space(arch.deploy_strategy);
    out += "\n\n";
    append_list_section(out, "## Orden por entorno\n\n", arch.environments);
    return out;
}

// ---- agent instructions ----

std::string render_agent_document(const PromptProject& document, std::string_view master_prompt) {
    const AgentInstructions& instructions = document.instructions;
    std::string out = titled("# Instrucciones para el agente — ", document);
    out += "## Orden de lectura\n\n";
    // The fixed order below is the one in the entry document without its "(este archivo)" note.
    // The two texts are separate literals, so a change to the order has to be made in both or the
    // agent reads two different instructions.
    if (!instructions.must_read_order.empty()) {
        append_numbered(out, instructions.must_read_order, "`", "`");
    } else {
        out +=
            "1. `PROMPTPROJECT.md`\n2. `01-requerimientos/`\n3. `02-arquitectura/`\n4. `03-datos/`\n"
            "5. `04-diseno/`\n6. `07-testing/`\n7. `09-instrucciones/`\n\n";
    }
    append_paragraph(out, "**Autonomía acordada:** ", instructions.autonomy, false);
    out += "## Flujo de trabajo\n\n";
    // As with the reading order, a workflow given by the document takes the place of the default
    // steps as a whole; nothing of the default is kept.
    if (!instructions.workflow.empty()) {
        append_numbered(out, instructions.workflow);
    } else {
        out +=
            "1. Lee el paquete completo y resume el proyecto.\n"
            "2. Señala dudas y contradicciones antes de escribir código.\n"
            "3. Propón el plan por módulos y espera confirmación.\n"
            "4. Implementa módulo a módulo con sus pruebas.\n"
            "5. Documenta resultados y desviaciones.\n\n";
    }
    append_list_section(out, "## Prohibido\n\n", instructions.forbidden);
    append_list_section(out, "## Verificación obligatoria\n\n", instructions.verification);
    append_paragraph(out, "## Notas\n\n", instructions.notes);
    // The same prompt that closes the entry document is repeated here, so an agent given just this
    // file still gets it. The caller passes the text in, which keeps both copies equal.
    out += "## Prompt maestro\n\n";
    out += master_prompt;
    return out;
}

std::string render_implementation_plan(const PromptProject& document) {
    std::string out = titled("# Plan de implementación — ", document);
    out +=
        "Secuencia propuesta a partir del alcance y las dependencias declaradas. El agente puede ajustarla, "
        "pero "
        "debe justificarlo.\n\n";
    // The counter grows only when a line is written, so skipped steps leave no hole in the
    // numbering. With two scope entries and no entities, processes, mockups, palette or test cases
    // the plan reads 1 environment, 2 and 3 modules, 4 documentation.
    std::size_t step = 0;
    const auto line = [&](const std::string& text) {
        out += std::to_string(++step);
        out += ". ";
        out += text;
        out += '\n';
    };
    const Architecture& arch = document.architecture;
    // Language "C++" with framework "Qt" gives "C++ con Qt". Without a language the step asks to
    // confirm the stack, even if a framework is set.
    const std::string stack =
        arch.language.empty()
            ? std::string("confirmar stack")
            : arch.language + " con " + (arch.framework.empty() ? "sin framework" : arch.framework);
    line("**Preparar el entorno**: " + stack);
    // The order of the calls from here on is the order of the work: data before the modules that
    // use it, then logic and interface, and tests once there is something to run.
    if (!document.data_model.entities.empty())
        line("**Modelo de datos**: crear " + std::to_string(document.data_model.entities.size()) +
             " entidad(es) desde `03-datos/esquema.sql`.");
    for (const std::string& entry : document.identity.scope)
        line("**Módulo**: " + entry + ".");
    if (!document.processes.empty())
        line("**Lógica**: implementar " + std::to_string(document.processes.size()) +
             " proceso(s) según el pseudocódigo.");
    if (!document.mockups.empty() || !document.visual.palette.empty())
        line("**Interfaz**: aplicar la guía visual y los mockups de `04-diseno/`.");
    if (!document.testing.cases.empty())
        line("**Pruebas**: ejecutar los " + std::to_string(document.testing.cases.size()) +
             " caso(s) de `07-testing/casos-prueba.md`.");
    // The first step and this one have no condition, so even an empty document gives a plan of two
    // steps.
    line("**Documentación**: entregar lo listado en `09-instrucciones/checklist.md`.");
    return out;
}

std::string render_delivery_checklist(const PromptProject& document) {
    std::string out = titled("# Checklist de entrega — ", document);
    out += "## Diseño\n\n";
    // Requirements come first, one box each, in document order. The heading above is written even
    // when there are none; the later sections appear only when they have items.
    for (const Requirement& requirement : document.requirements) {
        out += "- [ ] ";
        out += dash_if_empty(requirement.code);
        out += ' ';
        out += requirement.title;
        out += '\n';
    }
    if (!document.testing.cases.empty()) {
        // The heading starts with a newline because the items before it end in a single one; the
        // blank line between sections comes from here. The two headings below do the same.
        out += "\n## Verificación\n\n";
        for (const TestCase& test : document.testing.cases)
            append_all(out, {"- [ ] Prueba: ", test.title.empty() ? test.id : test.title, "\n"});
    }
    if (!document.deliverables.empty()) {
        out += "\n## Entregables\n\n";
        for (const Deliverable& deliverable : document.deliverables)
            append_all(out, {"- [ ] ", deliverable.title, "\n"});
    }
    // These entries also have a document of their own; here they are boxes to tick instead of
    // plain bullets.
    if (!document.testing.definition_of_done.empty()) {
        out += "\n## Terminado cuando\n\n";
        for (const std::string& entry : document.testing.definition_of_done)
            append_all(out, {"- [ ] ", entry, "\n"});
    }
    return out;
}

}  // namespace vx
