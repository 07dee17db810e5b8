/*
 * Turns UTF-16 text into UTF-8 and builds the app's argument list from it. The conversion first
 * counts the units up to the zero or the limit, then encodes them one code point at a time, and
 * gives up with an empty string at the first unpaired surrogate.
 */
#include "utils.h"

#include <cstdint>

namespace vx::runner {
namespace {

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code point that is no surrogate; the caller sorts those out. U+00F1 takes the two-byte
// branch and gives C3 B1, U+20AC the three-byte one and gives E2 82 AC.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

std::string utf16_to_utf8(const char16_t* utf16) {
    if (utf16 == nullptr) return {};
    std::size_t length = 0;
    // The limit is tested first, so no unit beyond it is read.
    while (length < kMaxUtf16Units && utf16[length] != 0)
        ++length;

    std::string out;
    // A starting size only: non-ASCII text needs more bytes than units.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t unit = utf16[i];
        if (is_high_surrogate(unit)) {
            // The pair must lie inside the counted length: a cut between the
            // halves leaves an unpaired surrogate.
            if (i + 1 >= length || !is_low_surrogate(utf16[i + 1])) return {};
            const char32_t low = utf16[++i];
            // For D83D DE00 this is 10000 + F400 + 200 = 1F600, in hex.
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (is_low_surrogate(unit)) {
            return {};
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::vector<std::string> command_line_arguments(const std::vector<std::u16string>& command_line) {
    std::vector<std::string> arguments;
    // Without this, size() - 1 would wrap around to a huge reservation.
    if (command_line.empty()) return arguments;
    arguments.reserve(command_line.size() - 1);
    for (std::size_t i = 1; i < command_line.size(); ++i)
        arguments.push_back(utf16_to_utf8(command_line[i].c_str()));
    return arguments;
}

}  // namespace vx::runner
