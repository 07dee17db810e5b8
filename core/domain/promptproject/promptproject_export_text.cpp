/*
 * Builds the Markdown fragments, either returned as new text or appended to the caller's string.
 * Bullets are trimmed and blank ones dropped, while numbered entries and table cells go out
 * exactly as given, so a line break or a pipe inside one reaches the Markdown unchanged.
 */
#include "domain/promptproject/promptproject_export_text.h"

#include "domain/common/text.h"

namespace vx {

std::string project_display_name(const PromptProject& document) {
    std::string name = trim_white_space(document.identity.name);
    if (name.empty()) name = trim_white_space(document.name);
    if (name.empty()) name = "Proyecto sin nombre";
    return name;
}

std::string markdown_bullets(const TextList& items) {
    std::string out;
    for (const std::string& item : items) {
        const std::string text = trim_white_space(item);
        if (text.empty()) continue;
        out += "- ";
        out += text;
        out += '\n';
    }
    return out;
}

void append_list_section(std::string& out, std::string_view heading, const TextList& items) {
    // A list of only blank items passes this test and gives the heading with no bullets under it.
    if (items.empty()) return;
    out += heading;
    out += markdown_bullets(items);
    out += '\n';
}

void append_numbered(std::string& out, const TextList& entries, std::string_view before,
                     std::string_view after) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += std::to_string(i + 1);
        out += ". ";
        out += before;
        out += entries[i];
        out += after;
        out += '\n';
    }
    // Written for an empty list too, which then gives a lone line break.
    out += '\n';
}

void append_table_row(std::string& out, std::initializer_list<std::string_view> cells) {
    for (std::string_view cell : cells) {
        out += "| ";
        out += cell;
        out += ' ';
    }
    out += "|\n";
}

}  // namespace vx
