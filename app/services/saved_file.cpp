#include "services/saved_file.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "common/core_exception.h"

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

QByteArray readWholeFile(const QString& path) {
    const auto tooLarge = [] {
        return AppException(QStringLiteral("ZIP ilegible: archivo de más de 96 MiB"));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppException(file.errorString());
    if (file.size() > kMaxImportFileBytes) throw tooLarge();
    // Read to the end, never past the cap: a file may grow meanwhile, and a
    // pipe or device tells no size.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray bytes;
    if (!file.isSequential()) bytes.reserve(file.size() + kChunk);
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
