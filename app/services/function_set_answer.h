// The answer of an outside coding agent for a function set, pasted back by
// the programmer: either the shape the context document asks for
// ({"instruction", "author", "rationale", "changeset": {…}}) or the flatter
// {"instruction", "rationale", "changes": […]}.
#pragma once

#include <QString>
#include <optional>

#include "common/wire_enum.h"  // Json

namespace vx::app {

// The proposal to send to the core ({"instruction", "author", "rationale",
// "changeset"}), or none when the text is not JSON, not an object, carries no
// change set, or holds an "instruction", "author" or "rationale" that is not
// a text. Without an instruction of its own the answer takes
// `instructionField`, trimmed.
std::optional<Json> readFunctionSetAnswer(const QString& pasted, const QString& instructionField);

}  // namespace vx::app
