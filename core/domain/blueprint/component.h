// Spec proposals (an assistant attaches a replacement content to one node's
// spec, the user approves or rejects it) and the component context.
#pragma once

#include <string>
#include <string_view>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/spec.h"
#include "domain/store/storage.h"
#include "json/json.h"

namespace vx {

// Each stores the blueprint as its next revision through the validated save
// and answers the saved blueprint.
json::Value propose_component_spec(Storage& storage, std::string_view blueprint_id, std::string_view node_id,
                                   std::string_view summary, SpecProposal proposal);
json::Value resolve_spec_proposal(Storage& storage, std::string_view blueprint_id, std::string_view node_id,
                                  bool approve);
json::Value save_node_spec_revision(Storage& storage, const Blueprint& blueprint, std::string_view summary);

// What an assistant needs to work on one component alone; reads only.
json::Value build_component_context(Storage& storage, std::string_view blueprint_id,
                                    std::string_view node_id);

}  // namespace vx
