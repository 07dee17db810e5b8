/*
 * Converts the prompt-project document between its record form and JSON, as a value tree, stored
 * compact text, reply text or exported pretty text. The conversions delegate to the generic `json`
 * functions, which are driven by the `Record` specialisations, so a member added there reaches
 * readers and writers alike. What this code adds is error policy: stored text crosses the boundary
 * with JSON errors turned into the document's own error, while the value and stream readers let
 * theirs pass to the caller.
 */
#include "domain/promptproject/promptproject.h"

#include <utility>

#include "domain/common/payload.h"

namespace vx {

PromptProject read_prompt_project_value(const json::Value& value) {
    // A payload keeps the last of equal keys at every level; only the stored
    // text refuses a repeated member.
    return json::from_value<PromptProject>(value);
}

PromptProject read_prompt_project_text(json::TextReader& reader) {
    return json::read_text<PromptProject>(reader);
}

void read_prompt_project_request_text(json::TextReader& reader, PromptProject& out) {
    json::TextSource source(reader, true);
    json::Codec<PromptProject>::read(source, out);
}

Diagram read_diagram_value(const json::Value& value) {
    return json::from_value<Diagram>(value);
}

PromptProject parse_prompt_project_json(std::string_view text) {
    try {
        json::TextReader reader(text);
        // A message quotes the text it read, so bytes that are not UTF-8
        // never reach a reply.
        reader.check_utf8();
        PromptProject document = read_prompt_project_text(reader);
        // The document reader stops just past the closing bracket, so this call is what refuses
        // trailing text: `{} x` would otherwise be accepted as an empty document.
        reader.end();
        return document;
    } catch (const json::DecodeError& error) {
        // Callers of the stored-text reader see one error kind, whether the UTF-8 check, a member
        // or the ending failed.
        throw invalid_prompt_project_error(error.what());
    }
}

json::Value prompt_project_to_value(const PromptProject& document) {
    return json::to_value(document);
}

json::Value prompt_project_reply_to_value(const PromptProject& document) {
    return prompt_project_to_value(document);
}

void write_prompt_project_reply(std::string& out, const PromptProject& document) {
    json::write_sorted(out, document);
}

std::string write_prompt_project_compact(const PromptProject& document) {
    std::string out;
    // Only a starting capacity; longer documents grow the string as usual.
    out.reserve(128);
    try {
        json::write_compact(out, document);
    } catch (const json::EncodeError& error) {
        // A coordinate that is not finite has no JSON number, so the stored text is refused as a
        // whole rather than returned in part.
        throw invalid_prompt_project_error(error.what());
    }
    return out;
}

void write_prompt_project_pretty(const PromptProject& document, std::string& out) {
    // `out` may already hold the caller's text. If it has 10 bytes on entry and writing fails
    // after 300 more, the resize cuts it back to those 10 before the error goes on.
    const std::size_t start = out.size();
    try {
        json::write_pretty(out, document);
    } catch (const json::EncodeError&) {
        out.resize(start);
        throw;
    }
}

json::Value requirement_to_value(const Requirement& requirement) {
    return json::to_value(requirement);
}

json::Value entity_to_value(const Entity& entity) {
    return json::to_value(entity);
}

json::Value process_to_value(const Process& process) {
    return json::to_value(process);
}

json::Value diagram_to_value(const Diagram& diagram) {
    return json::to_value(diagram);
}

json::Value palette_to_value(const std::vector<PaletteColor>& palette) {
    return json::to_value(palette);
}

json::Value build_task_list_to_value(const std::vector<BuildTask>& tasks) {
    return json::to_value(tasks);
}

json::Value component_list_to_value(const std::vector<Component>& components) {
    return json::to_value(components);
}

void write_build_task_list(std::string& out, const std::vector<BuildTask>& tasks) {
    json::write_sorted(out, tasks);
}

void write_component_list(std::string& out, const std::vector<Component>& components) {
    json::write_sorted(out, components);
}

}  // namespace vx
