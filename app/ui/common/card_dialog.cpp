/*
 * Builds a card out of three stacked parts: a title row, a content column that takes the spare
 * height, and a row of actions. The constructor hangs these layouts on the card that ScrimDialog
 * supplies, and callers fill them afterwards through the accessors and addButton(). cardSize()
 * then works out the height from whatever the card holds when it is asked.
 */
#include "ui/common/card_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/dialogs.h"
#include "ui/common/style.h"
#include "ui/common/theme.h"

namespace vx::app {

CardDialog::CardDialog(QWidget* parent, const QString& objectName, const QString& title,
                       const QString& extraStyle, int cardWidth, int minHeight)
    : ScrimDialog(parent, objectName, QStringLiteral("dialogCard")), minHeight_(minHeight) {
    setStyleSheet(dialogStyleSheet(theme::kPanel) + extraStyle);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(8);
    QLabel* heading = styledLabel(title, 17, theme::kText, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    titleRow_->addWidget(heading);
    column->addLayout(titleRow_);
    content_ = new QVBoxLayout;
    content_->setSpacing(8);
    column->addLayout(content_, 1);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    actions_->addStretch(1);
    column->addLayout(actions_);
    card()->setFixedWidth(cardWidth);
}

QPushButton* CardDialog::addButton(const QString& text, const char* role, const QString& objectName) {
    QPushButton* button = dialogButton(text, role, objectName);
    actions_->addWidget(button);
    return button;
}

QSize CardDialog::cardSize() const {
    const int height = card()->heightForWidth(card()->width());
    // heightForWidth() gives -1 when nothing in the card's layout depends on the width, so the
    // size hint stands in.
    const int wanted = height > 0 ? height : card()->sizeHint().height();
    const int room = parentWidget() ? parentWidget()->window()->height() - 48 : wanted;
    // The minimum wins over the room: content wanting 900 in a window 700 high gets 652, but with
    // a minimum of 300 a window 300 high still gets 300, not 252.
    return {card()->width(), qMax(minHeight_, qMin(wanted, room))};
}

}  // namespace vx::app
