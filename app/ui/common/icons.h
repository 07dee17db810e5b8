// Icons drawn from the Material Icons font by ligature name ("folder",
// "add", "hub", ...), in any colour and size.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace vx::app {

// The font family of the icon glyphs ("Material Icons").
QString iconFontFamily();
// Paints the icon centred in the rectangle, as large as its height.
void paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour);
QPixmap iconPixmap(const QString& name, const QColor& colour, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, const QColor& colour, int size = 20);
// A button's busy mark in place of its 18-pixel icon: an arc turned by
// `angle` degrees; a timer turning it makes it spin.
QIcon spinnerIcon(int angle, const QColor& colour);

}  // namespace vx::app
