// libFuzzer target over the reader of stored mockup documents: any text is
// read or refused with the corrupt-document error; what reads is written back
// byte-stably, reads the same from a payload and from a request's text,
// validates and lays out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/common/error.h"
#include "domain/mockup/mockup.h"
#include "domain/mockup/mockup_layout.h"
#include "domain/mockup/mockup_validation.h"
#include "json/json.h"
#include "json/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vx::MockupDoc doc;
    try {
        doc = vx::mockup_doc_from_json(text);
    } catch (const vx::CoreError& error) {
        if (error.kind() != vx::ErrorKind::InvalidArgument) __builtin_trap();
        return 0;
    }
    // The stored form is a fixed point of reading and writing.
    const std::string compact = vx::mockup_doc_to_json(doc);
    const vx::MockupDoc again = vx::mockup_doc_from_json(compact);
    if (!(again == doc) || vx::mockup_doc_to_json(again) != compact) __builtin_trap();

    // A payload of the same text reads the same record, where the request
    // parse takes it (it spends nesting on members the stored reader skips).
    vx::json::Value value;
    try {
        value = vx::json::parse_text(text);
    } catch (const vx::json::DecodeError&) {
        value = nullptr;
    }
    if (!value.is_null() && !(vx::mockup_doc_from_value(value) == doc)) __builtin_trap();

    // The request form of the reader takes only what the parse takes, and
    // reads it as the payload reading does.
    vx::MockupDoc direct;
    try {
        vx::json::TextReader reader(text);
        vx::read_mockup_request_text(reader, direct);
        reader.end();
        if (value.is_null() || !(direct == doc)) __builtin_trap();
    } catch (const vx::json::DecodeError&) {
    }

    vx::validate_mockup(doc, {"n-1"});
    vx::resolve_document_layout(doc);
    std::string reply;
    vx::write_resolved_mockup(reply, doc);
    return 0;
}
