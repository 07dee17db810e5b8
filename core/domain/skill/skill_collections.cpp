/*
 * Stores skill collections and their memberships through SQL statements on the given storage.
 * Reads go through two row mappers that take columns by position, so each query must list its
 * columns in the order the mappers expect. Changing or deleting a collection first loads it, which
 * turns an unknown id into a not-found error instead of a statement that matches nothing. Checks
 * and writes are separate statements and no transaction is opened here, so a caller that needs
 * them to act as one must hold its own.
 */
#include "domain/skill/skill_collections.h"

#include <utility>

#include "domain/common/error.h"
#include "domain/common/text.h"
#include "domain/skill/skillstore.h"

namespace vx {

namespace {

// The order is a contract with collection_from_row, which reads id as column 0 through updated_at
// as column 6.
constexpr std::string_view kCollectionColumns = "id,name,description,builtin,position,created_at,updated_at";

}  // namespace

// Fills the struct by position. The builtin flag is stored as an integer, and a value other than 0
// reads as true.
SkillCollection collection_from_row(const Row& row) {
    return SkillCollection{row.text(0),  row.text(1),  row.text(2), row.int64(3) != 0,
                           row.int64(4), row.int64(5), row.int64(6)};
}

// Needs the membership count as an eighth column, index 7, after the seven of the collection.
SkillCollectionInfo collection_list_row(const Row& row) {
    return SkillCollectionInfo{collection_from_row(row), row.int64(7)};
}

std::vector<SkillCollectionInfo> list_collections(Storage& storage) {
    // The subquery counts per collection, so one without skills is still listed, with count 0.
    // Collections that share a position come in no fixed order.
    return storage.query_all(
        "SELECT c.id,c.name,c.description,c.builtin,c.position,c.created_at,c.updated_at,\n"
        "  (SELECT COUNT(1) FROM collection_skills cs WHERE cs.collection_id=c.id)\n"
        "FROM skill_collections c ORDER BY c.position",
        collection_list_row);
}

SkillCollection get_collection(Storage& storage, std::string_view collection_id) {
    auto collection = storage.query_optional(
        "SELECT " + std::string(kCollectionColumns) + " FROM skill_collections WHERE id=?1",
        collection_from_row, collection_id);
    if (!collection) throw CoreError::not_found("Collection not found: " + std::string(collection_id));
    return std::move(*collection);
}

SkillCollection create_collection(Storage& storage, std::string_view name, std::string_view description) {
    SkillCollection collection;
    // Trimmed before the test, so a name of blanks alone is refused and the comparison below sees
    // the name as it will be stored.
    collection.name = trim_white_space(name);
    if (collection.name.empty()) throw CoreError::invalid_argument("The collection needs a name");
    // SQL lower() folds ASCII letters only, as the check has always compared.
    const std::int64_t taken = storage.query_row(
        "SELECT COUNT(1) FROM skill_collections WHERE lower(name)=lower(?1)",
        [](const Row& row) { return row.int64(0); }, collection.name);
    // "Docs" and "docs" clash, while "Été" and "ÉTÉ" count as different names.
    if (taken > 0) {
        throw CoreError::already_exists("A collection named \"" + collection.name + "\" already exists");
    }
    const std::int64_t now = now_millis();
    collection.id = new_id();
    collection.description = trim_white_space(description);
    collection.position = 1;
    try {
        // Places the new collection last: positions 1, 2 and 5 give 6, and COALESCE makes an empty
        // table give 1. If the query fails, the creation goes on with position 1.
        collection.position = storage.query_row("SELECT COALESCE(MAX(position),0)+1 FROM skill_collections",
                                                [](const Row& row) { return row.int64(0); });
    } catch (const CoreError&) {
        collection.position = 1;
    }
    collection.created_at = now;
    collection.updated_at = now;
    // Collections made here are stored with builtin 0, which matches the false default in the
    // returned struct.
    storage.execute(
        "INSERT INTO skill_collections(id,name,description,builtin,position,created_at,updated_at) "
        "VALUES(?1,?2,?3,?4,?5,?6,?7)",
        collection.id, collection.name, collection.description, 0, collection.position, now, now);
    return collection;
}

SkillCollection update_collection(Storage& storage, std::string_view collection_id, std::string_view name,
                                  std::string_view description) {
    SkillCollection collection = get_collection(storage, collection_id);
    std::string trimmed = trim_white_space(name);
    // An empty name keeps the current one, but an empty description replaces the stored text.
    if (!trimmed.empty()) collection.name = std::move(trimmed);
    collection.description = trim_white_space(description);
    collection.updated_at = now_millis();
    storage.execute("UPDATE skill_collections SET name=?1, description=?2, updated_at=?3 WHERE id=?4",
                    collection.name, collection.description, collection.updated_at, collection_id);
    return collection;
}

void delete_collection(Storage& storage, std::string_view collection_id) {
    // Called for its not-found error alone; the result is dropped.
    get_collection(storage, collection_id);
    storage.execute("DELETE FROM skill_collections WHERE id=?1", collection_id);
}

void link_skill_to_collection(Storage& storage, std::string_view collection_id, std::string_view skill_id) {
    // Does not look up either id; add_skill_to_collection does that before it calls this.
    storage.execute("INSERT OR IGNORE INTO collection_skills(collection_id,skill_id) VALUES(?1,?2)",
                    collection_id, skill_id);
}

void add_skill_to_collection(Storage& storage, std::string_view collection_id, std::string_view skill_id) {
    get_collection(storage, collection_id);
    get_skill(storage, skill_id);
    link_skill_to_collection(storage, collection_id, skill_id);
}

void remove_skill_from_collection(Storage& storage, std::string_view collection_id,
                                  std::string_view skill_id) {
    // Only the collection is looked up. A skill that is not a member matches no row and nothing
    // changes.
    get_collection(storage, collection_id);
    storage.execute("DELETE FROM collection_skills WHERE collection_id=?1 AND skill_id=?2", collection_id,
                    skill_id);
}

Value skill_collection_to_value(const SkillCollection& collection) {
    return json::to_value(collection);
}

Value skill_collection_list_to_value(const std::vector<SkillCollectionInfo>& collections) {
    // Starts as an array, so no collections give [] and not null.
    Value list = Value::array();
    for (const SkillCollectionInfo& info : collections) {
        Value item = skill_collection_to_value(info.collection);
        // The count is added beside the collection's own members, not nested under a key of its
        // own.
        item["count"] = info.count;
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace vx
