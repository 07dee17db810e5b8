// The refusal of a step that needs the core while none is open, in the words
// of both languages, as the agent screens and the room give it.
#pragma once

#include "common/core_exception.h"
#include "services/ai/ai_exception.h"

namespace vx::app {

inline constexpr Text kCoreNotOpen{"The core library is not open",
                                   "La biblioteca del núcleo no está abierta"};

[[noreturn]] inline void refuseWithoutCore() {
    throw Worded<StateError>(kCoreNotOpen);
}

}  // namespace vx::app
