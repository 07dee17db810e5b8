// The pseudocode simulator: the state of one run, statement execution within
// step and call-depth limits, and the simulate op with its reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/pseudocode/expression.h"
#include "domain/pseudocode/program.h"
#include "json/json.h"

namespace vx {

// Trace details are cut to this many bytes, so that a long run over large
// values keeps a reply of bounded size.
inline constexpr std::size_t max_trace_detail_bytes = 512;
// Bodies of blocks and calls run by recursion: their combined nesting is
// bounded so that a deeply nested program at the deepest call depth cannot
// exhaust the stack of the caller's thread.
inline constexpr std::size_t max_body_nesting = 256;

struct RunLimits {
    std::uint64_t max_steps = 20000;
    std::uint8_t max_depth = 16;
};

struct ProcessDef {
    TextList params;
    // Points into the program being run, which outlives the run.
    const StatementList* body = nullptr;
};

struct TraceEntry {
    std::string path;
    std::string op;
    std::string detail;
};

struct RunState {
    std::vector<TraceEntry> trace;
    std::vector<json::Value> errors;  // {"code", "message", ...}
    Variables variables;
    Variables inputs;
    DataStores data;
    std::map<std::string, ProcessDef, std::less<>> processes;  // by lower-cased name
    std::set<std::string, std::less<>> visited;
    RunLimits limits;
    std::uint64_t steps = 0;
    bool truncated = false;
    std::size_t body_nesting = 0;  // statement lists being run, one inside the other
};

struct Flow {
    enum class Kind { Normal, Return, Raise, Stop };
    Kind kind = Kind::Normal;
    SimValue value;       // Return
    std::string message;  // Raise
    OptionalText code;    // Raise
};

// Counts one step; within the limit it marks the path and traces the statement,
// past it it records E_LIMIT and returns false.
bool record_step(RunState& run, std::string path, std::string_view op, std::string detail);

Flow run_statements(RunState& run, const StatementList& statements, std::string_view prefix,
                    std::uint8_t depth);

// Statements counted recursively through every body.
std::size_t count_statements(const StatementList& statements);

SimValue::List values_from_json_list(const json::Value& values);

// Runs the program value on the scenario; the limits are already capped.
// Throws CoreError (invalid_argument) when the value is not a program.
json::Value simulate_pseudocode(const json::Value& program, const json::Value& inputs,
                                const json::Value& data, std::uint64_t max_steps, std::uint8_t max_depth);

// The same on a program already read.
json::Value simulate_program(const Program& program, const json::Value& inputs, const json::Value& data,
                             std::uint64_t max_steps, std::uint8_t max_depth);

}  // namespace vx
