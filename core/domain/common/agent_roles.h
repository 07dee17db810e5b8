// The agent role catalogue: served by agent.roles and used by the skill usages
// to name the agent of a prompt.
#pragma once

#include <string>
#include <vector>

namespace vx {

struct AgentRole {
    std::string id;
    std::string name;
    std::string level;
    std::string scope;
    std::string responsibility;
};

// The three roles, in catalogue order, built afresh on every call.
std::vector<AgentRole> agent_roles();

}  // namespace vx
