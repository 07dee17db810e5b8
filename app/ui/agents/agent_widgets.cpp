/*
 * Builds the styled pieces that agent screens are put together from: labels, framed panels, chips,
 * push buttons and a ring. Each factory function returns a new widget owned by the parent it was
 * given, with an object name for lookups and with the theme colours fixed in a palette or style
 * sheet at that moment. A chip can be restyled later through the same function that styles it at
 * creation, so both paths give one look. The ring is the only piece with behaviour: a timer moves
 * an angle and asks for a repaint, and painting reads that angle.
 */
#include "ui/agents/agent_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTimer>

#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

QLabel* agentLabel(const QString& objectName, qreal pixelSize, QFont::Weight weight, const QColor& colour,
                   bool wrap, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Without a fixed format QLabel guesses, and text that happens to contain tags would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(pixelSize, weight));
    label->setWordWrap(wrap);
    // The colour goes into the palette, so a style sheet that reaches the label and sets a colour
    // wins over it.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QFrame* agentPanel(const QString& objectName, QWidget* parent, const QColor& border, int radius) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // A bare QFrame rule would also match the labels inside, since QLabel derives from QFrame, and
    // each would get its own border. The string arguments fill %1 to %3 and the integer then takes
    // %4. An invalid border, the default, falls back to the divider colour.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(objectName, theme::css(theme::kPanel),
                 theme::css(border.isValid() ? border : theme::kDivider))
            .arg(radius));
    return frame;
}

// Replaces the whole sheet instead of selecting a rule by the "highlighted" property, so a changed
// state shows without re-polishing the widget. HexArgb keeps the tint's transparency, which the
// default colour name would drop, leaving a solid fill.
void styleAgentChip(QPushButton* chip, bool highlighted, const QColor& accent) {
    const QColor tint = accent.isValid() ? accent : theme::kAccent;
    chip->setProperty("highlighted", highlighted);
    chip->setStyleSheet(
        highlighted ? QStringLiteral("QPushButton { color: %1; background-color: %2; border: 1px solid %1;"
                                     " border-radius: 11px; padding: 4px 12px; }")
                          .arg(theme::css(tint), theme::withAlpha(tint, 0.16).name(QColor::HexArgb))
                    : QStringLiteral("QPushButton { color: %1; background-color: %2; border: 1px solid %3;"
                                     " border-radius: 11px; padding: 4px 12px; }"
                                     "QPushButton:hover { border-color: %4; }")
                          .arg(theme::css(theme::kText), theme::css(theme::kRaised),
                               theme::css(theme::kDivider), theme::css(tint)));
}

// The chip is not checkable: a click alone does not alter its look, so the caller restyles or
// rebuilds it.
QPushButton* agentChip(const QString& objectName, const QString& text, bool highlighted, const QColor& accent,
                       QWidget* parent) {
    auto* chip = new QPushButton(text, parent);
    chip->setObjectName(objectName);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(uiFont(12, QFont::Medium));
    styleAgentChip(chip, highlighted, accent);
    return chip;
}

QPushButton* agentButton(const QString& objectName, AgentButton style, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(uiFont(13, QFont::DemiBold));
    switch (style) {
    case AgentButton::filled:
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: %2; border: none;"
                                             " border-radius: 8px; padding: 9px 18px; }"
                                             "QPushButton:hover { background-color: %3; }"
                                             "QPushButton:disabled { color: %4; background-color: %5; }")
                                  .arg(theme::css(theme::kOnAccent), theme::css(theme::kAccent),
                                       theme::css(theme::kAccent.lighter(112)), theme::css(theme::kFaintText),
                                       theme::css(theme::kRaised)));
        break;
    // 8px of padding plus the 1px border gives the same 9px above and below the text as the
    // borderless filled style, so the two line up in one row.
    case AgentButton::outlined:
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                           " border-radius: 8px; padding: 8px 16px; }"
                           "QPushButton:hover { background-color: %3; }"
                           "QPushButton:disabled { color: %4; border-color: %5; }")
                .arg(theme::css(theme::kAccent), theme::css(theme::kStrongBorder), theme::css(theme::kRaised),
                     theme::css(theme::kFaintText), theme::css(theme::kDivider)));
        break;
    case AgentButton::text:
        button->setFlat(true);
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                           " padding: 6px 10px; }"
                           "QPushButton:hover { background-color: %2; border-radius: 8px; }")
                .arg(theme::css(theme::kAccent), theme::css(theme::kRaised)));
        break;
    }
    return button;
}

// The ring starts at rest. Once started, 12 degrees every 33 ms makes 30 ticks a turn, about one
// second.
ProgressRing::ProgressRing(int size, QWidget* parent)
    : QWidget(parent), timer_(new QTimer(this)), colour_(theme::kAccent) {
    setFixedSize(size, size);
    timer_->setInterval(33);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
}

// Stopping keeps the angle, so a later start goes on from there. The explicit update() is needed
// because no further tick will come to replace the arc with the full circle.
void ProgressRing::setRunning(bool running) {
    running_ = running;
    if (running)
        timer_->start();
    else
        timer_->stop();
    update();
}

void ProgressRing::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 2;
    // The pen is centred on the outline, so the box is inset to keep the stroke from being cut
    // off: a 16px ring draws in a box from 2 to 14.
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(colour_, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise. The negated start makes the
    // ring turn clockwise, and 270 * 16 leaves a quarter open.
    if (running_)
        painter.drawArc(box, -angle_ * 16, 270 * 16);
    else
        painter.drawEllipse(box);
}

}  // namespace vx::app
