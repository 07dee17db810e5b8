#include "services/saved_file.h"

#include <QFile>
#include <QSaveFile>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw AppException(file.errorString());
    return file.readAll();
}

}  // namespace vx::app
