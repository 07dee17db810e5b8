/*
 * Takes an op name to its handler. Each dispatch function goes through find_op, which looks the
 * row up, throws for an unknown name and runs the fault hook if one is set; only then does the
 * handler run. The reply comes back as a value or is appended to the caller's text.
 */
#include "domain/ops/ops.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/blueprint_ops.h"
#include "json/json.h"

namespace vx {

namespace {

std::atomic<DispatchFaultHook> fault_hook{nullptr};

const OpEntry& find_op(Storage& storage, std::string_view op) {
    const OpEntry* found = find_op_entry(op);
    if (found == nullptr) throw CoreError::no_such_op(op);
    // The hook is loaded once into a local, so clearing it from another thread cannot turn it null
    // between the test and the call.
    if (const DispatchFaultHook hook = fault_hook.load()) hook(storage, op);
    return *found;
}

}  // namespace

const OpEntry* find_op_entry(std::string_view op) noexcept {
    if (op.size() < kShortestOp || op.size() > kLongestOp) return nullptr;
    const std::span<const OpEntry> table = op_table();
    // lower_bound gives the first name not less than the one asked for, hence the comparison after
    // it: "core.infp" lands on "core.inspect" and is refused.
    const auto found = std::ranges::lower_bound(table, op, {}, &OpEntry::name);
    if (found == table.end() || found->name != op) return nullptr;
    return &*found;
}

bool reads_prompt_project_first(std::string_view op) noexcept {
    const OpEntry* entry = find_op_entry(op);
    return entry != nullptr && entry->document_scan == DocumentScan::always;
}

bool reads_mockup_first(std::string_view op) noexcept {
    return std::ranges::find(kMockupDocumentOps, op) != std::end(kMockupDocumentOps);
}

void set_dispatch_fault_hook(DispatchFaultHook hook) noexcept {
    fault_hook.store(hook);
}

Value dispatch_op(Storage& storage, std::string_view op, const Value& payload) {
    return find_op(storage, op).handler(storage, payload);
}

void dispatch_save_text(Storage& storage, const Value& payload, Document document, std::string& out) {
    // Called for the hook alone; the row it returns is not needed.
    find_op(storage, "blueprint.save");
    op_blueprint_save_document_text(storage, payload, std::move(document), out);
}

void dispatch_op_text(Storage& storage, std::string_view op, const Value& payload, std::string& out) {
    const OpEntry& entry = find_op(storage, op);
    if (entry.text_handler != nullptr) {
        entry.text_handler(storage, payload, out);
    } else {
        json::write_compact_sorted(out, entry.handler(storage, payload));
    }
}

}  // namespace vx
