// The op bindings of the skill catalogue (skill.*, source.*, collection.*,
// usage.*), with the steps of skill.discover and skill.upsert. Every op that
// writes runs in one transaction: a failure leaves nothing written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/common/issue.h"
#include "domain/skill/skill_records.h"
#include "domain/skill/skillstore.h"
#include "domain/store/storage.h"

namespace vx {

// The external id of every item, in order, empty ones and repeats kept.
std::vector<std::string> collect_discovered_ids(const std::vector<DiscoveryItem>& items);
// Marks removed the source's live skills whose external id is not among
// `seen`; returns how many.
std::int64_t retire_undiscovered_skills(Storage& storage, std::string_view source_id,
                                        const std::vector<std::string>& seen);
// The registration of one discovered item of a source.
SkillRegistration discovery_registration(const DiscoveryItem& item, std::string_view source_id);
// The whole skill.upsert payload, gaps filled by the classifier.
RegistrationResult upsert_skill_from_payload(Storage& storage, const Value& payload);

Value op_skill_activity(Storage& storage, const Value& payload);
Value op_skill_delete(Storage& storage, const Value& payload);
Value op_skill_discover(Storage& storage, const Value& payload);
Value op_skill_evaluate(Storage& storage, const Value& payload);
Value op_skill_facets(Storage& storage, const Value& payload);
Value op_skill_get(Storage& storage, const Value& payload);
Value op_skill_list(Storage& storage, const Value& payload);
Value op_skill_recommend(Storage& storage, const Value& payload);
Value op_skill_seed(Storage& storage, const Value& payload);
Value op_skill_set_status(Storage& storage, const Value& payload);
Value op_skill_upsert(Storage& storage, const Value& payload);

Value op_source_check(Storage& storage, const Value& payload);
Value op_source_create(Storage& storage, const Value& payload);
Value op_source_delete(Storage& storage, const Value& payload);
Value op_source_list(Storage& storage, const Value& payload);

Value op_collection_add_skill(Storage& storage, const Value& payload);
Value op_collection_create(Storage& storage, const Value& payload);
Value op_collection_delete(Storage& storage, const Value& payload);
Value op_collection_list(Storage& storage, const Value& payload);
Value op_collection_remove_skill(Storage& storage, const Value& payload);
Value op_collection_update(Storage& storage, const Value& payload);

Value op_usage_create(Storage& storage, const Value& payload);
Value op_usage_get(Storage& storage, const Value& payload);
Value op_usage_list(Storage& storage, const Value& payload);
Value op_usage_set_status(Storage& storage, const Value& payload);

}  // namespace vx
