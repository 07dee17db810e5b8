#include "services/asset_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

namespace vx::app {

QString assetPath(const QString& relativePath) {
    // Resolved against the executable, never the current folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + relativePath);
}

QPixmap assetPixmap(const QString& relativePath) {
    // Not QPixmap::load, which also keeps each picture it reads in the shared
    // pixmap cache: the splash's large logo would stay in memory for the whole
    // run, long after the splash is gone.
    return QPixmap::fromImage(QImage(assetPath(relativePath)));
}

}  // namespace vx::app
