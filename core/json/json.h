// The core's JSON layer: the text reader, the found-value descriptions, the
// number formatter, the string escaper and the writers. Records build on it
// through record.h.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vx::json {

// A parsed JSON value. Objects keep their members in ascending byte order of
// the keys; numbers are unsigned (number_unsigned), negative (number_integer)
// or floating (number_float, which also holds -0 and integers out of range).
using Value = nlohmann::json;

// One reading failure. Read from a value it has no position; read from text it
// carries the 1-based line and the column of the place where reading stopped.
class DecodeError : public std::exception {
public:
    explicit DecodeError(std::string message);
    DecodeError(std::string message, std::size_t line, std::size_t column);

    // The description without the position suffix.
    const std::string& message() const noexcept { return message_; }
    bool has_position() const noexcept { return has_position_; }
    std::size_t line() const noexcept { return line_; }
    std::size_t column() const noexcept { return column_; }
    // The description followed by " at line L column C" when it has a position.
    const char* what() const noexcept override { return full_.c_str(); }

private:
    std::string message_;
    std::string full_;
    bool has_position_ = false;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
};

struct ParseOptions {
    // Stored text refuses a key met twice in one object ("duplicate field");
    // requests keep the later value.
    bool deny_duplicate_keys = false;
};

// Reads exactly one JSON value with only blanks (space, tab, LF, CR) around it.
// Throws DecodeError with a position.
Value parse_text(std::string_view text, const ParseOptions& options = {});

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"a\"", "sequence", "map".
std::string describe_found(const Value& value);

// Shortest round-trip digits. write_real: the written form (40.0, 1e+16, 1e-6);
// describe_real: the form used inside messages (40.0, 1e16, 1e-6).
void write_real(std::string& out, double value);
std::string describe_real(double value);

// Appends a JSON string literal with the escapes of the written forms.
void write_string(std::string& out, std::string_view text);

// Compact text of a value with object members in ascending byte order: the form
// of every reply.
std::string write_compact_sorted(const Value& value);
void write_compact_sorted(std::string& out, const Value& value);
// Indented text (two spaces, "key": value, empty containers as [] and {}),
// members in the value's own (sorted) order; depth is the indent level of the
// value itself.
void write_pretty_value(std::string& out, const Value& value, int depth = 0);

}  // namespace vx::json
