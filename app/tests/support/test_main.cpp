// The entry point of every app test program: `--qtest <name>` runs one
// registered Qt Test class as its own QTEST_MAIN would; anything else runs the
// GoogleTest cases under a QApplication, so they may use widgets and the
// application's folder (offscreen unless a platform was chosen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/qtest_registry.h"

namespace vx::app::testing {
namespace {

QHash<QByteArray, QtTestRun>& registry() {
    static QHash<QByteArray, QtTestRun> runs;
    return runs;
}

}  // namespace

bool registerQtTest(const char* sourceFile, QtTestRun run) {
    QByteArray name(sourceFile);
    name = name.mid(name.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0) name.truncate(dot);
    registry().insert(name, run);
    return true;
}

QtTestRun findQtTest(const char* name) {
    return registry().value(QByteArray(name), nullptr);
}

}  // namespace vx::app::testing

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--qtest") == 0) {
        const auto run = vx::app::testing::findQtTest(argv[2]);
        if (!run) {
            std::fprintf(stderr, "no Qt Test class named %s in this program\n", argv[2]);
            return 2;
        }
        // The program name, then the options meant for Qt Test.
        std::vector<char*> args{argv[0]};
        args.insert(args.end(), argv + 3, argv + argc);
        args.push_back(nullptr);
        return run(int(args.size()) - 1, args.data());
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
