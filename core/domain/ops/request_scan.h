// A look over a large request's text before it is parsed, for the refusals
// that must not wait for the whole request to be built as values.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vx {

// Throws the document-list refusal of a prompt-project op when the request's
// document holds a list past the limit, with the count the op itself would
// give. It refuses only a request the full reading would refuse the same way:
// well formed within the nesting budget, naming (last) an op that reads the
// payload's document before any member that could fail first, that document
// (last) holding such a list in a value no later repeated key replaces.
// Anything else is left to the full reading, unchanged.
void refuse_long_document_list(std::string_view request);

// The count that refusal gives for lists longer than `limit`, or none; the
// limit is a parameter so that small texts can be checked against the full
// reading.
std::optional<std::size_t> long_document_list(std::string_view request, std::size_t limit);

// Whether the op reads the payload's document before any member that could
// fail first, as its op table row says (DocumentScan); `id_is_text` tells
// whether the payload's `prompt_project_id` is text.
bool reads_document_first(std::string_view op, bool id_is_text);

}  // namespace vx
