// The pseudocode parser: text with Spanish or English keywords, one statement
// per line, into a program; every problem becomes a line-numbered Spanish error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/pseudocode/program.h"
#include "json/json.h"

namespace vx {

// Blocks nest at most this deep, so that every program the parser returns can
// be stored and read back within the JSON readers' nesting limit.
inline constexpr std::size_t max_block_nesting = 32;

// A parse reports at most this many errors, then one more saying how many
// were left out (at the line of the first of them).
inline constexpr std::size_t max_reported_errors = 100;

struct ParseError {
    std::string message;
    std::uint64_t line = 0;
    bool operator==(const ParseError&) const = default;
};

struct ParseOutcome {
    StatementList statements;  // of no use when there are errors
    std::vector<ParseError> errors;
};

ParseOutcome parse_pseudocode(std::string_view text);

// The program value {"statements": [...]} when the text has no error, else the errors.
std::variant<json::Value, std::vector<ParseError>> parse_pseudocode_op(std::string_view text);

// [{"line", "message"}, ...] in list order.
json::Value parse_result_to_value(const std::vector<ParseError>& errors);

}  // namespace vx
