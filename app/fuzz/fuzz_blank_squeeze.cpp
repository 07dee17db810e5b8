// libFuzzer target over the blueprint import's reading of a file without the
// blanks between its values: in any pieces the squeezed text is the same,
// never longer than the whole, reads to the same value or fails as the whole
// does (nesting limit included), and an error in it is placed in the whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_blank_squeeze.h"
#include "common/json_parse.h"

using namespace vx::app;

namespace {

constexpr std::size_t kDepth = 16;

// The text read as the import reads it: none when too deep, discarded when
// not JSON.
std::optional<Json> readAsImport(std::string_view text) {
    try {
        return parseOrderedJson(text, false, kDepth);
    } catch (const JsonNestingError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string whole;
    JsonBlankSqueeze().feed(text, whole);
    if (whole.size() > text.size()) std::abort();

    // Cut where the first byte says, and byte by byte.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    std::string pieces;
    JsonBlankSqueeze cutSqueeze;
    cutSqueeze.feed(text.substr(0, cut), pieces);
    cutSqueeze.feed(text.substr(cut), pieces);
    std::string bytes;
    JsonBlankSqueeze byteSqueeze;
    for (const char byte : text)
        byteSqueeze.put(byte, bytes);
    if (pieces != whole || bytes != whole) std::abort();

    const std::optional<Json> original = readAsImport(text);
    const std::optional<Json> squeezed = readAsImport(whole);
    if (original.has_value() != squeezed.has_value()) std::abort();
    if (!original) return 0;
    if (original->is_discarded() != squeezed->is_discarded()) std::abort();
    if (!original->is_discarded()) {
        if (*original != *squeezed) std::abort();
        return 0;
    }
    try {
        const Json again = Json::parse(whole);
        std::abort();
    } catch (const Json::parse_error& error) {
        SqueezedPlace place(error.byte);
        place.feed(text.substr(0, cut));
        place.feed(text.substr(cut));
        if (place.text().isEmpty()) std::abort();
    } catch (const Json::out_of_range&) {
        // A number past what a double holds: refused, with no place.
    }
    return 0;
}
