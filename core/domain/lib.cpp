#include "domain/lib.h"

#include <mutex>
#include <optional>
#include <utility>

#include "domain/blueprint/blueprint.h"
#include "domain/mockup/mockup_store.h"
#include "domain/ops/ops.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx {

Storage open_database(std::string_view path) {
    Storage storage = open_storage(path);
    migrate_mockup_documents(storage);
    return storage;
}

namespace {

struct SaveRequest {
    Value payload;
    Document document;
};

// blueprint.save read in one pass: the document straight into its record, the
// other payload members into a value. It gives a request only where the
// generic reading would give the same op, payload and document: "op" comes
// first and names blueprint.save, neither "op", "payload" nor a payload member
// comes twice, the document reads in its strict form (which refuses whatever
// the generic reading might take differently), and the whole text is well
// formed with the nesting budget spent at the same brackets. Otherwise the
// generic reading answers alone, with its messages.
std::optional<SaveRequest> read_save_request(std::string_view text) {
    try {
        json::TextReader reader(text);
        if (reader.peek_blank() != '{') return std::nullopt;
        reader.enter();
        reader.eat();
        bool first = true;
        if (!reader.has_next_key(first)) return std::nullopt;
        reader.eat();
        if (reader.parse_string() != "op") return std::nullopt;
        reader.parse_object_colon();
        if (reader.peek_blank() != '"') return std::nullopt;
        reader.eat();
        if (reader.parse_string() != "blueprint.save") return std::nullopt;

        SaveRequest request;
        bool payload_seen = false;
        bool document_seen = false;
        std::string key;
        while (reader.has_next_key(first)) {
            reader.eat();
            key.assign(reader.parse_string());
            reader.parse_object_colon();
            // A later "op" would replace the first.
            if (key == "op") return std::nullopt;
            if (key != "payload") {
                Value ignored;
                reader.parse_value(ignored);
                continue;
            }
            if (payload_seen || reader.peek_blank() != '{') return std::nullopt;
            payload_seen = true;
            reader.enter();
            reader.eat();
            request.payload = Value::object();
            auto& members = request.payload.get_ref<Value::object_t&>();
            bool first_member = true;
            while (reader.has_next_key(first_member)) {
                reader.eat();
                std::string member(reader.parse_string());
                reader.parse_object_colon();
                if (member == "document") {
                    if (document_seen) return std::nullopt;
                    document_seen = true;
                    json::TextSource source(reader, true);
                    json::Codec<Document>::read(source, request.document);
                    continue;
                }
                auto [slot, inserted] = members.try_emplace(std::move(member));
                if (!inserted) return std::nullopt;
                reader.parse_value(slot->second);
            }
            reader.eat();
            reader.leave();
        }
        reader.eat();
        reader.leave();
        reader.end();
        if (!payload_seen || !document_seen) return std::nullopt;
        return request;
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// Steps 1-3 run before the lock, so a malformed request never waits for it.
void run_request(std::mutex& lock, Storage& storage, std::string_view text, std::string& data) {
    if (auto save = read_save_request(text)) {
        const std::lock_guard<std::mutex> guard(lock);
        dispatch_save_text(storage, save->payload, std::move(save->document), data);
        return;
    }

    Value request;
    try {
        request = json::parse_text(text);
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument(std::string("JSON de solicitud inválido: ") + error.what());
    }
    const auto op = request.is_object() ? request.find("op") : request.end();
    if (op == request.end() || !op->is_string()) throw CoreError::invalid_argument("Falta el campo 'op'");
    const std::string op_name = op->get<std::string>();

    const auto found = request.find("payload");
    const Value payload = found != request.end() ? std::move(*found) : Value::object();

    const std::lock_guard<std::mutex> guard(lock);
    dispatch_op_text(storage, op_name, payload, data);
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
