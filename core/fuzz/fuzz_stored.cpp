// libFuzzer target over the readers of stored text: a blueprint revision
// snapshot, a node's spec column and a proposal's change set, each as a
// damaged or hand-edited database would hold it. What reads must write back
// to a text that reads as the same record. The reply written straight from a
// spec or free-object column must be the full reading's reply, byte for byte,
// whenever it is written at all; the text as the core rewrites it is tried too.
// Each text is read once per reader: the checks share the readings.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

using vx::json::Value;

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

// The record a reader makes of `text`, or nothing when the text does not read.
template <class Read>
auto reading(std::string_view text, Read read) -> std::optional<decltype(read(text))> {
    try {
        return read(text);
    } catch (const vx::json::DecodeError&) {
        return std::nullopt;
    }
}

// As the store reads a free object column: one object, blanks around it.
Value read_object_column(std::string_view text) {
    vx::json::TextReader reader(text);
    vx::json::TextSource source(reader);
    Value value;
    vx::json::ObjectCodec::read(source, value);
    reader.end();
    return value;
}

void same_spec_reply(std::string_view text, const std::optional<vx::ComponentSpec>& spec) {
    std::string direct;
    if (!vx::write_spec_column_reply(text, direct)) return;
    if (!spec) __builtin_trap();
    std::string full;
    vx::json::write_sorted(full, *spec);
    if (full != direct) __builtin_trap();
}

void same_object_reply(std::string_view text, const std::optional<Value>& value) {
    std::string direct;
    if (!vx::write_object_column_reply(text, direct)) return;
    if (!value) __builtin_trap();
    std::string full;
    vx::json::write_compact_sorted(full, *value);
    if (full != direct) __builtin_trap();
}

// A spec column writes back to a text that reads as the same spec; the direct
// reply is checked on the text and on that rewritten text.
void spec_column(std::string_view text) {
    const std::optional<vx::ComponentSpec> spec = reading(text, vx::read_component_spec_column);
    same_spec_reply(text, spec);
    if (!spec) return;
    const std::string rewritten = vx::write_component_spec(*spec);
    const vx::ComponentSpec again = vx::read_component_spec_column(rewritten);
    if (!(again == *spec)) __builtin_trap();
    same_spec_reply(rewritten, again);
}

// The direct reply of a free object column, on the text and on the text as
// the core rewrites it.
void object_column(std::string_view text) {
    const std::optional<Value> value = reading(text, read_object_column);
    same_object_reply(text, value);
    if (!value) return;
    const std::string rewritten = vx::json::write_compact_sorted(*value);
    same_object_reply(rewritten, reading(rewritten, read_object_column));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    round_trip<vx::Blueprint>(text, vx::read_blueprint_snapshot,
                              [](const vx::Blueprint& b) { return vx::write_blueprint_document(b); });
    round_trip<vx::ChangeSet>(text, vx::read_changeset_text, vx::write_changeset_text);
    spec_column(text);
    object_column(text);
    return 0;
}
