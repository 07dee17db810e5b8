// Files shipped beside the app: <executable folder>/data/assets/...
#pragma once

#include <QPixmap>
#include <QString>

namespace vx::app {

// The absolute path of an asset given as "assets/images/logo_192.png".
QString assetPath(const QString& relativePath);
// The asset as an image; a null pixmap when the file is missing or unreadable.
QPixmap assetPixmap(const QString& relativePath);

}  // namespace vx::app
