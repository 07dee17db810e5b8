// The op bindings of the function-set area: all ten functionset.* ops.
#pragma once

#include "domain/store/storage.h"
#include "json/json.h"

namespace vx {

// Replies with both the saved blueprint and the applied proposal; rejection replies with the
// proposal alone.
json::Value op_functionset_approve_proposal(Storage& storage, const json::Value& payload);
json::Value op_functionset_context(Storage& storage, const json::Value& payload);
json::Value op_functionset_create(Storage& storage, const json::Value& payload);
json::Value op_functionset_delete(Storage& storage, const json::Value& payload);
json::Value op_functionset_get(Storage& storage, const json::Value& payload);
json::Value op_functionset_list(Storage& storage, const json::Value& payload);
json::Value op_functionset_list_proposals(Storage& storage, const json::Value& payload);
// Stores the changes as a pending proposal and leaves the blueprint as it is until approval.
json::Value op_functionset_propose(Storage& storage, const json::Value& payload);
json::Value op_functionset_reject_proposal(Storage& storage, const json::Value& payload);
// Members left out keep their stored values; a node_ids that is not an array counts as left out.
json::Value op_functionset_update(Storage& storage, const json::Value& payload);

}  // namespace vx
