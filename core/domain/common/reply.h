// Small writers of reply values and stored list columns shared by the ops.
#pragma once

#include <string>
#include <vector>

#include "domain/common/issue.h"

namespace vx {

Value string_list_to_value(const std::vector<std::string>& items);
Value values_to_array(std::vector<Value> values);
// Compact JSON text of a stored list column: ["a","b"], [] when empty.
std::string write_string_list_json(const std::vector<std::string>& items);

}  // namespace vx
