// Files shipped beside the app: <executable folder>/data/assets/...
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace vx::app {

// The absolute path of an asset given as "assets/images/logo_192.png".
QString assetPath(const QString& relativePath);
// The asset as an image; a null pixmap when the file is missing or unreadable.
QPixmap assetPixmap(const QString& relativePath);
// The picture in the file at `path`, read as the format its suffix names; a
// null image when it is missing or unreadable. Safe on any thread.
QImage readImageFile(const QString& path);

}  // namespace vx::app
