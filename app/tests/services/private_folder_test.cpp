// The data folder closed to other users at start: the folder, its files, and
// nothing a link in it points at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "services/private_folder.h"

namespace vx::app {
namespace {

// Uses lstat, so a link is reported by its own mode and not by its target's. The mask 07777 keeps
// the permission bits with setuid, setgid and sticky, and drops the file type. A failed lstat is
// recorded as a test failure and gives 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// The mode is set by chmod after the write, because the mode a file is created with depends on the
// umask.
void touch(const QString& path, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(MakeFolderPrivate, ClosesAnOpenFolderAndItsFiles) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Vermilux"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/inner")));
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    const QString names[] = {QStringLiteral("settings.json"), QStringLiteral("vermilux.db"),
                             QStringLiteral("vermilux.db-wal"), QStringLiteral("vermilux.db-shm")};
    for (const QString& name : names)
        touch(data + QLatin1Char('/') + name, 0644);
    const QString outside = dir.filePath(QStringLiteral("shared.txt"));
    touch(outside, 0644);
    // chmod follows links, so closing every name in the folder blindly would turn shared.txt from
    // 0644 into 0600.
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/link")));
    ASSERT_EQ(::chmod(QFile::encodeName(data + QStringLiteral("/inner")).constData(), 0755), 0);

    makeFolderPrivate(data);

    EXPECT_EQ(modeOf(data), mode_t(0700));
    for (const QString& name : names)
        EXPECT_EQ(modeOf(data + QLatin1Char('/') + name), mode_t(0600)) << name.toStdString();
    EXPECT_EQ(modeOf(outside), mode_t(0644));
    // The subfolder keeps its own mode. With 0700 on the folder above it, other ordinary users
    // cannot pass through to it.
    EXPECT_EQ(modeOf(data + QStringLiteral("/inner")), mode_t(0755));
    // A missing folder is no error.
    makeFolderPrivate(dir.filePath(QStringLiteral("missing")));
}

}  // namespace
}  // namespace vx::app
