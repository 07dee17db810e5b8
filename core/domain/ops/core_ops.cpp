#include "domain/ops/core_ops.h"

namespace vx {

Value core_info_to_value(const CoreInfo& info) {
    Value value = Value::object();
    value["abi_version"] = info.abi_version;
    value["core_version"] = info.core_version;
    value["schema_version"] = info.schema_version;
    return value;
}

Value agent_role_to_value(const std::vector<AgentRole>& roles) {
    Value list = Value::array();
    for (const AgentRole& role : roles) {
        list.push_back(Value{{"id", role.id},
                             {"name", role.name},
                             {"level", role.level},
                             {"scope", role.scope},
                             {"responsibility", role.responsibility}});
    }
    return list;
}

Value op_agent_roles(Storage&, const Value&) {
    return agent_role_to_value(agent_roles());
}

Value op_core_info(Storage&, const Value&) {
    return core_info_to_value(CoreInfo{});
}

}  // namespace vx
