#include "services/asset_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace vx::app {

QString assetPath(const QString& relativePath) {
    // Resolved against the executable, never the current folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + relativePath);
}

QPixmap assetPixmap(const QString& relativePath) {
    return QPixmap::fromImage(readImageFile(assetPath(relativePath)));
}

QImage readImageFile(const QString& path) {
    // The format is the suffix's, and only that one is tried: left to guess,
    // the reader loads every image plugin, and the SVG and JPEG libraries
    // behind them, to ask each whether the file is theirs. Not QPixmap::load either, which also
    // keeps each picture it reads in the shared pixmap cache: the splash's
    // large logo would stay in memory long after the splash is gone.
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace vx::app
