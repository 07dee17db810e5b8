// Small helpers of the entry point: the argument list and the UTF-16 to
// UTF-8 conversion.
#pragma once

#include <string>
#include <vector>

namespace vx::runner {

// Longest argument converted; a longer one is cut after this many units.
inline constexpr std::size_t kMaxUtf16Units = 32767;

// UTF-8 form of a zero-terminated UTF-16 text. Null, empty and invalid input
// (an unpaired surrogate, also one left by the cut at kMaxUtf16Units) give "".
std::string utf16_to_utf8(const char16_t* utf16);

// The arguments after the program name of a split command line. An argument
// that does not convert stays in its position as "".
std::vector<std::string> command_line_arguments(const std::vector<std::u16string>& command_line);

}  // namespace vx::runner
