// Skill usages: a task handed to an agent with chosen skills, their versions
// pinned and the agent prompt stored once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/store/storage.h"
#include "json/record.h"

namespace vx {

// One chosen skill as seen from a usage. The license code is held as text, not as the enum.
struct UsageSkill {
    std::string skill_id;
    std::string name;
    std::string version;
    std::string license_code;
};

struct SkillUsage {
    std::string id;
    std::string task;
    // The whole agent prompt as built on creation.
    std::string brief;
    // The id of a catalogue role, or the given text itself when no role has that id.
    std::string agent_role;
    // One of "prepared", "executed" and "cancelled"; a new usage starts as "prepared".
    std::string status;
    std::vector<UsageSkill> skills;
    std::int64_t created_at = 0;
};

// Throws invalid_argument for a blank task, an empty selection, or a skill that is rejected or has
// incompatible rights; in these cases nothing has been written.
SkillUsage create_usage(Storage& storage, std::string_view task, std::string_view agent_role,
                        const std::vector<std::string>& skill_ids);
// Throws not_found for an unknown id.
SkillUsage get_usage(Storage& storage, std::string_view usage_id);
// Newest first; the limit is bounded to 1..200.
std::vector<SkillUsage> list_usages(Storage& storage, std::int64_t limit);
// Accepts any change between the known statuses and returns the usage as stored afterwards.
SkillUsage set_usage_status(Storage& storage, std::string_view usage_id, std::string_view status);

UsageSkill usage_skill_from_row(const Row& row);
std::string usage_from_row(const Row& row);
Value usage_to_json(const SkillUsage& usage);
Value usages_to_json(const std::vector<SkillUsage>& usages);

}  // namespace vx

namespace vx::json {

template <>
struct Record<UsageSkill> {
    static constexpr std::string_view name = "UsageSkill";
    static constexpr auto fields = std::tuple{
        required("skill_id", &UsageSkill::skill_id),
        required("name", &UsageSkill::name),
        required("version", &UsageSkill::version),
        required("license_code", &UsageSkill::license_code),
    };
};

// The skills field is a list of UsageSkill, which has its own record above. A new member of the
// struct has to be listed here as well to be part of the record.
template <>
struct Record<SkillUsage> {
    static constexpr std::string_view name = "SkillUsage";
    static constexpr auto fields = std::tuple{
        required("id", &SkillUsage::id),
        required("task", &SkillUsage::task),
        required("brief", &SkillUsage::brief),
        required("agent_role", &SkillUsage::agent_role),
        required("status", &SkillUsage::status),
        required("skills", &SkillUsage::skills),
        required("created_at", &SkillUsage::created_at),
    };
};

}  // namespace vx::json
