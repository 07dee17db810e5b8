// The core's JSON layer: the text reader, the found-value descriptions, the
// number formatter, the string escaper and the writers. Records build on it
// through record.h.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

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

// One writing failure: a value that the text being written has no form for.
// The reply value never fails; the stored and exported texts may.
class EncodeError : public std::exception {
public:
    explicit EncodeError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A text that passed the cap set on it by OutputCap: its writer stopped there,
// so the text is unfinished and its full size is not known.
class OutputTooLarge : public std::exception {
public:
    explicit OutputTooLarge(std::size_t at_least) noexcept : at_least_(at_least) {}
    // A size the finished text would have reached at least; more than the cap.
    std::size_t at_least() const noexcept { return at_least_; }
    const char* what() const noexcept override { return "output too large"; }

private:
    std::size_t at_least_;
};

// While it stands, the writers of this thread that append to `out` throw
// OutputTooLarge once it would hold more than `limit` bytes, so a text past its
// cap is never built whole. One cap at a time; an inner one replaces the outer
// one until it ends.
class OutputCap {
public:
    OutputCap(const std::string& out, std::size_t limit) noexcept;
    ~OutputCap();
    OutputCap(const OutputCap&) = delete;
    OutputCap& operator=(const OutputCap&) = delete;

private:
    const std::string* outer_out_;
    std::size_t outer_limit_;
};

// The most bytes `out` may hold: its cap, or SIZE_MAX when it has none.
std::size_t output_room(const std::string& out) noexcept;
// Throws OutputTooLarge when `out` holds more than its cap.
void check_output(const std::string& out);

class RepeatedKeys;

struct ParseOptions {
    // By default a key met twice in one object keeps the later value (requests,
    // and free objects inside stored records). Set, a repeated key fails with
    // "duplicate field `k`" positioned past the key and the blanks after it, as
    // the record readers do; for whole stored values that must refuse it.
    bool deny_duplicate_keys = false;
    // When set (and duplicates are kept), every object's key met twice is
    // recorded there (json/repeats.h).
    RepeatedKeys* repeated_keys = nullptr;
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
// The same digits in plain decimal notation, for messages written for people:
// no exponent, no fraction when whole (0, 40, -12.5, 0.0000001); NaN, inf and
// -inf for the values that are not finite.
std::string plain_decimal(double value);

// Appends a JSON string literal with the escapes of the written forms.
void write_string(std::string& out, std::string_view text);
// The same where the caller has `out`'s output_room at hand.
void write_string(std::string& out, std::string_view text, std::size_t room);

// The length of the longest prefix of `bytes` with no double quote, no
// backslash and no control character below U+0020: what a string's reader
// and writer pass over untouched. Eight bytes at a time, the last few too,
// since texts are made mostly of such runs and most strings are short.
inline std::size_t plain_string_run(std::string_view bytes) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // The high bit of each byte below 0x20, a quote or a backslash, or of one
    // that follows such a byte: a borrow only ever follows one. So the first
    // byte flagged is exactly the first such byte.
    const auto flagged = [](std::uint64_t word) {
        const std::uint64_t quote = word ^ (ones * '"');
        const std::uint64_t backslash = word ^ (ones * '\\');
        return (((word - ones * 0x20) & ~word) | ((quote - ones) & ~quote) |
                ((backslash - ones) & ~backslash)) &
               highs;
    };
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    if constexpr (std::endian::native == std::endian::little) {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            if (const std::uint64_t found = flagged(word))
                return i + static_cast<std::size_t>(std::countr_zero(found) / 8);
        }
        if (i == size) return size;
        // The last bytes in a word padded with a letter, which no test flags.
        std::uint64_t word = ones * 'a';
        std::memcpy(&word, data + i, size - i);
        if (const std::uint64_t found = flagged(word))
            return i + static_cast<std::size_t>(std::countr_zero(found) / 8);
        return size;
    } else {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            if (flagged(word) != 0) break;
        }
        for (; i < size; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (c < 0x20 || c == '"' || c == '\\') break;
        }
        return i;
    }
}

// write_string of a text that needs no escape (a record's own key), checked
// against the cap `room` as write_string checks it.
inline void write_plain_string(std::string& out, std::string_view text, std::size_t room) {
    if (text.size() + 2 > room - std::min(room, out.size()))
        throw OutputTooLarge(out.size() + text.size() + 2);
    const std::size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* literal = out.data() + at;
    literal[0] = '"';
    std::memcpy(literal + 1, text.data(), text.size());
    literal[text.size() + 1] = '"';
}

// Whether `text` needs no escape in a string literal; for the keys checked at
// compile time.
constexpr bool is_plain_text(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '"' || c == '\\') return false;
    }
    return true;
}

// Compact text of a value with object members in ascending byte order: the form
// of every reply.
std::string write_compact_sorted(const Value& value);
void write_compact_sorted(std::string& out, const Value& value);
// Indented text (two spaces, "key": value, empty containers as [] and {}),
// members in the value's own (sorted) order; depth is the indent level of the
// value itself.
void write_pretty_value(std::string& out, const Value& value, int depth = 0);

// Found-value description of a string: the text in double quotes with `"` and
// `\` escaped, LF, CR and TAB as \n \r \t and other control characters as
// \u{1b}.
std::string describe_string(std::string_view text);

// The reading messages.
std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);
std::string invalid_length_message(std::size_t length, std::string_view expected);
std::string missing_field_message(std::string_view field);
std::string duplicate_field_message(std::string_view field);
// "unknown variant `v`, expected `a`" / "`a` or `b`" / "one of `a`, `b`, `c`".
std::string unknown_variant_message(std::string_view variant, const std::string_view* names,
                                    std::size_t count);

// The length of the longest prefix of `bytes` that is well-formed UTF-8
// (RFC 3629: no overlong form, no surrogate, nothing above U+10FFFF, no
// truncated sequence); bytes.size() when all of it is.
std::size_t valid_utf8_length(std::string_view bytes) noexcept;

// Appends an integer in decimal.
void write_integer(std::string& out, std::int64_t value);
void write_integer(std::string& out, std::uint64_t value);

}  // namespace vx::json
