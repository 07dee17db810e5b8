// The prompt-project document: its twenty-four members, read from an op
// payload or from its stored text, and written as the reply value, the stored
// compact text and the exported pretty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/promptproject/promptproject_records.h"
#include "json/json.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx {

struct PromptProject {
    std::string id;
    std::string project_id;
    std::string name;
    std::int64_t schema_version = 0;
    std::int64_t revision = 0;
    std::int64_t created_at = 0;  // milliseconds since the Unix epoch
    std::int64_t updated_at = 0;
    Identity identity;
    std::vector<Requirement> requirements;
    std::vector<ContextDoc> contexts;
    Architecture architecture;
    std::vector<TechDecision> decisions;
    DataModel data_model;
    std::vector<Process> processes;
    std::vector<Diagram> diagrams;
    VisualDesign visual;
    std::vector<MockupRef> mockups;
    std::vector<SkillNeed> skills;
    Testing testing;
    std::vector<Deliverable> deliverables;
    AgentInstructions instructions;
    std::vector<Note> notes;
    std::vector<BuildTask> tasks;
    std::vector<Component> components;
    bool operator==(const PromptProject&) const = default;
};

// ---- readers; each throws json::DecodeError with the reader's message ----

// From a payload value: keys met in sorted order, no position in messages; a
// key the request repeated keeps its last value, in every record.
PromptProject read_prompt_project_value(const json::Value& value);
// From text at the reader's position; stops past the document's closing
// bracket and leaves what follows to the caller. Messages end with the position.
PromptProject read_prompt_project_text(json::TextReader& reader);
// A request's document at the reader's position, read straight from the
// request text: a key met twice is refused, and a member no record knows is
// parsed in full, so it takes no text the payload reading refuses, and what it
// takes reads as read_prompt_project_value reads the parsed payload.
void read_prompt_project_request_text(json::TextReader& reader, PromptProject& out);
// One element of the document's diagrams (the diagram layout reads them one by one).
Diagram read_diagram_value(const json::Value& value);

// The stored document_json text: well-formed UTF-8, one document and nothing
// but blanks after it. Any failure is invalid_argument
// "invalid promptproject document: {}" (CoreError).
PromptProject parse_prompt_project_json(std::string_view text);

// ---- writers ----

// The value form of replies: every member, objects sorted by key; a
// coordinate that is not finite becomes null. Never fails.
json::Value prompt_project_to_value(const PromptProject& document);
// The reply data of get, create, save and restore.
json::Value prompt_project_reply_to_value(const PromptProject& document);
// The same reply data appended to `out` as its compact sorted text, written
// from the record with no value built.
void write_prompt_project_reply(std::string& out, const PromptProject& document);

// The stored text: declaration order, no whitespace. A coordinate that is not
// finite is refused with invalid_argument "invalid promptproject document: {}".
std::string write_prompt_project_compact(const PromptProject& document);
// The plan file's text, appended to `out` (the caller adds the final line
// feed): two-space indent, declaration order. A coordinate that is not finite
// throws json::EncodeError and leaves `out` as it was.
void write_prompt_project_pretty(const PromptProject& document, std::string& out);

// Element writers of the value form, for the replies that carry single records.
json::Value requirement_to_value(const Requirement& requirement);
json::Value entity_to_value(const Entity& entity);
json::Value process_to_value(const Process& process);
json::Value diagram_to_value(const Diagram& diagram);
json::Value palette_to_value(const std::vector<PaletteColor>& palette);
json::Value build_task_list_to_value(const std::vector<BuildTask>& tasks);
json::Value component_list_to_value(const std::vector<Component>& components);
// The same lists as reply text, written from their records with no value built.
void write_build_task_list(std::string& out, const std::vector<BuildTask>& tasks);
void write_component_list(std::string& out, const std::vector<Component>& components);

}  // namespace vx

namespace vx::json {

template <>
struct Record<PromptProject> {
    static constexpr std::string_view name = "PromptProject";
    static constexpr auto fields = std::tuple{
        defaulted("id", &PromptProject::id),
        defaulted("project_id", &PromptProject::project_id),
        defaulted("name", &PromptProject::name),
        defaulted("schema_version", &PromptProject::schema_version),
        defaulted("revision", &PromptProject::revision),
        defaulted("created_at", &PromptProject::created_at),
        defaulted("updated_at", &PromptProject::updated_at),
        defaulted("identity", &PromptProject::identity),
        defaulted("requirements", &PromptProject::requirements),
        defaulted("contexts", &PromptProject::contexts),
        defaulted("architecture", &PromptProject::architecture),
        defaulted("decisions", &PromptProject::decisions),
        defaulted("data_model", &PromptProject::data_model),
        defaulted("processes", &PromptProject::processes),
        defaulted("diagrams", &PromptProject::diagrams),
        defaulted("visual", &PromptProject::visual),
        defaulted("mockups", &PromptProject::mockups),
        defaulted("skills", &PromptProject::skills),
        defaulted("testing", &PromptProject::testing),
        defaulted("deliverables", &PromptProject::deliverables),
        defaulted("instructions", &PromptProject::instructions),
        defaulted("notes", &PromptProject::notes),
        defaulted("tasks", &PromptProject::tasks),
        defaulted("components", &PromptProject::components),
    };
};

}  // namespace vx::json
