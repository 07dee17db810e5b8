/*
 * Gives the AI screens their shared look for panels, labels and small section headings. The label
 * helpers build on each other: aiSectionLabel() starts from aiLabel(), which sets its colour
 * through setAiTextColour().
 */
#include "ui/ai/ai_style.h"

#include <QFrame>
#include <QLabel>

#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

// The frame needs its object name before this call; a later rename would leave the style without a
// match.
void styleAiPanel(QFrame* frame) {
    // Scoped to the frame's own name so that the style does not reach its children.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }")
            .arg(frame->objectName(), theme::css(theme::kPanel), theme::css(theme::kDivider)));
}

QLabel* aiLabel(const char* objectName, qreal pixelSize, QFont::Weight weight, const QColor& colour,
                QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    // Text is shown literally, so tags in a name or message are not read as formatting.
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(pixelSize, weight));
    setAiTextColour(label, colour);
    return label;
}

QLabel* aiSectionLabel(const char* objectName, QWidget* parent) {
    QLabel* label = aiLabel(objectName, 11, QFont::Bold, theme::kSecondaryText, parent);
    QFont font = label->font();
    // Adds 0.8 pixels between letters to the font aiLabel() has already set.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    return label;
}

void setAiSectionText(QLabel* label, const QString& text) {
    // Capitals come from the text, not the font, so later changes of a heading should also go
    // through here.
    label->setText(text.toUpper());
}

void setAiTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Labels draw with WindowText and entry fields with Text, so setting both serves either kind
    // of widget.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace vx::app
