// Whole-file reads for imports: refused by size before a byte is read, and
// refused at once when the name is not a regular file.
#include "services/saved_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <QFile>
#include <QFuture>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"

namespace vx::app {
namespace {

TEST(ReadWholeFile, RefusesByItsSizeFirst) {
    QTemporaryDir dir;
    const QString packageTooLarge = QStringLiteral("ZIP ilegible: archivo de más de 96 MiB");
    const QString blueprintTooLarge = QStringLiteral(
        "Larger than 64 MiB, so it is not read: %1. Choose a blueprint file of at most 64 MiB.");
    constexpr qint64 kRequestBytes = 64LL << 20;
    struct Case {
        const char* name;
        qint64 size;  // sparse: nothing of it is on disk
        bool read;
        ChosenFile chosen = ChosenFile::package;
        qint64 maxBytes = kMaxImportFileBytes;
    } cases[] = {
        {"1 GiB", 1LL << 30, false},
        {"one byte past the cap", kMaxImportFileBytes + 1, false},
        {"at the cap", kMaxImportFileBytes, true},
        {"empty", 0, true},
        {"a template past the cap", kMaxImportFileBytes + 1, false, ChosenFile::projectTemplate},
        {"a blueprint file past its cap", kRequestBytes + 1, false, ChosenFile::blueprint, kRequestBytes},
        {"a blueprint file at its cap", kRequestBytes, true, ChosenFile::blueprint, kRequestBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        try {
            EXPECT_EQ(readWholeFile(path, c.chosen, c.maxBytes).size(), c.size);
            EXPECT_TRUE(c.read);
        } catch (const FileTooLargeError& error) {
            EXPECT_FALSE(c.read);
            EXPECT_EQ(error.message(),
                      c.chosen == ChosenFile::blueprint ? blueprintTooLarge.arg(path) : packageTooLarge);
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

// A pipe with no writer blocks a plain open for ever, and the thread pool
// the import runs on is waited for when the app quits; a device reads
// without end. Each is refused on the worker before anything is read.
TEST(ReadWholeFile, ReadsOnlyRegularFiles) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("package.vpp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
    } cases[] = {
        {"a pipe", fifo},
        {"a character device", QStringLiteral("/dev/zero")},
        {"an empty device", QStringLiteral("/dev/null")},
        {"a folder", dir.path()},
    };
    // What the user was choosing, as the text names it: English, Spanish.
    struct Chosen {
        ChosenFile chosen;
        const char* en;
        const char* es;
    } kinds[] = {
        {ChosenFile::package, "a package file", "un archivo de paquete"},
        {ChosenFile::blueprint, "a blueprint file", "un archivo de blueprint"},
        {ChosenFile::projectTemplate, "a template file", "un archivo de plantilla"},
    };
    for (const char* language : {"en", "es"}) {
        AppLocalizations::setCurrent(QString::fromLatin1(language));
        const bool spanish = std::strcmp(language, "es") == 0;
        for (const Chosen& kind : kinds) {
            const QString expected =
                spanish ? QString::fromUtf8(
                              "No es un archivo normal y no se lee: %1. Elija %2, no una carpeta, "
                              "una tubería ni un dispositivo.")
                              .arg(QStringLiteral("%1"), QString::fromUtf8(kind.es))
                        : QString::fromUtf8(
                              "Not a regular file, so it is not read: %1. Choose %2, not a folder, "
                              "a pipe or a device.")
                              .arg(QStringLiteral("%1"), QString::fromUtf8(kind.en));
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " as " + kind.en + " in " + language);
                QFuture<QString> read = QtConcurrent::run([path = c.path, chosen = kind.chosen] {
                    try {
                        readWholeFile(path, chosen);
                    } catch (const NotRegularFileError& error) {
                        return error.message();
                    }
                    return QString();
                });
                const bool ended = QThreadPool::globalInstance()->waitForDone(10'000);
                // A reader stuck in open() is let go, so a failure here does
                // not hang the test program's own exit.
                if (!ended) ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
                EXPECT_TRUE(ended);
                EXPECT_EQ(read.result().toStdString(), expected.arg(c.path).toStdString());
            }
        }
    }
    AppLocalizations::setCurrent(QStringLiteral("en"));
}

}  // namespace
}  // namespace vx::app
