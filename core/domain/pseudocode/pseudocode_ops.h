// The op bindings of the pseudocode area: pseudocode.parse, .render and
// .simulate, each with the reading of its payload.
#pragma once

#include <string>

#include "domain/store/storage.h"
#include "json/json.h"

namespace vx {

// Op pseudocode.parse: payload "text" (required text); replies {"errors", "ok",
// "program"}. Throws CoreError.
json::Value pseudocode_parse_op(const json::Value& payload);
// The same reply appended to `out` as its text, written straight from the
// parsed records.
void pseudocode_parse_op_text(const json::Value& payload, std::string& out);
// Op pseudocode.render: payload "program" (an empty object when absent) and
// "locale" ("en" unless a text); replies {"text"}. Throws CoreError.
json::Value pseudocode_render_op(const json::Value& payload);
// Op pseudocode.simulate: payload defaults and caps, then simulate_pseudocode.
json::Value pseudocode_simulate_op(const json::Value& payload);

json::Value op_pseudocode_parse(Storage& storage, const json::Value& payload);
void op_pseudocode_parse_text(Storage& storage, const json::Value& payload, std::string& out);
json::Value op_pseudocode_render(Storage& storage, const json::Value& payload);
json::Value op_pseudocode_simulate(Storage& storage, const json::Value& payload);

}  // namespace vx
