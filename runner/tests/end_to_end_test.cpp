// The runner with the real app: data/app.so of this build, on the real core
// with a temporary data folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include "engine.h"
#include "main_window.h"

namespace vx::runner {
namespace {

TEST(EndToEnd, F11InTheAppTogglesTheMainWindowsFullScreen) {
#ifndef VX_APP_LIBRARY_PATH
    GTEST_SKIP() << "the app library is not part of this build";
#else
    const QFileInfo app_library(QStringLiteral(VX_APP_LIBRARY_PATH));
    ASSERT_TRUE(app_library.isFile()) << VX_APP_LIBRARY_PATH;
    ASSERT_EQ(app_library.dir().dirName(), QStringLiteral("data"));
    // The app finds the real core of this build through the variable.
    if (qEnvironmentVariableIsEmpty("VERMILUX_CORE_DLL")) qputenv("VERMILUX_CORE_DLL", VX_CORE_LIBRARY_PATH);
    QTemporaryDir app_data;
    ASSERT_TRUE(app_data.isValid());
    qputenv("APPDATA", app_data.path().toUtf8());

    QDir executable_folder = app_library.dir();
    executable_folder.cdUp();
    MainWindow window(EngineProject::for_data_folder(QStringLiteral("data")), executable_folder.path());
    ASSERT_TRUE(window.create_window(QStringLiteral("Vermilux Studio"), QPoint(10, 10), QSize(1440, 900)))
        << window.creation_error().toStdString();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QWidget* frame = window.window_handle();
    ASSERT_TRUE(frame->isVisible());
    QWidget* root = frame->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(root, nullptr);

    for (const bool expected : {true, false}) {
        QWidget* focus = root->focusWidget() != nullptr ? root->focusWidget() : root;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        QApplication::processEvents();
        EXPECT_EQ(window.full_screen(), expected);
        EXPECT_EQ(frame->windowFlags().testFlag(Qt::FramelessWindowHint), expected);
        EXPECT_EQ(frame->isMaximized(), !expected);
    }
#endif
}

// A normal quit closes every connection to the database, so the last close
// checkpoints it and nothing of its journal is left beside it.
TEST(EndToEnd, AQuitLeavesNoJournalFilesBesideTheDatabase) {
#ifndef VX_APP_LIBRARY_PATH
    GTEST_SKIP() << "the app library is not part of this build";
#else
    const QFileInfo app_library(QStringLiteral(VX_APP_LIBRARY_PATH));
    ASSERT_TRUE(app_library.isFile()) << VX_APP_LIBRARY_PATH;
    if (qEnvironmentVariableIsEmpty("VERMILUX_CORE_DLL")) qputenv("VERMILUX_CORE_DLL", VX_CORE_LIBRARY_PATH);
    QTemporaryDir app_data;
    ASSERT_TRUE(app_data.isValid());
    qputenv("APPDATA", app_data.path().toUtf8());
    const QDir data_folder(app_data.filePath(QStringLiteral("Vermilux")));

    QDir executable_folder = app_library.dir();
    executable_folder.cdUp();
    MainWindow window(EngineProject::for_data_folder(QStringLiteral("data")), executable_folder.path());
    ASSERT_TRUE(window.create_window(QStringLiteral("Vermilux Studio"), QPoint(10, 10), QSize(1440, 900)))
        << window.creation_error().toStdString();
    // The database is opened after the app's first frame, and its start-up
    // work may go on on the pool.
    for (int i = 0; i < 1000 && !data_folder.exists(QStringLiteral("vermilux.db-wal")); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(data_folder.exists(QStringLiteral("vermilux.db-wal")));
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();

    ASSERT_NE(window.window_handle(), nullptr);
    window.window_handle()->close();
    QApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(window.window_handle(), nullptr);
    EXPECT_TRUE(data_folder.exists(QStringLiteral("vermilux.db")));
    for (const char* journal : {"vermilux.db-wal", "vermilux.db-shm"})
        EXPECT_FALSE(data_folder.exists(QString::fromLatin1(journal))) << journal;
#endif
}

}  // namespace
}  // namespace vx::runner
