#include "domain/lib.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "domain/blueprint/blueprint.h"
#include "domain/common/given_document.h"
#include "domain/mockup/mockup.h"
#include "domain/mockup/mockup_store.h"
#include "domain/ops/ops.h"
#include "domain/ops/request_scan.h"
#include "domain/promptproject/promptproject.h"
#include "json/record.h"
#include "json/repeats.h"
#include "json/text_reader.h"

namespace vx {

Storage open_database(std::string_view path) {
    Storage storage = open_storage(path);
    migrate_mockup_documents(storage);
    return storage;
}

namespace {

auto op_named(std::string_view op) {
    return [op](std::string_view name) { return name == op; };
}

// A request {"op": <op>, "payload": {...}} read in one pass: the payload
// member `special` is handed to `read_special` at the reader, the other
// payload members go into `payload`, their repeated keys recorded in
// `repeats` when it is given, as the generic reading records them. It gives
// true only where the generic reading would give the same op and payload: "op"
// comes first (or anywhere, with `op_may_follow`, for a special member whose
// reading does not depend on the op) and names an op `takes_op` takes,
// neither "op", "payload" nor a payload member comes twice, and the whole
// text is well formed with the nesting budget spent at the same brackets as
// there (outside what `read_special` reads). Otherwise the generic reading
// answers alone, with its messages.
template <class TakesOp, class ReadSpecial>
bool read_request_of(std::string_view text, TakesOp takes_op, std::string_view special, Value& payload,
                     json::RepeatedKeys* repeats, ReadSpecial read_special, bool op_may_follow = false) {
    try {
        json::TextReader reader(text);
        if (reader.peek_blank() != '{') return false;
        reader.enter();
        reader.eat();
        bool first = true;
        bool op_seen = false;
        bool payload_seen = false;
        bool special_seen = false;
        std::string key;
        while (reader.has_next_key(first)) {
            reader.eat();
            key.assign(reader.parse_string());
            reader.parse_object_colon();
            if (key == "op") {
                // A later "op" would replace the first.
                if (op_seen || reader.peek_blank() != '"') return false;
                op_seen = true;
                reader.eat();
                if (!takes_op(reader.parse_string())) return false;
                continue;
            }
            if (!op_seen && !op_may_follow) return false;
            if (key != "payload") {
                Value ignored;
                reader.parse_value(ignored);
                continue;
            }
            if (payload_seen || reader.peek_blank() != '{') return false;
            payload_seen = true;
            reader.enter();
            reader.eat();
            payload = Value::object();
            auto& members = payload.get_ref<Value::object_t&>();
            bool first_member = true;
            while (reader.has_next_key(first_member)) {
                reader.eat();
                std::string member(reader.parse_string());
                reader.parse_object_colon();
                if (member == special) {
                    if (special_seen) return false;
                    special_seen = true;
                    read_special(reader, members, std::move(member));
                    continue;
                }
                auto [slot, inserted] = members.try_emplace(std::move(member));
                if (!inserted) return false;
                reader.record_repeats(repeats);
                reader.parse_value(slot->second);
                reader.record_repeats(nullptr);
            }
            reader.eat();
            reader.leave();
        }
        reader.eat();
        reader.leave();
        reader.end();
        return op_seen && payload_seen && special_seen;
    } catch (const json::DecodeError&) {
        return false;
    }
}

// Only allocation can throw in its implicit members.
template <class Doc>
struct DocumentRequest {  // NOLINT(bugprone-exception-escape)
    std::string op;
    Value payload;
    json::RepeatedKeys repeats;
    Doc document;
};

// An op that `takes_op` names, one that reads its payload's document before
// any other member, with that document read straight into its record by
// `read_document` (in its strict form).
template <class Doc, class TakesOp, class ReadDocument>
std::optional<DocumentRequest<Doc>> read_document_request(std::string_view text, TakesOp takes_op,
                                                          ReadDocument read_document) {
    DocumentRequest<Doc> request;
    const auto takes = [&](std::string_view name) {
        if (!takes_op(name)) return false;
        request.op = name;
        return true;
    };
    const bool read = read_request_of(text, takes, "document", request.payload, &request.repeats,
                                      [&](json::TextReader& reader, Value::object_t&, const std::string&) {
                                          read_document(reader, request.document);
                                      });
    if (!read) return std::nullopt;
    return request;
}

// blueprint.save with its document read straight into its record, in its
// strict form (which refuses whatever the generic reading might take
// differently).
std::optional<DocumentRequest<Document>> read_save_request(std::string_view text) {
    return read_document_request<Document>(text, op_named("blueprint.save"),
                                           [](json::TextReader& reader, Document& document) {
                                               json::TextSource source(reader, true);
                                               json::Codec<Document>::read(source, document);
                                           });
}

// blueprint.import with the nesting of its file counted from the blueprint
// inside it, as a save counts from its document: what a save took, its export
// file gives back, and the import of that file must take it too. Only the
// wrapper's own bracket goes uncounted, whatever the order of the request's
// members, so the one count holds for every import.
std::optional<Value> read_import_payload(std::string_view text) {
    // Where "op" follows the payload, the members before it are only looked
    // over, so a request of another op is not built as values here.
    const auto first_op_is_import = [&] {
        try {
            json::TextReader reader(text);
            if (reader.peek_blank() != '{') return false;
            reader.enter();
            reader.eat();
            bool first = true;
            while (reader.has_next_key(first)) {
                reader.eat();
                const bool op = reader.parse_string() == "op";
                reader.parse_object_colon();
                if (!op) {
                    reader.skip_value();
                    continue;
                }
                if (reader.peek_blank() != '"') return false;
                reader.eat();
                return reader.parse_string() == "blueprint.import";
            }
            return false;
        } catch (const json::DecodeError&) {
            return false;
        }
    };
    if (!first_op_is_import()) return std::nullopt;
    Value payload;
    const bool read = read_request_of(
        text, op_named("blueprint.import"), "file", payload, nullptr,
        [](json::TextReader& reader, Value::object_t& members, std::string key) {
            const bool wrapper = reader.peek_blank() == '{';
            if (wrapper) reader.leave();
            reader.parse_value(members[std::move(key)]);
            if (wrapper) reader.enter();
        },
        true);
    if (!read) return std::nullopt;
    return payload;
}

// Runs a request read by read_document_request, as the generic reading runs
// its op and payload.
template <class Doc>
void run_document_request(std::mutex& lock, Storage& storage, DocumentRequest<Doc>& request,
                          std::string& data) {
    const std::lock_guard<std::mutex> guard(lock);
    const json::RepeatedKeysScope scope(request.repeats);
    const GivenDocument<Doc> given(request.document);
    run_held(storage, data, [&] { dispatch_op_text(storage, request.op, request.payload, data); });
}

CoreError reply_too_large(const std::string& size) {
    return CoreError::invalid_argument("Respuesta demasiado grande: " + size + " bytes (m\u00e1ximo " +
                                       std::to_string(kMaxReplyBytes) + ")");
}

// Runs one op with its writes held until its reply is written: a reply past
// the limit is refused as the request would be, and what the op wrote goes
// with it, so the caller is never told of a failure that changed the store.
// The writers stop once the reply passes the limit, so a refused reply is
// never built whole; its full size is then not known.
template <class Dispatch>
void run_held(Storage& storage, std::string& data, Dispatch dispatch) {
    HeldWrites held(storage);
    try {
        const json::OutputCap cap(data, kMaxReplyBytes);
        dispatch();
    } catch (const json::OutputTooLarge& stopped) {
        held.roll_back();
        throw reply_too_large("al menos " + std::to_string(stopped.at_least()));
    }
    if (data.size() > kMaxReplyBytes) {
        held.roll_back();
        throw reply_too_large(std::to_string(data.size()));
    }
    held.commit();
}

// Steps 1-3 run before the lock, so a malformed request never waits for it.
// A long document list is refused before the request is built as values.
void run_request(std::mutex& lock, Storage& storage, std::string_view text, std::string& data) {
    if (text.size() > kMaxRequestBytes) {
        throw CoreError::invalid_argument("Solicitud demasiado grande: " + std::to_string(text.size()) +
                                          " bytes (m\u00e1ximo " + std::to_string(kMaxRequestBytes) + ")");
    }
    if (auto save = read_save_request(text)) {
        const std::lock_guard<std::mutex> guard(lock);
        const json::RepeatedKeysScope scope(save->repeats);
        run_held(storage, data,
                 [&] { dispatch_save_text(storage, save->payload, std::move(save->document), data); });
        return;
    }
    if (auto payload = read_import_payload(text)) {
        const std::lock_guard<std::mutex> guard(lock);
        run_held(storage, data, [&] { dispatch_op_text(storage, "blueprint.import", *payload, data); });
        return;
    }
    refuse_long_document_list(text);
    // A document read straight from the text is given to its op: the refusal
    // above has looked the text over for long lists, so it is within them. A
    // text that does not spell an area's prefix names none of its ops but
    // through escapes, which the generic reading takes.
    if (text.find(kDocumentScanPrefix) != std::string_view::npos) {
        if (auto request = read_document_request<PromptProject>(text, reads_prompt_project_first,
                                                                read_prompt_project_request_text)) {
            run_document_request(lock, storage, *request, data);
            return;
        }
    }
    if (text.find("mockup.") != std::string_view::npos) {
        if (auto request =
                read_document_request<MockupDoc>(text, reads_mockup_first, read_mockup_request_text)) {
            run_document_request(lock, storage, *request, data);
            return;
        }
    }

    // Repeated keys are kept as the later value and recorded, for the readers
    // that refuse them.
    json::RepeatedKeys repeats;
    Value request;
    try {
        request = json::parse_text(text, {.repeated_keys = &repeats});
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument(std::string("JSON de solicitud inválido: ") + error.what());
    }
    const auto op = request.is_object() ? request.find("op") : request.end();
    if (op == request.end() || !op->is_string()) throw CoreError::invalid_argument("Falta el campo 'op'");
    const std::string op_name = op->get<std::string>();

    const auto found = request.find("payload");
    const Value payload = found != request.end() ? std::move(*found) : Value::object();

    const std::lock_guard<std::mutex> guard(lock);
    const json::RepeatedKeysScope scope(repeats);
    run_held(storage, data, [&] { dispatch_op_text(storage, op_name, payload, data); });
}

}  // namespace

std::string execute_request(std::mutex& lock, Storage& storage, std::string_view request) {
    // The envelope's members in key order, "data" before "ok", as the sorted
    // writer lays out {"ok": true, "data": ...}.
    std::string reply = "{\"data\":";
    try {
        run_request(lock, storage, request, reply);
    } catch (const CoreError& error) {
        Value failure = Value::object();
        failure["ok"] = false;
        failure["error"] = error_to_value(error);
        return json::write_compact_sorted(failure);
    }
    reply += ",\"ok\":true}";
    return reply;
}

}  // namespace vx
