// Text pieces the evaluation and the graph share: message templates whose "{}"
// places are filled in order with texts as stored, and kind:value links.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "domain/common/text.h"

namespace vx {

// Each "{}" of `pattern` takes the next of `values`; extra places stay empty.
inline std::string fill_template(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // Room for every value once: the text is made in one allocation.
    std::size_t room = pattern.size();
    for (const std::string_view value : values)
        room += value.size();
    std::string out;
    out.reserve(room);
    const std::string_view* value = values.begin();
    for (std::size_t at = 0;;) {
        const std::size_t place = pattern.find("{}", at);
        if (place == std::string_view::npos) {
            out.append(pattern.substr(at));
            return out;
        }
        out.append(pattern.substr(at, place - at));
        if (value != values.end()) out.append(*value++);
        at = place + 2;
    }
}

// A link split at its first colon, both parts trimmed of White_Space: views
// of the link's own text.
struct Link {
    std::string_view kind;
    std::string_view value;
};

// None for a text without a colon.
inline std::optional<Link> split_link(std::string_view link) {
    const std::size_t colon = link.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return Link{trimmed_white_space(link.substr(0, colon)), trimmed_white_space(link.substr(colon + 1))};
}

}  // namespace vx
