// The text pieces every document of the export package and the master prompt
// share: the project's display name, bullet lists and list sections.
#pragma once

#include <string>
#include <string_view>

#include "domain/promptproject/promptproject.h"

namespace vx {

// identity.name trimmed, else the document's name trimmed, else
// "Proyecto sin nombre".
std::string project_display_name(const PromptProject& document);

// "- {item}\n" per item, trimmed; blank items are left out.
std::string markdown_bullets(const TextList& items);

// Appends `heading`, the bullets of `items` and "\n", only when the list has
// at least one item (blank ones count).
void append_list_section(std::string& out, std::string_view heading, const TextList& items);

// The items as stored, joined by `separator`.
std::string join_texts(const TextList& items, std::string_view separator);

// A text in headings and table cells: "—" when it is empty.
inline std::string_view dash_if_empty(const std::string& code) {
    return code.empty() ? std::string_view("—") : std::string_view(code);
}

}  // namespace vx
