// Wire enums of blueprint nodes and connections.
#pragma once

#include "common/wire_enum.h"

namespace vx::app {

// Scoped, so it never converts to VisualKind by itself; that keeps the two isContainer overloads
// of this namespace apart.
enum class NodeKind {
    application,
    system,
    subsystem,
    module,
    component,
    screen,
    process,
    operation,
    decision,
    input,
    output,
    data,
};

enum class ConnectionKind { flow, dataFlow, dependency };

// Each row pairs an enumerator with its two spellings, which are the same for every node kind.
template <>
struct WireEnumTraits<NodeKind> {
    static constexpr const char* typeName = "NodeKind";
    // A new enumerator needs a row here and a higher count: with 12 left as it is, a thirteenth
    // row does not compile.
    static constexpr std::array<WireEntry<NodeKind>, 12> entries{{
        {NodeKind::application, "application", "application"},
        {NodeKind::system, "system", "system"},
        {NodeKind::subsystem, "subsystem", "subsystem"},
        {NodeKind::module, "module", "module"},
        {NodeKind::component, "component", "component"},
        {NodeKind::screen, "screen", "screen"},
        {NodeKind::process, "process", "process"},
        {NodeKind::operation, "operation", "operation"},
        {NodeKind::decision, "decision", "decision"},
        {NodeKind::input, "input", "input"},
        {NodeKind::output, "output", "output"},
        {NodeKind::data, "data", "data"},
    }};
    // Never returns. It keeps the enum as return type, the same shape as the VisualKind version,
    // which does return a value.
    [[noreturn]] static NodeKind unknown(const QString& text);
};

template <>
struct WireEnumTraits<ConnectionKind> {
    static constexpr const char* typeName = "ConnectionKind";
    // Only dataFlow has two different spellings: "dataFlow" and the snake_case "data_flow".
    static constexpr std::array<WireEntry<ConnectionKind>, 3> entries{{
        {ConnectionKind::flow, "flow", "flow"},
        {ConnectionKind::dataFlow, "dataFlow", "data_flow"},
        {ConnectionKind::dependency, "dependency", "dependency"},
    }};
    [[noreturn]] static ConnectionKind unknown(const QString& text);
};

// A container node opens to show the nodes whose parent it is.
bool isContainer(NodeKind kind);

}  // namespace vx::app
