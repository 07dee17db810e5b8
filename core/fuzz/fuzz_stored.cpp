// libFuzzer target over the readers of stored text: a blueprint revision
// snapshot, a node's spec column and a proposal's change set, each as a
// damaged or hand-edited database would hold it. What reads must write back
// to a text that reads as the same record. The reply written straight from a
// spec or free-object column must be the full reading's reply, byte for byte,
// whenever it is written at all; the text as the core rewrites it is tried too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/changeset.h"
#include "domain/blueprint/spec.h"
#include "domain/blueprint/stored_reply.h"
#include "json/json.h"
#include "json/object.h"
#include "json/source.h"
#include "json/text_reader.h"

namespace {

template <class Record, class Read, class Write>
void round_trip(std::string_view text, Read read, Write write) {
    Record first;
    try {
        first = read(text);
    } catch (const vx::json::DecodeError&) {
        return;
    }
    if (!(read(write(first)) == first)) __builtin_trap();
}

void same_spec_reply(std::string_view text) {
    std::string direct;
    if (!vx::write_spec_column_reply(text, direct)) return;
    std::string full;
    try {
        vx::json::write_sorted(full, vx::read_component_spec_column(text));
    } catch (const vx::json::DecodeError&) {
        __builtin_trap();
    }
    if (full != direct) __builtin_trap();
}

// As the store reads a free object column: one object, blanks around it.
vx::json::Value read_object_column(std::string_view text) {
    vx::json::TextReader reader(text);
    vx::json::TextSource source(reader);
    vx::json::Value value;
    vx::json::ObjectCodec::read(source, value);
    reader.end();
    return value;
}

void same_object_reply(std::string_view text) {
    std::string direct;
    if (!vx::write_object_column_reply(text, direct)) return;
    std::string full;
    try {
        vx::json::write_compact_sorted(full, read_object_column(text));
    } catch (const vx::json::DecodeError&) {
        __builtin_trap();
    }
    if (full != direct) __builtin_trap();
}

void direct_replies(std::string_view text) {
    same_spec_reply(text);
    same_object_reply(text);
    try {
        same_spec_reply(vx::write_component_spec(vx::read_component_spec_column(text)));
    } catch (const vx::json::DecodeError&) {
    }
    try {
        same_object_reply(vx::json::write_compact_sorted(read_object_column(text)));
    } catch (const vx::json::DecodeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    round_trip<vx::Blueprint>(text, vx::read_blueprint_snapshot,
                              [](const vx::Blueprint& b) { return vx::write_blueprint_document(b); });
    round_trip<vx::ComponentSpec>(text, vx::read_component_spec_column,
                                  [](const vx::ComponentSpec& s) { return vx::write_component_spec(s); });
    round_trip<vx::ChangeSet>(text, vx::read_changeset_text, vx::write_changeset_text);
    direct_replies(text);
    return 0;
}
