// GoogleTest under the runner's own QApplication; offscreen unless a platform
// was chosen.
#include <gtest/gtest.h>

#include "application.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vx::runner::RunnerApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
