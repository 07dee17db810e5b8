// The text pieces every document of the export package and the master prompt
// share (the project's display name, bullet lists and list sections), and the
// joined lists the merge, the build plan, the evaluation and the first
// document write too.
#pragma once

#include <initializer_list>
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

// "{n}. {before}{entry}{after}\n" for each entry as stored, numbered from 1,
// then "\n".
void append_numbered(std::string& out, const TextList& entries, std::string_view before = {},
                     std::string_view after = {});

// One row of a Markdown table, "| a | b |\n", the cells as given.
void append_table_row(std::string& out, std::initializer_list<std::string_view> cells);

// The items as stored, joined by `separator`, appended to `out`.
template <class Texts>
void append_texts(std::string& out, const Texts& items, std::string_view separator) {
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += separator;
        first = false;
        out += item;
    }
}
// The same as a text of its own.
template <class Texts>
std::string join_texts(const Texts& items, std::string_view separator) {
    std::string out;
    append_texts(out, items, separator);
    return out;
}
// `label`, the items joined by `separator` and `end`; nothing for no items.
template <class Texts>
void append_labelled_texts(std::string& out, std::string_view label, const Texts& items, std::string_view end,
                           std::string_view separator = ", ") {
    if (items.empty()) return;
    out += label;
    append_texts(out, items, separator);
    out += end;
}

// Appends the pieces in order: a line of several parts is written where it
// goes, with no text put together for it first.
inline void append_all(std::string& out, std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces)
        out += piece;
}

// A text in headings and table cells: "—" when it is empty.
inline std::string_view dash_if_empty(const std::string& code) {
    return code.empty() ? std::string_view("—") : std::string_view(code);
}

}  // namespace vx
