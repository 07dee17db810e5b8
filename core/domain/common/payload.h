// The payload readers and error makers every op shares.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/common/error.h"

namespace vx {

// ---- payload readers: members are found only in objects ----

// The member `key` of an object payload, else null.
const Value* find_member(const Value& payload, std::string_view key);

// "Missing required field '{}'" when missing or not a string; not trimmed.
std::string read_required_string(const Value& payload, std::string_view key);
// The text, or the empty text when missing or not a string.
std::string read_optional_string(const Value& payload, std::string_view key);
// "key"~: a string as given; anything else counts as absent.
std::optional<std::string> read_string_or_absent(const Value& payload, std::string_view key);
// "key": integer = N: any JSON integer that fits a signed 64-bit value.
std::int64_t read_integer_param(const Value& payload, std::string_view key, std::int64_t fallback);
// "revision" as a signed 64-bit integer, else "Missing integer field 'revision'".
std::int64_t read_revision_param(const Value& payload);
// The string items of an array member, in order; other items skipped.
std::vector<std::string> read_string_list(const Value& payload, std::string_view key);
// As read_string_list, each item in full Unicode lower case.
std::vector<std::string> read_optional_string_list(const Value& payload, std::string_view key);
// The string items of the given items, in order.
std::vector<std::string> read_id_list(const Value::array_t& items);
// The set of the string items of the given items.
std::set<std::string> read_known_ids(const Value::array_t& items);
// A string member trimmed of Unicode white space at both ends, else the empty text.
std::string find_object_member(const Value& object, std::string_view key);
// As read_string_list, over a value or over an object's members.
std::vector<std::string> read_string_list_value(const Value& value, std::string_view key);
std::vector<std::string> read_string_list_object(const Value::object_t& members, std::string_view key);

// ---- error makers shared by the ops ----

CoreError missing_proposal_error();
CoreError invalid_proposal_error(std::string_view description);
CoreError invalid_document_error(std::string_view description);
CoreError missing_changeset_error();
CoreError invalid_changeset_error(std::string_view description);
CoreError missing_file_error();
CoreError missing_items_error();
CoreError invalid_items_error(std::string_view description);
CoreError missing_document_error();
// "Falta el campo 'document'": the readers of a blueprint or prompt-project document.
CoreError missing_document_field_error();
CoreError invalid_mockup_document_error(std::string_view description);
CoreError invalid_prompt_project_error(std::string_view description);
CoreError missing_program_error();
CoreError invalid_program_error(std::string_view description);
CoreError missing_spec_proposal_error();
CoreError invalid_content_error(std::string_view description);
CoreError no_diagrams_error();

}  // namespace vx
