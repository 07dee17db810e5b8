/*
 * Gives two dialogs a common look and a few small widgets. One function builds the style sheet
 * from the theme's colours, and its selectors match object names and dynamic properties that the
 * dialogs set on their own widgets. The labels get their font through the widget and their colour
 * through a one-line sheet of their own, so a label can differ from the dialog's text colour. The
 * pressable frame reports a tap through a callback rather than a signal.
 */
#include "ui/editor/assist_widgets.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app {

QString assistDialogStyle() {
    using namespace theme;
    // The first call to arg fills %1 to %11 in one pass, and the second fills %12, the one left.
    // Qt hands values to the lowest numbers present, so a number dropped from the text shifts the
    // later colours by one. Property selectors such as current are matched when a widget is
    // polished, so a property changed later needs a new polish to show.
    return QStringLiteral(
               "QFrame#assistCard { background: %1; border: 1px solid %2; border-radius: 14px; }"
               "QLabel { background: transparent; border: none; color: %3; }"
               "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
               "QLineEdit, QPlainTextEdit, QTextEdit { background: %4; color: %3; border: 1px solid %2;"
               " border-radius: 8px; padding: 5px 8px; selection-background-color: %5; }"
               "QLineEdit:focus, QPlainTextEdit:focus { border-color: %5; }"
               "QPushButton { border: none; border-radius: 8px; padding: 7px 14px; font-size: 13px; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %5; }"
               "QPushButton[role=\"text\"]:disabled { color: %6; }"
               "QPushButton[role=\"filled\"] { background: %5; color: %7; font-weight: 600; }"
               "QPushButton[role=\"filled\"]:disabled { background: %8; color: %6; }"
               "QPushButton[role=\"outlined\"] { background: transparent; color: %3; border: 1px solid %2; }"
               "QPushButton[role=\"outlined\"]:disabled { color: %6; }"
               "QPushButton[role=\"danger\"] { background: transparent; color: %9; border: 1px solid %9; }"
               "QPushButton[role=\"danger\"]:disabled { color: %6; border-color: %8; }"
               "QToolButton { background: transparent; border: none; border-radius: 8px; }"
               "QToolButton:hover { background: %10; }"
               "QFrame[assistPanel=\"true\"] { background: %4; border: 1px solid %8; border-radius: 10px; }"
               "QFrame[setRow=\"true\"] { background: transparent; border: 1px solid transparent;"
               " border-radius: 8px; }"
               "QFrame[setRow=\"true\"]:hover { background: %10; }"
               "QFrame[setRow=\"true\"][current=\"true\"] { background: %11; border-color: %5; }"
               "QLabel[chip=\"true\"] { background: %12; border: 1px solid %8; border-radius: 10px;"
               " padding: 2px 8px; color: %3; }"
               "QFrame#assistDivider { background: %8; }")
        .arg(css(kPanel), css(kStrongBorder), css(kText), css(kBackground), css(kAccent), css(kFaintText),
             css(kOnAccent), css(kDivider), css(kError), rgba(kText, 0.06), rgba(kAccent, 0.12))
        .arg(css(kRaised));
}

TapFrame::TapFrame(QWidget* parent) : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
}

// Accepting the press makes this frame the mouse grabber, so the release comes here too. The
// inherited handler would ignore the press and let it go on to the parent.
void TapFrame::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TapFrame::mouseReleaseEvent(QMouseEvent* event) {
    // The release has to fall inside the frame, so a press can be called off by dragging out
    // before letting go. An empty onTap falls through to the inherited handler.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) {
        onTap();
        // No member is touched once the handler has run, because it may rebuild the list that
        // holds this frame.
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

QLabel* plainLabel(const QString& objectName, const QString& text, const QColor& colour, qreal pixelSize,
                   QWidget* parent, bool wrap) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Markup in the text is shown as typed instead of being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(uiFont(pixelSize));
    label->setText(text);
    setLabelColour(label, colour);
    return label;
}

// A widget's own sheet wins over an ancestor's, so this colour beats the QLabel rule of the
// dialog's sheet.
void setLabelColour(QLabel* label, const QColor& colour) {
    setSheet(label, QStringLiteral("color: %1;").arg(theme::css(colour)));
}

}  // namespace vx::app
