/*
 * Converts mockup documents between typed structs, JSON values and text, leaving the field rules
 * to the codecs and records. The stored-text pair also turns JSON errors into CoreError, while the
 * payload and request readers let DecodeError through.
 */
#include "domain/mockup/mockup.h"

#include <utility>

#include "domain/common/error.h"

namespace vx {

MockupDoc mockup_doc_from_value(const json::Value& value) {
    return json::from_value<MockupDoc>(value);
}

void read_mockup_request_text(json::TextReader& reader, MockupDoc& out) {
    json::TextSource source(reader, true);
    json::Codec<MockupDoc>::read(source, out);
}

MockupDoc mockup_doc_from_json(std::string_view text) {
    try {
        return json::from_text<MockupDoc>(text);
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument(std::string("corrupt mockup document: ") + error.what());
    }
}

std::string mockup_doc_to_json(const MockupDoc& doc) {
    std::string out;
    try {
        // A NaN or infinity throws here; the partly written text is local and is dropped, so no
        // caller receives half a document.
        json::write_compact(out, doc, json::NonFinite::Refuse);
    } catch (const json::EncodeError& error) {
        throw CoreError::invalid_argument(std::string("invalid mockup document: ") + error.what());
    }
    return out;
}

void write_visual_node_json(const VisualNode& node, json::TextWriter& writer) {
    json::Codec<VisualNode>::write(writer, node);
}

json::Value visual_node_to_value(const VisualNode& node) {
    return json::to_value(node);
}

json::Value resolved_mockup_to_value(const MockupDoc& doc) {
    return json::to_value(doc);
}

void write_resolved_mockup(std::string& out, const MockupDoc& doc) {
    json::write_sorted(out, doc);
}

}  // namespace vx
