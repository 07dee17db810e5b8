/*
 * Turns the JSON payloads of the parse, render and simulate ops into calls on the parser, the
 * renderer and the simulator, and shapes the replies. Parsing has two routes to one reply, one
 * building a JSON value and one appending text, so a change to the reply's shape must be made in
 * both. Parse errors are part of a normal reply, while an unusable payload is refused by throwing.
 * The functions with a Storage parameter only forward the payload, and nothing is kept between
 * calls.
 */
#include "domain/pseudocode/pseudocode_ops.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "domain/common/payload.h"
#include "domain/pseudocode/program.h"
#include "domain/pseudocode/pseudocode.h"
#include "domain/pseudocode/pseudocode_parser.h"
#include "domain/pseudocode/runtime.h"

namespace vx {

namespace {

constexpr std::uint64_t steps_cap = 200000;
constexpr std::uint64_t default_steps = 20000;
constexpr std::uint64_t depth_cap = 64;
constexpr std::uint64_t default_depth = 16;

// Reads an optional count and clamps it to `cap` without refusing the payload. With the step
// constants, 500000 gives 200000 and 0 stays 0, while -3, 1.5, a text or an absent member gives
// the fallback 20000.
std::uint64_t bounded_count(const json::Value& payload, std::string_view key, std::uint64_t cap,
                            std::uint64_t fallback) {
    auto member = payload.find(key);
    if (member == payload.end()) return fallback;
    if (member->is_number_unsigned()) return std::min(member->get<std::uint64_t>(), cap);
    // A non-negative number may also be held as signed. The sign is tested before the cast,
    // because a negative value would wrap to a huge one and come out as the cap.
    if (member->is_number_integer() && member->get<std::int64_t>() >= 0) {
        return std::min(static_cast<std::uint64_t>(member->get<std::int64_t>()), cap);
    }
    return fallback;
}

}  // namespace

json::Value pseudocode_parse_op(const json::Value& payload) {
    auto outcome = parse_pseudocode_op(read_required_string(payload, "text"));
    json::Value reply = json::Value::object();
    if (auto* program = std::get_if<json::Value>(&outcome)) {
        reply["ok"] = true;
        reply["program"] = std::move(*program);
        reply["errors"] = json::Value::array();
    } else {
        reply["ok"] = false;
        reply["program"] = nullptr;
        reply["errors"] = parse_result_to_value(std::get<std::vector<ParseError>>(outcome));
    }
    return reply;
}

void pseudocode_parse_op_text(const json::Value& payload, std::string& out) {
    const Value* text = find_member(payload, "text");
    if (text == nullptr || !text->is_string()) {
        read_required_string(payload, "text");  // refuses it with the reader's own message
        return;
    }
    // A program many times the size of its text is written from its records,
    // with no value built, so a reply past the cap stops early.
    const ParseOutcome outcome = parse_pseudocode(text->get_ref<const std::string&>());
    // The literals spell the keys in sorted order, errors, ok, program, to agree with the sorted
    // writers used for the nested parts.
    if (!outcome.errors.empty()) {
        out += R"({"errors":)";
        json::write_compact_sorted(out, parse_result_to_value(outcome.errors));
        out += R"(,"ok":false,"program":null})";
        return;
    }
    out += R"({"errors":[],"ok":true,"program":{"statements":)";
    json::write_sorted(out, outcome.statements);
    out += "}}";
}

json::Value pseudocode_render_op(const json::Value& payload) {
    const bool is_object = payload.is_object();
    auto program_member = is_object ? payload.find("program") : payload.end();
    Program program;
    // An absent program is read as an empty object, and a decoding failure is rethrown as the op's
    // own invalid-program error with the decoder's message inside.
    try {
        program = read_statement_list_value(
            is_object && program_member != payload.end() ? *program_member : json::Value::object());
    } catch (const json::DecodeError& error) {
        throw invalid_program_error(error.what());
    }
    std::string locale = "en";
    if (is_object) {
        if (auto member = payload.find("locale"); member != payload.end() && member->is_string()) {
            locale = member->get<std::string>();
        }
    }
    json::Value reply = json::Value::object();
    reply["text"] = render_pseudocode(program.statements, locale);
    return reply;
}

// The program is the one required member. Absent inputs or data become empty objects, and the two
// limits are clamped before the simulation starts.
json::Value pseudocode_simulate_op(const json::Value& payload) {
    if (!payload.is_object() || !payload.contains("program")) throw missing_program_error();
    auto member_or_empty = [&](std::string_view key) {
        auto found = payload.find(key);
        return found == payload.end() ? json::Value::object() : *found;
    };
    std::uint64_t max_steps = bounded_count(payload, "max_steps", steps_cap, default_steps);
    // The narrowing loses nothing, since the clamped value is at most 64. Raising depth_cap above
    // 255 would make it wrap.
    auto max_depth = static_cast<std::uint8_t>(bounded_count(payload, "max_depth", depth_cap, default_depth));
    return simulate_pseudocode(payload.at("program"), member_or_empty("inputs"), member_or_empty("data"),
                               max_steps, max_depth);
}

Value op_pseudocode_parse(Storage&, const Value& payload) {
    return pseudocode_parse_op(payload);
}
void op_pseudocode_parse_text(Storage&, const Value& payload, std::string& out) {
    pseudocode_parse_op_text(payload, out);
}
Value op_pseudocode_render(Storage&, const Value& payload) {
    return pseudocode_render_op(payload);
}
Value op_pseudocode_simulate(Storage&, const Value& payload) {
    return pseudocode_simulate_op(payload);
}

}  // namespace vx
