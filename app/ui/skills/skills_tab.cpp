/*
 * Provides the row pieces that list tabs are built from. scrollingRows() sets up a scroll area and
 * returns the inner layout that the caller fills, and CardFrame turns a left click on its surface
 * into a callback that may destroy the card.
 */
#include "ui/skills/skills_tab.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/common/icons.h"
#include "ui/common/theme.h"

namespace vx::app {

QVBoxLayout* scrollingRows(QVBoxLayout* into, const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* body = new QWidget;
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    // The rows get their own layout so that the stretch below stays last when rows are added or
    // cleared.
    column->addLayout(rows);
    column->addStretch(1);
    scroll->setWidget(body);
    into->addWidget(scroll, 1);
    return rows;
}

QLabel* rowIcon(const QString& name, const QColor& colour) {
    auto* label = new QLabel;
    label->setPixmap(iconPixmap(name, colour, 24));
    label->setFixedSize(28, 28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

CardFrame::CardFrame(const QString& objectName, std::function<void()> tap) : tap_(std::move(tap)) {
    setObjectName(objectName);
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                      .arg(objectName, theme::css(theme::kPanel)));
    // Without a tap the card keeps the normal cursor and passes releases on to QFrame.
    if (tap_) setCursor(Qt::PointingHandCursor);
}

void CardFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (tap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The tap may rebuild the tab and so delete this card.
        auto tap = tap_;
        // Runs from the local copy; no member may be touched after it.
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

}  // namespace vx::app
