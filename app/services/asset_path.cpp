#include "services/asset_path.h"

#include <QCoreApplication>
#include <QDir>

namespace vx::app {

QString assetPath(const QString& relativePath) {
    // Resolved against the executable, never the current folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + relativePath);
}

QPixmap assetPixmap(const QString& relativePath) {
    QPixmap pixmap;
    pixmap.load(assetPath(relativePath));
    return pixmap;
}

}  // namespace vx::app
