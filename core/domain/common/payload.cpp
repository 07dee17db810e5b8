/*
 * Reads typed members out of JSON requests and words the errors for what is missing or invalid.
 * Only read_required_string and read_revision_param throw; the other readers answer with an empty
 * text, an empty list, an absent value or the fallback, so there a member of the wrong type looks
 * just like a missing one. The error makers return a CoreError and leave the throwing to their
 * caller.
 */
#include "domain/common/payload.h"

#include <limits>
#include <utility>

#include "domain/common/text.h"

namespace vx {

// ---- payload readers ----

const Value* find_member(const Value& payload, std::string_view key) {
    // The result points into `payload`, so it must not outlive the payload or a change to it. A
    // member that is present but null is still found.
    if (!payload.is_object()) return nullptr;
    const auto found = payload.find(key);
    return found != payload.end() ? &*found : nullptr;
}

namespace {

std::optional<std::int64_t> as_int64(const Value& value) {
    // Unsigned numbers are checked against the signed range before the cast: 9223372036854775807
    // passes, while 9223372036854775808 gives no value instead of turning negative.
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(unsigned_value);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // Nothing is converted, so a text such as "5" does not count as an integer.
    return std::nullopt;
}

std::vector<std::string> string_items(const Value::array_t& items) {
    std::vector<std::string> out;
    // Skipped items leave no gap: ["a", 1, "b"] gives "a" and "b", so a position in the result
    // need not match one in the array.
    for (const Value& item : items) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

std::vector<std::string> string_items_of(const Value* member) {
    if (member == nullptr || !member->is_array()) return {};
    return string_items(member->get_ref<const Value::array_t&>());
}

}  // namespace

std::string read_required_string(const Value& payload, std::string_view key) {
    const Value* member = find_member(payload, key);
    // Only presence and type are checked. An empty text passes, so a caller that needs content
    // must test for it.
    if (member == nullptr || !member->is_string()) {
        throw CoreError::invalid_argument("Missing required field '" + std::string(key) + "'");
    }
    return member->get<std::string>();
}

std::string read_optional_string(const Value& payload, std::string_view key) {
    const Value* member = find_member(payload, key);
    return member != nullptr && member->is_string() ? member->get<std::string>() : std::string();
}

std::optional<std::string> read_string_or_absent(const Value& payload, std::string_view key) {
    const Value* member = find_member(payload, key);
    // Unlike read_optional_string, this keeps an empty text apart from a missing one.
    if (member == nullptr || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

std::int64_t read_integer_param(const Value& payload, std::string_view key, std::int64_t fallback) {
    const Value* member = find_member(payload, key);
    if (member == nullptr) return fallback;
    // The fallback also replaces a member that is present but no integer, or one too large,
    // without any error.
    return as_int64(*member).value_or(fallback);
}

std::int64_t read_revision_param(const Value& payload) {
    const Value* member = find_member(payload, "revision");
    // Zero and negative revisions pass here; the range is left to the caller.
    const auto revision = member != nullptr ? as_int64(*member) : std::nullopt;
    if (!revision) throw CoreError::invalid_argument("Missing integer field 'revision'");
    return *revision;
}

std::vector<std::string> read_string_list(const Value& payload, std::string_view key) {
    return string_items_of(find_member(payload, key));
}

std::vector<std::string> read_optional_string_list(const Value& payload, std::string_view key) {
    // Duplicates are kept, even those that become equal through the mapping: ["A", "a"] gives "a"
    // twice.
    std::vector<std::string> items = string_items_of(find_member(payload, key));
    for (std::string& item : items)
        item = to_lower_full(item);
    return items;
}

std::vector<std::string> read_id_list(const Value::array_t& items) {
    return string_items(items);
}

// Repeated ids collapse into one, and the set iterates in byte order rather than in the order of
// the items.
std::set<std::string> read_known_ids(const Value::array_t& items) {
    std::set<std::string> ids;
    for (const Value& item : items) {
        if (item.is_string()) ids.insert(item.get<std::string>());
    }
    return ids;
}

std::string find_object_member(const Value& object, std::string_view key) {
    const Value* member = find_member(object, key);
    if (member == nullptr || !member->is_string()) return std::string();
    // A text of white space alone becomes empty, which the caller cannot tell from a missing
    // member.
    return trim_white_space(member->get_ref<const std::string&>());
}

std::vector<std::string> read_string_list_value(const Value& value, std::string_view key) {
    return string_items_of(find_member(value, key));
}

std::vector<std::string> read_string_list_object(const Value::object_t& members, std::string_view key) {
    const auto found = members.find(key);
    return string_items_of(found != members.end() ? &found->second : nullptr);
}

// ---- error makers ----

namespace {

// The prefix brings its own colon and space: "invalid items: " with "bad id" reads "invalid items:
// bad id".
CoreError invalid(std::string_view prefix, std::string_view description) {
    std::string message(prefix);
    message += description;
    return CoreError::invalid_argument(std::move(message));
}

}  // namespace

CoreError missing_proposal_error() {
    return CoreError::invalid_argument("Missing 'proposal'");
}
CoreError invalid_proposal_error(std::string_view description) {
    return invalid("invalid proposal: ", description);
}
CoreError invalid_document_error(std::string_view description) {
    return invalid("invalid document: ", description);
}
CoreError missing_changeset_error() {
    return CoreError::invalid_argument("Missing 'changeset'");
}
CoreError invalid_changeset_error(std::string_view description) {
    return invalid("invalid changeset: ", description);
}
CoreError missing_file_error() {
    return CoreError::invalid_argument("Falta el campo 'file'");
}
CoreError missing_items_error() {
    return CoreError::invalid_argument("Missing 'items'");
}
CoreError invalid_items_error(std::string_view description) {
    return invalid("invalid items: ", description);
}
CoreError missing_document_error() {
    return CoreError::invalid_argument("Missing 'document'");
}
CoreError missing_document_field_error() {
    return CoreError::invalid_argument("Falta el campo 'document'");
}
CoreError invalid_mockup_document_error(std::string_view description) {
    return invalid("invalid mockup document: ", description);
}
CoreError invalid_prompt_project_error(std::string_view description) {
    return invalid("invalid promptproject document: ", description);
}
CoreError missing_program_error() {
    return CoreError::invalid_argument("Missing 'program'");
}
CoreError invalid_program_error(std::string_view description) {
    return invalid("invalid program: ", description);
}
CoreError missing_spec_proposal_error() {
    return CoreError::invalid_argument("Falta 'proposal'");
}
CoreError invalid_content_error(std::string_view description) {
    return invalid("invalid content: ", description);
}
// Reported as not found, where the other makers here report an invalid argument.
CoreError no_diagrams_error() {
    return CoreError::not_found("No hay diagramas que reordenar");
}

}  // namespace vx
