// Small styling helpers the screens' own widget kits share.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace vx::app {

// Plain text in the app's font, one size and colour, on no background.
QLabel* styledLabel(const QString& text, qreal pixelSize, const QColor& colour,
                    QFont::Weight weight = QFont::Normal);
// Sets the style sheet only when it changes: polishing again is what a
// keystroke's refresh would spend most of its time on.
void setStyleSheetIfChanged(QWidget* widget, const QString& styleSheet);

}  // namespace vx::app
