// The small builders the design-document screen is made of: its style sheet,
// its colours, muted lines, headings and the three button roles.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include "l10n/app_localizations.h"

class QPushButton;
class QToolButton;
class QWidget;

namespace vx::app::pp {

inline const QColor kCanvasBackground{0x0F, 0x14, 0x1B};
inline const QColor kNodeFill{0x1E, 0x21, 0x28};
inline const QColor kNodeBorder{0x4B, 0x55, 0x63};
inline const QColor kEdgeLine{0x6B, 0x72, 0x80};
inline const QColor kSwatchGrey{0x31, 0x36, 0x41};

// The style sheet set once on the screen; the pieces pick their look by the
// "role" property.
QString screenStyle();

// A label of plain text whose sizes are measured once per text, font and
// width. A layout pass asks a wrapped label for its height at a width many
// times, and every page rebuilt shows the same texts again; each measure
// shapes the whole text anew. Labels that select text or show rich text,
// a pixmap or a shortcut are measured as usual.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // The measures kept for every label (for tests).
    static qsizetype measuresKept();

private:
    bool measurable() const;
    // The size hint and minimum size hint.
    std::pair<QSize, QSize> hints() const;
};

// The colour of a label's text.
void setColour(QLabel* label, const QColor& colour);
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
