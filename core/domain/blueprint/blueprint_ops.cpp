/*
 * Connects JSON payloads to the blueprint, changeset and component functions. An operation reads
 * its parameters first, passes them on to the domain code and shapes the result as a reply, so a
 * malformed payload fails before anything is stored. Several operations come in two forms, one
 * returning a JSON value and one appending text to a buffer, and mostly share a helper that does
 * the work. Failures leave as exceptions; the only ones caught here are decoding errors, which are
 * rethrown as errors about the document or the proposal's content.
 */
#include "domain/blueprint/blueprint_ops.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "domain/blueprint/autofix.h"
#include "domain/blueprint/blueprint_export.h"
#include "domain/blueprint/blueprint_store.h"
#include "domain/blueprint/changeset.h"
#include "domain/blueprint/component.h"
#include "domain/blueprint/spec.h"
#include "domain/common/payload.h"
#include "json/text_reader.h"

namespace vx {

namespace {

// Turns a decoding failure into the error for an invalid document and keeps the reader's message,
// so the caller learns what was wrong. Both the optional document of a create and the required one
// of the other operations pass through here.
Document read_document(const Value& value) {
    try {
        return read_blueprint_document_value(value);
    } catch (const json::DecodeError& error) {
        throw invalid_document_error(error.what());
    }
}

}  // namespace

Document read_blueprint_document_param(const Value& payload) {
    const Value* document = find_member(payload, "document");
    if (document == nullptr) throw missing_document_field_error();
    return read_document(*document);
}

// ---- blueprint.* ----

namespace {

// What the ops answering with a blueprint do before the reply is written.

Blueprint create_from_payload(Storage& storage, const Value& payload) {
    // The order of the reads decides which error is reported when several parameters are bad: here
    // the project id comes before the name, and both before the document.
    const std::string project_id = read_required_string(payload, "project_id");
    const std::string name = read_required_string(payload, "name");
    const std::string description = read_optional_string(payload, "description");
    std::optional<Document> document;
    if (payload.is_object()) {
        const auto found = payload.find("document");
        // Only an absent member means no document. One that is present, even as null, goes to the
        // reader and has to decode.
        if (found != payload.end()) document = read_document(*found);
    }
    return create_blueprint(storage, project_id, name, description, document);
}

// Room for the reply text of `blueprint`, so that a large one is not copied
// each time the text outgrows its buffer: its texts plus the keys around them.
void reserve_reply(std::string& out, const Blueprint& blueprint) {
    // A rough sum that need not be exact, since the buffer can still grow. Properties and metadata
    // are not counted, so a blueprint with large ones may outgrow the reservation.
    std::size_t size = 256 + blueprint.name.size() + blueprint.description.size();
    for (const Node& node : blueprint.nodes) {
        size += 160 + node.id.size() + node.name.size() + node.description.size();
        if (node.spec) {
            const SpecContent& content = node.spec->content;
            size += 400 + content.objective.size() + content.implementation_instructions.size() +
                    content.mini_prompt.size();
            for (const auto* list :
                 {&content.business_rules, &content.constraints, &content.acceptance_criteria})
                for (const std::string& item : *list)
                    size += 3 + item.size();
            size += 64 * (content.inputs.size() + content.outputs.size() + content.variables.size() +
                          content.pseudocode.statements.size());
        }
    }
    for (const Connection& connection : blueprint.connections)
        size += 96 + connection.id.size() + connection.source.size() + connection.target.size() +
                connection.description.size() + (connection.label ? connection.label->size() : 0);
    // Never past the reply's cap, where the writer stops anyway.
    const std::size_t room = json::output_room(out);
    // The inner min keeps the unsigned subtraction from wrapping when the buffer already exceeds
    // the room. With size 5000, room 4096 and 96 bytes in the buffer, 4000 are added and the total
    // is 4096; with 5000 bytes already there, nothing is added.
    out.reserve(out.size() + std::min(size, room - std::min(room, out.size())));
}

Blueprint get_from_payload(Storage& storage, const Value& payload) {
    return load_blueprint(storage, read_required_string(payload, "blueprint_id"));
}

Blueprint get_version_from_payload(Storage& storage, const Value& payload) {
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const std::int64_t revision = read_revision_param(payload);
    return load_blueprint_version(storage, blueprint_id, revision);
}

Blueprint import_from_payload(Storage& storage, const Value& payload) {
    const std::string project_id = read_required_string(payload, "project_id");
    // A payload that is not an object gets the end iterator, so find is called on objects only.
    // The test after it reports both cases as a missing file.
    const auto file = payload.is_object() ? payload.find("file") : payload.end();
    if (!payload.is_object() || file == payload.end()) throw missing_file_error();
    return import_blueprint(storage, project_id, *file);
}

Blueprint save_from_payload(Storage& storage, const Value& payload) {
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    // Read after the id, so a payload lacking both is reported for the id. The document is then
    // moved into the save, which avoids copying its node and connection lists.
    Document document = read_blueprint_document_param(payload);
    const std::string summary = read_optional_string(payload, "summary");
    return save_blueprint(storage, blueprint_id, std::move(document), summary);
}

}  // namespace

// Shares create_from_payload with the text form below, so both read and store alike and differ
// only in how the reply is produced.
Value op_blueprint_create(Storage& storage, const Value& payload) {
    return blueprint_value(create_from_payload(storage, payload));
}

void op_blueprint_create_text(Storage& storage, const Value& payload, std::string& out) {
    write_blueprint_value(out, create_from_payload(storage, payload));
}

Value op_blueprint_delete(Storage& storage, const Value& payload) {
    delete_blueprint(storage, read_required_string(payload, "blueprint_id"));
    // Becomes a JSON null: a successful delete has nothing to report.
    return nullptr;
}

Value op_blueprint_export(Storage& storage, const Value& payload) {
    return export_blueprint(storage, read_required_string(payload, "blueprint_id"));
}

Value op_blueprint_get(Storage& storage, const Value& payload) {
    return blueprint_value(get_from_payload(storage, payload));
}

void op_blueprint_get_text(Storage& storage, const Value& payload, std::string& out) {
    // Does not go through get_from_payload: the store writes the reply from the id itself, so no
    // Blueprint is built in this function.
    write_stored_blueprint_reply(storage, read_required_string(payload, "blueprint_id"), out);
}

Value op_blueprint_get_version(Storage& storage, const Value& payload) {
    return blueprint_value(get_version_from_payload(storage, payload));
}

void op_blueprint_get_version_text(Storage& storage, const Value& payload, std::string& out) {
    // Kept in a variable because it is used twice, first to size the buffer and then to write the
    // reply.
    const Blueprint blueprint = get_version_from_payload(storage, payload);
    reserve_reply(out, blueprint);
    write_blueprint_value(out, blueprint);
}

Value op_blueprint_import(Storage& storage, const Value& payload) {
    return blueprint_value(import_from_payload(storage, payload));
}

void op_blueprint_import_text(Storage& storage, const Value& payload, std::string& out) {
    write_blueprint_value(out, import_from_payload(storage, payload));
}

Value op_blueprint_list_versions(Storage& storage, const Value& payload) {
    return blueprint_versions_to_value(
        list_blueprint_versions(storage, read_required_string(payload, "blueprint_id")));
}

Value op_blueprint_save(Storage& storage, const Value& payload) {
    return blueprint_value(save_from_payload(storage, payload));
}

void op_blueprint_save_text(Storage& storage, const Value& payload, std::string& out) {
    const Blueprint blueprint = save_from_payload(storage, payload);
    reserve_reply(out, blueprint);
    write_blueprint_value(out, blueprint);
}

// For a caller that has already decoded the document, which is taken by value so that it can be
// moved all the way into the save. The payload is used only for the id and the summary.
void op_blueprint_save_document_text(Storage& storage, const Value& payload, Document document,
                                     std::string& out) {
    // The document is read already; the id is still checked first.
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const std::string summary = read_optional_string(payload, "summary");
    write_saved_blueprint_reply(
        out, save_blueprint_revision(storage, blueprint_id, std::move(document), summary, false));
}

// Works on the payload alone, hence the unnamed storage. Faults in the graph are the content of
// the reply, not a failure; only a document that is missing or cannot be decoded throws.
Value op_blueprint_validate(Storage&, const Value& payload) {
    const Document document = read_blueprint_document_param(payload);
    return validation_report_to_value(validate_blueprint(document.nodes, document.connections));
}

// Plans from the document in the payload, not from a stored blueprint, so unsaved edits are taken
// into account and nothing is changed.
json::Value op_blueprint_autofix_plan(Storage&, const json::Value& payload) {
    return autofix_plan_to_value(plan_blueprint_autofix(read_blueprint_document_param(payload)));
}

// ---- changeset.* ----

json::Value op_blueprint_apply_changeset(Storage& storage, const json::Value& payload) {
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    // Decoded before the store is called, so a changeset that cannot be read leaves the blueprint
    // as it was.
    const ChangeSet changeset = read_changeset_param(payload);
    const std::string summary = read_optional_string(payload, "summary");
    return blueprint_reply_to_value(apply_changeset(storage, blueprint_id, changeset, summary));
}

json::Value op_changeset_preview(Storage& storage, const json::Value& payload) {
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const ChangeSet changeset = read_changeset_param(payload);
    return preview_changeset(storage, blueprint_id, changeset);
}

// ---- component.* ----

json::Value op_component_propose(Storage& storage, const json::Value& payload) {
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const std::string node_id = read_required_string(payload, "node_id");
    const auto found = payload.find("proposal");
    if (found == payload.end()) throw missing_spec_proposal_error();
    // A proposal that is not an object has none of the members below.
    const json::Value& given = *found;
    const auto member = [&](const char* key) -> const json::Value* {
        if (!given.is_object()) return nullptr;
        const auto it = given.find(key);
        return it == given.end() ? nullptr : &*it;
    };

    SpecProposal proposal;
    const json::Value* author = member("author");
    // An author that is missing or not a string falls back to the default without an error. An
    // author of 42 therefore gives the summary "Proposal from agente", while an empty string is
    // kept as it is.
    proposal.author = author != nullptr && author->is_string() ? author->get<std::string>() : "agente";
    const json::Value* rationale = member("rationale");
    proposal.rationale = rationale != nullptr && rationale->is_string() ? rationale->get<std::string>() : "";
    const json::Value* content = member("content");
    try {
        // Missing content is read as an empty object, so the reader decides whether that is
        // enough. Content of a wrong type is not replaced, unlike the author and rationale; it
        // goes to the reader unchanged.
        proposal.content = read_spec_content_value(content != nullptr ? *content : json::Value::object());
    } catch (const json::DecodeError& error) {
        throw invalid_content_error(error.what());
    }
    // The time is set here; a created_at in the payload is not read.
    proposal.created_at = now_millis();
    // Built before the call because the order in which arguments are evaluated is not fixed, and
    // the author could already have been moved away with the proposal.
    const std::string summary = "Proposal from " + proposal.author;
    return propose_component_spec(storage, blueprint_id, node_id, summary, std::move(proposal));
}

json::Value op_component_approve_proposal(Storage& storage, const json::Value& payload) {
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const std::string node_id = read_required_string(payload, "node_id");
    // The last argument is the only difference from the rejection below: true accepts the
    // proposal, false turns it down.
    return resolve_spec_proposal(storage, blueprint_id, node_id, true);
}

json::Value op_component_reject_proposal(Storage& storage, const json::Value& payload) {
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const std::string node_id = read_required_string(payload, "node_id");
    return resolve_spec_proposal(storage, blueprint_id, node_id, false);
}

json::Value op_component_context(Storage& storage, const json::Value& payload) {
    // The blueprint id is read first, so it is the one reported when both are missing.
    const std::string blueprint_id = read_required_string(payload, "blueprint_id");
    const std::string node_id = read_required_string(payload, "node_id");
    return build_component_context(storage, blueprint_id, node_id);
}

}  // namespace vx
