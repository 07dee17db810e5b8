#include "services/saved_file.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "common/core_exception.h"
#include "l10n/localized_text.h"

namespace vx::app {

std::optional<QString> replaceFileWith(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

QString safeFileName(const QString& name) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString out = name;
    for (QChar& ch : out)
        if (reserved.contains(ch) || ch.category() == QChar::Other_Control) ch = u'_';
    return out;
}

namespace {

constexpr Text kNotRegular{
    "Not a regular file, so it is not read: %1. Choose a package file, not a folder, a pipe or a device.",
    "No es un archivo normal y no se lee: %1. Elija un archivo de paquete, no una carpeta, una tubería ni un "
    "dispositivo."};

NotRegularFileError notRegular(const QString& path) {
    return NotRegularFileError(LocalizedText::filled(kNotRegular, path).in(AppLocalizations::of()));
}

}  // namespace

// A pipe with no writer would block the open itself for ever, and a device
// reads without end: both are refused before a byte is read.
void openRegular(QFile& file, const QString& path) {
#ifndef Q_OS_WIN
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EISDIR) throw notRegular(path);
        throw AppException(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw notRegular(path);
    }
    // A regular file never blocks; the flag goes so reads behave as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw AppException(file.errorString());
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppException(file.errorString());
    if (file.isSequential()) throw notRegular(path);
#endif
}

QByteArray readWholeFile(const QString& path) {
    const auto tooLarge = [] {
        return AppException(QStringLiteral("ZIP ilegible: archivo de más de 96 MiB"));
    };
    QFile file;
    openRegular(file, path);
    if (file.size() > kMaxImportFileBytes) throw tooLarge();
    // Read to the end, never past the cap: a file may grow meanwhile.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray bytes;
    bytes.reserve(file.size() + kChunk);
    while (true) {
        const qint64 at = bytes.size();
        const qint64 want = std::min(kChunk, kMaxImportFileBytes + 1 - at);
        bytes.resize(at + want);
        const qint64 got = file.read(bytes.data() + at, want);
        if (got < 0) throw AppException(file.errorString());
        bytes.resize(at + got);
        if (bytes.size() > kMaxImportFileBytes) throw tooLarge();
        if (got == 0) return bytes;
    }
}

}  // namespace vx::app
