#include "domain/promptproject/buildplan.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "domain/common/text.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "domain/promptproject/slug.h"

namespace vx {

namespace {

constexpr std::string_view kFoundationId = "t-00-cimientos";

bool contains(const TextList& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The foundation's description: one "label: value" per architecture value set.
std::string foundation_description(const Architecture& architecture) {
    const std::pair<std::string_view, const std::string*> lines[] = {{"Plataforma", &architecture.platform},
                                                                     {"Lenguaje", &architecture.language},
                                                                     {"Estilo", &architecture.style},
                                                                     {"Datos", &architecture.database}};
    TextList parts;
    for (const auto& [label, value] : lines) {
        if (!value->empty()) parts.push_back(std::string(label) + ": " + *value);
    }
    return join_texts(parts, " · ");
}

BuildTask planned_task(const PromptProject& document) {
    BuildTask task;
    task.instructions = document.instructions.verification;
    task.constraints = document.instructions.forbidden;
    task.status = "planned";
    return task;
}

bool relates(const Requirement& requirement, const std::string& process_link, const TextList& touched) {
    constexpr std::string_view kEntity = "entity:";
    for (const std::string& link : requirement.links) {
        if (link == process_link) return true;
        if (link.size() > kEntity.size() && link.starts_with(kEntity) &&
            contains(touched, std::string_view(link).substr(kEntity.size()))) {
            return true;
        }
    }
    return false;
}

BuildTask process_task(const PromptProject& document, const Process& process, const TextList& entity_names) {
    // Entities the process reads or writes, as often as it names them.
    TextList touched;
    for (const TextList* list : {&process.inputs, &process.outputs}) {
        for (const std::string& name : *list) {
            if (contains(entity_names, name)) touched.push_back(name);
        }
    }
    const std::string process_link = "process:" + process.id;
    std::vector<const Requirement*> related;
    TextList references;
    for (const Requirement& requirement : document.requirements) {
        if (!relates(requirement, process_link, touched)) continue;
        related.push_back(&requirement);
        references.push_back(is_blank_text(requirement.code) ? requirement.id : requirement.code);
    }
    std::vector<const TestCase*> cases;
    for (const TestCase& test_case : document.testing.cases) {
        if (contains(references, test_case.requirement)) cases.push_back(&test_case);
    }

    BuildTask task = planned_task(document);
    task.id = "t-" + process.id;
    task.title = "Implementar " + (is_blank_text(process.name) ? process.id : process.name);
    task.objective = process.summary;
    if (!is_blank_text(process.trigger)) task.description = "Disparador: " + process.trigger;
    task.requirements = references;
    task.depends_on = {std::string(kFoundationId)};
    for (const Requirement* requirement : related)
        task.acceptance.insert(task.acceptance.end(), requirement->acceptance.begin(),
                               requirement->acceptance.end());
    TextList case_ids;
    for (const TestCase* test_case : cases) {
        task.acceptance.push_back(test_case->id + ": " +
                                  (is_blank_text(test_case->then) ? test_case->title : test_case->then));
        case_ids.push_back(test_case->id);
    }
    task.tests = case_ids;
    const std::string checked =
        case_ids.empty() ? std::string("de los criterios de aceptación") : join_texts(case_ids, ", ");
    task.evidence = {"Pruebas " + checked + " en verde y registro de ejecución."};
    task.links.push_back(process_link);
    for (const std::string& name : touched)
        task.links.push_back("entity:" + name);
    for (const Requirement* requirement : related) {
        for (const std::string& link : requirement->links) {
            if (link.starts_with("mockup:") && !contains(task.links, link)) task.links.push_back(link);
        }
    }
    return task;
}

}  // namespace

std::vector<BuildTask> seed_build_tasks(const PromptProject& document) {
    TextList entity_names;
    for (const Entity& entity : document.data_model.entities) {
        if (!entity.name.empty()) entity_names.push_back(entity.name);
    }

    std::vector<BuildTask> tasks;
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

    for (const Process& process : document.processes)
        tasks.push_back(process_task(document, process, entity_names));

    BuildTask delivery = planned_task(document);
    delivery.id = "t-99-entrega";
    delivery.title = "Validación global y entrega";
    delivery.objective =
        "Ejecutar la estrategia de pruebas, cerrar las puertas de calidad y preparar los entregables.";
    delivery.description = document.testing.strategy;
    for (const Process& process : document.processes)
        delivery.depends_on.push_back("t-" + process.id);
    delivery.acceptance = document.testing.definition_of_done;
    for (const TestCase& test_case : document.testing.cases)
        delivery.tests.push_back(test_case.id);
    delivery.evidence = {"Informe de pruebas completo y entregables generados."};
    for (const Deliverable& deliverable : document.deliverables)
        delivery.links.push_back("deliverable:" + deliverable.id);
    tasks.push_back(std::move(delivery));
    return tasks;
}

std::vector<Component> derive_prompt_project_components(const PromptProject& document) {
    std::vector<Component> components;
    std::unordered_set<std::string> used;
    for (const Diagram& diagram : document.diagrams) {
        if (diagram.kind != "architecture" && diagram.kind != "components") continue;
        // Node id to component id, for this diagram's edges only.
        std::unordered_map<std::string, std::string> boxes;
        for (const DiagramNode& node : diagram.nodes) {
            if (node.shape != "box" || is_blank_text(node.label)) continue;
            std::string id = "c-" + slugify(node.label);
            boxes[node.id] = id;
            if (!used.insert(id).second) continue;
            Component component;
            component.id = std::move(id);
            component.name = node.label;
            component.kind = "module";
            component.layer = is_blank_text(node.group) ? diagram.title : node.group;
            component.links = node.links;
            components.push_back(std::move(component));
        }
        for (const DiagramEdge& edge : diagram.edges) {
            if (edge.kind != "dependency") continue;
            const auto from = boxes.find(edge.from);
            const auto to = boxes.find(edge.to);
            if (from == boxes.end() || to == boxes.end()) continue;
            const auto source = std::find_if(components.begin(), components.end(),
                                             [&](const Component& c) { return c.id == from->second; });
            if (source == components.end()) continue;
            std::string link = "component:" + to->second;
            if (!contains(source->links, link)) source->links.push_back(std::move(link));
        }
    }
    return components;
}

}  // namespace vx
