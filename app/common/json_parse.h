// Reading JSON text from outside into the app's ordered value. The library's
// own parse finds each member of an ordered object by a linear scan, so one
// object of n members costs n² steps; this reader keeps a hash index of the
// members of each large object while it reads, so any text costs time linear
// in its length.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/wire_enum.h"  // Json

namespace vx::app {

// Thrown when the text nests arrays and objects deeper than asked.
class JsonNestingError : public std::runtime_error {
public:
    JsonNestingError() : std::runtime_error("JSON nests too deep") {}
};

// What Json::parse(text) gives, with the same syntax, the same errors and
// the same result: members in the order of the text, a repeated key keeping
// the place of its first occurrence and the value of its last. When
// `allowExceptions` is false a syntax error gives a discarded value instead of
// Json::parse_error, and the error's message in `*error` when it is given.
// With `maxDepth` above 0, an array or object opened inside `maxDepth` others
// throws JsonNestingError.
Json parseOrderedJson(std::string_view text, bool allowExceptions = true, std::size_t maxDepth = 0,
                      std::string* error = nullptr);

}  // namespace vx::app
