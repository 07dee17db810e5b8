// The merges of an assistant proposal, one per kind of module. Each works on
// the whole document as a value (every member present), replaces its own
// member of it and only appends to the change and finding lists; it fails with
// one CoreError and then the caller drops everything it did.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/promptproject/promptproject_assist.h"
#include "json/json.h"

namespace vx {

using ChangeList = std::vector<ProposalChange>;
using FindingList = std::vector<std::string>;
using NameList = std::span<const std::string_view>;

// identity, architecture, visual, instructions: the fields' text and list
// members set when they really change, everything else noted and skipped.
void merge_proposed_fields(json::Value& document, std::string_view module, const json::Value& fields,
                           NameList text_fields, NameList list_fields, ChangeList& changes,
                           FindingList& findings);

// New processes with their pseudocode read; a statement list that does not
// read fails the whole merge.
void merge_proposed_processes(json::Value& document, const std::vector<json::Value>& items,
                              ChangeList& changes, FindingList& findings);
// New test cases at the end of testing.cases.
void merge_proposed_test_cases(json::Value& document, const std::vector<json::Value>& items,
                               ChangeList& changes, FindingList& findings);
// New diagrams with their connections resolved to the nodes of the same item.
void merge_proposed_diagrams(json::Value& document, const std::vector<json::Value>& items,
                             ChangeList& changes, FindingList& findings);
// New entities, each with a primary key; a name already listed is not added.
void merge_proposed_entities(json::Value& document, const std::vector<json::Value>& items,
                             ChangeList& changes, FindingList& findings);
// contexts, skills, deliverables, notes: one record per item that brings one
// of `members` as a text.
void append_proposed_items(json::Value& document, std::string_view section,
                           const std::vector<json::Value>& items, NameList members,
                           std::string_view item_word, ChangeList& changes);
// Screens still to be drawn; a name already listed is not added.
void merge_proposed_mockups(json::Value& document, const std::vector<json::Value>& items, ChangeList& changes,
                            FindingList& findings);
// A code already listed updates that requirement; anything else is added with
// its own code or a new one.
void merge_proposed_requirements(json::Value& document, const std::vector<json::Value>& items,
                                 ChangeList& changes, FindingList& findings);

// ---- requirement codes ----

// The code prefix of a requirement kind ("FR" for any kind outside the table).
std::string_view requirement_code_prefix(std::string_view kind);
// The number a code counts with for `prefix`: the part after its first hyphen
// read whole as a signed 64-bit decimal ("+" or "-" allowed), none otherwise.
std::optional<std::int64_t> counted_code_number(std::string_view code, std::string_view prefix);
// The code after the greatest counted number among the codes of `requirements`
// (an array of requirement objects), at least prefix-001.
std::string next_requirement_code(const json::Value& requirements, std::string_view prefix);

}  // namespace vx
