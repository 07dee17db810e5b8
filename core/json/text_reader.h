// The cursor over JSON text shared by the generic parse and the record text
// path: blanks, tokens, the nesting budget, the scanner's messages and the two
// ways an error is positioned (at the bytes consumed, or on the byte peeked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/json.h"

namespace vx::json {

// A number as the scanner classifies it: digits alone are unsigned, "-" and
// digits are signed, everything else (fraction, exponent, -0, beyond 64 bits)
// is real.
struct Number {
    enum class Kind { Unsigned, Signed, Real };
    Kind kind = Kind::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double d = 0.0;
};

std::string describe_number(const Number& number);
void set_number(Value& out, const Number& number);

class TextReader {
public:
    static constexpr int depth_budget = 128;

    explicit TextReader(std::string_view text) noexcept : text_(text) {}

    std::string_view text() const noexcept { return text_; }
    std::size_t index() const noexcept { return index_; }
    bool at_end() const noexcept { return index_ >= text_.size(); }

    // The next byte, or -1 at the end of the text.
    int peek() const noexcept {
        return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1;
    }
    // The blanks between tokens: space, tab, LF and CR.
    static constexpr bool is_blank(int c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // Skips blanks, then peeks.
    int peek_blank() noexcept {
        while (index_ < text_.size() && is_blank(text_[index_]))
            ++index_;
        return peek();
    }
    void eat() noexcept { ++index_; }

    // A place to read again from: the position and the nesting budget left.
    struct Mark {
        std::size_t index = 0;
        int remaining_depth = depth_budget;
    };
    Mark mark() const noexcept { return {index_, remaining_depth_}; }
    void restore(Mark mark) noexcept {
        index_ = mark.index;
        remaining_depth_ = mark.remaining_depth;
    }

    // Errors positioned at the bytes consumed so far, or on the peeked byte
    // (which then counts as read).
    DecodeError error_here(std::string message) const;
    DecodeError error_peek(std::string message) const;
    [[noreturn]] void fail(std::string message) const;
    [[noreturn]] void fail_peek(std::string message) const;

    // The nesting budget: spent before an array or object's bracket is taken.
    void enter() {
        if (--remaining_depth_ == 0) fail_peek("recursion limit exceeded");
    }
    void leave() noexcept { ++remaining_depth_; }

    // Tokens. The leading byte of a literal, the "-" of a number and the
    // opening quote of a string are consumed by the caller.
    void parse_ident(std::string_view rest);
    Number parse_number(bool negative);
    // The decoded text; it lives until the next string is parsed. Most
    // strings are a run of plain bytes up to their closing quote: those are
    // taken here, and the rest by scan_string.
    std::string_view parse_string() {
        const std::size_t run = plain_string_run(text_.substr(index_));
        if (index_ + run < text_.size() && text_[index_ + run] == '"') {
            last_string_ = text_.substr(index_, run);
            index_ += run + 1;
            return last_string_;
        }
        scan_string<true>();
        return last_string_;
    }

    // Separators of arrays and objects; `first` tracks the first member.
    // Compact text, with no blanks around them, is taken here; the rest by
    // the spaced forms, which also give every refusal.
    bool has_next_element(bool& first) {
        const int c = peek();
        if (c == ']') return false;
        if (first) {
            if (c < 0 || is_blank(c)) return has_next_spaced_element(first);
            first = false;
            return true;
        }
        if (c == ',' && index_ + 1 < text_.size()) {
            const int next = static_cast<unsigned char>(text_[index_ + 1]);
            if (next != ']' && !is_blank(next)) {
                eat();
                return true;
            }
        }
        return has_next_spaced_element(first);
    }
    bool has_next_key(bool& first) {
        const int c = peek();
        if (c == '}') return false;
        if (first) {
            if (c != '"') return has_next_spaced_key(first);
            first = false;
            return true;
        }
        if (c == ',' && index_ + 1 < text_.size() && text_[index_ + 1] == '"') {
            eat();
            return true;
        }
        return has_next_spaced_key(first);
    }
    // Compact text has the colon straight after the key.
    void parse_object_colon() {
        if (peek() == ':') {
            eat();
            return;
        }
        parse_spaced_colon();
    }
    // After the last element of a fixed-length array: its closing bracket.
    void end_fixed_seq();

    // Checks one value of any depth without building it and without spending
    // the nesting budget.
    void skip_value();
    // One value of any kind; deny_duplicates refuses a repeated key.
    void parse_value(Value& out, bool deny_duplicates = false);
    // Keys kept twice by parse_value are recorded in `keys` (null: not at all).
    void record_repeats(RepeatedKeys* keys) noexcept { repeats_ = keys; }
    // Only blanks may follow the value.
    void end();
    // Refuses a text that is not well-formed UTF-8 with "invalid UTF-8" on
    // the first byte of the first ill-formed sequence.
    void check_utf8() const;

    // For a value of the wrong kind: reads the token found to name it and
    // fails with "invalid type: {found}, expected {expected}".
    [[noreturn]] void fail_invalid_type(std::string_view expected);

private:
    template <bool Decode>
    void scan_string();
    void parse_spaced_colon();
    bool has_next_spaced_element(bool& first);
    bool has_next_spaced_key(bool& first);
    void parse_escape();
    void skip_escape();
    std::uint16_t decode_hex();
    void skip_number();

    std::string_view text_;
    std::size_t index_ = 0;
    int remaining_depth_ = depth_budget;
    std::string scratch_;
    std::string_view last_string_;
    RepeatedKeys* repeats_ = nullptr;
};

}  // namespace vx::json
