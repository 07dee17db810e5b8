// Message templates of the evaluation and the graph: "{}" places filled in
// order with texts as stored.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vx {

// Each "{}" of `pattern` takes the next of `values`; extra places stay empty.
inline std::string fill_template(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size() + 16 * values.size());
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

}  // namespace vx
