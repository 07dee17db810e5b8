// The small builders the design-document screen is made of: its style sheet,
// its colours, muted lines, headings and the three button roles.
#pragma once

#include <QColor>
#include <QString>

#include "l10n/app_localizations.h"

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace vx::app::pp {

inline const QColor kCanvasBackground{0x0F, 0x14, 0x1B};
inline const QColor kNodeFill{0x1E, 0x21, 0x28};
inline const QColor kNodeBorder{0x4B, 0x55, 0x63};
inline const QColor kEdgeLine{0x6B, 0x72, 0x80};
inline const QColor kSwatchGrey{0x31, 0x36, 0x41};
inline const QColor kGreen{0x4A, 0xDE, 0x80};
inline const QColor kOrange{0xFB, 0x92, 0x3C};
inline const QColor kSteelBlue{0x3E, 0x7C, 0xA6};
inline const QColor kLightBlue{0x60, 0xA5, 0xFA};

// The style sheet set once on the screen; the pieces pick their look by the
// "role" property.
QString screenStyle();

// The score colour: green from 70, amber from 40, red below.
QColor scoreColour(qint64 score);

// A line of small grey text, for empty lists and explanations.
QLabel* muted(const QString& text, QWidget* parent = nullptr);
// Plain text that wraps, in a size and colour.
QLabel* label(const QString& text, qreal pixelSize, const QColor& colour, bool bold = false,
              QWidget* parent = nullptr);
// A small capitalised heading.
QLabel* sectionTitle(const QString& text, QWidget* parent = nullptr);

// role "filled", "outlined" or "text"; an icon name from the icon font or "".
QPushButton* button(const QString& text, const char* role, const QString& iconName = QString(),
                    QWidget* parent = nullptr);
QToolButton* iconButton(const QString& iconName, const QString& toolTip, const QColor& colour,
                        QWidget* parent = nullptr);

// The text of the language in force.
QString tx(const Text& text);
// "{}" replaced in order by the arguments.
QString fill(QString pattern, const QStringList& values);

}  // namespace vx::app::pp
