#include "domain/ops/ops.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/blueprint_ops.h"
#include "json/json.h"

namespace vx {

namespace {

std::atomic<DispatchFaultHook> fault_hook{nullptr};

const OpEntry& find_op(Storage& storage, std::string_view op) {
    if (op.size() < kShortestOp || op.size() > kLongestOp) throw CoreError::no_such_op(op);
    const std::span<const OpEntry> table = op_table();
    const auto found = std::ranges::lower_bound(table, op, {}, &OpEntry::name);
    if (found == table.end() || found->name != op) throw CoreError::no_such_op(op);
    if (const DispatchFaultHook hook = fault_hook.load()) hook(storage, op);
    return *found;
}

// The handler of a matched op; ops whose area is not built yet answer this
// until it is.
OpHandler handler_of(const OpEntry& entry) {
    if (entry.handler == nullptr) throw CoreError::internal("not implemented: " + std::string(entry.name));
    return entry.handler;
}

}  // namespace

void set_dispatch_fault_hook(DispatchFaultHook hook) noexcept {
    fault_hook.store(hook);
}

Value dispatch_op(Storage& storage, std::string_view op, const Value& payload) {
    return handler_of(find_op(storage, op))(storage, payload);
}

void dispatch_save_text(Storage& storage, const Value& payload, Document document, std::string& out) {
    find_op(storage, "blueprint.save");
    op_blueprint_save_document_text(storage, payload, std::move(document), out);
}

void dispatch_op_text(Storage& storage, std::string_view op, const Value& payload, std::string& out) {
    const OpEntry& entry = find_op(storage, op);
    if (entry.text_handler != nullptr) {
        entry.text_handler(storage, payload, out);
    } else {
        json::write_compact_sorted(out, handler_of(entry)(storage, payload));
    }
}

}  // namespace vx
