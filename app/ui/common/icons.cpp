/*
 * Draws icons as text: the icon's name is written in the Material Icons font, whose ligatures turn
 * it into a glyph. icon() asks iconPixmap() for a normal and a double density, and iconPixmap()
 * paints through paintIcon() only when QPixmapCache has no match. spinnerIcon() strokes an arc
 * instead and is drawn afresh on each call.
 */
#include "ui/common/icons.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmapCache>

namespace vx::app {

QString iconFontFamily() {
    // Resolved on the first call and kept for the life of the process, so a font installed later
    // goes unnoticed.
    static const QString family = [] {
        // The system font is used when installed; a copy beside the app is
        // the fallback.
        if (QFontDatabase::families().contains(QStringLiteral("Material Icons"))) {
            return QStringLiteral("Material Icons");
        }
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

void paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour) {
    QFont font(iconFontFamily());
    font.setPixelSize(qMax(1, qRound(rect.height())));
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

QPixmap iconPixmap(const QString& name, const QColor& colour, int size, qreal devicePixelRatio) {
    // Each draw shapes the icon name's ligature again, and screens ask for the
    // same few icons over and over: keep what was drawn.
    const QString key = QStringLiteral("vx-icon:%1:%2:%3:%4")
                            .arg(name)
                            .arg(colour.rgba(), 0, 16)
                            .arg(size)
                            .arg(devicePixelRatio);
    // The key carries every input of the drawing. A new parameter must join it, or a pixmap drawn
    // with another value would be returned.
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    // Size 20 at ratio 2 allocates 40 by 40 pixels, while the painter still works in 20 by 20
    // units.
    pixmap = QPixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintIcon(painter, QRectF(0, 0, size, size), name, colour);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon icon(const QString& name, const QColor& colour, int size) {
    QIcon result;
    result.addPixmap(iconPixmap(name, colour, size, 1.0));
    result.addPixmap(iconPixmap(name, colour, size, 2.0));
    return result;
}

QIcon spinnerIcon(int angle, const QColor& colour) {
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The negated
    // start makes a growing angle turn clockwise: 90 starts the arc at six o'clock.
    painter.drawArc(QRectF(5, 5, 26, 26), -angle * 16, 270 * 16);
    // Set after painting, so the arc above is measured in raw pixels and the 36 show as 18.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

}  // namespace vx::app
