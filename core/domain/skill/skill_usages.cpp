/*
 * Records which skills were prepared for an agent's task and reads those records back.
 * create_usage checks all input, builds the prompt, and then writes the usage, its skills and the
 * activity entries, in that order. The prompt is stored as text, so later changes to a skill do
 * not alter it. get_usage is the shared way of reading: list_usages calls it for each id, and
 * set_usage_status returns what it finds after the update.
 */
#include "domain/skill/skill_usages.h"

#include <algorithm>
#include <utility>

#include "domain/common/agent_roles.h"
#include "domain/common/error.h"
#include "domain/common/text.h"
#include "domain/skill/skills.h"
#include "domain/skill/skillstore.h"

namespace vx {

namespace {

// Stands in for a role text that is empty or blank.
constexpr std::string_view kDefaultRole = "implementador";

// Compares exactly, so another letter case or surrounding space is refused.
bool is_usage_status(std::string_view status) {
    return status == "prepared" || status == "executed" || status == "cancelled";
}

// A text that names no role of the catalogue stands for itself.
AgentRole resolve_agent_role(std::string_view text) {
    std::string wanted = trim_white_space(text);
    if (wanted.empty()) wanted = kDefaultRole;
    for (AgentRole& role : agent_roles()) {
        if (role.id == wanted) return std::move(role);
    }
    // Just id and name are set here; the responsibility keeps its default value and goes into the
    // prompt like that.
    AgentRole role;
    role.id = wanted;
    role.name = wanted;
    return role;
}

}  // namespace

// Reads by position: the SELECT has to deliver skill id, name, version and license code in this
// order.
UsageSkill usage_skill_from_row(const Row& row) {
    return UsageSkill{row.text(0), row.text(1), row.text(2), row.text(3)};
}

std::string usage_from_row(const Row& row) {
    return row.text(0);
}

SkillUsage create_usage(Storage& storage, std::string_view task, std::string_view agent_role,
                        const std::vector<std::string>& skill_ids) {
    const std::string trimmed_task = trim_white_space(task);
    if (trimmed_task.empty()) throw CoreError::invalid_argument("Describe the task for the agent");
    if (skill_ids.empty()) throw CoreError::invalid_argument("Select at least one skill");

    // Every skill is checked before anything is written.
    std::vector<SelectedSkill> selected;
    selected.reserve(skill_ids.size());
    for (const std::string& id : skill_ids) {
        Skill skill = load_skill(storage, id);
        // Failing on one skill fails the whole call, so no usage is left with part of its
        // selection.
        if (skill.validation == SkillValidation::Rejected) {
            throw CoreError::invalid_argument("Skill " + quoted_name(skill.name) +
                                              " was rejected and cannot be used");
        }
        if (skill.license_code == LicenseClass::Incompatible) {
            throw CoreError::invalid_argument("Skill " + quoted_name(skill.name) +
                                              " has incompatible rights");
        }
        // Taken before the skill is moved into the selection on the next line.
        std::string label = skill_license_label(skill);
        selected.push_back(SelectedSkill{id, std::move(skill), std::move(label)});
    }

    const AgentRole role = resolve_agent_role(agent_role);
    SkillUsage usage;
    usage.id = new_id();
    usage.task = trimmed_task;
    // Gets the untrimmed task, but the prompt builder trims it itself, so the brief and the stored
    // task carry the same text.
    usage.brief = build_agent_skill_prompt(task, role.name, role.responsibility, selected);
    usage.agent_role = role.id;
    usage.status = "prepared";
    for (const SelectedSkill& skill : selected) {
        usage.skills.push_back(UsageSkill{skill.id, skill.skill.name, skill.skill.version,
                                          std::string(license_class_name(skill.skill.license_code))});
    }
    usage.created_at = now_millis();

    // The usage row goes in before the rows that carry its id.
    storage.execute(
        "INSERT INTO skill_usages(id,task,brief,agent_role,status,created_at) VALUES(?1,?2,?3,?4,?5,?6)",
        usage.id, usage.task, usage.brief, usage.agent_role, usage.status, usage.created_at);
    for (const SelectedSkill& skill : selected) {
        // Stores the version as it is now. OR IGNORE skips a row that would break a uniqueness
        // constraint instead of raising an error.
        storage.execute("INSERT OR IGNORE INTO usage_skills(usage_id,skill_id,version) VALUES(?1,?2,?3)",
                        usage.id, skill.id, skill.skill.version);
    }
    for (const SelectedSkill& skill : selected) {
        log_skill_activity(
            storage, "executed", skill.id, std::nullopt,
            "Prepared for agent " + quoted_name(role.name) + " (skill v" + skill.skill.version + ")");
    }
    return usage;
}

SkillUsage get_usage(Storage& storage, std::string_view usage_id) {
    auto usage = storage.query_optional(
        "SELECT id,task,brief,agent_role,status,created_at FROM skill_usages WHERE id=?1",
        [](const Row& row) {
            SkillUsage usage;
            usage.id = row.text(0);
            usage.task = row.text(1);
            usage.brief = row.text(2);
            usage.agent_role = row.text(3);
            usage.status = row.text(4);
            usage.created_at = row.int64(5);
            return usage;
        },
        usage_id);
    if (!usage) throw CoreError::not_found("Usage not found: " + std::string(usage_id));
    // The version comes from the usage, while name and license code come from the skill's present
    // row: a usage prepared with 1.0.0 still reports 1.0.0 after the skill moves to 1.1.0. The
    // inner join leaves out entries whose skill row no longer exists.
    usage->skills = storage.query_all(
        "SELECT us.skill_id, s.name, us.version, s.license_code FROM usage_skills us JOIN skills s ON "
        "s.id=us.skill_id WHERE us.usage_id=?1",
        usage_skill_from_row, usage_id);
    return std::move(*usage);
}

std::vector<SkillUsage> list_usages(Storage& storage, std::int64_t limit) {
    // The ids are read first and each usage is then loaded in full, which costs two queries per
    // usage. A limit of 0 becomes 1, and 1000 becomes 200.
    const std::vector<std::string> ids =
        storage.query_all("SELECT id FROM skill_usages ORDER BY created_at DESC LIMIT ?1", usage_from_row,
                          std::clamp<std::int64_t>(limit, 1, 200));
    std::vector<SkillUsage> usages;
    usages.reserve(ids.size());
    for (const std::string& id : ids)
        usages.push_back(get_usage(storage, id));
    return usages;
}

SkillUsage set_usage_status(Storage& storage, std::string_view usage_id, std::string_view status) {
    if (!is_usage_status(status))
        throw CoreError::invalid_argument("Unknown usage status: " + std::string(status));
    // An unknown id changes no row and raises nothing here; the get_usage below then throws
    // not_found.
    storage.execute("UPDATE skill_usages SET status=?1 WHERE id=?2", status, usage_id);
    return get_usage(storage, usage_id);
}

Value usage_to_json(const SkillUsage& usage) {
    return json::to_value(usage);
}

Value usages_to_json(const std::vector<SkillUsage>& usages) {
    return json::to_value(usages);
}

}  // namespace vx
