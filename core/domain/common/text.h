// The Unicode text helpers of the core: White_Space, word characters, trimming,
// case mapping and UTF-8 conversions, one copy for every area.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

bool is_white_space(char32_t c);
// Letters and digits in the Unicode sense (alphabetic, or a number category).
bool is_alphanumeric(char32_t c);
// An alphanumeric character or "_".
bool is_word_char(char32_t c);
// The number of code points of UTF-8 text.
std::size_t utf8_length(std::string_view text);
// True when the text is empty or holds only Unicode White_Space characters.
bool is_blank_text(std::string_view text);
// White_Space code points trimmed at both ends (or the start) of UTF-8 text.
std::string trim_white_space(std::string_view text);
// The same as a view of `text`.
std::string_view trimmed_white_space(std::string_view text);
std::string trim_leading_white_space(std::string_view text);
std::string trim_trailing_white_space(std::string_view text);
// Full Unicode case mapping in the root locale.
std::string to_upper_full(std::string_view text);
std::string to_lower_full(std::string_view text);
std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);
// `text` cut to at most `limit` bytes on a character boundary, "…" appended when cut.
std::string cut_text(std::string text, std::size_t limit);
// The first `max_code_points` code points of UTF-8 text (all of a shorter one).
std::string_view utf8_prefix(std::string_view text, std::size_t max_code_points);

}  // namespace vx
