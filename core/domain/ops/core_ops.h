// The op bindings of the library itself: core.info and agent.roles, with their
// records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/common/agent_roles.h"
#include "domain/common/issue.h"
#include "domain/store/storage.h"

namespace vx {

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
