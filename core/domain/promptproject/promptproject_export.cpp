#include "domain/promptproject/promptproject_export.h"

#include <algorithm>
#include <utility>

#include "domain/promptproject/diagram.h"
#include "domain/promptproject/promptproject_data_documents.h"
#include "domain/promptproject/promptproject_evaluation.h"
#include "domain/promptproject/promptproject_export_documents.h"
#include "domain/promptproject/promptproject_master_prompt.h"
#include "domain/promptproject/slug.h"
#include "json/record.h"

namespace vx {
namespace {

template <class Item, class Name>
std::vector<std::string> stems_of(const std::vector<Item>& items, Name name) {
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const Item& item : items)
        names.push_back(name(item));
    return unique_file_stems(names);
}

class Package {
public:
    void add(std::string path, std::string content) {
        files_.push_back({std::move(path), std::move(content)});
    }
    std::vector<ExportFile> take() { return std::move(files_); }

private:
    std::vector<ExportFile> files_;
};

void add_requirement_documents(Package& package, const PromptProject& document) {
    const Identity& identity = document.identity;
    if (!identity.description.empty() || !identity.problem.empty() || !identity.vision.empty() ||
        !identity.goals.empty() || !identity.users.empty())
        package.add("01-requerimientos/vision.md", render_vision_document(document));
    if (!identity.scope.empty() || !identity.out_of_scope.empty() || !identity.constraints.empty())
        package.add("01-requerimientos/alcance.md", render_scope_document(document));

    std::vector<const Requirement*> functional;
    std::vector<const Requirement*> non_functional;
    std::vector<const Requirement*> business_rules;
    for (const Requirement& requirement : document.requirements) {
        if (requirement.kind == "non_functional") {
            non_functional.push_back(&requirement);
        } else if (requirement.kind == "business_rule") {
            business_rules.push_back(&requirement);
        } else {
            functional.push_back(&requirement);
        }
    }
    const std::pair<const char*, const char*> groups[] = {
        {"01-requerimientos/requerimientos-funcionales.md", "Requerimientos funcionales"},
        {"01-requerimientos/requerimientos-no-funcionales.md", "Requerimientos no funcionales"},
        {"01-requerimientos/reglas-negocio.md", "Reglas de negocio"},
    };
    const std::vector<const Requirement*>* members[] = {&functional, &non_functional, &business_rules};
    for (std::size_t g = 0; g < 3; ++g)
        if (!members[g]->empty())
            package.add(groups[g].first, render_requirements_document(groups[g].second, *members[g]));

    if (std::any_of(document.requirements.begin(), document.requirements.end(),
                    [](const Requirement& r) { return !r.acceptance.empty(); }))
        package.add("01-requerimientos/criterios-aceptacion.md", render_acceptance_matrix(document));
}

void add_architecture_documents(Package& package, const PromptProject& document) {
    const Architecture& arch = document.architecture;
    const std::vector<std::string> diagram_stems =
        stems_of(document.diagrams, [](const Diagram& d) { return d.title; });
    if (!arch.platform.empty() || !arch.language.empty() || !arch.style.empty())
        package.add("02-arquitectura/arquitectura.md", render_architecture_document(document, diagram_stems));
    if (!document.decisions.empty())
        package.add("02-arquitectura/decisiones-tecnologicas.md", render_decisions_document(document));
    const std::vector<std::string> process_stems =
        stems_of(document.processes, [](const Process& p) { return p.name; });
    for (std::size_t i = 0; i < document.processes.size(); ++i)
        package.add("02-arquitectura/pseudocodigo/" + process_stems[i] + ".md",
                    render_process_document(document.processes[i]));
    for (std::size_t i = 0; i < document.diagrams.size(); ++i)
        package.add("02-arquitectura/diagramas/" + diagram_stems[i] + ".svg",
                    render_diagram_svg(document.diagrams[i]));
}

void add_design_documents(Package& package, const PromptProject& document,
                          const std::vector<Mockup>& mockups) {
    if (!document.data_model.entities.empty()) {
        package.add("03-datos/modelo-datos.md", render_data_model_document(document));
        package.add("03-datos/entidad-relacion.svg", render_er_diagram_svg(document));
        package.add("03-datos/esquema.sql", render_sql_schema(document));
    }
    const VisualDesign& visual = document.visual;
    if (!visual.palette.empty() || !visual.style.empty() || !visual.identity.empty())
        package.add("04-diseno/guia-visual.md", render_visual_guide(document));
    const std::vector<std::string> mockup_stems = stems_of(mockups, [](const Mockup& m) { return m.name; });
    for (std::size_t i = 0; i < mockups.size(); ++i)
        package.add("04-diseno/mockups/" + mockup_stems[i] + ".json", render_mockup_file(mockups[i]));
}

void add_guide_documents(Package& package, const PromptProject& document) {
    if (!document.skills.empty()) package.add("05-skills/skills.md", render_skills_document(document));
    const std::vector<std::string> context_stems =
        stems_of(document.contexts, [](const ContextDoc& c) { return c.title; });
    for (std::size_t i = 0; i < document.contexts.size(); ++i)
        package.add("06-contextos/referencias/" + context_stems[i] + ".md",
                    render_context_sheet(document.contexts[i]));

    const Testing& testing = document.testing;
    if (!testing.strategy.empty() || !testing.levels.empty())
        package.add("07-testing/estrategia.md", render_test_strategy(document));
    if (!testing.cases.empty()) package.add("07-testing/casos-prueba.md", render_test_cases(document));
    if (!testing.definition_of_done.empty())
        package.add("07-testing/aceptacion.md", render_definition_of_done(document));

    const Architecture& arch = document.architecture;
    if (!arch.environments.empty() || !arch.dependencies.empty() || !arch.deploy_strategy.empty())
        package.add("08-entornos/desarrollo.md", render_environments_document(document));
    if (!arch.dependencies.empty())
        package.add("08-entornos/dependencias.md", render_dependencies_document(document));
    if (!arch.deploy_strategy.empty())
        package.add("08-entornos/despliegue.md", render_deployment_document(document));
}

}  // namespace

std::string render_plan_file(const PromptProject& document) {
    std::string out;
    try {
        write_prompt_project_pretty(document, out);
    } catch (const json::EncodeError&) {
        out = "{}";
    }
    out += '\n';
    return out;
}

std::string render_mockup_file(const Mockup& mockup) {
    try {
        return json::to_pretty(mockup);
    } catch (const json::EncodeError&) {
        return "{}";
    }
}

std::vector<ExportFile> build_export_package(const PromptProject& document,
                                             const std::vector<Mockup>& mockups) {
    // The check off: with it on, the evaluation would build this package again.
    const EvaluationReport report = evaluate_prompt_project(document, false);
    const std::string master_prompt = render_master_prompt(document);

    Package package;
    package.add("PROMPTPROJECT.md", render_entry_document(document, mockups.size(), report, master_prompt));
    package.add("README.md", render_readme_document(document, report));
    package.add("plan.vermilux.json", render_plan_file(document));
    add_requirement_documents(package, document);
    add_architecture_documents(package, document);
    add_design_documents(package, document, mockups);
    add_guide_documents(package, document);
    package.add("09-instrucciones/agente.md", render_agent_document(document, master_prompt));
    package.add("09-instrucciones/plan-implementacion.md", render_implementation_plan(document));
    package.add("09-instrucciones/checklist.md", render_delivery_checklist(document));
    return package.take();
}

std::vector<std::string> export_package_paths(const PromptProject& document) {
    std::vector<ExportFile> files = build_export_package(document, {});
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (ExportFile& file : files)
        paths.push_back(std::move(file.path));
    return paths;
}

}  // namespace vx
