// Qt Test classes share one program per test folder with the GoogleTest
// cases: VX_QTEST_MAIN(Class) stands where QTEST_MAIN(Class) would, and
// registers the same start-up under the file's base name; the program runs it
// when called as `program --qtest <name> [Qt Test options]`.
#pragma once

#include <QTest>

namespace vx::app::testing {

using QtTestRun = int (*)(int argc, char** argv);

// Registers the run under the base name of `sourceFile` ("editor_view_test").
bool registerQtTest(const char* sourceFile, QtTestRun run);
// The run registered under `name`, or null.
QtTestRun findQtTest(const char* name);

}  // namespace vx::app::testing

// The flag's name is made unique with __COUNTER__: a unity build compiles
// several test files as one unit, and each registers its own run.
#define VX_QTEST_CONCAT_INNER(a, b) a##b
#define VX_QTEST_CONCAT(a, b) VX_QTEST_CONCAT_INNER(a, b)
#define VX_QTEST_MAIN(TestObject)                                                       \
    namespace {                                                                         \
    const bool VX_QTEST_CONCAT(vxQtTestRegistered, __COUNTER__) =                       \
        ::vx::app::testing::registerQtTest(__FILE__, [](int argc, char** argv) -> int { \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();          \
            QTEST_MAIN_SETUP()                                                          \
            TestObject tc;                                                              \
            QTEST_SET_MAIN_SOURCE_PATH                                                  \
            return QTest::qExec(&tc, argc, argv);                                       \
        });                                                                             \
    }
