// Small builders for blueprint graphs and a catcher for the core's errors.
// Header-only: they use core types, which the abi_* tests do not link.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "domain/blueprint/blueprint.h"
#include "domain/common/error.h"

namespace vx::test {

inline Node node(std::string id, std::string name, NodeKind kind = NodeKind::Process,
                 std::optional<std::string> parent = std::nullopt) {
    Node n;
    n.id = std::move(id);
    n.name = std::move(name);
    n.kind = kind;
    n.parent_id = std::move(parent);
    return n;
}

inline Connection link(std::string id, std::string source, std::string target,
                       ConnectionKind kind = ConnectionKind::Flow,
                       std::optional<std::string> label = std::nullopt) {
    Connection c;
    c.id = std::move(id);
    c.source = std::move(source);
    c.target = std::move(target);
    c.kind = kind;
    c.label = std::move(label);
    return c;
}

// The error `run` throws; a test failure if it throws none.
inline CoreError failure(const std::function<void()>& run) {
    try {
        run();
    } catch (const CoreError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a CoreError";
    return CoreError::internal("none");
}

}  // namespace vx::test
