// Change sets: an ordered list of edits to a blueprint's node and connection
// graph with a rationale; applied in memory all or nothing, previewed with
// validation, or stored as a new revision.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/blueprint/blueprint.h"
#include "domain/common/error.h"
#include "domain/store/storage.h"
#include "json/json.h"
#include "json/record.h"

namespace vx {

// The changes are kept as the JSON values they were read as and looked at only
// when the set is applied or checked.
struct ChangeSet {
    std::string rationale;
    std::vector<json::Value> changes;
    bool operator==(const ChangeSet&) const = default;
};

// Object by key, or array by position; throws json::DecodeError.
ChangeSet read_changeset_value(const json::Value& value);
// A whole stored text: one change set with only blanks around it.
ChangeSet read_changeset_text(std::string_view text);
// The payload member "changeset": "Missing 'changeset'" when absent,
// "invalid changeset: {}" when refused.
ChangeSet read_changeset_param(const json::Value& payload);

// {"changes": [...], "rationale": "..."}.
json::Value changeset_to_value(const ChangeSet& changeset);
// Stored form: compact, "rationale" then "changes".
std::string write_changeset_text(const ChangeSet& changeset);

// A copy of the string member `key` of a change, else
// "Change requires the field '{}'".
std::string require_change_field(const json::Value& change, std::string_view key);

// Applies the changes in order and stops at the first that fails; the caller
// discards the working copy on failure.
void apply_changes_to_blueprint(Blueprint& blueprint, const ChangeSet& changeset);

// Applies the change set for storing: a result that repeats a node or
// connection id is refused (ValidationFailed with those issues), as the rows
// are keyed by id.
void apply_changes_for_store(Blueprint& blueprint, const ChangeSet& changeset);

// The history summary of an applied set: the caller's when not blank, else the
// rationale when not blank, else "ChangeSet applied".
std::string changeset_summary(std::string_view summary, const ChangeSet& changeset);

// The forced save of a change set as a new revision, in one transaction.
Blueprint apply_changeset(Storage& storage, std::string_view blueprint_id, const ChangeSet& changeset,
                          std::string_view summary);

// {"connections","error_count","errors","nodes","ok","warning_count","warnings"},
// the lists as validation_report_to_value gives them; stores nothing.
json::Value preview_changeset(Storage& storage, std::string_view blueprint_id, const ChangeSet& changeset);

}  // namespace vx

namespace vx::json {

template <>
struct Record<ChangeSet> {
    static constexpr std::string_view name = "ChangeSet";
    static constexpr auto fields =
        std::tuple{defaulted("rationale", &ChangeSet::rationale), defaulted("changes", &ChangeSet::changes)};
};

}  // namespace vx::json
