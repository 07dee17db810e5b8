/*
 * Classifies code points and measures, trims, cuts, converts and case-maps UTF-8 text, with ICU
 * doing the property lookups, decoding and non-ASCII case mapping. The trimming functions share
 * one scan from each end that yields byte offsets on character boundaries. Functions that hand a
 * length to ICU hold it in a signed 32-bit number, so they expect texts whose size fits one.
 */
#include "domain/common/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vx {

bool is_white_space(char32_t c) {
    // White_Space among ASCII is TAB through CR and the space; names and ids
    // are mostly ASCII, so those are told apart without a lookup.
    if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool is_alphanumeric(char32_t c) {
    if (c < 0x80) return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
    auto type = u_charType(cp);
    // Number categories count besides letters, so "²" is alphanumeric although it is not
    // alphabetic.
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_word_char(char32_t c) {
    return c == U'_' || is_alphanumeric(c);
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        // Continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
        // points: "ñ" takes two bytes and counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_code_points) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The cut falls where the first unwanted code point starts, so none is split: "añb" with a
        // maximum of 2 stops at byte 3 and gives "añ".
        if (count == max_code_points) return text.substr(0, i);
        ++count;
    }
    return text;
}

std::u32string utf8_to_u32(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so this room is enough.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // A malformed sequence becomes a replacement character instead of ending the conversion.
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string u32_to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        std::uint8_t buffer[4];
        std::int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), error);
        // Surrogates and values above U+10FFFF have no UTF-8 form and are dropped.
        if (error) continue;
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return out;
}

namespace {

// The byte offset of the first character that is not white space.
std::int32_t first_non_blank(const std::uint8_t* bytes, std::int32_t length) {
    std::int32_t begin = 0;
    while (begin < length) {
        // Decoding advances a copy, so `begin` moves only once the character is known to be white
        // space. A malformed sequence stops the scan and is kept.
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
        begin = next;
    }
    return begin;
}

// Byte offsets of the first and one past the last character that is not white space.
std::pair<std::size_t, std::size_t> non_blank_span(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    const std::int32_t begin = first_non_blank(bytes, length);
    std::int32_t end = length;
    // The backward scan stops at `begin`, so a blank text gives an empty span at its end. For "  a
    // b " the span is 2 to 5: the inner space stays.
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

}  // namespace

bool is_blank_text(std::string_view text) {
    // A malformed sequence is no white space, so such a text is not blank.
    return static_cast<std::size_t>(first_non_blank(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                    static_cast<std::int32_t>(text.size()))) == text.size();
}

std::string trim_white_space(std::string_view text) {
    return std::string(trimmed_white_space(text));
}

// The view shares the bytes of `text` and must not outlive them.
std::string_view trimmed_white_space(std::string_view text) {
    auto [begin, end] = non_blank_span(text);
    return text.substr(begin, end - begin);
}

std::string trim_leading_white_space(std::string_view text) {
    return std::string(text.substr(non_blank_span(text).first));
}

std::string trim_trailing_white_space(std::string_view text) {
    auto [begin, end] = non_blank_span(text);
    // A blank text has no span: its begin is its end.
    return begin == text.size() ? std::string() : std::string(text.substr(0, end));
}

std::string to_upper_full(std::string_view text) {
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // For pure ASCII the full mapping is a plain letter shift, so the conversion to UTF-16 and
    // back is skipped.
    if (ascii) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The result can be longer than the input, as "ß" becomes "SS". The root locale keeps the
    // outcome independent of the user's language.
    unicode.toUpper(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string to_lower_full(std::string_view text) {
    bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // This mapping looks at neighbouring letters: a "Σ" that ends a word becomes "ς". Mapping a
    // text in pieces can therefore differ from mapping it whole.
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string cut_text(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    // Steps back from the limit to the start of a character. For "añb" and a limit of 2, byte 2
    // lies inside "ñ", so the cut moves to 1 and gives "a…".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    text += "…";
    return text;
}

}  // namespace vx
