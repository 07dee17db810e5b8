/*
 * Bytes pass when the JSON reader's valid length equals their full size.
 */
#include "ffi/utf8.h"

#include "json/json.h"

namespace vx {

bool is_valid_utf8(std::string_view bytes) noexcept {
    return json::valid_utf8_length(bytes) == bytes.size();
}

}  // namespace vx
