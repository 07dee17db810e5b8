/*
 * Turns lists of texts or values into JSON arrays, as reply values or as text to store, and
 * shortens long texts for list replies.
 */
#include "domain/common/reply.h"

#include <utility>

#include "domain/common/text.h"

namespace vx {

Value string_list_to_value(const std::vector<std::string>& items) {
    // Starts as an array, so that no items still give [].
    Value list = Value::array();
    for (const std::string& item : items)
        list.push_back(item);
    return list;
}

Value values_to_array(std::vector<Value> values) {
    Value list = Value::array();
    // Each value is moved out of the by-value parameter, which saves a deep copy.
    for (Value& value : values)
        list.push_back(std::move(value));
    return list;
}

std::string listed_text(std::string_view text) {
    return std::string(utf8_prefix(text, kListedTextCodePoints));
}

std::string write_string_list_json(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += ',';
        json::write_string(out, items[i]);
    }
    out += ']';
    return out;
}

}  // namespace vx
