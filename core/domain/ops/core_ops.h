// The op bindings of the library itself: core.info and agent.roles, with their
// records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/common/agent_roles.h"
#include "domain/common/issue.h"
#include "domain/store/storage.h"
#include "json/record.h"

namespace vx {

// The reply to core.info is a default-constructed CoreInfo, so these initialisers are the values a
// caller sees. core.inspect writes its core_version and abi as literals of its own, so a change to
// either one here has to be made there too.
struct CoreInfo {
    std::uint32_t abi_version = 1;
    std::string core_version = "0.1.0";
    // A constant of the library, not the database's user version.
    std::int64_t schema_version = 1;
};

Value core_info_to_value(const CoreInfo& info);
Value agent_role_to_value(const std::vector<AgentRole>& roles);

Value op_agent_roles(Storage& storage, const Value& payload);
Value op_core_info(Storage& storage, const Value& payload);

}  // namespace vx

namespace vx::json {

// Each entry pairs a reply key with a member pointer. The string is what callers see, so changing
// it changes the reply, while renaming the member behind it does not.
template <>
struct Record<CoreInfo> {
    static constexpr std::string_view name = "CoreInfo";
    static constexpr auto fields = std::tuple{
        required("abi_version", &CoreInfo::abi_version),
        required("core_version", &CoreInfo::core_version),
        required("schema_version", &CoreInfo::schema_version),
    };
};

template <>
struct Record<AgentRole> {
    static constexpr std::string_view name = "AgentRole";
    static constexpr auto fields = std::tuple{
        required("id", &AgentRole::id),
        required("name", &AgentRole::name),
        required("level", &AgentRole::level),
        required("scope", &AgentRole::scope),
        required("responsibility", &AgentRole::responsibility),
    };
};

}  // namespace vx::json
