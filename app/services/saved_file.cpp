#include "services/saved_file.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>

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

std::optional<QString> replaceFileWith(const QString& path, const QByteArray& bytes, FileAccess access) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // On the temporary, before a byte is in it: the renamed file is never
    // open to others, not even for its first session.
    if (access == FileAccess::ownerOnly && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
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

// By ChosenFile, in its order.
constexpr std::array<Text, 3> kNotRegular{{
    {"Not a regular file, so it is not read: %1. Choose a package file, not a folder, a pipe or a device.",
     "No es un archivo normal y no se lee: %1. Elija un archivo de paquete, no una carpeta, una tubería ni "
     "un "
     "dispositivo."},
    {"Not a regular file, so it is not read: %1. Choose a blueprint file, not a folder, a pipe or a device.",
     "No es un archivo normal y no se lee: %1. Elija un archivo de blueprint, no una carpeta, una tubería ni "
     "un dispositivo."},
    {"Not a regular file, so it is not read: %1. Choose a template file, not a folder, a pipe or a device.",
     "No es un archivo normal y no se lee: %1. Elija un archivo de plantilla, no una carpeta, una tubería ni "
     "un dispositivo."},
}};
// %1 the cap in MiB, %2 the path.
constexpr Text kBlueprintTooLarge{
    "Larger than %1 MiB, so it is not read: %2. Choose a blueprint file of at most %1 MiB.",
    "Ocupa más de %1 MiB y no se lee: %2. Elija un archivo de blueprint de %1 MiB como mucho."};

NotRegularFileError notRegular(const QString& path, ChosenFile chosen) {
    return NotRegularFileError(
        LocalizedText::filled(kNotRegular.at(std::size_t(chosen)), path).in(AppLocalizations::of()));
}

FileTooLargeError tooLarge(const QString& path, ChosenFile chosen, qint64 maxBytes) {
    const QString mebibytes = QString::number(maxBytes >> 20);
    if (chosen == ChosenFile::blueprint)
        return FileTooLargeError(
            LocalizedText::filled(kBlueprintTooLarge, mebibytes, path).in(AppLocalizations::of()));
    // A template may be a package: both as the package check words it.
    return FileTooLargeError(QStringLiteral("ZIP ilegible: archivo de más de %1 MiB").arg(mebibytes));
}

}  // namespace

// A pipe with no writer would block the open itself for ever, and a device
// reads without end: both are refused before a byte is read.
void openRegular(QFile& file, const QString& path, ChosenFile chosen) {
#ifndef Q_OS_WIN
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EISDIR) throw notRegular(path, chosen);
        throw AppException(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw notRegular(path, chosen);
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
    if (file.isSequential()) throw notRegular(path, chosen);
#endif
}

QByteArray readWholeFile(const QString& path, ChosenFile chosen, qint64 maxBytes) {
    QFile file;
    openRegular(file, path, chosen);
    if (file.size() > maxBytes) throw tooLarge(path, chosen, maxBytes);
    // Read to the end, never past the cap: a file may grow meanwhile.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray bytes;
    bytes.reserve(file.size() + kChunk);
    while (true) {
        const qint64 at = bytes.size();
        const qint64 want = std::min(kChunk, maxBytes + 1 - at);
        bytes.resize(at + want);
        const qint64 got = file.read(bytes.data() + at, want);
        if (got < 0) throw AppException(file.errorString());
        bytes.resize(at + got);
        if (bytes.size() > maxBytes) throw tooLarge(path, chosen, maxBytes);
        if (got == 0) return bytes;
    }
}

}  // namespace vx::app
