// Shared helpers of the app tests: reply fixtures and the real core library.
#pragma once

#include <QString>
#include <memory>

#include "core/vermilux_core.h"

namespace vx::app::testing {

// app/tests/fixtures/<name>, decoded.
Json fixture(const char* name);

// VERMILUX_CORE_DLL when set (CTest sets it), else the core of this build tree.
QString realCorePath();

}  // namespace vx::app::testing
