/*
 * Answers two ops by turning records into values through their Record field lists; neither handler
 * touches the storage or the payload.
 */
#include "domain/ops/core_ops.h"

namespace vx {

Value core_info_to_value(const CoreInfo& info) {
    return json::to_value(info);
}

Value agent_role_to_value(const std::vector<AgentRole>& roles) {
    return json::to_value(roles);
}

Value op_agent_roles(Storage&, const Value&) {
    return agent_role_to_value(agent_roles());
}

Value op_core_info(Storage&, const Value&) {
    return core_info_to_value(CoreInfo{});
}

}  // namespace vx
