// Small writers of reply values and stored list columns shared by the ops.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/common/issue.h"

namespace vx {

Value string_list_to_value(const std::vector<std::string>& items);
Value values_to_array(std::vector<Value> values);
// The most code points of a user's text (a name, a description, a path) that an
// item of a list reply carries: the list stays within a reply however long the
// texts are, and the item's own get gives them whole.
inline constexpr std::size_t kListedTextCodePoints = 300;
// `text` as a list item carries it: its first kListedTextCodePoints code points.
std::string listed_text(std::string_view text);
// Compact JSON text of a stored list column: ["a","b"], [] when empty.
std::string write_string_list_json(const std::vector<std::string>& items);

}  // namespace vx
