/*
 * Binds the mockup operations to the store, the layout engine and the validator. An operation that
 * takes a document obtains it first, either handed over ready-made or decoded from the payload,
 * and reads its other parameters afterwards. Create, get, resolve and save exist in two forms that
 * share one helper each: one returns a Value, the other writes text into the caller's string.
 * Resolve and validate ignore the storage and work only on the request's document.
 */
#include "domain/mockup/mockup_ops.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/common/given_document.h"
#include "domain/common/payload.h"
#include "domain/mockup/mockup.h"
#include "domain/mockup/mockup_layout.h"
#include "domain/mockup/mockup_seed.h"
#include "domain/mockup/mockup_store.h"
#include "domain/mockup/mockup_validation.h"
#include "domain/promptproject/promptproject_mockup_refs.h"

namespace vx {

namespace {

// The payload member "document", or the given one, read before any other
// member of the op.
MockupDoc read_mockup_document_param(const Value& payload) {
    // A document handed over as a MockupDoc wins over the payload member and is moved out, so
    // nothing is decoded on this path.
    if (MockupDoc* given = GivenDocument<MockupDoc>::take()) return std::move(*given);
    const Value* member = find_member(payload, "document");
    if (member == nullptr) throw missing_document_error();
    try {
        return mockup_doc_from_value(*member);
    } catch (const json::DecodeError& error) {
        // Only decode failures are translated, keeping the decoder's message; other exceptions
        // pass through unchanged.
        throw invalid_mockup_document_error(error.message());
    }
}

Mockup create_from_payload(Storage& storage, const Value& payload) {
    MockupDoc doc = read_mockup_document_param(payload);
    const std::string project_id = read_optional_string(payload, "project_id");
    const std::string blueprint_id = read_optional_string(payload, "blueprint_id");
    // The link callback runs inside the store's transaction, so a failure to update the prompt
    // project also undoes the new mockup.
    return create_mockup(storage, project_id, blueprint_id, doc, link_mockup_to_prompt_project);
}

Mockup save_from_payload(Storage& storage, const Value& payload) {
    MockupDoc doc = read_mockup_document_param(payload);
    // Read after the document: when both are bad, the caller gets the document's error rather than
    // the one about the id.
    const std::string mockup_id = read_required_string(payload, "mockup_id");
    const std::string summary = read_optional_string(payload, "summary");
    return save_mockup(storage, mockup_id, doc, summary, link_mockup_to_prompt_project);
}

Mockup get_from_payload(Storage& storage, const Value& payload) {
    return get_mockup(storage, read_required_string(payload, "mockup_id"));
}

// The first node, depth first, whose laid-out box is not finite: large sizes
// and gaps add up past the largest number, and the reply cannot carry that.
const VisualNode* first_unbounded(const VisualNode& root) {
    // An explicit stack replaces recursion. It holds pointers into the tree, so the tree must not
    // change during the walk.
    std::vector<const VisualNode*> pending{&root};
    while (!pending.empty()) {
        const VisualNode* node = pending.back();
        pending.pop_back();
        const MockupLayout& box = node->layout;
        if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.w) || !std::isfinite(box.h))
            return node;
        // Pushed in reverse so that the first child is popped first: for children A and B, B then
        // A go on the stack and A is visited next.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(&*child);
    }
    return nullptr;
}

MockupDoc resolve_from_payload(const Value& payload) {
    MockupDoc doc = read_mockup_document_param(payload);
    // The check has to follow the layout, since finite inputs can still sum to infinity: 1e308
    // plus 1e308 does.
    resolve_document_layout(doc);
    if (const VisualNode* node = first_unbounded(doc.root))
        throw CoreError::invalid_argument("The layout of node '" + node->id +
                                          "' gives a position or size too large to represent");
    return doc;
}

}  // namespace

Value op_mockup_create(Storage& storage, const Value& payload) {
    return mockup_record_to_value(create_from_payload(storage, payload));
}

void op_mockup_create_text(Storage& storage, const Value& payload, std::string& out) {
    // The record is complete before writing starts, so a create that throws leaves `out`
    // untouched.
    write_mockup_reply(out, create_from_payload(storage, payload));
}

Value op_mockup_delete(Storage& storage, const Value& payload) {
    delete_mockup(storage, read_required_string(payload, "mockup_id"));
    return nullptr;
}

Value op_mockup_get(Storage& storage, const Value& payload) {
    return mockup_record_to_value(get_from_payload(storage, payload));
}

void op_mockup_get_text(Storage& storage, const Value& payload, std::string& out) {
    write_mockup_reply(out, get_from_payload(storage, payload));
}

Value op_mockup_list(Storage& storage, const Value& payload) {
    return list_mockup_summaries_to_json(list_mockups(storage, read_optional_string(payload, "project_id")));
}

Value op_mockup_resolve(Storage& /*storage*/, const Value& payload) {
    return resolved_mockup_to_value(resolve_from_payload(payload));
}

void op_mockup_resolve_text(Storage& /*storage*/, const Value& payload, std::string& out) {
    write_resolved_mockup(out, resolve_from_payload(payload));
}

Value op_mockup_save(Storage& storage, const Value& payload) {
    return mockup_record_to_value(save_from_payload(storage, payload));
}

void op_mockup_save_text(Storage& storage, const Value& payload, std::string& out) {
    write_mockup_reply(out, save_from_payload(storage, payload));
}

Value op_mockup_seed_login(Storage& storage, const Value& payload) {
    SeededMockup seeded = seed_login_mockup(storage, read_optional_string(payload, "project_id"));
    Value reply = Value::object();
    reply["mockup"] = mockup_record_to_value(seeded.mockup);
    // Lets the caller tell a sample stored just now from one that was already there.
    reply["created"] = seeded.created;
    return reply;
}

Value op_mockup_validate(Storage& /*storage*/, const Value& payload) {
    MockupDoc doc = read_mockup_document_param(payload);
    const Value* known = find_member(payload, "known_ids");
    // A missing or non-array member gives an empty set, which switches the check for dangling
    // functional references off instead of flagging each reference.
    const std::set<std::string> known_ids = known != nullptr && known->is_array()
                                                ? read_known_ids(known->get_ref<const Value::array_t&>())
                                                : std::set<std::string>{};
    return mockup_validation_to_value(validate_mockup(std::move(doc), known_ids));
}

Value op_mockup_versions(Storage& storage, const Value& payload) {
    return mockup_versions_to_value(
        list_mockup_versions(storage, read_required_string(payload, "mockup_id")));
}

}  // namespace vx
