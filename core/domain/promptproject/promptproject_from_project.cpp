/*
 * Returns a project's stored prompt project, or builds a first one, stores it and returns that,
 * with the lookup and the creation under one write lock. The planning values are read from the
 * metadata of the first listed blueprint and from the brief inside it into one flat struct.
 * first_document then combines them with the project, the blueprint's graph and the mockups. Where
 * metadata and brief both offer a platform, languages, engines or a database, the metadata wins
 * and the brief only fills the gap. Without a blueprint the planning values stay empty and the
 * document is filled from the project and its mockups.
 */
#include "domain/promptproject/promptproject_from_project.h"

#include <string>
#include <utility>
#include <vector>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/blueprint_store.h"
#include "domain/common/payload.h"
#include "domain/common/text.h"
#include "domain/mockup/mockup_store.h"
#include "domain/project/project_store.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "domain/promptproject/promptproject_store.h"

namespace vx {

namespace {

using json::Value;

// The members of the blueprint's metadata and of its planning brief that the
// first document takes.
struct Planning {
    std::string platform;
    TextList languages;
    TextList engines;
    std::string database;
    std::string palette;
    std::string visual_style;
    // From the brief.
    std::string intent;
    std::string mockup;
    TextList platforms;
    TextList brief_languages;
    TextList brief_engines;
    TextList databases;
    TextList asset_sources;
    TextList skills;
    TextList pending_decisions;
};

Planning read_planning(const Value& metadata) {
    Planning p;
    p.platform = find_object_member(metadata, "platform");
    p.languages = read_string_list_value(metadata, "languages");
    p.engines = read_string_list_value(metadata, "engines");
    p.database = find_object_member(metadata, "database");
    p.palette = find_object_member(metadata, "palette");
    p.visual_style = find_object_member(metadata, "visual_style");
    const Value* brief = find_member(metadata, "brief");
    // Without a brief object the fields below stay empty, and only the metadata values reach the
    // document.
    if (brief == nullptr || !brief->is_object()) return p;
    p.intent = find_object_member(*brief, "intent");
    p.mockup = find_object_member(*brief, "mockup");
    p.platforms = read_string_list_value(*brief, "platforms");
    p.brief_languages = read_string_list_value(*brief, "languages");
    p.brief_engines = read_string_list_value(*brief, "engines");
    p.databases = read_string_list_value(*brief, "databases");
    p.asset_sources = read_string_list_value(*brief, "asset_sources");
    p.skills = read_string_list_value(*brief, "skills");
    p.pending_decisions = read_string_list_value(*brief, "pending_decisions");
    return p;
}

// The single value when it is set, else the first entry of the list, else an empty text: "" with
// {"web", "ios"} gives "web". Later entries of the list are not used.
std::string first_or(const std::string& preferred, const TextList& fallback) {
    if (!preferred.empty()) return preferred;
    return fallback.empty() ? std::string() : fallback.front();
}

// The blueprint's graph as one architecture diagram; none without nodes.
void add_blueprint_diagram(PromptProject& document, const Blueprint& blueprint,
                           const std::string& project_name) {
    if (blueprint.nodes.empty()) return;
    Diagram diagram;
    diagram.id = "d-blueprint";
    diagram.kind = "architecture";
    diagram.title = "Arquitectura de " + project_name;
    diagram.description = "Importado del Blueprint existente";
    diagram.layout = "layered";
    // Node ids are kept as they are, because the edges below copy the connections' source and
    // target without translating them. New ids here would detach the edges from their nodes.
    for (const Node& node : blueprint.nodes) {
        DiagramNode drawn;
        drawn.id = node.id;
        drawn.label = node.name;
        drawn.shape = "rounded";
        // The enum's JSON form supplies the group text; get needs that value to be a string.
        drawn.group = node_kind_to_value(node.kind).get<std::string>();
        diagram.nodes.push_back(std::move(drawn));
    }
    for (const Connection& connection : blueprint.connections) {
        DiagramEdge edge;
        edge.id = connection.id;
        edge.from = connection.source;
        edge.to = connection.target;
        edge.label = connection.label.value_or("");
        edge.kind = "flow";
        diagram.edges.push_back(std::move(edge));
    }
    document.diagrams.push_back(std::move(diagram));
}

PromptProject first_document(Storage& storage, const Project& project) {
    PromptProject document = new_prompt_project(project.id, project.name);
    document.identity.name = project.name;
    document.identity.description = project.description;

    Planning planning;
    const std::vector<BlueprintSummary> blueprints = list_project_blueprints(storage, project.id);
    if (!blueprints.empty()) {
        // Only the first summary is loaded, so the order list_project_blueprints returns decides
        // which blueprint feeds the document.
        const Blueprint blueprint = load_blueprint(storage, blueprints.front().id);
        planning = read_planning(blueprint.metadata);
        document.identity.problem = blueprint.description;
        add_blueprint_diagram(document, blueprint, project.name);
    }

    // A given intent is added as a goal, but it becomes the problem only when that is still blank;
    // a blueprint description with text in it is kept.
    if (!planning.intent.empty()) {
        if (is_blank_text(document.identity.problem)) document.identity.problem = planning.intent;
        document.identity.goals.push_back(planning.intent);
    }

    Architecture& architecture = document.architecture;
    architecture.platform = first_or(planning.platform, planning.platforms);
    // The lists are chosen whole, not merged: languages {"C++"} in the metadata and {"Go", "SQL"}
    // in the brief give "C++". The same holds for the engines, which are stored as the
    // dependencies.
    architecture.language =
        join_texts(!planning.languages.empty() ? planning.languages : planning.brief_languages, ", ");
    architecture.dependencies = !planning.engines.empty() ? planning.engines : planning.brief_engines;
    architecture.database = first_or(planning.database, planning.databases);

    VisualDesign& visual = document.visual;
    // The label goes only with a value, so an empty palette does not leave a bare "Paleta
    // acordada: " behind. The mockup reference below follows the same rule.
    if (!planning.palette.empty()) visual.identity = "Paleta acordada: " + planning.palette;
    visual.style = planning.visual_style;
    visual.asset_sources = planning.asset_sources;
    if (!planning.mockup.empty()) visual.references.push_back("Mockup de referencia: " + planning.mockup);

    // Blank entries keep their number, so the ids can skip.
    for (std::size_t i = 0; i < planning.skills.size(); ++i) {
        if (is_blank_text(planning.skills[i])) continue;
        SkillNeed skill;
        // The number comes from the position in the planning list: names "a", "" and "b" give sf-1
        // and sf-3.
        skill.id = "sf-" + std::to_string(i + 1);
        skill.name = planning.skills[i];
        skill.when = "implementación";
        document.skills.push_back(std::move(skill));
    }

    for (const MockupSummary& mockup : list_mockups(storage, project.id)) {
        MockupRef reference;
        reference.mockup_id = mockup.id;
        reference.name = mockup.name;
        document.mockups.push_back(std::move(reference));
    }

    // Read once, so the notes made below share one creation time.
    const std::int64_t now = now_millis();
    // Blank entries are not skipped here, unlike the skills, so the note ids run without gaps.
    for (std::size_t i = 0; i < planning.pending_decisions.size(); ++i) {
        Note note;
        note.id = "n-" + std::to_string(i + 1);
        note.kind = "question";
        note.text = planning.pending_decisions[i];
        note.status = "open";
        note.created_at = now;
        document.notes.push_back(std::move(note));
    }
    return document;
}

}  // namespace

ProjectPromptProject prompt_project_from_project(Storage& storage, std::string_view project_id) {
    // An empty id would list every project's prompt projects and answer with
    // another project's document.
    if (project_id.empty()) throw CoreError::not_found("Project not found");
    // The check for an existing prompt project and the creation hold one
    // lock, so two handles cannot both create one.
    WriteLock lock(storage);
    const std::vector<PromptProjectSummary> existing = list_prompt_projects(storage, project_id);
    if (!existing.empty()) {
        // The listing and the load stay under the same lock, so no other holder of it can change
        // the document in between.
        ProjectPromptProject found{load_prompt_project(storage, existing.front().id), false};
        lock.release();
        return found;
    }
    // The project is loaded only when a document has to be built; an existing prompt project is
    // returned without this read.
    const Project project = load_project(storage, project_id);
    PromptProject document = first_document(storage, project);
    // The built document is moved into the store call, and the caller gets what that call returns,
    // not the local copy.
    ProjectPromptProject made{create_prompt_project(storage, project.id, project.name, std::move(document)),
                              true};
    lock.release();
    return made;
}

}  // namespace vx
