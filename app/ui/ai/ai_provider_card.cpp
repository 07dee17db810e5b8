/*
 * Paints selectable provider cards and arranges them in a wrapping grid. A card draws itself
 * entirely in paintEvent() from its name and two flags, chosen and hovered; changing a flag
 * schedules a repaint. The grid derives everything from its width: columnsFor() gives the columns,
 * heightForWidth() the height that layouts ask for, and place() the card positions.
 */
#include "ui/ai/ai_provider_card.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "services/ai/ai_provider.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

// Keeps copies of the id and the name rather than the provider itself. The accessible name is set
// by hand because the button's own text stays empty.
AiProviderCard::AiProviderCard(const AiProvider& provider, QWidget* parent)
    : QAbstractButton(parent), providerId_(provider.id), name_(provider.displayName) {
    setObjectName(QStringLiteral("aiProviderCard"));
    setProperty("providerId", providerId_);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip(name_);
    setAccessibleName(name_);
}

// The "chosen" property is first written on a change, so a card that was never chosen does not
// have it yet.
void AiProviderCard::setChosen(bool chosen) {
    if (chosen == chosen_) return;
    chosen_ = chosen;
    setProperty("chosen", chosen);
    update();
}

void AiProviderCard::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AiProviderCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AiProviderCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Moved in by half a pixel so that a one-pixel outline falls on whole pixels and is not cut
    // off at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = theme::kBackground;
    // Chosen wins over hovered, so the pointer does not change the look of the chosen card.
    if (chosen_) {
        fill = theme::kAccent;
        fill.setAlphaF(0.12);
    } else if (hovered_) {
        fill = theme::kRaised;
    }
    painter.setPen(QPen(chosen_ ? theme::kAccent : theme::kDivider, chosen_ ? 1.5 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);

    // Badge: the first character of the name.
    const QRectF badge(12, (height() - 30) / 2.0, 30, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chosen_ ? theme::kAccent : theme::kRaised);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(chosen_ ? theme::kOnAccent : theme::kText);
    painter.setFont(uiFont(14, QFont::Bold));
    painter.drawText(badge, Qt::AlignCenter, name_.left(1));

    // The name on up to two lines, the second cut with an ellipsis; only the
    // part two lines can show is laid out.
    const QFont font = uiFont(13, chosen_ ? QFont::DemiBold : QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal left = badge.right() + 10;
    // With the badge at 12 to 42, the text starts at 52 and has 150 - 52 - 10 = 88 pixels.
    const qreal width = this->width() - left - 10;
    QString rest = shownPrefix(name_, font, width, 2);
    QStringList lines;
    // The first pass lets QTextLayout find where line one breaks and keeps the remainder; the
    // second elides that remainder and stops. A name that fits on one line leaves nothing over and
    // ends the loop early.
    while (!rest.isEmpty() && lines.size() < 2) {
        if (lines.size() == 1) {
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        QTextLayout layout(rest, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        layout.endLayout();
        // At least one character is taken each time, so the loop always moves forward.
        const int length = qMax(1, line.textLength());
        lines << rest.left(length).trimmed();
        rest = rest.mid(length).trimmed();
    }
    painter.setFont(font);
    painter.setPen(chosen_ ? theme::kAccent : theme::kText);
    const qreal lineHeight = metrics.lineSpacing();
    // Centres the block of lines: two lines of 16 pixels would start at (60 - 32) / 2 = 14.
    qreal y = (height() - lineHeight * lines.size()) / 2.0;
    for (const QString& line : lines) {
        painter.drawText(QRectF(left, y, width, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

// ---- AiCardWrap ----

AiCardWrap::AiCardWrap(QWidget* parent) : QWidget(parent) {
    // The policy repeats what hasHeightForWidth() reports, so both tell a layout that the height
    // follows the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Cards fill the grid in the order they are added. Qt hides a widget when it moves to a new
// parent, so a card added from elsewhere while the grid is visible needs show() from the caller.
void AiCardWrap::addCard(QWidget* card) {
    card->setParent(this);
    cards_.append(card);
    updateGeometry();
    place();
}

int AiCardWrap::columnsFor(int width) const {
    // A row of n cards has n - 1 gaps; adding one gap to the width makes each card count as 160.
    // So 630 gives 640 / 160 = 4 columns and 629 gives 3. The minimum of 1 also protects the
    // divisions by the column count.
    return qMax(1, (width + kGap) / (AiProviderCard::kWidth + kGap));
}

int AiCardWrap::heightForWidth(int width) const {
    if (cards_.isEmpty()) return 0;
    // Rounds up: 7 cards in 4 columns give (7 + 3) / 4 = 2 rows, and so 2 * 60 + 10 = 130 pixels.
    const int rows = (static_cast<int>(cards_.size()) + columnsFor(width) - 1) / columnsFor(width);
    return rows * AiProviderCard::kHeight + (rows - 1) * kGap;
}

// Prefers four columns, 630 pixels wide.
QSize AiCardWrap::sizeHint() const {
    const int width = 4 * AiProviderCard::kWidth + 3 * kGap;
    return {width, heightForWidth(width)};
}

QSize AiCardWrap::minimumSizeHint() const {
    // One column is the narrowest width, but the height is that of the present width, so the rows
    // in use are not squeezed.
    return {AiProviderCard::kWidth, heightForWidth(this->width() > 0 ? this->width() : sizeHint().width())};
}

void AiCardWrap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
    // The rows follow the width; let the layout above take the new height.
    if (height() != heightForWidth(width())) updateGeometry();
}

// Only moves the cards; their size is their own. In 4 columns, card 5 goes to row 1, column 1, at
// (160, 70).
void AiCardWrap::place() {
    const int columns = columnsFor(width() > 0 ? width() : sizeHint().width());
    for (int i = 0; i < cards_.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        cards_[i]->move(column * (AiProviderCard::kWidth + kGap), row * (AiProviderCard::kHeight + kGap));
    }
}

}  // namespace vx::app
