// libFuzzer target over the pseudocode parser: any text parses to a program
// or to a bounded list of line-numbered errors, and a program renders in both
// keyword languages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "domain/pseudocode/pseudocode.h"
#include "domain/pseudocode/pseudocode_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vx::ParseOutcome outcome = vx::parse_pseudocode(text);
    // The listed errors and the one entry counting the rest.
    if (outcome.errors.size() > vx::max_reported_errors + 1) __builtin_trap();
    if (outcome.errors.empty()) {
        vx::render_pseudocode(outcome.statements, "es");
        vx::render_pseudocode(outcome.statements, "en");
    }
    return 0;
}
