// libFuzzer target over the readers of stored text: a blueprint revision
// snapshot, a node's spec column and a proposal's change set, each as a
// damaged or hand-edited database would hold it. What reads must write back
// to a text that reads as the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/changeset.h"
#include "domain/blueprint/spec.h"
#include "json/json.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    round_trip<vx::Blueprint>(text, vx::read_blueprint_snapshot,
                              [](const vx::Blueprint& b) { return vx::write_blueprint_document(b); });
    round_trip<vx::ComponentSpec>(text, vx::read_component_spec_column,
                                  [](const vx::ComponentSpec& s) { return vx::write_component_spec(s); });
    round_trip<vx::ChangeSet>(text, vx::read_changeset_text, vx::write_changeset_text);
    return 0;
}
