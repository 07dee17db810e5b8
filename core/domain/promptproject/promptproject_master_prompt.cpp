/*
 * Turns a prompt-project document into one Spanish Markdown text by appending section after
 * section to a single string. `render_master_prompt` fixes the order and passes each helper just
 * the part of the document it needs; the helpers share nothing but the output string. Optional
 * sections write nothing, not even their heading, when their data is empty, while the identity,
 * technology and procedure sections are written for every document. A section ends with a blank
 * line of its own, so the next can start directly with its heading. Gaps and broken references are
 * spelled out in the text instead of raising an error.
 */
#include "domain/promptproject/promptproject_master_prompt.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "domain/common/text.h"
#include "domain/promptproject/promptproject_export_documents.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "domain/promptproject/slug.h"

namespace vx {
namespace {

// The lines of a text as a line reader yields them (a final line break ends
// the last line, a carriage return before a break is dropped), from `skip` on,
// joined by "\n".
std::string lines_from(std::string_view text, std::size_t skip) {
    // With `skip` 2, "A\n\nB\r\nC\n" gives "B\nC": "A" and the empty line are passed over, the
    // carriage return goes, and the final break adds no empty line. The result therefore ends
    // without a line break, and the caller adds one.
    std::string out;
    std::size_t index = 0;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only a line that really ended in a break loses its carriage return; one at the very end
        // of an unterminated text is kept as content.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (index++ >= skip) {
            // A flag and not `out.empty()`, because the first kept line may itself be empty and
            // must still be separated from the next one.
            if (!first) out += '\n';
            out += line;
            first = false;
        }
        // The last line had no break, so `end + 1` would not be a valid length to remove.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// The heading is written even if every member is empty. Single texts are trimmed so that their own
// trailing breaks do not add to the blank line that closes each paragraph.
void append_identity(std::string& out, const Identity& identity) {
    out += "## Qué se va a construir\n\n";
    if (!identity.description.empty()) out += trim_white_space(identity.description) + "\n\n";
    if (!identity.problem.empty())
        out += "**Problema que resuelve:** " + trim_white_space(identity.problem) + "\n\n";
    if (!identity.vision.empty()) out += "**Visión:** " + trim_white_space(identity.vision) + "\n\n";
    append_labelled_texts(out, "**Para quién:** ", identity.users, "\n\n");
    append_list_section(out, "**Objetivos:**\n", identity.goals);
    append_list_section(out, "**Alcance de esta versión:**\n", identity.scope);
    append_list_section(out, "**Fuera de alcance (no lo implementes):**\n", identity.out_of_scope);
    append_list_section(out, "**Restricciones:**\n", identity.constraints);
}

void append_technologies(std::string& out, const Architecture& arch) {
    out += "## Tecnologías obligatorias\n\n";
    // The array order is the order of the bullets. It holds pointers, so no text is copied until a
    // value turns out to be filled in.
    const std::pair<std::string_view, const std::string*> members[] = {
        {"Plataforma: ", &arch.platform},
        {"Lenguaje: ", &arch.language},
        {"Framework: ", &arch.framework},
        {"Estilo de arquitectura: ", &arch.style},
        {"Base de datos: ", &arch.database},
        {"Acceso a datos: ", &arch.data_access},
        {"API: ", &arch.api_style},
        {"Autenticación: ", &arch.auth},
        {"Infraestructura: ", &arch.infrastructure},
        {"Hosting: ", &arch.hosting},
        {"Despliegue: ", &arch.deploy_strategy},
    };
    TextList lines;
    for (const auto& [label, value] : members)
        if (!value->empty()) lines.push_back(std::string(label) + *value);
    // With nothing chosen, the section tells the reader to ask first, so silence is not taken as a
    // free choice of technology.
    if (lines.empty()) {
        out += "_No definidas todavía: pregunta antes de elegir._\n\n";
    } else {
        out += markdown_bullets(lines);
        out += '\n';
    }
}

void append_requirements(std::string& out, const std::vector<Requirement>& requirements) {
    if (requirements.empty()) return;
    out += "## Lo que debe funcionar\n\n";
    out +=
        "Los borradores requieren confirmación; lo rechazado o fuera de alcance no debe implementarse.\n\n";
    // Code "FR-001", no status, priority "must", title "Acceso" and statement "Entrar con clave"
    // give "- **FR-001** [draft; prioridad: must] Acceso: Entrar con clave". An empty status is
    // shown as "draft", which the sentence above says needs confirmation; an empty priority gets
    // no substitute.
    for (const Requirement& requirement : requirements) {
        out += "- **";
        out += dash_if_empty(requirement.code);
        out += "** [";
        // Both branches are made views so that the conditional has one type and the status is not
        // copied.
        out += requirement.status.empty() ? std::string_view("draft") : std::string_view(requirement.status);
        append_all(out, {"; prioridad: ", requirement.priority, "] ", requirement.title, ": ",
                         requirement.statement});
        append_labelled_texts(out, " _(aceptación: ", requirement.acceptance, ")_", "; ");
        out += '\n';
    }
    out += '\n';
}

void append_data(std::string& out, const std::vector<Entity>& entities) {
    if (entities.empty()) return;
    out += "## Datos\n\n";
    // The names are joined first because the summary line precedes the details: two entities give
    // "2 entidad(es): Cliente, Pedido".
    std::string names;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (i != 0) names += ", ";
        names += entities[i].name;
    }
    out += std::to_string(entities.size()) + " entidad(es): " + names +
           ". El esquema SQL está en `03-datos/esquema.sql` y el diagrama en "
           "`03-datos/entidad-relacion.svg`.\n\n";
    for (const Entity& entity : entities) {
        append_all(out, {"### ", entity.name, "\n\n", entity.description, "\n\n"});
        for (const Field& field : entity.fields) {
            // Type, key and nullability are printed for every field, while reference, initial
            // value and constraints appear only when present. A plain key field reads "- `id`:
            // entero; clave primary; admite nulos: false".
            append_all(out, {"- `", field.name, "`: ", field.data_type, "; clave ", field.key,
                             "; admite nulos: ", field.nullable ? "true" : "false"});
            if (!field.references.empty()) append_all(out, {"; referencia `", field.references, "`"});
            if (!field.default_value.empty())
                append_all(out, {"; valor inicial `", field.default_value, "`"});
            append_labelled_texts(out, "; ", field.constraints, "", "; ");
            out += '\n';
        }
        out += markdown_bullets(entity.rules);
        out += '\n';
    }
}

void append_processes(std::string& out, const std::vector<Process>& processes) {
    if (processes.empty()) return;
    out += "## Cómo debe funcionar\n\n";
    out += "Cada proceso tiene pseudocódigo estructurado en `02-arquitectura/pseudocodigo/`:\n";
    TextList names;
    names.reserve(processes.size());
    for (const Process& process : processes)
        names.push_back(process.name);
    // The same stems under which the package stores the process documents.
    const std::vector<std::string> stems = unique_file_stems(names);
    // `stems` was computed from all names in one call, in the order of the processes, so the same
    // index serves both. Filtering or reordering one without the other would attach the wrong file
    // name to a process.
    for (std::size_t i = 0; i < processes.size(); ++i) {
        append_all(out, {"\n### ", processes[i].name, " (`", stems[i], ".md`)\n\n"});
        // The first two lines of the rendered process document are left out because the heading
        // has just been written here, one level down and with the file stem.
        out += lines_from(render_process_document(processes[i]), 2);
        out += '\n';
    }
    out += '\n';
}

void append_visual(std::string& out, const VisualDesign& visual) {
    // Only style and palette decide whether the section appears. Either may be missing on its own,
    // so each builds its own sentence, and the pointer to the guide closes both.
    if (visual.style.empty() && visual.palette.empty()) return;
    out += "## Cómo debe verse\n\n";
    if (!visual.style.empty()) out += "Estilo: " + visual.style + ". ";
    if (!visual.palette.empty()) {
        out += "Paleta: ";
        for (std::size_t i = 0; i < visual.palette.size(); ++i) {
            if (i != 0) out += ", ";
            append_all(out, {visual.palette[i].name, " `", visual.palette[i].hex, "`"});
        }
        out += ".";
    }
    out += " Guía completa en `04-diseno/guia-visual.md`.\n\n";
}

void append_mockups(std::string& out, const std::vector<MockupRef>& mockups) {
    if (mockups.empty()) return;
    out += "## Referencias visuales\n\n";
    for (const MockupRef& mockup : mockups) {
        append_all(out, {"- **", mockup.name, "** — "});
        // An empty `mockup_id` is the mark of a screen that is listed but not drawn yet;
        // `merge_proposed_mockups` stores new screens that way.
        out += mockup.mockup_id.empty() ? "PENDIENTE DE DIBUJAR; no existe aún un archivo visual"
                                        : "vinculado; comprobar el archivo del paquete antes de implementar";
        append_all(out, {". Pantalla/proceso: ", mockup.screen, ". ", mockup.notes, "\n"});
    }
    out += '\n';
}

void append_decisions(std::string& out, const std::vector<TechDecision>& decisions) {
    if (decisions.empty()) return;
    out += "## Decisiones y razones\n\n";
    for (const TechDecision& decision : decisions) {
        append_all(out, {"- **", decision.topic, "** ["});
        // A decision without a status counts as a proposal, so the closing sentence forbids
        // adopting it without approval. Other statuses are printed as stored.
        out += decision.status.empty() ? std::string_view("proposed") : std::string_view(decision.status);
        append_all(out, {"]: ", decision.choice, ". Razón: ", decision.rationale, "\n"});
    }
    out +=
        "\nRespeta las decisiones aceptadas. No adoptes propuestas ni alternativas rechazadas sin "
        "aprobación.\n\n";
}

void append_diagrams(std::string& out, const std::vector<Diagram>& diagrams) {
    if (diagrams.empty()) return;
    out += "## Flujos y conexiones\n\n";
    for (const Diagram& diagram : diagrams) {
        append_all(out, {"### ", diagram.title, " (", diagram.kind, ")\n\n", diagram.description, "\n\n"});
        // The keys are views into the ids of the diagram's own nodes, which stay unchanged while
        // the map is in use.
        std::unordered_map<std::string_view, const DiagramNode*> by_id;
        for (const DiagramNode& node : diagram.nodes) {
            // `emplace` keeps the first node when an id is repeated, so edges show that node's
            // label, although each node still gets its bullet.
            by_id.emplace(node.id, &node);
            append_all(out, {"- `", node.id, "`: ", node.label, " [", node.group, "]\n"});
        }
        // Edges are stored by id but printed by label, as in "- Cliente → API: consulta". An id
        // without a node is printed with a visible mark, so the line is kept and the break in the
        // diagram can be seen.
        const auto append_end = [&by_id, &out](const std::string& id) {
            const auto found = by_id.find(id);
            if (found == by_id.end()) {
                append_all(out, {"REFERENCIA ROTA: ", id});
            } else {
                out += found->second->label;
            }
        };
        for (const DiagramEdge& edge : diagram.edges) {
            out += "- ";
            append_end(edge.from);
            out += " → ";
            append_end(edge.to);
            append_all(out, {": ", edge.label, "\n"});
        }
        out += '\n';
    }
}

void append_testing(std::string& out, const Testing& testing) {
    // A strategy or at least one case is needed for the section to appear. The cases themselves
    // are only counted here, with the path of the document that lists them.
    if (testing.cases.empty() && testing.strategy.empty()) return;
    out += "## Cómo comprobar que está bien\n\n";
    if (!testing.strategy.empty()) out += trim_white_space(testing.strategy) + "\n\n";
    if (!testing.cases.empty())
        out +=
            std::to_string(testing.cases.size()) + " caso(s) de prueba en `07-testing/casos-prueba.md`.\n\n";
    append_list_section(out, "**Terminado significa:**\n", testing.definition_of_done);
}

void append_pending_notes(std::string& out, const std::vector<Note>& notes) {
    // The notes are gathered apart from `out` because the heading may be written only once it is
    // known that at least one note remains.
    std::string pending;
    for (const Note& note : notes) {
        // Only the exact status "resolved" closes a note; any other value, an empty one included,
        // leaves it pending.
        if (note.status == "resolved") continue;
        const std::string text = trim_white_space(note.text);
        if (text.empty()) continue;
        pending += "- **";
        pending += note.kind.empty() ? std::string_view("pendiente") : std::string_view(note.kind);
        pending += "**: " + text + "\n";
    }
    if (pending.empty()) return;
    out += "## Decisiones pendientes (no las inventes)\n\n" + pending;
    out += "\nSi una de estas decisiones es necesaria para continuar, **detente y pregunta**.\n\n";
}

void append_procedure(std::string& out, const AgentInstructions& instructions) {
    out += "## Cómo debes proceder\n\n";
    // A workflow in the document replaces the five default steps completely; the two are never
    // mixed.
    if (!instructions.workflow.empty()) {
        append_numbered(out, instructions.workflow);
    } else {
        out +=
            "1. Lee este paquete completo antes de escribir código.\n"
            "2. Resume el proyecto y señala dudas o contradicciones.\n"
            "3. Propón un plan de implementación por módulos y espera confirmación.\n"
            "4. Implementa módulo por módulo, verificando con las pruebas definidas.\n"
            "5. Documenta resultados y desviaciones.\n\n";
    }
    append_list_section(out, "**Prohibido:**\n", instructions.forbidden);
    append_list_section(out, "**Verificación obligatoria:**\n", instructions.verification);
    if (!instructions.notes.empty()) out += "**Notas:** " + trim_white_space(instructions.notes) + "\n\n";
}

}  // namespace

// What to build comes first, then how to check it, what is undecided and how to proceed, so that
// the procedure is read with the whole design known. Reordering the calls reorders the document.
std::string render_master_prompt(const PromptProject& document) {
    std::string out = "# Instrucción maestra — " + project_display_name(document) + "\n\n";
    out +=
        "Vas a implementar el software descrito en este paquete de ingeniería. Este documento es el "
        "contrato: lo "
        "que no esté aquí no se inventa, y lo que esté aquí no se cambia unilateralmente.\n\n";
    append_identity(out, document.identity);
    append_technologies(out, document.architecture);
    append_requirements(out, document.requirements);
    append_data(out, document.data_model.entities);
    append_processes(out, document.processes);
    append_visual(out, document.visual);
    append_mockups(out, document.mockups);
    append_decisions(out, document.decisions);
    // Contexts, skills and deliverables are short enough to be written in place, under the same
    // rule as the helpers: no entries, no heading.
    if (!document.contexts.empty()) {
        out += "## Contexto de operación\n\n";
        for (const ContextDoc& context : document.contexts)
            append_all(out, {"### ", context.title, "\n\n", context.summary, "\n\n"});
    }
    append_diagrams(out, document.diagrams);
    if (!document.skills.empty()) {
        out += "## Capacidades que debes aplicar\n\n";
        for (const SkillNeed& skill : document.skills)
            append_all(out, {"- **", skill.name, "** (", skill.when, "): ", skill.purpose, "\n"});
        out += '\n';
    }
    append_testing(out, document.testing);
    if (!document.deliverables.empty()) {
        out += "## Qué debes entregar además del código\n\n";
        // A deliverable without a format is announced as "markdown".
        for (const Deliverable& deliverable : document.deliverables)
            append_all(out, {"- ", deliverable.title, " (",
                             deliverable.format.empty() ? std::string_view("markdown")
                                                        : std::string_view(deliverable.format),
                             ")\n"});
        out += '\n';
    }
    append_pending_notes(out, document.notes);
    append_procedure(out, document.instructions);
    out +=
        "---\n\nSi algo del paquete es ambiguo o contradictorio, **detente y pregunta**. No rellenes huecos "
        "con "
        "invenciones: un supuesto silencioso cuesta más que una pregunta.\n";
    return out;
}

}  // namespace vx
