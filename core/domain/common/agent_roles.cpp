/*
 * Supplies a fixed table of agent roles as a vector of string records, with no input and no shared
 * state.
 */
#include "domain/common/agent_roles.h"

namespace vx {

// Each row fills AgentRole by position: id, name, level, scope, responsibility. All five are
// strings, so reordering the struct's fields would still compile and put texts under the wrong
// member. Adjacent literals join with nothing between them, so each split needs its own space.
std::vector<AgentRole> agent_roles() {
    return {
        {"arquitecto", "1 \u00b7 Map the whole system", "sistema",
         "Use when the question is about the entire product: what exists, how it relates, what is missing at "
         "the "
         "top level.",
         "Reads and proposes systems, subsystems and their connections. Answers like: 'your app has 3 "
         "subsystems "
         "and the payment one has no error path'."},
        {"ingeniero", "2 \u00b7 Plan one piece", "subsistema",
         "Use when designing or reviewing a single part: a screen, a process, a module \u2014 before any "
         "code "
         "exists.",
         "Designs components and processes, writes the pseudocode and the local spec with acceptance "
         "criteria. "
         "Answers like: 'this decision needs a third branch and these two fields'."},
        {"implementador", "3 \u00b7 Build the approved code", "componente",
         "Use when the piece is already approved and what remains is writing or fixing its real code.",
         "Implements exactly the bounded context unit: respects the interfaces, constraints and acceptance "
         "criteria of the spec; never redesigns on its own."},
    };
}

}  // namespace vx
