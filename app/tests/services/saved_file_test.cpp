// Whole-file reads for imports: refused by size before a byte is read.
#include "services/saved_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/core_exception.h"

namespace vx::app {
namespace {

TEST(ReadWholeFile, RefusesByItsSizeFirst) {
    QTemporaryDir dir;
    const QString tooLarge = QStringLiteral("ZIP ilegible: archivo de más de 96 MiB");
    struct Case {
        const char* name;
        qint64 size;  // sparse: nothing of it is on disk
        bool read;
    } cases[] = {
        {"1 GiB", 1LL << 30, false},
        {"one byte past the cap", kMaxImportFileBytes + 1, false},
        {"at the cap", kMaxImportFileBytes, true},
        {"empty", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        try {
            EXPECT_EQ(readWholeFile(path).size(), c.size);
            EXPECT_TRUE(c.read);
        } catch (const AppException& error) {
            EXPECT_FALSE(c.read);
            EXPECT_EQ(error.message(), tooLarge);
        }
    }

    const QString small = dir.filePath(QStringLiteral("small"));
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 and more");
    file.close();
    EXPECT_EQ(readWholeFile(small), QByteArray("PK\x03\x04 and more"));
    EXPECT_THROW(readWholeFile(dir.filePath(QStringLiteral("absent"))), AppException);
}

}  // namespace
}  // namespace vx::app
