/*
 * Checks a prompt-project document against a fixed table of rules and returns the findings
 * together with the number of covered process ids. One Evaluation object carries the document, the
 * growing list of findings and the text sets that several checks read; run_evaluation_rules builds
 * it, hands it to one function per topic and moves the findings out at the end. A check names its
 * rule by number, and Evaluation::fire turns that number into a table row and a filled message.
 * The topic functions run in a set order, because testing_rules reads the code list that
 * requirement_rules fills. The sets hold views of the document's texts, so the document must stay
 * alive and unchanged during a run.
 */
#include "domain/promptproject/promptproject_rules.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "domain/common/flat_set.h"
#include "domain/common/list_routines.h"
#include "domain/common/text.h"
#include "domain/promptproject/promptproject_assist.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "domain/promptproject/promptproject_order.h"
#include "domain/promptproject/promptproject_text.h"

namespace vx {
namespace {

using Severity = FindingSeverity;
// Views of the document's texts, held in one block: a check over thousands of
// entries pays no allocation per entry.
using TextSet = FlatSet<std::string_view>;

// The views point at string literals in kRules, which live as long as the program, so a Finding
// can keep code, area and suggestion as views. Only `message` is a template: each «{}» in it takes
// one of the values given to fire, so the number of places must agree with the calls that fire the
// rule.
struct RuleText {
    std::string_view code;
    std::string_view area;
    Severity severity;
    std::string_view message;
    std::string_view suggestion;
};

// Rule n stands at index n - 1, in running order.
constexpr RuleText kRules[] = {
    // identity
    {"identity.name.missing", "identidad", Severity::Critical, "El proyecto no tiene nombre.",
     "Ponle un nombre que describa el producto, no la tecnología."},
    {"identity.problem.missing", "identidad", Severity::Missing,
     "No está definido el problema que resuelve el proyecto.",
     "Escribe en dos frases qué duele hoy y a quién."},
    {"identity.vision.missing", "identidad", Severity::Recommendation, "Falta la visión del producto.",
     "Una frase sobre el estado deseado a medio plazo."},
    {"identity.users.missing", "identidad", Severity::Missing,
     "No se han identificado los usuarios destinatarios.",
     "Define los perfiles que usarán el sistema y su nivel técnico."},
    {"identity.scope.missing", "identidad", Severity::Critical,
     "El alcance está vacío: sin alcance cualquier entrega es correcta o incorrecta a la vez.",
     "Enumera los módulos o capacidades que entran en esta versión."},
    {"identity.outofscope.missing", "identidad", Severity::Recommendation,
     "No has explicado qué queda fuera de alcance.",
     "Lo que no entra evita el crecimiento silencioso del proyecto."},
    {"identity.metrics.missing", "identidad", Severity::Recommendation,
     "Faltan indicadores de éxito medibles.",
     "Un criterio observable (tiempo, error, adopción) que diga si funcionó."},
    // requirements
    {"requirements.empty", "requerimientos", Severity::Critical,
     "No hay requerimientos: el PromptProject no tiene contrato funcional.",
     "Empieza por 5-10 requerimientos funcionales y sus reglas de negocio."},
    {"requirement.code.missing", "requerimientos", Severity::Warning,
     "El requerimiento «{}» no tiene código estable.", "Usa un código tipo FR-001, RN-01, HU-3."},
    {"requirement.statement.missing", "requerimientos", Severity::Missing, "«{}» no tiene enunciado.",
     "Describe la capacidad en una frase verificable."},
    {"requirement.acceptance.missing", "requerimientos", Severity::Missing,
     "«{}» no tiene criterios de aceptación.", "Cada requerimiento debe poder darse por cumplido o no."},
    {"requirement.kind.unknown", "requerimientos", Severity::Warning, "«{}» usa el tipo desconocido «{}».",
     "Tipos válidos: functional, non_functional, business_rule, user_story, use_case, validation, exception, "
     "permission, flow."},
    {"requirement.code.duplicate", "requerimientos", Severity::Inconsistency, "El código «{}» está repetido.",
     "Cada requerimiento necesita un identificador único para poder citarse."},
    {"requirements.unapproved", "requerimientos", Severity::Recommendation,
     "{} requerimiento(s) siguen en borrador.",
     "Aprueba los que ya no cambien: lo no aprobado no es contrato."},
    {"requirements.auth.missing", "requerimientos", Severity::Recommendation,
     "No hay requerimientos de permisos ni se definió autenticación.",
     "Casi todo sistema necesita decidir quién puede hacer qué."},
    // links
    {"link.broken", "trazabilidad", Severity::Inconsistency, "{} cita «{}», que no existe.",
     "Corrige la referencia o crea el elemento citado: una trazabilidad rota engaña al agente."},
    // architecture and decisions
    {"architecture.platform.missing", "arquitectura", Severity::Critical,
     "No está definida la plataforma destino.", "web, desktop, mobile, backend, cli, cloud, iot o game."},
    {"architecture.language.missing", "arquitectura", Severity::Missing,
     "No está definido el lenguaje principal.",
     "Elige uno y documenta el porqué en las decisiones técnicas."},
    {"architecture.style.missing", "arquitectura", Severity::Warning,
     "Falta el estilo de arquitectura (monolito, capas, microservicios…).",
     "El estilo condiciona la estructura de carpetas y el despliegue."},
    {"architecture.decisions.empty", "arquitectura", Severity::Recommendation,
     "No hay decisiones tecnológicas registradas.",
     "Registra al menos la elección de lenguaje y base de datos con su razón."},
    {"decision.rationale.missing", "arquitectura", Severity::Warning,
     "La decisión sobre «{}» no explica el porqué.", "Una decisión sin razón no se puede revisar después."},
    {"decision.pending", "arquitectura", Severity::Recommendation, "La decisión sobre «{}» sigue propuesta.",
     "Acéptala o recházala antes de exportar."},
    {"decision.contradiction", "arquitectura", Severity::Inconsistency,
     "Hay dos decisiones aceptadas que se contradicen sobre «{}»: «{}» y «{}».",
     "Deja una sola vigente y marca la otra como rechazada."},
    // data model
    {"data.model.missing", "datos", Severity::Inconsistency,
     "Declaras «{}» como base de datos, pero no hay entidades definidas.",
     "El agente no puede crear un esquema que no existe en el diseño."},
    {"data.empty", "datos", Severity::Missing, "No hay modelo de datos.",
     "Define las entidades que sostienen los requerimientos."},
    {"entity.fields.empty", "datos", Severity::Missing, "La entidad «{}» no tiene campos.",
     "Una entidad sin campos no es un modelo."},
    {"entity.pk.missing", "datos", Severity::Warning, "La entidad «{}» no tiene clave primaria.",
     "Sin clave primaria no hay identidad ni relaciones fiables."},
    {"field.foreign.unresolved", "datos", Severity::Inconsistency,
     "El campo «{}.{}» es foráneo pero no indica a qué referencia.",
     "Escribe `entidad.campo` en `references`."},
    {"field.foreign.unknown", "datos", Severity::Inconsistency,
     "«{}.{}» apunta a «{}», que no es una entidad del modelo.", "Crea la entidad o corrige la referencia."},
    // processes
    {"processes.empty", "procesos", Severity::Missing, "No hay procesos ni pseudocódigo.",
     "Los requerimientos describen qué; los procesos describen cómo."},
    {"process.pseudocode.empty", "procesos", Severity::Missing, "El proceso «{}» no tiene pseudocódigo.",
     "Sin pasos no hay nada que implementar ni simular."},
    {"process.errors.unclarified", "procesos", Severity::Recommendation,
     "El proceso «{}» no declara sus errores o excepciones.",
     "Qué falla y cómo se responde es parte del proceso."},
    // coherence
    {"consistency.ux_no_surface", "coherencia", Severity::Inconsistency,
     "La plataforma «{}» no tiene interfaz, pero hay {} mockup(s).",
     "Si no hay pantallas, los mockups sobran; si las hay, la plataforma no es CLI/backend."},
    {"consistency.visual_no_surface", "coherencia", Severity::Warning,
     "Hay guía visual definida para algo sin interfaz de usuario.",
     "Una CLI/backend no necesita paleta; documenta que es un servicio sin UI."},
    {"consistency.entities_without_db", "coherencia", Severity::Inconsistency,
     "Hay entidades definidas pero ninguna base de datos declarada.",
     "Toda entidad necesita un lugar donde vivir: declara la base o elimina el modelo."},
    {"consistency.pseudocode_unknown_store", "coherencia", Severity::Inconsistency,
     "El proceso «{}» guarda o consulta «{}», que no es una entidad del modelo.",
     "Crea la entidad o corrige el destino: el agente chocará con lo mismo."},
    {"consistency.mockups_outnumber_requirements", "coherencia", Severity::Recommendation,
     "Hay {} mockup(s) y sólo {} requerimiento(s).",
     "Cada pantalla debería responder a algo que el sistema promete hacer."},
    {"consistency.auth_without_rules", "coherencia", Severity::Warning,
     "Declaras autenticación, pero ningún requerimiento dice quién puede hacer qué.",
     "Añade reglas de permisos o elimina la autenticación del alcance."},
    {"consistency.flow_without_process", "coherencia", Severity::Warning,
     "Hay diagramas de flujo pero ningún proceso con pseudocódigo.",
     "El flujo sin lógica es decoración: escribe el proceso o quita el diagrama."},
    // diagrams
    {"diagrams.empty", "diagramas", Severity::Recommendation, "No hay diagramas.",
     "No todos los proyectos los necesitan, pero arquitectura o flujo suelen aclarar mucho."},
    {"diagram.empty", "diagramas", Severity::Warning, "El diagrama «{}» está vacío.",
     "Un diagrama sin elementos no comunica nada."},
    {"diagram.edge.dangling", "diagramas", Severity::Inconsistency,
     "Una conexión del diagrama «{}» apunta a un nodo inexistente.", "Corrige los extremos de la conexión."},
    {"diagram.kind.unknown", "diagramas", Severity::Warning, "El diagrama «{}» usa el tipo desconocido «{}».",
     "Tipos válidos: architecture, components, process_flow, activity, sequence, navigation, "
     "entity_relation, "
     "infrastructure, auth_flow, business_process, integration."},
    // visual design
    {"visual.empty", "diseno", Severity::Recommendation, "No hay guía visual.",
     "Paleta, tipografía y estilo son parte del contrato visual."},
    {"visual.palette.invalid", "diseno", Severity::Warning, "El color «{}» no es un hex válido (#RRGGBB).",
     "Usa #RRGGBB."},
    // mockups
    {"mockups.empty", "mockups", Severity::Recommendation,
     "La plataforma tiene interfaz, pero no hay mockups.",
     "Aunque sea una pantalla de referencia, ahorra decisiones al agente."},
    {"mockup.not_drawn", "mockups", Severity::Missing,
     "La pantalla «{}» está propuesta pero no tiene mockup dibujado.",
     "Dibújala en la vista de Mockups y vincúlala aquí: una referencia vacía no orienta a nadie."},
    // skills
    {"skills.empty", "skills", Severity::Recommendation, "No se han declarado skills para el agente.",
     "Una o dos capacidades especializadas bastan para orientar la implementación."},
    {"skill.purpose.missing", "skills", Severity::Warning, "La skill «{}» no declara propósito.",
     "El agente necesita saber para qué la usa."},
    // testing
    {"testing.cases.empty", "testing", Severity::Missing, "No hay casos de prueba.",
     "Cada requerimiento necesita al menos una comprobación."},
    {"testing.strategy.missing", "testing", Severity::Warning, "Falta la estrategia de pruebas.",
     "Niveles, herramientas y qué se considera terminado."},
    {"testing.coverage.gap", "testing", Severity::Missing, "Requerimientos sin ningún caso de prueba: {}.",
     "Añade al menos un caso por requerimiento o marca el requerimiento como no verificable."},
    {"testing.dod.missing", "testing", Severity::Recommendation, "No hay definición de terminado.",
     "Qué debe cumplirse para dar por finalizada una entrega."},
    // deliverables
    {"deliverables.empty", "entregables", Severity::Recommendation,
     "No se han especificado entregables documentales.",
     "README, guía de despliegue y documentación de API son lo primero que pedirá el agente."},
    // agent instructions
    {"instructions.readorder.missing", "instrucciones", Severity::Recommendation,
     "Las instrucciones al agente no indican qué leer y en qué orden.",
     "El orden de lectura evita que el agente empiece por el detalle."},
    {"instructions.workflow.missing", "instrucciones", Severity::Missing,
     "No hay flujo de trabajo para el agente.",
     "Lectura, plan, módulos, pruebas y documentación: enumerados."},
    {"instructions.forbidden.missing", "instrucciones", Severity::Recommendation,
     "No hay prohibiciones explícitas para el agente.",
     "Lo que no debe tocar es tan importante como lo que debe hacer."},
    {"instructions.readorder.missing_artifact", "instrucciones", Severity::Inconsistency,
     "El orden de lectura cita «{}», que no existe en el paquete exportado.",
     "Corrige la ruta o crea el contenido que la justifica: el agente sólo tiene lo que el paquete "
     "contiene."},
    // notes
    {"notes.open", "riesgos", Severity::Warning,
     "Hay {} nota(s) abierta(s) (decisiones, preguntas o riesgos).",
     "Resuélvelas o márcalas como aceptadas; el agente no debe adivinar."},
    // build tasks
    {"task.dep_missing", "construccion", Severity::Inconsistency,
     "La tarea «{}» depende de «{}», que no existe.",
     "Corrige la dependencia o crea la tarea: un DAG roto no se puede ejecutar en orden."},
    {"task.req_unknown", "construccion", Severity::Inconsistency,
     "La tarea «{}» cubre «{}», que no es un requerimiento del plano.",
     "Usa un código existente (FR-xxx) o crea el requerimiento."},
    {"task.test_unknown", "construccion", Severity::Inconsistency,
     "La tarea «{}» exige la prueba «{}», que no existe.",
     "Usa un caso de prueba del módulo Testing o créalo."},
    {"task.no_acceptance", "construccion", Severity::Missing,
     "La tarea «{}» no tiene criterios de aceptación.",
     "Sin criterios no se puede dar por terminada: añade al menos uno verificable."},
    {"task.status.unknown", "construccion", Severity::Warning,
     "La tarea «{}» usa el estado desconocido «{}».",
     "Estados válidos: planned, ready, in_build, delivered, verified, rejected."},
    {"task.cycle", "construccion", Severity::Inconsistency, "Hay un ciclo de dependencias entre tareas: {}.",
     "Rompe el ciclo: ninguna tarea puede depender de sí misma en cadena."},
    {"task.file_conflict", "construccion", Severity::Inconsistency,
     "«{}» y «{}» escriben {} sin dependencia entre ellas.",
     "Ordena las tareas con depends_on o reparte los archivos: dos agentes no pueden escribir lo mismo a la "
     "vez."},
    {"coverage.task_gap", "construccion", Severity::Missing,
     "El proceso «{}» no está cubierto por ninguna tarea.",
     "Añade una tarea que lo implemente o enlázala desde una existente: si no, no se construirá."},
    {"construction.tasks.empty", "construccion", Severity::Recommendation,
     "El plano no tiene tareas de construcción explícitas.",
     "Genera la semilla desde los procesos (módulo Construcción) y refínala: el agente construirá mejor con "
     "tareas "
     "trazables."},
    {"component.api.incomplete", "construccion", Severity::Warning,
     "La API «{}» de «{}» no tiene método y ruta completos.",
     "Define método y ruta para que el impacto y el constructor sepan qué se construye."},
};
// The checks address rules by bare number, so a row inserted in the middle shifts each later rule
// and the fire calls must shift with it. This line notices a changed row count, but not two rows
// that swapped places.
static_assert(std::size(kRules) == 69);

// Compared exactly, letter case included. The suggestion of rule 12 spells out the same list for
// the reader, so a new kind has to be added in both places.
constexpr std::string_view kRequirementKinds[] = {"functional", "non_functional", "business_rule",
                                                  "user_story", "use_case",       "validation",
                                                  "exception",  "permission",     "flow"};
// The suggestion of rule 64 repeats these words; keep the two lists equal.
constexpr std::string_view kTaskStatuses[] = {"planned",   "ready",    "in_build",
                                              "delivered", "verified", "rejected"};
// Targets a statement may name without an entity of that name in the data model; coherence_rules
// lets them pass when it looks for unknown stores.
constexpr std::string_view kBuiltinStores[] = {"api", "archivo", "almacen", "repositorio"};

// A linear search with exact comparison, fit for lists of a handful of words. It goes through
// std::begin and std::end, so plain arrays and containers both work.
template <class Choices>
bool is_one_of(std::string_view text, const Choices& choices) {
    return std::find(std::begin(choices), std::end(choices), text) != std::end(choices);
}

// Returns an owned string. Callers put it straight into the value list of fire, which holds views;
// the temporary lives until that whole call has ended, so the view stays valid just long enough.
std::string decimal(std::uint64_t count) {
    return std::to_string(count);
}

// The state of one run. The two name sets are complete once the constructor returns, so checks can
// read them in any order; the findings, code_list and covered_processes fill up while the checks
// run.
class Evaluation {
public:
    // requirement_refs is sized for two entries per requirement, since each adds at most its code
    // and its id. Because the names of all entities are gathered before any check runs, a
    // reference may point at an entity that stands later in the document.
    explicit Evaluation(const PromptProject& document)
        : doc(document),
          covered_processes(document.processes.size()),
          entity_names(document.data_model.entities.size()),
          requirement_refs(2 * document.requirements.size()) {
        for (const Entity& entity : document.data_model.entities)
            entity_names.insert(entity.name);
        for (const Requirement& requirement : document.requirements) {
            if (!requirement.code.empty()) requirement_refs.insert(requirement.code);
            if (!requirement.id.empty()) requirement_refs.insert(requirement.id);
        }
    }

    // Appends rule n's finding, its message places filled with `values`.
    void fire(int rule, std::string_view target, std::initializer_list<std::string_view> values = {}) {
        // `rule` counts from 1 and has to lie between 1 and 69, as the index is not checked: rule
        // 16 reads kRules[15], the link.broken row.
        const RuleText& text = kRules[rule - 1];
        // The reference is good until the next emplace_back, so the finding is filled completely
        // before anything else can be added.
        Finding& finding = findings.emplace_back();
        finding.code = text.code;
        finding.area = text.area;
        finding.severity = text.severity;
        // A message without values is copied as it stands and does not pass through the template
        // code. With a value, rule 14 and "3" give "3 requerimiento(s) siguen en borrador."
        finding.message =
            values.size() == 0 ? std::string(text.message) : fill_template(text.message, values);
        finding.suggestion = text.suggestion;
        // The target is copied into the finding's own string, as is the message. A finding
        // therefore holds nothing that views the document and stays valid after the document is
        // gone.
        finding.target = target;
    }

    // A reference, not a copy: the views in the sets below point into this document's strings, and
    // changing those strings during a run would leave the views dangling.
    const PromptProject& doc;
    // In the order the checks fired, which is by topic and then by document order, not by
    // severity.
    std::vector<Finding> findings;
    // Codes of the requirements whose code is not blank, in order.
    std::vector<std::string_view> code_list;
    // Processes that some task covers, and ids that task links name: views
    // of the document's texts.
    TextSet covered_processes;
    // Every entity's name as stored, the empty one included.
    TextSet entity_names;
    // What names a requirement: its code and its id, when not empty.
    TextSet requirement_refs;
};

// ---- identity, requirements and links ----

const std::string& requirement_label(const Requirement& requirement) {
    // Returns a reference into the document, so it can be viewed without a copy. Code "FR-001"
    // with title "Acceso" is called "FR-001"; with a blank code it is called "Acceso", and when
    // both are blank the messages show an empty name.
    return is_blank_text(requirement.code) ? requirement.title : requirement.code;
}

// Texts are tested for being blank and lists for being empty, so a list with a single blank entry
// counts as filled in. The findings carry no target, as they concern the document as a whole.
void identity_rules(Evaluation& e) {
    const Identity& identity = e.doc.identity;
    // Either name is enough: the rule fires just when the identity's name and the document's own
    // name are both blank.
    if (is_blank_text(identity.name) && is_blank_text(e.doc.name)) e.fire(1, {});
    if (is_blank_text(identity.problem)) e.fire(2, {});
    if (is_blank_text(identity.vision)) e.fire(3, {});
    if (identity.users.empty()) e.fire(4, {});
    if (identity.scope.empty()) e.fire(5, {});
    if (identity.out_of_scope.empty()) e.fire(6, {});
    if (identity.success_metrics.empty()) e.fire(7, {});
}

// One walk judges each requirement on its own and gathers what the rules about the whole list
// need. The findings of rules 9 to 12 thus come grouped by requirement, followed by 13, 14 and 15.
void requirement_rules(Evaluation& e) {
    const auto& requirements = e.doc.requirements;
    if (requirements.empty()) e.fire(8, {});
    std::size_t unapproved = 0;
    bool grants_access = false;
    for (const Requirement& requirement : requirements) {
        const std::string& label = requirement_label(requirement);
        // With a blank code the label is the title, so the message of rule 9 names the requirement
        // by its title.
        if (is_blank_text(requirement.code)) {
            e.fire(9, requirement.id, {label});
        } else {
            // The code is kept exactly as stored, repeats included: rule 13 needs the repeats, and
            // the coverage check compares these texts with those in the test cases.
            e.code_list.push_back(requirement.code);
        }
        if (is_blank_text(requirement.statement)) e.fire(10, requirement.id, {label});
        if (requirement.acceptance.empty()) e.fire(11, requirement.id, {label});
        // An empty kind passes without a finding; only a kind that is given and not in the list is
        // reported.
        if (!requirement.kind.empty() && !is_one_of(requirement.kind, kRequirementKinds))
            e.fire(12, requirement.id, {label, requirement.kind});
        // A rejected requirement is settled and does not count as a draft, while an empty or
        // unfamiliar status does.
        if (requirement.status != "approved" && requirement.status != "rejected") ++unapproved;
        // These are the same two kinds that coherence_rules accepts as access rules for rule 38;
        // change them together.
        if (requirement.kind == "permission" || requirement.kind == "use_case") grants_access = true;
    }
    // Sized for the case in which no code repeats.
    TextSet seen(e.code_list.size());
    // insert answers false for a text already present, so the first use of a code passes and each
    // later one fires: three requirements with "FR-1" give two findings. The target is the code
    // here, not a requirement's id.
    for (std::string_view code : e.code_list)
        if (!seen.insert(code)) e.fire(13, code, {code});
    if (unapproved > 0) e.fire(14, {}, {decimal(unapproved)});
    // A document without requirements gets rule 8 alone from this function, since the loop has
    // nothing to count and this test asks for at least one requirement.
    if (!requirements.empty() && !grants_access && e.doc.architecture.auth.empty()) e.fire(15, {});
}

}  // namespace

// Gives owned copies of the texts that Evaluation::requirement_refs holds as views, so the result
// does not depend on the document's lifetime. For each requirement the code comes before the id;
// empty ones are left out and repeats are kept.
std::vector<std::string> collect_requirement_codes(const PromptProject& document) {
    std::vector<std::string> codes;
    for (const Requirement& requirement : document.requirements) {
        if (!requirement.code.empty()) codes.push_back(requirement.code);
        if (!requirement.id.empty()) codes.push_back(requirement.id);
    }
    return codes;
}

// Unnamed entities are left out here, whereas Evaluation::entity_names stores the empty name too.
// Document order and repeats are kept.
std::vector<std::string> collect_entity_names(const PromptProject& document) {
    std::vector<std::string> names;
    for (const Entity& entity : document.data_model.entities)
        if (!entity.name.empty()) names.push_back(entity.name);
    return names;
}

// Repeated ids stay in the list, so its length can exceed the number of distinct processes.
std::vector<std::string> collect_process_ids(const PromptProject& document) {
    std::vector<std::string> ids;
    for (const Process& process : document.processes)
        if (!process.id.empty()) ids.push_back(process.id);
    return ids;
}

std::vector<std::string> collect_diagram_ids(const PromptProject& document) {
    std::vector<std::string> ids;
    for (const Diagram& diagram : document.diagrams)
        if (!diagram.id.empty()) ids.push_back(diagram.id);
    return ids;
}

namespace {

// Views of the names themselves, not of copies.
void insert_all(TextSet& set, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        set.insert(name);
}

// What a link of each kind may name, as sets of the stored texts.
struct LinkTargets {
    // Each set is sized for the most an element can add: three names per skill, two per mockup and
    // per component, and two per API, its id and its path. The entity and requirement sets are
    // borrowed from `e`, which must outlive this object.
    explicit LinkTargets(const Evaluation& e)
        : entity_names(e.entity_names),
          requirement_refs(e.requirement_refs),
          processes(e.doc.processes.size()),
          diagrams(e.doc.diagrams.size()),
          tasks(e.doc.tasks.size()),
          skills(3 * e.doc.skills.size()),
          mockups(2 * e.doc.mockups.size()),
          components(2 * e.doc.components.size()),
          apis(2 * api_count(e.doc)) {
        const PromptProject& doc = e.doc;
        // Process and diagram ids enter their sets only when not empty; the sets filled after them
        // take the texts as they stand.
        for (const Process& process : doc.processes)
            if (!process.id.empty()) processes.insert(process.id);
        for (const Diagram& diagram : doc.diagrams)
            if (!diagram.id.empty()) diagrams.insert(diagram.id);
        for (const BuildTask& task : doc.tasks)
            tasks.insert(task.id);
        for (const SkillNeed& skill : doc.skills)
            insert_all(skills, {skill.id, skill.name, skill.skill_id});
        for (const MockupRef& mockup : doc.mockups)
            insert_all(mockups, {mockup.mockup_id, mockup.name});
        // The "component/api" paths are written into one text, its room
        // taken before any is viewed.
        std::size_t path_bytes = 0;
        // This first walk only measures the paths: component "ui" with API "get" needs 2 + 1 + 3 =
        // 6 bytes, the 1 being the slash.
        for (const Component& component : doc.components) {
            insert_all(components, {component.id, component.name});
            for (const ApiSpec& api : component.apis)
                path_bytes += component.id.size() + 1 + api.id.size();
        }
        // The set views this one buffer, so it must not move while paths are appended. If a later
        // append made it grow, the paths already in the set would point at freed memory. A change
        // to how a path is written below has to be matched in the byte count above.
        api_path_text.reserve(path_bytes);
        for (const Component& component : doc.components) {
            for (const ApiSpec& api : component.apis) {
                apis.insert(api.id);
                // Remembers where the new path begins. After a first path "ui/get" the text is 6
                // long, so the second begins at 6.
                const std::size_t at = api_path_text.size();
                api_path_text += component.id;
                api_path_text += '/';
                api_path_text += api.id;
                // The newest path is the last thing in the text, so everything from `at` to the
                // end is exactly that path. The view is taken from a string_view because
                // std::string::substr would make a temporary copy.
                apis.insert(std::string_view(api_path_text).substr(at));
            }
        }
    }
    // Runs before the constructor's body, in the initialiser of `apis`, to size that set; being
    // static, it touches no member that is not built yet.
    static std::size_t api_count(const PromptProject& doc) {
        std::size_t count = 0;
        for (const Component& component : doc.components)
            count += component.apis.size();
        return count;
    }
    // A copy's `apis` set would still view the path text of the object it was copied from, so
    // copying is ruled out.
    LinkTargets(const LinkTargets&) = delete;
    LinkTargets& operator=(const LinkTargets&) = delete;

    // Known kinds resolve or not; nullopt for a kind the check does not look at.
    std::optional<bool> resolves(std::string_view kind, std::string_view value) const {
        // The words are matched exactly. A new kind of link needs a line here as well as a set of
        // targets, otherwise its links are passed over unchecked.
        if (kind == "requirement") return requirement_refs.contains(value);
        // An entity without a name is no target.
        if (kind == "entity") return !value.empty() && entity_names.contains(value);
        if (kind == "process") return processes.contains(value);
        if (kind == "diagram") return diagrams.contains(value);
        if (kind == "task") return tasks.contains(value);
        if (kind == "skill") return skills.contains(value);
        if (kind == "mockup") return mockups.contains(value);
        if (kind == "component") return components.contains(value);
        if (kind == "api") return apis.contains(value);
        return std::nullopt;
    }

    // The next two refer to the sets inside Evaluation, which stay unchanged after its
    // constructor, so links are judged by the same names as the other checks use.
    const TextSet& entity_names;
    const TextSet& requirement_refs;
    TextSet processes, diagrams, tasks, skills, mockups, components;
    // Api ids and "component/api" paths, the paths viewing api_path_text.
    TextSet apis;
    // Has to live as long as `apis` and must not be changed once the constructor is done.
    std::string api_path_text;
};

// The owner's words are put together only for a link that is broken: most
// owners have none.
void broken_link_finding(Evaluation& e, const LinkTargets& targets, const std::vector<std::string>& links,
                         std::string_view owner_id, std::string_view owner_pattern,
                         std::initializer_list<std::string_view> owner_values) {
    // Stays empty until the first broken link of this owner and is then used again for the others.
    std::string owner;
    for (const std::string& link : links) {
        const std::optional<Link> parts = split_link(link);
        // A text that does not split into a link is skipped without a finding.
        if (!parts) continue;
        const std::optional<bool> resolved = targets.resolves(parts->kind, parts->value);
        // Two cases end here: no answer, because the kind is not one the check looks at, and true,
        // because the target exists. What goes on is a known kind whose target is absent.
        if (!resolved || *resolved) continue;
        if (owner.empty()) owner = fill_template(owner_pattern, owner_values);
        // The link is quoted whole, kind included: "El requerimiento «FR-001» cita
        // «entity:Pedido», que no existe." The target of the finding is the owner that holds the
        // link, not the thing it names.
        e.fire(16, owner_id, {owner, link});
    }
}

// The target sets are built once and serve all owners. The order of the loops is the order of the
// findings: requirements, processes, diagram nodes, components each followed by its APIs, then
// tasks.
void link_rules(Evaluation& e) {
    const LinkTargets targets(e);
    for (const Requirement& requirement : e.doc.requirements) {
        broken_link_finding(e, targets, requirement.links, requirement.id, "El requerimiento «{}»",
                            {requirement_label(requirement)});
    }
    for (const Process& process : e.doc.processes)
        broken_link_finding(e, targets, process.links, process.id, "El proceso «{}»", {process.name});
    for (const Diagram& diagram : e.doc.diagrams) {
        for (const DiagramNode& node : diagram.nodes) {
            // A node's label says little without its diagram, so the message names both, while the
            // target is the node's own id.
            broken_link_finding(e, targets, node.links, node.id, "El nodo «{}» del diagrama «{}»",
                                {node.label, diagram.title});
        }
    }
    for (const Component& component : e.doc.components) {
        broken_link_finding(e, targets, component.links, component.id, "El componente «{}»",
                            {component.name});
        for (const ApiSpec& api : component.apis)
            broken_link_finding(e, targets, api.links, api.id, "La API «{} {}»", {api.method, api.path});
    }
    for (const BuildTask& task : e.doc.tasks)
        broken_link_finding(e, targets, task.links, task.id, "La tarea «{}»", {task.title});
}

// ---- architecture, decisions and data model ----

void architecture_rules(Evaluation& e) {
    const Architecture& architecture = e.doc.architecture;
    if (is_blank_text(architecture.platform)) e.fire(17, {});
    if (is_blank_text(architecture.language)) e.fire(18, {});
    if (is_blank_text(architecture.style)) e.fire(19, {});
    if (e.doc.decisions.empty()) e.fire(20, {});

    for (const TechDecision& decision : e.doc.decisions) {
        if (is_blank_text(decision.rationale)) e.fire(21, decision.id, {decision.topic});
        // Any status other than these two, the empty one included, counts as still proposed.
        if (decision.status != "accepted" && decision.status != "rejected")
            e.fire(22, decision.id, {decision.topic});
    }
    // The first accepted choice of a topic stays the reference for later ones.
    std::unordered_map<std::string_view, std::string_view> accepted;
    // Proposed and rejected decisions cannot contradict anything, so they are passed over and
    // never become the reference of a topic.
    for (const TechDecision& decision : e.doc.decisions) {
        if (decision.status != "accepted") continue;
        // try_emplace leaves an existing entry alone, so `first` keeps pointing at the earliest
        // accepted choice. With accepted choices A, B, A on one topic only the second decision
        // fires; with A, B, B the second and third do, each compared with A. Topics are matched by
        // exact text.
        const auto [first, fresh] = accepted.try_emplace(decision.topic, decision.choice);
        if (!fresh && first->second != decision.choice)
            e.fire(23, decision.id, {decision.topic, first->second, decision.choice});
    }
}

void data_rules(Evaluation& e) {
    const auto& entities = e.doc.data_model.entities;
    const std::string& database = e.doc.architecture.database;
    // This rule and the next one are independent: a document with a database and requirements but
    // no entities gets both findings.
    if (!is_blank_text(database) && entities.empty()) e.fire(24, {}, {database});
    if (entities.empty() && !e.doc.requirements.empty()) e.fire(25, {});

    for (const Entity& entity : entities) {
        if (entity.fields.empty()) e.fire(26, entity.id, {entity.name});
        if (!has_primary_field(entity)) e.fire(27, entity.id, {entity.name});
        for (const Field& field : entity.fields) {
            // Only a field marked exactly "foreign" is followed; what other fields hold in
            // `references` is not looked at.
            if (field.key != "foreign") continue;
            if (is_blank_text(field.references)) {
                e.fire(28, entity.id, {entity.name, field.name});
                // Without a reference there is no entity to look up, so one field yields rule 28
                // or rule 29 but not both.
                continue;
            }
            // Takes the part before the first dot: "cliente.id" gives "cliente". Without a dot,
            // find returns npos and substr keeps the whole text, so a bare "cliente" works too. It
            // is a view into the field's own string.
            const std::string_view referenced =
                std::string_view(field.references).substr(0, field.references.find('.'));
            // The set covers the whole model, so an entity may refer to itself or to one that is
            // defined further down.
            if (!e.entity_names.contains(referenced))
                e.fire(29, entity.id, {entity.name, field.name, referenced});
        }
    }
}

// ---- processes and coherence ----

void process_rules(Evaluation& e) {
    // Having no processes is reported only once there are requirements to carry out, so a new,
    // empty document is not flooded with findings.
    if (e.doc.processes.empty() && !e.doc.requirements.empty()) e.fire(30, {});
    for (const Process& process : e.doc.processes) {
        if (process.pseudocode.statements.empty()) e.fire(31, process.id, {process.name});
        if (process.errors.empty()) e.fire(32, process.id, {process.name});
    }
}

// Looks for pieces of words in the lower-cased statement, so "Permisos" and "Roles" count as well,
// as does any longer word that contains one of the two.
bool mentions_access_rules(const std::string& statement) {
    const std::string lower = to_lower_full(statement);
    return lower.find("permiso") != std::string::npos || lower.find("rol") != std::string::npos;
}

// These rules compare one part of the document with another, so each tests at least two areas; a
// part missing on its own is mostly left to the function of its topic.
void coherence_rules(Evaluation& e) {
    const PromptProject& doc = e.doc;
    const std::string& platform = doc.architecture.platform;
    // Matched exactly against two words. An empty platform, or one not named here, is not treated
    // as being without an interface.
    const bool no_surface = platform == "cli" || platform == "backend";
    if (no_surface && !doc.mockups.empty()) e.fire(33, {}, {platform, decimal(doc.mockups.size())});
    // Cannot fire along with rule 33, which needs at least one mockup where this one needs none.
    // It also asks for both a palette and an identity, and for no diagrams.
    if (no_surface && !doc.visual.palette.empty() && doc.mockups.empty() && !doc.visual.identity.empty() &&
        doc.diagrams.empty()) {
        e.fire(34, {});
    }
    // The counterpart of rule 24 in data_rules: there a database lacks entities, here entities
    // lack a database.
    if (!doc.data_model.entities.empty() && is_blank_text(doc.architecture.database)) e.fire(35, {});

    // One buffer serves all processes, to keep its memory between them.
    std::vector<std::string> stores;
    for (const Process& process : doc.processes) {
        // collect_statement_stores only appends, so without this the stores of earlier processes
        // would be reported again under the current one.
        stores.clear();
        collect_statement_stores(process.pseudocode.statements, stores);
        // Repeats are not removed: a process that uses the same unknown store in two statements
        // gets two findings.
        for (const std::string& store : stores) {
            if (e.entity_names.contains(store) || is_one_of(store, kBuiltinStores)) continue;
            e.fire(36, process.id, {process.name, store});
        }
    }

    // Equal numbers pass. Three mockups with three requirements are fine; with two requirements
    // the message reads "Hay 3 mockup(s) y sólo 2 requerimiento(s)."
    if (!doc.mockups.empty() && doc.requirements.size() < doc.mockups.size())
        e.fire(37, {}, {decimal(doc.mockups.size()), decimal(doc.requirements.size())});

    // Authentication is backed either by a requirement of a fitting kind or by a statement that
    // speaks of permissions or roles. The texts are searched only when no kind fits, since each
    // search makes a lower-case copy. Without any requirements both tests are false and the rule
    // fires.
    if (!is_blank_text(doc.architecture.auth)) {
        const bool ruled =
            std::any_of(doc.requirements.begin(), doc.requirements.end(),
                        [](const Requirement& r) { return r.kind == "use_case" || r.kind == "permission"; });
        const bool stated =
            !ruled && std::any_of(doc.requirements.begin(), doc.requirements.end(),
                                  [](const Requirement& r) { return mentions_access_rules(r.statement); });
        if (!ruled && !stated) e.fire(38, {});
    }

    // Only the three kinds that show a sequence of steps call for a process. The rule fires once,
    // however many such diagrams there are.
    if (!doc.diagrams.empty() && doc.processes.empty() &&
        std::any_of(doc.diagrams.begin(), doc.diagrams.end(), [](const Diagram& diagram) {
            return diagram.kind == "activity" || diagram.kind == "sequence" || diagram.kind == "process_flow";
        })) {
        e.fire(39, {});
    }
}

// ---- diagrams to notes ----

void diagram_rules(Evaluation& e) {
    if (e.doc.diagrams.empty() && !e.doc.requirements.empty()) e.fire(40, {});
    for (const Diagram& diagram : e.doc.diagrams) {
        if (diagram.nodes.empty()) e.fire(41, diagram.id, {diagram.title});
        // Built anew for each diagram: an edge may only join nodes of its own diagram, even if
        // another one has a node with that id.
        TextSet node_ids(diagram.nodes.size());
        for (const DiagramNode& node : diagram.nodes)
            node_ids.insert(node.id);
        // One finding per bad edge, also when both of its ends are unknown. Edges of the same
        // diagram give the same message and target.
        for (const DiagramEdge& edge : diagram.edges)
            if (!node_ids.contains(edge.from) || !node_ids.contains(edge.to))
                e.fire(42, diagram.id, {diagram.title});
        // An empty kind is accepted. The suggestion of rule 43 lists the valid kinds as text, so
        // it has to follow kDiagramKinds.
        if (!diagram.kind.empty() && !is_one_of(diagram.kind, kDiagramKinds))
            e.fire(43, diagram.id, {diagram.title, diagram.kind});
    }
}

// Any number of leading "#", then exactly six ASCII hex digits.
bool is_hex_colour(std::string_view hex) {
    // An empty text and one made of "#" alone have no other character, which gives npos; that case
    // must leave before substr, which throws for such a start.
    const std::size_t start = hex.find_first_not_of('#');
    if (start == std::string_view::npos) return false;
    const std::string_view digits = hex.substr(start);
    // "#1A2b3C" and "1A2b3C" pass; "#FFF" fails because it has three digits, not six, and
    // "#12345G" fails on its last character.
    return digits.size() == 6 && digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

void design_rules(Evaluation& e) {
    const PromptProject& doc = e.doc;
    // A palette or an identity is enough; the rule fires when both are absent.
    if (doc.visual.palette.empty() && doc.visual.identity.empty()) e.fire(44, {});
    // The message gives the colour's name, not its faulty value, and the finding has no target.
    for (const PaletteColor& colour : doc.visual.palette)
        if (!is_hex_colour(colour.hex)) e.fire(45, {}, {colour.name});

    const std::string& platform = doc.architecture.platform;
    // Names the platforms that are expected to have screens. Any other platform, a blank one
    // included, gets no finding for lacking mockups.
    if ((platform == "web" || platform == "game" || platform == "mobile" || platform == "desktop") &&
        doc.mockups.empty()) {
        e.fire(46, {});
    }
    // A blank mockup_id marks a screen that is listed but not drawn. As there is no id to point
    // at, the name serves as the target.
    for (const MockupRef& mockup : doc.mockups)
        if (is_blank_text(mockup.mockup_id)) e.fire(47, mockup.name, {mockup.name});

    if (doc.skills.empty() && !doc.requirements.empty()) e.fire(48, {});
    for (const SkillNeed& skill : doc.skills)
        if (is_blank_text(skill.purpose)) e.fire(49, skill.id, {skill.name});
}

// Must run after requirement_rules: with code_list still empty, the check for uncovered
// requirements would silently do nothing.
void testing_rules(Evaluation& e) {
    const PromptProject& doc = e.doc;
    const bool has_requirements = !doc.requirements.empty();
    if (doc.testing.cases.empty() && has_requirements) e.fire(50, {});
    if (is_blank_text(doc.testing.strategy) && has_requirements) e.fire(51, {});
    // With no cases at all rule 50 has already spoken, and listing all the codes as uncovered
    // would only repeat it. Requirements with a blank code are not in code_list and so are not
    // reported here.
    if (has_requirements && !doc.testing.cases.empty() && !e.code_list.empty()) {
        TextSet covered(doc.testing.cases.size());
        for (const TestCase& test : doc.testing.cases)
            if (!test.requirement.empty()) covered.insert(test.requirement);
        std::vector<std::string_view> uncovered;
        // Walking code_list rather than a set keeps the codes in document order.
        for (std::string_view code : e.code_list)
            if (!covered.contains(code)) uncovered.push_back(code);
        // One finding carries the whole list: with codes FR-1, FR-2 and FR-3 and a case for FR-2
        // alone, the message ends in "FR-1, FR-3".
        if (!uncovered.empty()) e.fire(52, {}, {join_texts(uncovered, ", ")});
    }
    // This rule and the next do not ask whether there are requirements, so an empty document gets
    // both.
    if (doc.testing.definition_of_done.empty()) e.fire(53, {});
    if (doc.deliverables.empty()) e.fire(54, {});
}

// The read-order check needs the paths of the export package, which come through the
// `package_paths` callback. A null callback or a false `check_read_order` leaves out rule 58 and
// nothing else.
void instruction_rules(Evaluation& e, bool check_read_order, PackagePathsFn package_paths) {
    const AgentInstructions& instructions = e.doc.instructions;
    if (instructions.must_read_order.empty()) e.fire(55, {});
    if (instructions.workflow.empty()) e.fire(56, {});
    if (instructions.forbidden.empty()) e.fire(57, {});
    // The callback runs only when there is an entry to look up, and once per run. The path list it
    // returns is a temporary, but the loop walks a vector of copied strings and does not depend on
    // it.
    if (check_read_order && package_paths != nullptr && !instructions.must_read_order.empty()) {
        for (const std::string& entry :
             missing_read_order_entries(instructions.must_read_order, package_paths(e.doc)))
            e.fire(58, entry, {entry});
    }

    // Everything but "resolved" counts as open, an empty status included.
    const std::size_t open = static_cast<std::size_t>(std::count_if(
        e.doc.notes.begin(), e.doc.notes.end(), [](const Note& note) { return note.status != "resolved"; }));
    if (open > 0) e.fire(59, {}, {decimal(open)});
}

// ---- build tasks and component APIs ----

const std::string& task_label(const BuildTask& task) {
    // Falls back on the id, so a task without a title can still be recognised in a message. The
    // reference points into the document.
    return is_blank_text(task.title) ? task.id : task.title;
}

// The run of entries of a list sorted by `first` whose `first` is `key`. Not
// std::ranges::equal_range with a projection: the clang that checks the
// sources cannot take its subrange apart with this standard library.
template <typename Pair>
std::pair<typename std::vector<Pair>::const_iterator, typename std::vector<Pair>::const_iterator>
entries_keyed(const std::vector<Pair>& sorted, std::string_view key) {
    // equal_range compares in both directions, entry with key for the lower end and key with entry
    // for the upper end, hence the two overloads.
    struct ByFirst {
        bool operator()(const Pair& entry, std::string_view text) const { return entry.first < text; }
        bool operator()(std::string_view text, const Pair& entry) const { return text < entry.first; }
    };
    // A key that is absent gives two equal iterators, so the callers' loops run zero times and
    // need no test of their own. The list has to be sorted by `first` beforehand.
    return std::equal_range(sorted.begin(), sorted.end(), key, ByFirst{});
}

// How a task reaches a process through the requirements it names. Each
// requirement's reach is added once, from the processes its links lead to:
// a plan of thousands of tasks must not walk every process for each.
class Coverage {
public:
    // Builds the two sorted lists that collect searches: entity name to process, and requirement
    // key to index. They hold views and a reference into the document, so the object must not
    // outlive it.
    Coverage(const PromptProject& doc, const TextSet& entity_names)
        : requirements_(doc.requirements), process_ids_(doc.processes.size()) {
        for (const Process& process : doc.processes) {
            process_ids_.insert(process.id);
            // Each entry returned for a process makes one pair with that process's id, so a
            // process with three entries stands in the list three times.
            for (const std::string_view entry : find_listed_id_next(process, entity_names))
                processes_of_entity_.emplace_back(entry, process.id);
        }
        // Sorting pairs orders them by `first`, then by `second`, which puts all processes of one
        // entity side by side as entries_keyed needs.
        std::sort(processes_of_entity_.begin(), processes_of_entity_.end());
        by_key_.reserve(doc.requirements.size());
        // The index is stored along with the key because sorting by_key_ loses document order, and
        // both requirements_ and added_ are addressed by the original position.
        for (std::size_t at = 0; at < doc.requirements.size(); ++at) {
            const Requirement& requirement = doc.requirements[at];
            by_key_.emplace_back(is_blank_text(requirement.code) ? requirement.id : requirement.code, at);
        }
        std::sort(by_key_.begin(), by_key_.end());
        added_.assign(doc.requirements.size(), false);
    }

    // Adds what `task` covers to `covered`, the one set every task adds to.
    void collect(const BuildTask& task, TextSet& covered) {
        for (const std::string& link : task.links) {
            const std::optional<Link> parts = split_link(link);
            if (parts && parts->kind == "process") covered.insert(parts->value);
        }
        for (const std::string& entry : task.requirements) {
            // A run instead of a single hit, since nothing stops two requirements from sharing a
            // code; the task then covers what each of them reaches.
            const auto [first, last] = entries_keyed(by_key_, entry);
            for (auto at = first; at != last; ++at) {
                // The covered set is shared by all tasks, so adding the same reach twice would
                // change nothing. The flag makes this valid for one set only: a second call with a
                // different set would come back without the processes added before.
                if (added_[at->second]) continue;
                added_[at->second] = true;
                // A process is covered when the requirement links it, or one
                // of the entities it reads or writes.
                for (const std::string_view link : requirements_[at->second].links) {
                    if (link.starts_with("process:")) {
                        // "process:" is 8 characters long, so "process:P1" leaves "P1".
                        const std::string_view id = link.substr(8);
                        // Only ids of processes in the document are added on this way through a
                        // requirement.
                        if (process_ids_.contains(id)) covered.insert(id);
                    } else if (link.starts_with("entity:")) {
                        // "entity:" is 7 characters long: "entity:Pedido" looks up "Pedido" and
                        // adds each process paired with it. An unknown entity finds an empty run
                        // and adds nothing.
                        const auto [from, to] = entries_keyed(processes_of_entity_, link.substr(7));
                        for (auto reader = from; reader != to; ++reader)
                            covered.insert(reader->second);
                    }
                }
            }
        }
    }

private:
    // An entity's name and a process that reads or writes it.
    using Reader = std::pair<std::string_view, std::string_view>;
    // A requirement's code, or its id when the code is blank, and its index.
    using Key = std::pair<std::string_view, std::size_t>;

    const std::vector<Requirement>& requirements_;
    TextSet process_ids_;
    std::vector<Reader> processes_of_entity_;  // sorted
    std::vector<Key> by_key_;                  // sorted
    // Whether each requirement's reach is in the covered set already.
    std::vector<bool> added_;
};

// The files of the tasks by number, one number per distinct path: pairs of
// tasks are then compared by small integers instead of by their paths.
class TaskFiles {
public:
    // A path's number is its place among the sorted distinct paths. Tasks with files [b, a] and
    // [a, c] give the paths a, b, c, so numbers_ is 1 0 0 2 and start_ is 0 2 4. The path views
    // are local and only the numbers are kept.
    explicit TaskFiles(const std::vector<BuildTask>& tasks) {
        std::vector<std::string_view> paths;
        for (const BuildTask& task : tasks)
            paths.insert(paths.end(), task.files.begin(), task.files.end());
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

        // One entry more than there are tasks, so that the end of task i can be read as start_[i +
        // 1] for the last task too.
        start_.reserve(tasks.size() + 1);
        start_.push_back(0);
        for (const BuildTask& task : tasks) {
            // lower_bound lands exactly on the path, because each file listed by a task was put
            // into `paths` above.
            for (const std::string& file : task.files)
                numbers_.push_back(static_cast<std::size_t>(
                    std::lower_bound(paths.begin(), paths.end(), std::string_view(file)) - paths.begin()));
            start_.push_back(numbers_.size());
        }
        // Each task's stretch is sorted on its own, so start_ fits both arrays. In the example 1 0
        // | 0 2 becomes 0 1 | 0 2.
        sorted_ = numbers_;
        for (std::size_t i = 0; i < tasks.size(); ++i)
            std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(start_[i]),
                      sorted_.begin() + static_cast<std::ptrdiff_t>(start_[i + 1]));

        // The tasks of each file in ascending order, each once: counted, then
        // placed task by task.
        task_start_.assign(paths.size() + 1, 0);
        // The counts go one slot further than the file's own, so that the running sum below turns
        // them into start positions. In the example the counts 0 2 1 1 become 0 2 3 4.
        for_each_distinct([&](std::size_t, std::size_t file) { ++task_start_[file + 1]; });
        for (std::size_t file = 1; file <= paths.size(); ++file)
            task_start_[file] += task_start_[file - 1];
        // The next free place for each file. It is a copy because placing moves these positions
        // on, while task_start_ must keep the starts; the last entry is the total and belongs to
        // no file.
        std::vector<std::size_t> next(task_start_.begin(), task_start_.end() - 1);
        tasks_.resize(task_start_.back());
        // Tasks are visited in ascending order, so each file's stretch comes out ascending without
        // a sort: 0 1 | 0 | 1 in the example. The search for partners in task_rules relies on that
        // order.
        for_each_distinct([&](std::size_t task, std::size_t file) { tasks_[next[file]++] = task; });
    }

    // The numbers of task i's files, in the order the task lists them.
    std::span<const std::size_t> of(std::size_t task) const {
        // Position k here belongs to position k in the task's own `files`, which task_rules uses
        // to get from a number back to its path.
        return std::span(numbers_).subspan(start_[task], start_[task + 1] - start_[task]);
    }
    // The tasks that list the file, ascending.
    std::span<const std::size_t> tasks_of(std::size_t file) const {
        return std::span(tasks_).subspan(task_start_[file], task_start_[file + 1] - task_start_[file]);
    }
    // Searches the sorted copy; numbers_ keeps the listed order and would not do for a binary
    // search.
    bool lists(std::size_t task, std::size_t file) const {
        const auto first = sorted_.begin() + static_cast<std::ptrdiff_t>(start_[task]);
        const auto last = sorted_.begin() + static_cast<std::ptrdiff_t>(start_[task + 1]);
        return std::binary_search(first, last, file);
    }

private:
    // Calls visit(task, file) for each task and each distinct file it lists,
    // tasks in order.
    template <class Visit>
    void for_each_distinct(Visit visit) const {
        // Repeats stand next to each other in sorted_, so comparing with the entry before is
        // enough to skip them. The first entry of a task is taken without that comparison, as the
        // entry before it belongs to another task.
        for (std::size_t task = 0; task + 1 < start_.size(); ++task)
            for (std::size_t at = start_[task]; at < start_[task + 1]; ++at)
                if (at == start_[task] || sorted_[at] != sorted_[at - 1]) visit(task, sorted_[at]);
    }

    std::vector<std::size_t> start_;    // task i's files at [start_[i], start_[i + 1])
    std::vector<std::size_t> numbers_;  // as listed
    std::vector<std::size_t> sorted_;   // the same, ascending within each task
    // The tasks that list file f are at [task_start_[f], task_start_[f + 1]) in tasks_.
    std::vector<std::size_t> task_start_;
    std::vector<std::size_t> tasks_;
};

// With tasks present, four steps follow each other: each task on its own, cycles, files written by
// two tasks, and processes left uncovered. The last step needs the covered set from the first, so
// it cannot move ahead of it.
void task_rules(Evaluation& e) {
    const PromptProject& doc = e.doc;
    if (!doc.tasks.empty()) {
        TextSet task_ids(doc.tasks.size());
        TextSet case_ids(doc.testing.cases.size());
        // All ids are gathered before any task is judged, so a task may depend on one that comes
        // later in the list.
        for (const BuildTask& task : doc.tasks)
            task_ids.insert(task.id);
        for (const TestCase& test : doc.testing.cases)
            case_ids.insert(test.id);
        Coverage coverage(doc, e.entity_names);
        for (const BuildTask& task : doc.tasks) {
            const std::string& label = task_label(task);
            for (const std::string& entry : task.depends_on)
                if (!task_ids.contains(entry)) e.fire(60, task.id, {label, entry});
            // A requirement may be named by its code or by its id; requirement_refs holds both.
            for (const std::string& entry : task.requirements)
                if (!e.requirement_refs.contains(entry)) e.fire(61, task.id, {label, entry});
            for (const std::string& entry : task.tests)
                if (!case_ids.contains(entry)) e.fire(62, task.id, {label, entry});
            if (task.acceptance.empty()) e.fire(63, task.id, {label});
            // A blank status is accepted; only an unfamiliar word is reported.
            if (!is_blank_text(task.status) && !is_one_of(task.status, kTaskStatuses))
                e.fire(64, task.id, {label, task.status});
            coverage.collect(task, e.covered_processes);
        }

        const TaskOrder order = order_build_tasks(doc);
        // The ids are listed in the message and the first becomes the target, so a failed order
        // that names no ids is skipped: calling front on an empty list is undefined.
        if (!order.ok && !order.ids.empty()) {
            std::vector<std::string_view> ids(order.ids.begin(), order.ids.end());
            e.fire(65, order.ids.front(), {join_texts(ids, ", ")});
        }

        // Only the pairs that share a file are compared, later task by later
        // task as a walk over every pair would meet them: a plan of thousands
        // of tasks must not pay for every pair.
        const TaskFiles files(doc.tasks);
        // Answers whether one task leads to another; it is built once here and asked for the pairs
        // below.
        TaskReach reach(doc);
        std::vector<std::size_t> partners;
        // Scratch of one pair at a time.
        std::vector<std::string_view> shared;
        std::string shared_list;
        for (std::size_t a = 0; a < doc.tasks.size(); ++a) {
            const BuildTask& first = doc.tasks[a];
            const std::span<const std::size_t> numbers = files.of(a);
            partners.clear();
            for (const std::size_t file : numbers) {
                const std::span<const std::size_t> sharing = files.tasks_of(file);
                // The tasks of a file are ascending, so upper_bound skips `a` itself and those
                // before it. For a file listed by tasks 0, 2 and 5, task 2 takes only 5, and each
                // pair is met once, with the lower index first.
                partners.insert(partners.end(), std::upper_bound(sharing.begin(), sharing.end(), a),
                                sharing.end());
            }
            // Two tasks that share several files show up once per file. Sorting and removing
            // repeats leaves each partner once, in ascending order, which fixes the order of the
            // findings.
            std::sort(partners.begin(), partners.end());
            partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
            for (const std::size_t b : partners) {
                const BuildTask& second = doc.tasks[b];
                shared.clear();
                // `numbers` and first.files run in step, so k finds the path that belongs to a
                // number. The shared paths keep the order in which the first task lists them.
                for (std::size_t k = 0; k < numbers.size(); ++k)
                    if (files.lists(b, numbers[k])) shared.push_back(first.files[k]);
                // A dependency in either direction, direct or through other tasks, puts the two
                // writes in order, so such a pair is no conflict.
                if (shared.empty() || reach.reaches(first.id, second.id) ||
                    reach.reaches(second.id, first.id))
                    continue;
                // append_texts adds to what is there, so the list of the previous pair has to go
                // first.
                shared_list.clear();
                append_texts(shared_list, shared, ", ");
                e.fire(66, first.id, {first.title, second.title, shared_list});
            }
        }

        // Safe to ask only now that each task has added its reach; asked earlier, it would report
        // processes that a later task covers.
        for (const Process& process : doc.processes)
            if (!e.covered_processes.contains(process.id)) e.fire(67, process.id, {process.name});
    } else if (!doc.processes.empty()) {
        // Without tasks one general finding replaces a rule 67 for each process.
        e.fire(68, {});
    }

    // Stands outside the branch above, so APIs are checked whether or not there are tasks. The
    // message names the API by its id, because its method and path are the very parts that may be
    // blank.
    for (const Component& component : doc.components)
        for (const ApiSpec& api : component.apis)
            if (is_blank_text(api.method) || is_blank_text(api.path))
                e.fire(69, api.id, {api.id, component.name});
}

}  // namespace

// The calls follow the numbering of the rules, so findings come out topic by topic; moving a call
// changes the order of the result. `package_paths` may be null, and the read-order check is then
// left out.
RuleFindings run_evaluation_rules(const PromptProject& document, bool check_read_order,
                                  PackagePathsFn package_paths) {
    Evaluation e(document);
    identity_rules(e);
    requirement_rules(e);
    link_rules(e);
    architecture_rules(e);
    data_rules(e);
    process_rules(e);
    coherence_rules(e);
    diagram_rules(e);
    design_rules(e);
    testing_rules(e);
    instruction_rules(e, check_read_order, package_paths);
    task_rules(e);
    // Moving the findings leaves covered_processes untouched, so its size can still be read in the
    // same expression.
    return {std::move(e.findings), e.covered_processes.size()};
}

// Appends the targets in reading order and goes down into nested bodies by calling itself: a
// Consultar of A followed by a Si with a Guardar of B and, in its else part, a Consultar of C
// gives A, B, C. Repeats are kept, other kinds of statement are ignored, and `stores` is not
// cleared first.
void collect_statement_stores(const StatementList& statements, std::vector<std::string>& stores) {
    for (const Statement& statement : statements) {
        if (const auto* query = std::get_if<Consultar>(&statement.node)) {
            stores.push_back(query->target);
        } else if (const auto* save = std::get_if<Guardar>(&statement.node)) {
            stores.push_back(save->target);
        } else if (const auto* process = std::get_if<Proceso>(&statement.node)) {
            collect_statement_stores(process->body, stores);
        } else if (const auto* branch = std::get_if<Si>(&statement.node)) {
            // Both branches are walked, since the check asks which stores a process could touch,
            // not which it touches in one execution.
            collect_statement_stores(branch->then_body, stores);
            collect_statement_stores(branch->else_body, stores);
        } else if (const auto* each = std::get_if<ParaCada>(&statement.node)) {
            collect_statement_stores(each->body, stores);
        } else if (const auto* loop = std::get_if<Mientras>(&statement.node)) {
            collect_statement_stores(loop->body, stores);
        }
    }
}

// Returns the entries that match no path, in their original order and as copies, so the result
// depends on neither argument's lifetime.
std::vector<std::string> missing_read_order_entries(const std::vector<std::string>& entries,
                                                    const std::vector<std::string>& paths) {
    std::vector<std::string> missing;
    for (const std::string& entry : entries) {
        // Must be a named string: `normal` is a view into it and is used until the end of the loop
        // body.
        const std::string trimmed = trim_white_space(entry);
        std::string_view normal = trimmed;
        // Removes "./" as often as it occurs at the front, and the loop below does the same for
        // slashes at the end: " ././docs/api/ " ends up as "docs/api".
        while (normal.starts_with("./"))
            normal.remove_prefix(2);
        while (normal.ends_with('/'))
            normal.remove_suffix(1);
        // An entry that was blank, or only "./" or "/", names nothing to look for and is not
        // reported.
        if (normal.empty()) continue;
        // An entry is found as a whole path or as a folder that some path lies in. "docs" matches
        // "docs/api.md", because the character after the prefix is a slash, but not
        // "docs2/api.md". The length test comes first so that reading that character stays within
        // the path.
        const bool found = std::any_of(paths.begin(), paths.end(), [&](std::string_view path) {
            return path == normal || path == trimmed ||
                   (path.size() > normal.size() && path.starts_with(normal) && path[normal.size()] == '/');
        });
        // Keeps the entry as it was written, not the trimmed form, so the finding quotes the text
        // that stands in the document.
        if (!found) missing.push_back(entry);
    }
    return missing;
}

}  // namespace vx
