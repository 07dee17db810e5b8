// The op dispatcher: the op table, the payload readers and error makers every
// op shares, and the reply writers of the ops answered here.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/lib.h"
#include "domain/storage.h"

namespace vx {

// Reads its payload members itself and returns the reply data.
using OpHandler = Value (*)(Storage& storage, const Value& payload);
// The same op appending its reply data as reply text (the compact sorted form)
// straight from its records, for ops whose data is large.
using OpTextHandler = void (*)(Storage& storage, const Value& payload, std::string& out);

struct OpEntry {
    std::string_view name;
    OpHandler handler;
    // When set, requests are answered through it instead of the value handler.
    OpTextHandler text_handler = nullptr;
};

// Every op the core answers, sorted by name.
std::span<const OpEntry> op_table() noexcept;

// Runs the op named `op` (matched byte for byte) on the payload; an unknown name
// is NoSuchOp.
Value dispatch_op(Storage& storage, std::string_view op, const Value& payload);
// As dispatch_op, appending the reply data to `out` as compact sorted text.
void dispatch_op_text(Storage& storage, std::string_view op, const Value& payload, std::string& out);
// blueprint.save through dispatch_op_text with its document already read from
// the request; `payload` holds the other members.
struct Document;
void dispatch_save_text(Storage& storage, const Value& payload, Document document, std::string& out);

// Test seam: called by dispatch_op with the matched op before its handler, so a
// test can fault inside a request. Not part of the C interface.
using DispatchFaultHook = void (*)(Storage& storage, std::string_view op);
void set_dispatch_fault_hook(DispatchFaultHook hook) noexcept;

// ---- payload readers: members are found only in objects ----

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
// The blueprint document of the member "document": "Falta el campo 'document'"
// when it is missing, "invalid document: {}" when it does not read.
struct Document;
Document read_blueprint_document_param(const Value& payload);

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
CoreError invalid_mockup_document_error(std::string_view description);
CoreError invalid_prompt_project_error(std::string_view description);
CoreError missing_program_error();
CoreError invalid_program_error(std::string_view description);
CoreError missing_spec_proposal_error();
CoreError invalid_content_error(std::string_view description);
CoreError no_diagrams_error();

// ---- reply writers ----

struct CoreInfo {
    std::uint32_t abi_version = 1;
    std::string core_version = "0.1.0";
    // A constant of the library, not the database's user version.
    std::int64_t schema_version = 1;
};

struct AgentRole {
    std::string id;
    std::string name;
    std::string level;
    std::string scope;
    std::string responsibility;
};

// The three roles, in catalogue order, built afresh on every call.
std::vector<AgentRole> agent_roles();

Value core_info_to_value(const CoreInfo& info);
Value agent_role_to_value(const std::vector<AgentRole>& roles);
Value string_list_to_value(const std::vector<std::string>& items);
Value values_to_array(std::vector<Value> values);
// Compact JSON text of a stored list column: ["a","b"], [] when empty.
std::string write_string_list_json(const std::vector<std::string>& items);

}  // namespace vx
