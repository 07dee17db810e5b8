/*
 * Turns a prompt-project document into a build plan through two entry points that share no state.
 * The task side collects the entity names, indexes requirements and test cases once, then emits a
 * foundation task, one task per process that depends on it, and a delivery task that depends on
 * the process tasks. The component side walks the architecture and components diagrams, makes one
 * component per label slug and turns dependency edges into links between them. Cross-references
 * are plain prefixed texts such as "entity:" plus a name, so the code that writes a prefix and the
 * code that looks it up must agree.
 */
#include "domain/promptproject/buildplan.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "domain/common/list_routines.h"
#include "domain/common/text.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "domain/promptproject/slug.h"

namespace vx {

namespace {

// Serves both as the foundation task's id and as the dependency of each process task, so the two
// cannot drift apart.
constexpr std::string_view kFoundationId = "t-00-cimientos";

// The foundation's description: one "label: value" per architecture value set.
std::string foundation_description(const Architecture& architecture) {
    const std::pair<std::string_view, const std::string*> lines[] = {{"Plataforma", &architecture.platform},
                                                                     {"Lenguaje", &architecture.language},
                                                                     {"Estilo", &architecture.style},
                                                                     {"Datos", &architecture.database}};
    TextList parts;
    // Unset values leave no empty label behind: platform "A" and database "B" alone give
    // "Plataforma: A · Datos: B".
    for (const auto& [label, value] : lines) {
        if (!value->empty()) parts.push_back(std::string(label) + ": " + *value);
    }
    return join_texts(parts, " · ");
}

// The common start of all three kinds of task; callers fill in id, title, links and the rest
// afterwards.
BuildTask planned_task(const PromptProject& document) {
    BuildTask task;
    task.instructions = document.instructions.verification;
    task.constraints = document.instructions.forbidden;
    task.status = "planned";
    return task;
}

// The positions that any of `keys` leads to in `index`, ascending and each
// once: the entries in the order of the list the index was made from.
std::vector<std::size_t> entries_of(
    const std::unordered_map<std::string_view, std::vector<std::size_t>>& index,
    const std::vector<std::string_view>& keys) {
    std::vector<std::size_t> found;
    for (const std::string_view key : keys) {
        const auto entries = index.find(key);
        if (entries != index.end()) found.insert(found.end(), entries->second.begin(), entries->second.end());
    }
    // std::unique removes only neighbouring repeats, so the sort must come first: lists {0,2} and
    // {2,5} join to 0,2,2,5 and end as 0,2,5.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// What every process's task looks up, made once for the whole plan: a plan of
// thousands of processes must not walk every requirement and case for each.
struct PlanIndex {
    explicit PlanIndex(const PromptProject& document, const TextList& entity_names)
        : entities(entity_names.begin(), entity_names.end()) {
        for (std::size_t i = 0; i < document.requirements.size(); ++i) {
            for (const std::string& link : document.requirements[i].links) {
                std::vector<std::size_t>& requirements = requirements_by_link[link];
                // A requirement may repeat a link. Since i only grows, an earlier entry for the
                // same requirement can only be the last one, so checking the back is enough.
                if (requirements.empty() || requirements.back() != i) requirements.push_back(i);
            }
        }
        for (std::size_t i = 0; i < document.testing.cases.size(); ++i)
            cases_by_requirement[document.testing.cases[i].requirement].push_back(i);
    }

    // This set and both maps hold views into the constructor's arguments, so the document and the
    // entity names must outlive the index and stay unmodified.
    std::unordered_set<std::string_view> entities;
    // Every link text of a requirement, to the requirements that bear it.
    std::unordered_map<std::string_view, std::vector<std::size_t>> requirements_by_link;
    // Keyed by the requirement text a case carries; process_task looks it up with the
    // requirement's code, or with its id when the code is blank.
    std::unordered_map<std::string_view, std::vector<std::size_t>> cases_by_requirement;
};

// Follows a chain of lookups: the process gives its entities, those links give the requirements,
// and the requirements' references give the test cases. The task's acceptance, tests and links are
// then filled from these lists, in document order for requirements and cases.
BuildTask process_task(const PromptProject& document, const Process& process, const PlanIndex& index) {
    // Entities the process reads or writes, as often as it names them.
    const std::vector<std::string_view> touched = find_listed_id_next(process, index.entities);
    const std::string process_link = "process:" + process.id;
    // The requirements that link the process or one of the entities it touches.
    std::vector<std::string> entity_links;
    entity_links.reserve(touched.size());
    for (const std::string_view name : touched)
        entity_links.push_back("entity:" + std::string(name));
    // Views are taken only once entity_links is complete; growing it afterwards could move its
    // strings and leave these views dangling.
    std::vector<std::string_view> links{process_link};
    links.insert(links.end(), entity_links.begin(), entity_links.end());
    std::vector<const Requirement*> related;
    TextList references;
    for (const std::size_t i : entries_of(index.requirements_by_link, links)) {
        const Requirement& requirement = document.requirements[i];
        related.push_back(&requirement);
        // The same text is shown on the task and used below as the key that finds the
        // requirement's cases.
        references.push_back(is_blank_text(requirement.code) ? requirement.id : requirement.code);
    }
    std::vector<const TestCase*> cases;
    const std::vector<std::string_view> referenced(references.begin(), references.end());
    for (const std::size_t i : entries_of(index.cases_by_requirement, referenced))
        cases.push_back(&document.testing.cases[i]);

    BuildTask task = planned_task(document);
    task.id = "t-" + process.id;
    task.title = "Implementar " + (is_blank_text(process.name) ? process.id : process.name);
    task.objective = process.summary;
    if (!is_blank_text(process.trigger)) task.description = "Disparador: " + process.trigger;
    // Copied rather than moved, since referenced still views these strings.
    task.requirements = references;
    task.depends_on = {std::string(kFoundationId)};
    for (const Requirement* requirement : related)
        task.acceptance.insert(task.acceptance.end(), requirement->acceptance.begin(),
                               requirement->acceptance.end());
    TextList case_ids;
    // Case lines follow the requirements' own criteria. A case "c1" with a blank outcome and the
    // title "Login" becomes "c1: Login".
    for (const TestCase* test_case : cases) {
        task.acceptance.push_back(test_case->id + ": " +
                                  (is_blank_text(test_case->then) ? test_case->title : test_case->then));
        case_ids.push_back(test_case->id);
    }
    task.tests = case_ids;
    // Without cases the evidence sentence names the acceptance criteria instead, so it never has a
    // gap after "Pruebas".
    const std::string checked =
        case_ids.empty() ? std::string("de los criterios de aceptación") : join_texts(case_ids, ", ");
    task.evidence = {"Pruebas " + checked + " en verde y registro de ejecución."};
    task.links.push_back(process_link);
    task.links.insert(task.links.end(), entity_links.begin(), entity_links.end());
    // Only mockup links are added below, and none of the links above is one.
    std::unordered_set<std::string_view> mockups;
    for (const Requirement* requirement : related) {
        for (const std::string& link : requirement->links) {
            // The set holds views into the document's own links, which stay put while task.links
            // grows. A mockup shared by several requirements is linked once, at its first
            // appearance.
            if (link.starts_with("mockup:") && mockups.insert(link).second) task.links.push_back(link);
        }
    }
    return task;
}

}  // namespace

std::vector<BuildTask> seed_build_tasks(const PromptProject& document) {
    // Declared before the index that views it, so it is destroyed later. Nameless entities are
    // left out, which avoids a bare "entity:" link.
    TextList entity_names;
    for (const Entity& entity : document.data_model.entities) {
        if (!entity.name.empty()) entity_names.push_back(entity.name);
    }

    std::vector<BuildTask> tasks;
    // The two extra places are for the foundation and delivery tasks.
    tasks.reserve(document.processes.size() + 2);
    BuildTask foundation = planned_task(document);
    foundation.id = kFoundationId;
    foundation.title = "Cimientos: arquitectura y modelo de datos";
    foundation.objective =
        "Dejar el stack, la estructura y el modelo de datos listos para que el resto de tareas se apoyen en "
        "ellos.";
    foundation.description = foundation_description(document.architecture);
    foundation.acceptance = {"El modelo de datos y el stack coinciden con la arquitectura declarada."};
    foundation.evidence = {"Esquema de datos creado y verificado contra el modelo del plano."};
    for (const std::string& name : entity_names)
        foundation.links.push_back("entity:" + name);
    tasks.push_back(std::move(foundation));

    const PlanIndex index(document, entity_names);
    for (const Process& process : document.processes)
        tasks.push_back(process_task(document, process, index));

    BuildTask delivery = planned_task(document);
    delivery.id = "t-99-entrega";
    delivery.title = "Validación global y entrega";
    delivery.objective =
        "Ejecutar la estrategia de pruebas, cerrar las puertas de calidad y preparar los entregables.";
    delivery.description = document.testing.strategy;
    // Must build the same id as process_task does. The foundation is reached through these tasks,
    // so it is not listed; with no processes the list stays as it was.
    for (const Process& process : document.processes)
        delivery.depends_on.push_back("t-" + process.id);
    delivery.acceptance = document.testing.definition_of_done;
    // Takes the document's whole case list, including cases that no process task reached.
    for (const TestCase& test_case : document.testing.cases)
        delivery.tests.push_back(test_case.id);
    delivery.evidence = {"Informe de pruebas completo y entregables generados."};
    for (const Deliverable& deliverable : document.deliverables)
        delivery.links.push_back("deliverable:" + deliverable.id);
    tasks.push_back(std::move(delivery));
    return tasks;
}

// Works in one pass per diagram: boxes first, then edges, because an edge can only be resolved
// once its diagram's boxes are known. components, links_of and the positions in component_at
// advance together, so one index fits them all.
std::vector<Component> derive_prompt_project_components(const PromptProject& document) {
    std::vector<Component> components;
    // Each component's position and the links it holds, so that an edge finds
    // its source without a walk over the components made so far.
    std::unordered_map<std::string, std::size_t> component_at;
    std::vector<std::unordered_set<std::string>> links_of;
    for (const Diagram& diagram : document.diagrams) {
        if (diagram.kind != "architecture" && diagram.kind != "components") continue;
        // Node id to component id, for this diagram's edges only.
        std::unordered_map<std::string, std::string> boxes;
        for (const DiagramNode& node : diagram.nodes) {
            if (node.shape != "box" || is_blank_text(node.label)) continue;
            std::string id = "c-" + slugify(node.label);
            // Recorded even when the component already exists, so edges of a later diagram can
            // still reach a component made by an earlier one.
            boxes[node.id] = id;
            // The size before the push is the new component's position. On a repeated slug the
            // first box keeps its name, layer and links, and the later box adds none of its own.
            // The key is copied here, so id can be moved below.
            if (!component_at.try_emplace(id, components.size()).second) continue;
            Component component;
            component.id = std::move(id);
            component.name = node.label;
            component.kind = "module";
            component.layer = is_blank_text(node.group) ? diagram.title : node.group;
            component.links = node.links;
            // Seeded with the node's own links, so an edge does not add a "component:" link the
            // node already carries.
            links_of.emplace_back(node.links.begin(), node.links.end());
            components.push_back(std::move(component));
        }
        for (const DiagramEdge& edge : diagram.edges) {
            if (edge.kind != "dependency") continue;
            const auto from = boxes.find(edge.from);
            const auto to = boxes.find(edge.to);
            // Drops edges with an end that is not a labelled box of this diagram.
            if (from == boxes.end() || to == boxes.end()) continue;
            const std::size_t source = component_at.at(from->second);
            std::string link = "component:" + to->second;
            // The set takes a copy before the move; two edges between the same components
            // therefore leave one link.
            if (links_of[source].insert(link).second) components[source].links.push_back(std::move(link));
        }
    }
    return components;
}

}  // namespace vx
