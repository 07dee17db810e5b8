// Skill collections: named, ordered groups of catalogued skills.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/store/storage.h"
#include "json/record.h"

namespace vx {

// Declares the collection record, the same record with its membership count, and the operations
// that read and change them through a Storage. The row functions turn query results into these
// records and the value functions turn the records into JSON. The Record specialisation at the end
// names the JSON keys, so a new member needs a place there, in the column list and in the row
// mapper.
struct SkillCollection {
    std::string id;
    std::string name;
    std::string description;
    bool builtin = false;
    // Sort key of the listing; new collections go after the highest one.
    std::int64_t position = 0;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

// A collection with the number of its memberships.
struct SkillCollectionInfo {
    SkillCollection collection;
    // Counted by the listing query, not stored.
    std::int64_t count = 0;
};

std::vector<SkillCollectionInfo> list_collections(Storage& storage);
// Throws a not-found error for an unknown id.
SkillCollection get_collection(Storage& storage, std::string_view collection_id);
// Refuses a blank name and one already taken.
SkillCollection create_collection(Storage& storage, std::string_view name, std::string_view description);
// A blank name keeps the old one; the description is always replaced.
SkillCollection update_collection(Storage& storage, std::string_view collection_id, std::string_view name,
                                  std::string_view description);
void delete_collection(Storage& storage, std::string_view collection_id);
void add_skill_to_collection(Storage& storage, std::string_view collection_id, std::string_view skill_id);
void remove_skill_from_collection(Storage& storage, std::string_view collection_id,
                                  std::string_view skill_id);
// Links a skill to a collection; a link already there stays as it is.
void link_skill_to_collection(Storage& storage, std::string_view collection_id, std::string_view skill_id);

// Expects the seven collection columns in member order.
SkillCollection collection_from_row(const Row& row);
SkillCollectionInfo collection_list_row(const Row& row);
Value skill_collection_to_value(const SkillCollection& collection);
Value skill_collection_list_to_value(const std::vector<SkillCollectionInfo>& collections);

}  // namespace vx

namespace vx::json {

// Must be visible wherever a collection is converted to JSON.
template <>
struct Record<SkillCollection> {
    static constexpr std::string_view name = "SkillCollection";
    static constexpr auto fields = std::tuple{
        required("id", &SkillCollection::id),
        required("name", &SkillCollection::name),
        required("description", &SkillCollection::description),
        required("builtin", &SkillCollection::builtin),
        required("position", &SkillCollection::position),
        required("created_at", &SkillCollection::created_at),
        required("updated_at", &SkillCollection::updated_at),
    };
};

}  // namespace vx::json
