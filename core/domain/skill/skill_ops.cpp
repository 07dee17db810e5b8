/*
 * Implements the skill operations behind a JSON interface: each op reads its arguments from the
 * payload, calls the domain functions and turns the result back into JSON. Ops that write run
 * inside one transaction through a shared helper, and except for the skill upsert they read the
 * payload before it begins, so a bad argument ends the op without taking the write lock. Ops that
 * only read call the storage directly. Discovery is the most involved path: it registers a list of
 * items from one source, brings back skills it had retired and, when the list is complete, retires
 * those missing from it.
 */
#include "domain/skill/skill_ops.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "domain/common/payload.h"
#include "domain/skill/skill_collections.h"
#include "domain/skill/skill_search.h"
#include "domain/skill/skill_seed.h"
#include "domain/skill/skill_usages.h"
#include "domain/skill/skills.h"

namespace vx {

namespace {

// Runs a writing op in one transaction; its reply is built before the commit.
// The write lock is taken at the begin: the op reads before it writes.
template <class Op>
Value written(Storage& storage, Op&& op) {
    // An exception from the op leaves this function before the commit, so a reply is returned only
    // for work that was committed.
    Transaction transaction(storage, Transaction::immediate);
    Value reply = op();
    transaction.commit();
    return reply;
}

Value ok_reply() {
    Value reply = Value::object();
    reply["ok"] = true;
    return reply;
}

// A skill that discovery retired comes back when a discovery lists it again;
// one the user removed stays removed.
void restore_if_retired(Storage& storage, std::string_view skill_id) {
    // Gives no value when the id has no row; that compares unequal to "removed" and the function
    // returns without a change.
    const auto status = storage.query_optional(
        "SELECT status FROM skills WHERE id=?1", [](const Row& row) { return row.text(0); }, skill_id);
    // The stored status is tested first, so the activity history is consulted only for skills that
    // are removed.
    if (status != "removed" || !last_status_entry_is_retirement(storage, skill_id)) return;
    // The skill comes back as 'available' whatever status it had before it was retired.
    storage.execute("UPDATE skills SET status='available', updated_at=?1 WHERE id=?2", now_millis(),
                    skill_id);
}

// Reads leniently: a missing member or one that is not an array gives no dependencies, and an
// entry without a text requirement is skipped. [{"requirement": "git"}, {"kind": "tool"}] gives
// one dependency, git.
std::vector<SkillDependency> read_dependencies(const Value& payload) {
    std::vector<SkillDependency> dependencies;
    const Value* member = find_member(payload, "dependencies");
    if (member == nullptr || !member->is_array()) return dependencies;
    for (const Value& item : *member) {
        const Value* requirement = find_member(item, "requirement");
        if (requirement == nullptr || !requirement->is_string()) continue;
        dependencies.push_back(
            SkillDependency{requirement->get<std::string>(), read_optional_string(item, "kind")});
    }
    return dependencies;
}

// A present key is read even when that gives an empty list.
std::vector<std::string> list_or(const Value& payload, std::string_view key,
                                 const std::vector<std::string>& fallback) {
    return find_member(payload, key) != nullptr ? read_string_list(payload, key) : fallback;
}

// An empty text counts as not given, so a caller cannot blank the value this way. This differs
// from list_or, where an empty list that is present is taken as it is.
std::string text_or(const Value& payload, std::string_view key, const std::string& fallback) {
    std::string text = read_optional_string(payload, key);
    return text.empty() ? fallback : text;
}

}  // namespace

// ---- discovery ----

std::vector<std::string> collect_discovered_ids(const std::vector<DiscoveryItem>& items) {
    // Keeps item order and duplicates; retire_undiscovered_skills puts the ids into a set anyway.
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const DiscoveryItem& item : items)
        ids.push_back(item.external_id);
    return ids;
}

std::int64_t retire_undiscovered_skills(Storage& storage, std::string_view source_id,
                                        const std::vector<std::string>& seen) {
    struct Live {
        std::string id;
        std::string name;
        std::string external_id;
    };
    // The rows are read into a vector before the loop starts to update the same table. Skills
    // already removed are left out, so they are neither logged nor counted a second time.
    const std::vector<Live> live = storage.query_all(
        "SELECT id, name, external_id FROM skills WHERE source_id=?1 AND status != 'removed'",
        [](const Row& row) {
            return Live{row.text(0), row.text(1), row.text(2)};
        },
        source_id);
    // A set makes each lookup below constant time on average, which matters when source and list
    // are both long.
    const std::unordered_set<std::string> kept(seen.begin(), seen.end());
    std::int64_t retired = 0;
    for (const Live& skill : live) {
        // Skills are matched by external id, not by name. With a, b and c live and a and c seen,
        // only b is retired and the result is 1; with nothing seen all three are.
        if (kept.count(skill.external_id) != 0) continue;
        // The row is kept and only its status changes, which lets restore_if_retired bring the
        // skill back when it is listed again.
        storage.execute("UPDATE skills SET status='removed', updated_at=?1 WHERE id=?2", now_millis(),
                        skill.id);
        log_skill_activity(storage, "removed", skill.id, source_id,
                           "Skill " + quoted_name(skill.name) + " no longer present in the source");
        ++retired;
    }
    return retired;
}

// Maps a discovered item to a registration. Specialty, categories, technologies and capabilities
// are derived from the name and description, since the item's own fields give none here; the
// sub-specialty and tags are not set and keep their defaults.
SkillRegistration discovery_registration(const DiscoveryItem& item, std::string_view source_id) {
    // The class is worked out from the licence text and decides below whether the content is kept.
    const LicenseClass license = classify_license(item.license);
    SkillClassification classification = classify_skill_text(item.name, item.description);
    SkillRegistration registration;
    registration.name = item.name;
    registration.description = item.description;
    registration.author = item.author;
    registration.origin = item.origin;
    registration.provenance_url = item.provenance_url;
    registration.external_id = item.external_id;
    registration.license_name = item.license;
    registration.license_code = license;
    // Only content the licence lets us redistribute is kept.
    if (license == LicenseClass::Permissive || license == LicenseClass::NoticeRequired) {
        registration.content = item.content;
    }
    // An item without a version is registered as 1.0.0.
    registration.version = item.version.empty() ? std::string("1.0.0") : item.version;
    // The classification is a local copy that is not read again, so its members can be moved out.
    registration.specialty = std::move(classification.specialty);
    registration.categories = std::move(classification.categories);
    registration.technologies = std::move(classification.technologies);
    registration.capabilities = std::move(classification.capabilities);
    registration.source_id = std::string(source_id);
    return registration;
}

Value op_skill_discover(Storage& storage, const Value& payload) {
    const std::string source_id = read_required_string(payload, "source_id");
    const Value* items_member = find_member(payload, "items");
    // A missing list is an error, whereas an empty one is valid input and, with complete set,
    // retires all live skills of the source.
    if (items_member == nullptr) throw missing_items_error();
    std::vector<DiscoveryItem> items;
    // The whole list is decoded before the transaction begins, so one malformed item refuses the
    // call before anything is stored.
    try {
        items = discovery_item_from_value(*items_member);
    } catch (const json::DecodeError& error) {
        throw invalid_items_error(error.what());
    }
    const Value* complete = find_member(payload, "complete");
    // Retiring needs a real JSON true. A missing member, the text "true" or the number 1 leaves
    // the other skills alone.
    const bool retire = complete != nullptr && complete->is_boolean() && complete->get<bool>();

    return written(storage, [&] {
        std::int64_t added = 0;
        std::int64_t updated = 0;
        Value results = Value::array();
        // The source is looked up once; the op's lock keeps it until the end.
        if (!items.empty()) get_source(storage, source_id);
        for (const DiscoveryItem& item : items) {
            // The source is marked and logged once per item, so five items write five
            // source_checked entries.
            mark_source_checked(storage, source_id, true);
            log_skill_activity(storage, "source_checked", std::nullopt, source_id,
                               "Source consulted while processing " + quoted_name(item.name));
            // The result tells three cases apart: inserted, already there and changed, or already
            // there and the same. The first two are logged and counted.
            const RegistrationResult result = upsert_skill(storage, discovery_registration(item, source_id));
            if (result.inserted) {
                log_skill_activity(storage, "discovered", result.skill_id, source_id,
                                   "Skill " + quoted_name(item.name) + " discovered from source");
                ++added;
            } else {
                if (result.changed) {
                    log_skill_activity(storage, "updated", result.skill_id, source_id,
                                       "New version detected for " + quoted_name(item.name));
                    ++updated;
                }
                // Runs for unchanged skills too, because a retired skill may be listed again with
                // the same data. A skill inserted just now needs no restoring.
                restore_if_retired(storage, result.skill_id);
            }
            // One entry per item in list order, so a caller can match results to what it sent.
            Value entry = Value::object();
            entry["id"] = result.skill_id;
            entry["inserted"] = result.inserted;
            entry["updated"] = result.changed;
            results.push_back(std::move(entry));
        }
        // A complete list retires what it lacks, all of the source's skills when it
        // is empty; the app sends complete only after a whole, successful read.
        const std::int64_t retired =
            retire ? retire_undiscovered_skills(storage, source_id, collect_discovered_ids(items)) : 0;
        Value reply = Value::object();
        reply["added"] = added;
        reply["updated"] = updated;
        reply["retired"] = retired;
        // Counts the items received, changed or not. Three items, of which one is new, one changed
        // and one the same, give added 1, updated 1 and checked 3; a skill that is restored but
        // unchanged counts in neither of the first two.
        reply["checked"] = static_cast<std::int64_t>(items.size());
        reply["results"] = std::move(results);
        return reply;
    });
}

// ---- upsert ----

RegistrationResult upsert_skill_from_payload(Storage& storage, const Value& payload) {
    // Fills a registration from the payload and uses a classification of name and description for
    // what the caller left out. It opens no transaction; op_skill_upsert supplies one.
    SkillRegistration registration;
    registration.name = read_required_string(payload, "name");
    registration.description = read_optional_string(payload, "description");
    // Read so that missing content stays distinct from empty content; source_id below is read the
    // same way.
    registration.content = read_string_or_absent(payload, "content");
    const SkillClassification classification =
        classify_skill_text(registration.name, registration.description);
    registration.specialty = text_or(payload, "specialty", classification.specialty);
    // Falls back to the first category. front() needs a non-empty list, so classify_skill_text has
    // to give at least one category.
    registration.sub_specialty = text_or(payload, "sub_specialty", classification.categories.front());
    registration.id = read_optional_string(payload, "skill_id");
    registration.source_id = read_string_or_absent(payload, "source_id");
    registration.author = read_optional_string(payload, "author");
    registration.origin = read_optional_string(payload, "origin");
    registration.provenance_url = read_optional_string(payload, "provenance_url");
    // The licence class comes from the code in the payload; unlike discovery, it is not derived
    // from the licence name.
    registration.license_code = license_class_from_code(read_optional_string(payload, "license_code"));
    registration.license_name = read_optional_string(payload, "license_name");
    registration.license_url = read_optional_string(payload, "license_url");
    registration.copyright = read_optional_string(payload, "copyright");
    registration.version = read_optional_string(payload, "version");
    registration.external_id = read_optional_string(payload, "external_id");
    // An explicit empty list is kept; only a missing key brings in the classified values.
    // Technologies and capabilities follow the same rule.
    registration.categories = list_or(payload, "categories", classification.categories);
    // Tags have no classified fallback.
    registration.tags = read_string_list(payload, "tags");
    registration.technologies = list_or(payload, "technologies", classification.technologies);
    registration.capabilities = list_or(payload, "capabilities", classification.capabilities);
    registration.dependencies = read_dependencies(payload);
    return upsert_skill(storage, registration);
}

Value op_skill_upsert(Storage& storage, const Value& payload) {
    // The payload is read inside the transaction here, so a missing name throws with the lock held
    // and before the commit.
    return written(storage, [&] {
        const RegistrationResult result = upsert_skill_from_payload(storage, payload);
        Value reply = Value::object();
        reply["skill_id"] = result.skill_id;
        reply["inserted"] = result.inserted;
        return reply;
    });
}

// ---- skills ----

Value op_skill_activity(Storage& storage, const Value& payload) {
    // Without a limit in the payload 100 is passed on.
    const std::int64_t limit = read_integer_param(payload, "limit", 100);
    const std::string kind = read_optional_string(payload, "kind");
    const std::string skill_id = read_optional_string(payload, "skill_id");
    return skill_activity_to_json(list_skill_activity(storage, limit, kind, skill_id));
}

Value op_skill_delete(Storage& storage, const Value& payload) {
    const std::string skill_id = read_required_string(payload, "skill_id");
    return written(storage, [&]() -> Value {
        delete_skill(storage, skill_id);
        // A delete has nothing to show, so the reply is JSON null.
        return nullptr;
    });
}

Value op_skill_evaluate(Storage& storage, const Value& payload) {
    const std::string skill_id = read_required_string(payload, "skill_id");
    // A missing score is passed on as 0.
    const std::int64_t score = read_integer_param(payload, "score", 0);
    const std::string notes = read_optional_string(payload, "notes");
    const std::string decision = read_optional_string(payload, "decision");
    return written(storage, [&] {
        evaluate_skill(storage, skill_id, score, notes, decision);
        // The skill is read again after the write and inside the same transaction, so the reply
        // shows the stored state and no other writer can come between.
        return skill_to_json(get_skill(storage, skill_id));
    });
}

// The payload is not read; it is there so that the op has the same signature as the others.
Value op_skill_facets(Storage& storage, const Value& /*payload*/) {
    return skill_facets_to_json(skill_facets(storage));
}

Value op_skill_get(Storage& storage, const Value& payload) {
    return skill_to_json(get_skill(storage, read_required_string(payload, "skill_id")));
}

Value op_skill_list(Storage& storage, const Value& payload) {
    // Each filter is optional. The single technology, category and tag are separate members from
    // the lists of the same kind and both are passed on; how they combine is up to list_skills.
    SkillListFilter filter;
    filter.query = read_optional_string(payload, "query");
    filter.specialty = read_optional_string(payload, "specialty");
    filter.technology = read_optional_string(payload, "technology");
    filter.tag = read_optional_string(payload, "tag");
    filter.category = read_optional_string(payload, "category");
    filter.collection_id = read_optional_string(payload, "collection_id");
    filter.license = read_optional_string(payload, "license");
    filter.status = read_optional_string(payload, "status");
    filter.source_id = read_optional_string(payload, "source_id");
    filter.technologies = read_optional_string_list(payload, "technologies");
    filter.categories = read_optional_string_list(payload, "categories");
    filter.tags = read_optional_string_list(payload, "tags");
    return skill_summaries_to_json(list_skills(storage, filter));
}

Value op_skill_recommend(Storage& storage, const Value& payload) {
    // Five recommendations are asked for unless the payload says otherwise.
    const std::int64_t limit = read_integer_param(payload, "limit", 5);
    const std::string task = read_required_string(payload, "task");
    return recommendations_to_json(recommend_skills(storage, task, limit));
}

Value op_skill_seed(Storage& storage, const Value& /*payload*/) {
    // The whole seeding is one transaction, so a failure partway does not commit a part of the
    // built-in skills.
    return written(storage, [&] {
        const SeedCounts counts = seed_builtin_skills(storage);
        Value reply = Value::object();
        reply["created"] = counts.created;
        reply["existing"] = counts.existing;
        return reply;
    });
}

Value op_skill_set_status(Storage& storage, const Value& payload) {
    const std::string skill_id = read_required_string(payload, "skill_id");
    // Parsed before the transaction, so a text the parser refuses never reaches the storage.
    const SkillStatus status = parse_skill_status(read_required_string(payload, "status"));
    return written(storage, [&] {
        set_skill_status(storage, skill_id, status);
        return skill_to_json(get_skill(storage, skill_id));
    });
}

// ---- sources ----

Value op_source_check(Storage& storage, const Value& payload) {
    const std::string source_id = read_required_string(payload, "source_id");
    const Value* ok = find_member(payload, "ok");
    // Only an explicit JSON false marks the source as unreachable; a missing member, true or a
    // value of another type counts as reachable. This is the opposite default to "complete" in
    // op_skill_discover, which needs an explicit true.
    const bool reachable = !(ok != nullptr && ok->is_boolean() && !ok->get<bool>());
    return written(storage, [&] {
        set_source_status(storage, source_id, reachable);
        return source_to_json(get_source(storage, source_id));
    });
}

Value op_source_create(Storage& storage, const Value& payload) {
    const std::string name = read_required_string(payload, "name");
    const std::string url = read_required_string(payload, "url");
    const std::string kind = read_optional_string(payload, "kind");
    const std::string origin = read_optional_string(payload, "origin");
    // The new source is returned whole, so the caller gets its stored form without a second call.
    return written(storage, [&] { return source_to_json(create_source(storage, name, url, kind, origin)); });
}

Value op_source_delete(Storage& storage, const Value& payload) {
    const std::string source_id = read_required_string(payload, "source_id");
    return written(storage, [&]() -> Value {
        delete_source(storage, source_id);
        return nullptr;
    });
}

Value op_source_list(Storage& storage, const Value& /*payload*/) {
    return sources_to_json(list_sources(storage));
}

// ---- collections ----

Value op_collection_add_skill(Storage& storage, const Value& payload) {
    const std::string collection_id = read_required_string(payload, "collection_id");
    const std::string skill_id = read_required_string(payload, "skill_id");
    // The lookups of collection and skill and the insert of the link share one write lock, so
    // neither can be deleted by another writer in between.
    return written(storage, [&] {
        add_skill_to_collection(storage, collection_id, skill_id);
        return ok_reply();
    });
}

Value op_collection_create(Storage& storage, const Value& payload) {
    const std::string name = read_required_string(payload, "name");
    const std::string description = read_optional_string(payload, "description");
    // The lock also covers the test for a taken name and the choice of the next position, so two
    // creations at once cannot both pass the test or get the same position.
    return written(storage,
                   [&] { return skill_collection_to_value(create_collection(storage, name, description)); });
}

Value op_collection_delete(Storage& storage, const Value& payload) {
    const std::string collection_id = read_required_string(payload, "collection_id");
    return written(storage, [&]() -> Value {
        delete_collection(storage, collection_id);
        return nullptr;
    });
}

Value op_collection_list(Storage& storage, const Value& /*payload*/) {
    return skill_collection_list_to_value(list_collections(storage));
}

Value op_collection_remove_skill(Storage& storage, const Value& payload) {
    const std::string collection_id = read_required_string(payload, "collection_id");
    const std::string skill_id = read_required_string(payload, "skill_id");
    // The reply is ok even when the skill was not in the collection; an unknown collection is an
    // error.
    return written(storage, [&] {
        remove_skill_from_collection(storage, collection_id, skill_id);
        return ok_reply();
    });
}

Value op_collection_update(Storage& storage, const Value& payload) {
    const std::string collection_id = read_required_string(payload, "collection_id");
    // Both texts are optional but act differently when empty: the name then stays as it was, while
    // the description is cleared. A caller that only renames must send the current description
    // along.
    const std::string name = read_optional_string(payload, "name");
    const std::string description = read_optional_string(payload, "description");
    return written(storage, [&] {
        return skill_collection_to_value(update_collection(storage, collection_id, name, description));
    });
}

// ---- usages ----

Value op_usage_create(Storage& storage, const Value& payload) {
    // A missing skill_ids, or one that is not an array, means a usage without skills and is not an
    // error. The array test must come before get_ref, which gives a reference to the stored array
    // without a copy and throws for another type.
    const Value* ids = find_member(payload, "skill_ids");
    const std::vector<std::string> skill_ids = ids != nullptr && ids->is_array()
                                                   ? read_id_list(ids->get_ref<const Value::array_t&>())
                                                   : std::vector<std::string>();
    const std::string task = read_required_string(payload, "task");
    const std::string agent_role = read_optional_string(payload, "agent_role");
    return written(storage,
                   [&] { return usage_to_json(create_usage(storage, task, agent_role, skill_ids)); });
}

Value op_usage_get(Storage& storage, const Value& payload) {
    return usage_to_json(get_usage(storage, read_required_string(payload, "usage_id")));
}

Value op_usage_list(Storage& storage, const Value& payload) {
    // Without a limit in the payload 50 is passed on.
    return usages_to_json(list_usages(storage, read_integer_param(payload, "limit", 50)));
}

Value op_usage_set_status(Storage& storage, const Value& payload) {
    const std::string usage_id = read_required_string(payload, "usage_id");
    // Passed on as plain text, unlike the status of a skill, which op_skill_set_status parses
    // first.
    const std::string status = read_required_string(payload, "status");
    return written(storage, [&] { return usage_to_json(set_usage_status(storage, usage_id, status)); });
}

}  // namespace vx
