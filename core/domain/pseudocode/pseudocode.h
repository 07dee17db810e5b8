// Pseudocode as text: the renderer with Spanish or English keywords, the walker
// that lists called processes, and the render op.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/pseudocode/program.h"
#include "json/json.h"

namespace vx {

// The 24 keyword texts of one language, by position (PROCESO, FIN PROCESO, ...).
using KeywordSet = std::array<std::string_view, 24>;

extern const KeywordSet spanish_keywords;
extern const KeywordSet english_keywords;

// Spanish when the locale, ASCII-lower-cased, begins with "es"; English otherwise.
const KeywordSet& keyword_set_for(std::string_view locale);

std::string render_pseudocode(const StatementList& statements, std::string_view locale);
// Appends the lines of `statements` at `depth` (two spaces per level).
void render_statements(const StatementList& statements, std::size_t depth, std::string& out,
                       const KeywordSet& keywords);

// Appends the process name of every LLAMAR, depth first in program order.
void collect_called_processes(const StatementList& statements, std::vector<std::string>& names);

}  // namespace vx
