// Checking the bytes that cross the C interface.
#pragma once

#include <string_view>

namespace vx {

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence.
bool is_valid_utf8(std::string_view bytes) noexcept;

}  // namespace vx
