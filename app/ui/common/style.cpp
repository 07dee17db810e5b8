/*
 * Builds plain-text labels in the shared font and skips style sheet updates that would change
 * nothing.
 */
#include "ui/common/style.h"

#include <QLabel>

#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

QLabel* styledLabel(const QString& text, qreal pixelSize, const QColor& colour, QFont::Weight weight) {
    auto* label = new QLabel(text);
    // Without this, QLabel would guess the format and render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(colour)));
    return label;
}

void setStyleSheetIfChanged(QWidget* widget, const QString& styleSheet) {
    if (widget->styleSheet() != styleSheet) widget->setStyleSheet(styleSheet);
}

}  // namespace vx::app
