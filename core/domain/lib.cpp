#include "domain/lib.h"

#include <mutex>
#include <optional>
#include <utility>

#include "domain/blueprint.h"
#include "domain/ops.h"
#include "ffi/handle.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx {

const char* severity_text(IssueSeverity severity) noexcept {
    return severity == IssueSeverity::Warning ? "warning" : "error";
}

ValidationIssue blueprint_error_issue(std::string_view code, std::string_view message) {
    return ValidationIssue{std::string(code), std::string(message), IssueSeverity::Error, std::nullopt,
                           std::nullopt};
}

ValidationIssue blueprint_warning_issue(std::string_view code, std::string_view message) {
    return ValidationIssue{std::string(code), std::string(message), IssueSeverity::Warning, std::nullopt,
                           std::nullopt};
}

namespace {

Value optional_text_value(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value(nullptr);
}

}  // namespace

Value validation_issue_to_value(const ValidationIssue& issue) {
    Value value = Value::object();
    value["code"] = issue.code;
    value["message"] = issue.message;
    value["severity"] = severity_text(issue.severity);
    value["node_id"] = optional_text_value(issue.node_id);
    value["connection_id"] = optional_text_value(issue.connection_id);
    return value;
}

Value validation_issues_to_value(const std::vector<ValidationIssue>& issues) {
    Value list = Value::array();
    for (const ValidationIssue& issue : issues)
        list.push_back(validation_issue_to_value(issue));
    return list;
}

MockupIssue mockup_issue(std::string_view code, std::string message, std::string_view component_id) {
    return MockupIssue{std::string(code), std::move(message), IssueSeverity::Error,
                       std::string(component_id)};
}

MockupIssue mockup_error_issue(std::string_view code, std::string_view message,
                               std::optional<std::string_view> component_id) {
    return MockupIssue{std::string(code), std::string(message), IssueSeverity::Error,
                       component_id ? std::optional<std::string>(std::string(*component_id)) : std::nullopt};
}

MockupIssue mockup_warning_issue(std::string_view code, std::string message, std::string_view component_id) {
    return MockupIssue{std::string(code), std::move(message), IssueSeverity::Warning,
                       std::string(component_id)};
}

const char* error_code(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::NoSuchOp:
        return "unknown_op";
    case ErrorKind::InvalidArgument:
    case ErrorKind::SerializationError:
        return "invalid_argument";
    case ErrorKind::NotFound:
        return "not_found";
    case ErrorKind::AlreadyExists:
        return "already_exists";
    case ErrorKind::ValidationFailed:
        return "validation_failed";
    case ErrorKind::UnsupportedSchema:
        return "unsupported_schema";
    case ErrorKind::StorageError:
        return "storage_error";
    case ErrorKind::Internal:
        return "internal";
    }
    return "internal";
}

namespace {

std::string display_of(ErrorKind kind, const std::string& text, std::int64_t version) {
    switch (kind) {
    case ErrorKind::NoSuchOp:
        return "Unknown operation: " + text;
    case ErrorKind::ValidationFailed:
        return "The Blueprint failed structural validation";
    case ErrorKind::UnsupportedSchema:
        return "Unsupported schema version: " + std::to_string(version);
    case ErrorKind::StorageError:
        return "Storage error: " + text;
    case ErrorKind::SerializationError:
        return "Serialization error: " + text;
    default:
        return text;
    }
}

}  // namespace

CoreError::CoreError(ErrorKind kind, std::string text) : CoreError(kind, std::move(text), {}, 0) {}

CoreError::CoreError(ErrorKind kind, std::string text, std::vector<ValidationIssue> issues,
                     std::int64_t version)
    : kind_(kind), text_(std::move(text)), issues_(std::move(issues)), version_(version) {
    display_ = display_of(kind_, text_, version_);
}

CoreError CoreError::no_such_op(std::string_view op) {
    return CoreError(ErrorKind::NoSuchOp, std::string(op));
}
CoreError CoreError::invalid_argument(std::string message) {
    return CoreError(ErrorKind::InvalidArgument, std::move(message));
}
CoreError CoreError::not_found(std::string message) {
    return CoreError(ErrorKind::NotFound, std::move(message));
}
CoreError CoreError::already_exists(std::string message) {
    return CoreError(ErrorKind::AlreadyExists, std::move(message));
}
CoreError CoreError::validation_failed(std::vector<ValidationIssue> issues) {
    return CoreError(ErrorKind::ValidationFailed, std::string(), std::move(issues), 0);
}
CoreError CoreError::unsupported_schema(std::int64_t version) {
    return CoreError(ErrorKind::UnsupportedSchema, std::string(), {}, version);
}
CoreError CoreError::storage(std::string description) {
    return CoreError(ErrorKind::StorageError, std::move(description));
}
CoreError CoreError::serialization(std::string description) {
    return CoreError(ErrorKind::SerializationError, std::move(description));
}
CoreError CoreError::internal(std::string message) {
    return CoreError(ErrorKind::Internal, std::move(message));
}

std::string core_error_display(const CoreError& error) {
    return error.what();
}

Value error_to_value(const CoreError& error) {
    Value value = Value::object();
    value["code"] = error_code(error.kind());
    value["message"] = core_error_display(error);
    if (error.kind() == ErrorKind::ValidationFailed)
        value["issues"] = validation_issues_to_value(error.issues());
    return value;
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
void run_request(CoreHandle& handle, std::string_view text, std::string& data) {
    if (auto save = read_save_request(text)) {
        const std::lock_guard<std::mutex> guard(handle.lock);
        dispatch_save_text(handle.storage, save->payload, std::move(save->document), data);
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

    const std::lock_guard<std::mutex> guard(handle.lock);
    dispatch_op_text(handle.storage, op_name, payload, data);
}

}  // namespace

std::string execute_request(CoreHandle& handle, std::string_view request) {
    // The envelope's members in key order, "data" before "ok", as the sorted
    // writer lays out {"ok": true, "data": ...}.
    std::string reply = "{\"data\":";
    try {
        run_request(handle, request, reply);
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
