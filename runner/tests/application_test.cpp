#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "application.h"

namespace vx::runner {
namespace {

class Throwing : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("database is locked");
        if (event->type() == QEvent::User + 1) throw 42;
        return QObject::event(event);
    }
};

TEST(RunnerApplication, NoExceptionLeavesAnEventHandler) {
    ASSERT_NE(dynamic_cast<RunnerApplication*>(QCoreApplication::instance()), nullptr);
    Throwing receiver;
    struct Case {
        QEvent::Type type;
        const char* printed;
    };
    const Case cases[] = {
        {QEvent::User, "vermilux: database is locked\n"},
        {QEvent::Type(QEvent::User + 1), "vermilux: unknown error in an event handler\n"},
    };
    for (const Case& c : cases) {
        QEvent event(c.type);
        ::testing::internal::CaptureStderr();
        const bool handled = QCoreApplication::sendEvent(&receiver, &event);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
        EXPECT_FALSE(handled);
    }
}

TEST(RunMainWindow, ExitsWithOneAndTheReasonWhenTheWindowCannotBeCreated) {
    QTemporaryDir without_app;
    ::testing::internal::CaptureStderr();
    const int exit_code = run_main_window({}, without_app.path());
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(printed,
              "vermilux: The app library is missing: " + without_app.path().toStdString() + "/data/app.so\n");
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible());
}

TEST(RunMainWindow, ExitsWithZeroOnceTheMainWindowIsClosed) {
    // Close the main window as soon as it shows, as the user would.
    bool closed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == QLatin1String(kWindowTitle)) {
                closed = true;
                widget->close();
            }
        }
    });
    closer.start(0);
    EXPECT_EQ(run_main_window({"--flag"}, QStringLiteral(VX_RUNNER_FIXTURES_DIR "/working")), 0);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace vx::runner
