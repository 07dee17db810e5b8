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

// True when the error is the core's placeholder for an op still to be written.
bool isNotImplemented(const CoreException& error);

}  // namespace vx::app::testing

// Runs `statement`; skips the test while the core answers "not implemented: …".
#define VX_SKIP_IF_NOT_IMPLEMENTED(statement)                    \
    do {                                                         \
        try {                                                    \
            statement;                                           \
        } catch (const ::vx::app::CoreException& vxError) {      \
            if (::vx::app::testing::isNotImplemented(vxError)) { \
                GTEST_SKIP() << vxError.message().toStdString(); \
            }                                                    \
            throw;                                               \
        }                                                        \
    } while (false)
