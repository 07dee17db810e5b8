#include "domain/ops/request_scan.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "domain/ops/ops.h"
#include "domain/promptproject/promptproject_ops.h"
#include "json/text_reader.h"

namespace vx {

namespace {

using Found = std::optional<std::size_t>;

// One value read as parse_value reads it, nesting budget included, giving the
// length of the long list the document check would meet first: it looks at a
// value before what it holds, and at the last item (the greatest key of an
// object) first.
Found scan_value(json::TextReader& reader, std::size_t limit) {
    const int c = reader.peek_blank();
    if (c == '"') {
        // Judged as the parse judges it, with nothing kept.
        reader.eat();
        reader.parse_string();
        return std::nullopt;
    }
    if (c != '[' && c != '{') {
        // Read as the parse reads it: skipping takes numbers it refuses.
        json::Value scalar;
        reader.parse_value(scalar);
        return std::nullopt;
    }
    reader.enter();
    reader.eat();
    Found found;
    bool first = true;
    if (c == '[') {
        std::size_t items = 0;
        while (reader.has_next_element(first)) {
            ++items;
            if (Found inner = scan_value(reader, limit)) found = inner;
        }
        if (items > limit) found = items;
    } else {
        // Only members that hold a long list are kept; a repeated key keeps
        // its later value, as the parse does.
        std::map<std::string, std::size_t> holding;
        while (reader.has_next_key(first)) {
            reader.eat();
            std::string key(reader.parse_string());
            reader.parse_object_colon();
            if (Found inner = scan_value(reader, limit)) {
                holding[std::move(key)] = *inner;
            } else {
                holding.erase(key);
            }
        }
        if (!holding.empty()) found = holding.rbegin()->second;
    }
    reader.eat();
    reader.leave();
    return found;
}

// What the payload's members say, each from its last occurrence.
struct PayloadScan {
    bool object = false;
    bool has_id = false;
    Found document;
};

PayloadScan scan_payload(json::TextReader& reader, std::size_t limit) {
    PayloadScan scan;
    if (reader.peek_blank() != '{') {
        scan_value(reader, limit);
        return scan;
    }
    scan.object = true;
    reader.enter();
    reader.eat();
    bool first = true;
    while (reader.has_next_key(first)) {
        reader.eat();
        const std::string key(reader.parse_string());
        reader.parse_object_colon();
        if (key == "document") {
            scan.document = scan_value(reader, limit);
        } else if (key == "prompt_project_id") {
            scan.has_id = reader.peek_blank() == '"';
            scan_value(reader, limit);
        } else {
            scan_value(reader, limit);
        }
    }
    reader.eat();
    reader.leave();
    return scan;
}

}  // namespace

bool reads_document_first(std::string_view op, bool id_is_text) {
    const OpEntry* entry = find_op_entry(op);
    if (entry == nullptr) return false;
    switch (entry->document_scan) {
    case DocumentScan::always:
        return true;
    case DocumentScan::when_id_is_text:
        return id_is_text;
    case DocumentScan::none:
        break;
    }
    return false;
}

std::optional<std::size_t> long_document_list(std::string_view request, std::size_t limit) {
    std::optional<std::string> op;
    PayloadScan payload;
    try {
        json::TextReader reader(request);
        if (reader.peek_blank() != '{') return std::nullopt;
        reader.enter();
        reader.eat();
        bool first = true;
        while (reader.has_next_key(first)) {
            reader.eat();
            const std::string key(reader.parse_string());
            reader.parse_object_colon();
            if (key == "op") {
                op.reset();
                if (reader.peek_blank() == '"') {
                    reader.eat();
                    op.emplace(reader.parse_string());
                } else {
                    scan_value(reader, limit);
                }
            } else if (key == "payload") {
                payload = scan_payload(reader, limit);
            } else {
                scan_value(reader, limit);
            }
        }
        reader.eat();
        reader.leave();
        reader.end();
    } catch (const json::DecodeError&) {
        // The full reading gives its own message.
        return std::nullopt;
    }
    if (!op || !payload.object || !reads_document_first(*op, payload.has_id)) return std::nullopt;
    return payload.document;
}

void refuse_long_document_list(std::string_view request) {
    // A list past the limit takes two bytes an item at the least, and a
    // comma between each two of its items.
    if (request.size() < 2 * kMaxDocumentListItems + 1) return;
    if (static_cast<std::size_t>(std::ranges::count(request, ',')) < kMaxDocumentListItems) return;
    // Only an op of one area has a document scan, and a text that neither
    // spells that prefix nor holds a \u escape (which could spell it) names
    // none: a large mockup or blueprint is not walked for nothing.
    if (request.find(kDocumentScanPrefix) == std::string_view::npos &&
        request.find("\\u") == std::string_view::npos)
        return;
    if (const auto items = long_document_list(request, kMaxDocumentListItems))
        throw long_document_list_error(*items);
}

}  // namespace vx
