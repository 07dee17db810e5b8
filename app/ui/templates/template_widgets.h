// Pieces the code-pieces screen, its cards and its dialog are built from:
// the colour roles of their chips, a chip, a plain label and the clipboard
// write with its notice.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace vx::app {

namespace templateColours {
inline const QColor kKind{0x8B, 0x5C, 0xF6};      // violet
inline const QColor kLanguage{0x60, 0xA5, 0xFA};  // blue
inline const QColor kPlatform{0x7B, 0xA3, 0xC9};  // steel blue, lifted for the dark theme
inline const QColor kDatabase{0xF5, 0xB8, 0x4C};  // amber
inline const QColor kCategory{0x2D, 0xD4, 0xBF};  // the accent
}  // namespace templateColours

// A small pill (object name "templateChip"): the text in the colour on a tint of it.
QLabel* templateChip(const QString& text, const QColor& colour);
// A plain-text label of one size, weight and colour.
QLabel* templateLabel(const QString& text, qreal pixelSize, const QColor& colour,
                      QFont::Weight weight = QFont::Normal);

// Puts the text on the system clipboard; when it arrived there, shows
// "Copied to clipboard" over the anchor's window. A write that did not take
// shows nothing.
void copyTemplateText(QWidget* anchor, const QString& text);

}  // namespace vx::app
