// How failures show pseudocode statements and parse errors: a statement as its
// Spanish text, an error as "line: message".
#pragma once

#include <ostream>

#include "domain/pseudocode/pseudocode.h"
#include "domain/pseudocode/pseudocode_parser.h"

namespace vx {

inline void PrintTo(const Statement& statement, std::ostream* out) {
    *out << render_pseudocode({statement}, "es");
}

inline void PrintTo(const ParseError& error, std::ostream* out) {
    *out << error.line << ": " << error.message;
}

}  // namespace vx
