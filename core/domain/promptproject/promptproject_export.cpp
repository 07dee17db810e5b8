/*
 * Builds the export package as an ordered list of paths, each with a function that writes its text
 * when asked. The constructor fills the list and picks the files by what the document contains, so
 * sizes and paths are known before any text is made. Asking for a text runs its writer, which may
 * make the evaluation or the master prompt on first use and share it with the other writers. Two
 * free functions wrap this: one makes the whole package, the other collects the paths alone.
 */
#include "domain/promptproject/promptproject_export.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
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

// Callers use the result by item index, so the stem at i belongs to the item at i. All names go in
// together, because keeping stems apart needs the whole list.
template <class Item, class Name>
std::vector<std::string> stems_of(const std::vector<Item>& items, Name name) {
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const Item& item : items)
        names.push_back(name(item));
    return unique_file_stems(names);
}

}  // namespace

// The files in package order, each a path and the writer of its text. The
// writers keep what they read in the package itself: the document, the
// stems, the requirement groups, the evaluation and the master prompt.
struct ExportPackage::Files {
    struct File {
        std::string path;
        // Runs when the text is asked for, not when the file is added. The writers capture the
        // package's this pointer, so they work only while the package lives at the same address.
        std::function<std::string()> text;
        bool reads_report = false;
    };
    std::vector<File> list;
    // Kept here and not in the functions that make them, because the architecture document reads
    // the diagram stems later, when its text is made.
    std::vector<std::string> diagram_stems;
    std::vector<std::string> process_stems;
    std::vector<std::string> mockup_stems;
    std::vector<std::string> context_stems;
    // Functional, non-functional and business-rule requirements.
    std::array<std::vector<const Requirement*>, 3> groups;
    // The files whose text, still to be made, reads the evaluation.
    std::size_t report_readers = 0;

    // The one place where the list grows, so the number of report readers stays in step with the
    // files marked as such.
    void add(std::string path, std::function<std::string()> text, bool reads_report = false) {
        list.push_back({std::move(path), std::move(text), reads_report});
        if (reads_report) ++report_readers;
    }
};

// The order of the calls is the order of the files in the package. A writer added here that calls
// report() must pass true, or the evaluation may be dropped before it runs and have to be made
// again.
ExportPackage::ExportPackage(const PromptProject& document, const std::vector<Mockup>& mockups)
    : document_(document), mockups_(mockups), files_(std::make_unique<Files>()) {
    Files& files = *files_;
    files.add(
        "PROMPTPROJECT.md",
        [this] { return render_entry_document(document_, mockups_.size(), report(), master_prompt()); },
        true);
    files.add(
        "README.md", [this] { return render_readme_document(document_, report()); }, true);
    files.add("plan.vermilux.json", [this] { return render_plan_file(document_); });
    add_requirement_documents();
    add_architecture_documents();
    add_design_documents();
    add_guide_documents();
    files.add("09-instrucciones/agente.md",
              [this] { return render_agent_document(document_, master_prompt()); });
    files.add("09-instrucciones/plan-implementacion.md",
              [this] { return render_implementation_plan(document_); });
    files.add("09-instrucciones/checklist.md", [this] { return render_delivery_checklist(document_); });
}

// Defined here and not in the class, because deleting the Files object needs its full definition,
// which exists only in this file.
ExportPackage::~ExportPackage() = default;

std::size_t ExportPackage::size() const noexcept {
    return files_->list.size();
}

// The index must be below size(), as it is not checked. The reference stays good for the life of
// the package, since the list does not grow after construction.
const std::string& ExportPackage::path(std::size_t at) const {
    return files_->list[at].path;
}

// Not const, because a writer may fill the kept evaluation or master prompt. The count of report
// readers goes down per call and not per file, so it expects each text to be asked for once.
std::string ExportPackage::text(std::size_t at) {
    const Files::File& file = files_->list[at];
    // The writer must finish before the evaluation is dropped, as it holds a reference to it while
    // it runs.
    std::string text = file.text();
    // The evaluation goes once its last reader has its text: a report of many
    // findings is not kept while the other files are made.
    if (file.reads_report && --files_->report_readers == 0) report_.reset();
    return text;
}

// Makes the evaluation on first use. After text() has dropped it, another call makes it anew, so
// the cost is time and not a wrong result. The reference is good until that drop.
const EvaluationReport& ExportPackage::report() {
    // The check off: with it on, the evaluation would ask for this package's paths.
    if (!report_) report_ = evaluate_prompt_project(document_, false);
    return *report_;
}

// Unlike the evaluation this is kept until the package goes; both the entry document and the agent
// document read it.
const std::string& ExportPackage::master_prompt() {
    if (!master_prompt_) master_prompt_ = render_master_prompt(document_);
    return *master_prompt_;
}

void ExportPackage::add_requirement_documents() {
    Files& files = *files_;
    const Identity& identity = document_.identity;
    if (!identity.description.empty() || !identity.problem.empty() || !identity.vision.empty() ||
        !identity.goals.empty() || !identity.users.empty())
        files.add("01-requerimientos/vision.md", [this] { return render_vision_document(document_); });
    if (!identity.scope.empty() || !identity.out_of_scope.empty() || !identity.constraints.empty())
        files.add("01-requerimientos/alcance.md", [this] { return render_scope_document(document_); });

    // A kind that is neither of the two named ones, an empty one included, counts as functional,
    // so no requirement is lost. The groups hold pointers into document_.requirements, so that
    // list must not change while the package is in use.
    for (const Requirement& requirement : document_.requirements) {
        if (requirement.kind == "non_functional") {
            files.groups[1].push_back(&requirement);
        } else if (requirement.kind == "business_rule") {
            files.groups[2].push_back(&requirement);
        } else {
            files.groups[0].push_back(&requirement);
        }
    }
    // The position here is the index into files.groups, so both must keep the same order. Being
    // static, the table still exists when the writers run, and they can use it without capturing
    // it.
    static constexpr std::pair<const char*, const char*> kGroups[] = {
        {"01-requerimientos/requerimientos-funcionales.md", "Requerimientos funcionales"},
        {"01-requerimientos/requerimientos-no-funcionales.md", "Requerimientos no funcionales"},
        {"01-requerimientos/reglas-negocio.md", "Reglas de negocio"},
    };
    for (std::size_t g = 0; g < std::size(kGroups); ++g) {
        // A group without requirements gets no file, so a path in the package stands for a
        // document with content.
        if (files.groups[g].empty()) continue;
        // g is captured by value, since the loop variable is gone when the writer runs.
        files.add(kGroups[g].first,
                  [this, g] { return render_requirements_document(kGroups[g].second, files_->groups[g]); });
    }

    if (std::any_of(document_.requirements.begin(), document_.requirements.end(),
                    [](const Requirement& r) { return !r.acceptance.empty(); }))
        files.add("01-requerimientos/criterios-aceptacion.md",
                  [this] { return render_acceptance_matrix(document_); });
}

void ExportPackage::add_architecture_documents() {
    Files& files = *files_;
    const Architecture& arch = document_.architecture;
    // Made outside the condition below, because the diagram files need their stems even when there
    // is no architecture document.
    files.diagram_stems = stems_of(document_.diagrams, [](const Diagram& d) { return d.title; });
    if (!arch.platform.empty() || !arch.language.empty() || !arch.style.empty()) {
        files.add("02-arquitectura/arquitectura.md",
                  [this] { return render_architecture_document(document_, files_->diagram_stems); });
    }
    if (!document_.decisions.empty())
        files.add("02-arquitectura/decisiones-tecnologicas.md",
                  [this] { return render_decisions_document(document_); });
    // Process names go through their own stem list, apart from the diagram titles, so a process
    // and a diagram of the same name do not affect each other's file name; they sit in different
    // folders.
    files.process_stems = stems_of(document_.processes, [](const Process& p) { return p.name; });
    for (std::size_t i = 0; i < document_.processes.size(); ++i)
        files.add("02-arquitectura/pseudocodigo/" + files.process_stems[i] + ".md",
                  [this, i] { return render_process_document(document_.processes[i]); });
    for (std::size_t i = 0; i < document_.diagrams.size(); ++i)
        files.add("02-arquitectura/diagramas/" + files.diagram_stems[i] + ".svg",
                  [this, i] { return render_diagram_svg(document_.diagrams[i]); });
}

void ExportPackage::add_design_documents() {
    Files& files = *files_;
    // The three data files come or go together, on the one condition that there is an entity.
    // Relations or seed data without an entity give none of them.
    if (!document_.data_model.entities.empty()) {
        files.add("03-datos/modelo-datos.md", [this] { return render_data_model_document(document_); });
        files.add("03-datos/entidad-relacion.svg", [this] { return render_er_diagram_svg(document_); });
        files.add("03-datos/esquema.sql", [this] { return render_sql_schema(document_); });
    }
    const VisualDesign& visual = document_.visual;
    if (!visual.palette.empty() || !visual.style.empty() || !visual.identity.empty())
        files.add("04-diseno/guia-visual.md", [this] { return render_visual_guide(document_); });
    // With an empty mockup list this adds nothing, which is how export_package_paths gets a
    // package without mockup files.
    files.mockup_stems = stems_of(mockups_, [](const Mockup& m) { return m.name; });
    for (std::size_t i = 0; i < mockups_.size(); ++i)
        files.add("04-diseno/mockups/" + files.mockup_stems[i] + ".json",
                  [this, i] { return render_mockup_file(mockups_[i]); });
}

void ExportPackage::add_guide_documents() {
    Files& files = *files_;
    if (!document_.skills.empty())
        files.add("05-skills/skills.md", [this] { return render_skills_document(document_); });
    // The sheets are numbered by i in both the stem list and the document, so the two must keep
    // the same length and order.
    files.context_stems = stems_of(document_.contexts, [](const ContextDoc& c) { return c.title; });
    for (std::size_t i = 0; i < document_.contexts.size(); ++i)
        files.add("06-contextos/referencias/" + files.context_stems[i] + ".md",
                  [this, i] { return render_context_sheet(document_.contexts[i]); });

    const Testing& testing = document_.testing;
    if (!testing.strategy.empty() || !testing.levels.empty())
        files.add("07-testing/estrategia.md", [this] { return render_test_strategy(document_); });
    if (!testing.cases.empty())
        files.add("07-testing/casos-prueba.md", [this] { return render_test_cases(document_); });
    if (!testing.definition_of_done.empty())
        files.add("07-testing/aceptacion.md", [this] { return render_definition_of_done(document_); });

    const Architecture& arch = document_.architecture;
    // This condition includes those of the two files below, so a document with dependencies and
    // nothing else here gets both desarrollo.md and dependencias.md.
    if (!arch.environments.empty() || !arch.dependencies.empty() || !arch.deploy_strategy.empty())
        files.add("08-entornos/desarrollo.md", [this] { return render_environments_document(document_); });
    if (!arch.dependencies.empty())
        files.add("08-entornos/dependencias.md", [this] { return render_dependencies_document(document_); });
    if (!arch.deploy_strategy.empty())
        files.add("08-entornos/despliegue.md", [this] { return render_deployment_document(document_); });
}

std::string render_plan_file(const PromptProject& document) {
    std::string out;
    try {
        write_prompt_project_pretty(document, out);
    } catch (const json::EncodeError&) {
        // Assigning replaces whatever was written before the failure, so the file is an empty JSON
        // object and not a cut-off one. The line end is added in both cases.
        out = "{}";
    }
    out += '\n';
    return out;
}

// A mockup that cannot be encoded gives "{}" for its own file and does not stop the package. No
// line end is added here, unlike in the plan file.
std::string render_mockup_file(const Mockup& mockup) {
    try {
        return json::to_pretty(mockup);
    } catch (const json::EncodeError&) {
        return "{}";
    }
}

std::vector<ExportFile> build_export_package(const PromptProject& document,
                                             const std::vector<Mockup>& mockups) {
    // One package serves the whole loop, so the evaluation and the master prompt are shared
    // between the files instead of being made for each.
    ExportPackage package(document, mockups);
    std::vector<ExportFile> files;
    files.reserve(package.size());
    for (std::size_t at = 0; at < package.size(); ++at)
        files.push_back({package.path(at), package.text(at)});
    return files;
}

// Runs no writer, so nothing is rendered or evaluated. It has the shape of PackagePathsFn, and
// because it never reaches report(), the read-order rule can call it in the middle of an
// evaluation without starting another.
std::vector<std::string> export_package_paths(const PromptProject& document) {
    // A named list declared before the package, so that it outlives the package that is built on
    // it.
    const std::vector<Mockup> no_mockups;
    const ExportPackage package(document, no_mockups);
    std::vector<std::string> paths;
    paths.reserve(package.size());
    for (std::size_t at = 0; at < package.size(); ++at)
        paths.push_back(package.path(at));
    return paths;
}

}  // namespace vx
