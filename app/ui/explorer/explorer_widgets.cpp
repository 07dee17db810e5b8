/*
 * Supplies the look of the explorer panels: an icon name per node kind, one shared style sheet,
 * and a clickable row. A row is built once and then refilled through its own show, which swaps the
 * icon, text, indent, highlight and click handler in place. The style sheet and the row are tied
 * by the object name explorerRow and the highlighted property, so both sides must change together.
 * A left-button release inside the row runs the handler given by the latest show.
 */
#include "ui/explorer/explorer_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app {

QString iconForKind(NodeKind kind) {
    switch (kind) {
    case NodeKind::screen:
        return QStringLiteral("smartphone");
    case NodeKind::process:
        return QStringLiteral("autorenew");
    case NodeKind::operation:
        return QStringLiteral("pan_tool");
    case NodeKind::decision:
        return QStringLiteral("call_split");
    case NodeKind::data:
        return QStringLiteral("storage");
    case NodeKind::input:
        return QStringLiteral("login");
    case NodeKind::output:
        return QStringLiteral("logout");
    default:
        return QStringLiteral("folder");
    }
}

QString explorerStyle() {
    using namespace theme;
    // The seven arguments fill %1 to %7 by position, so %2 is the faint hover tint, %3 the accent
    // tint and %6 the plain accent. A colour added in the middle of the list shifts each later
    // number in the sheet.
    return QStringLiteral(
               "QLabel { background: transparent; border: none; color: %1; }"
               "QScrollArea { background: transparent; border: none; }"
               "QScrollArea > QWidget > QWidget { background: transparent; }"
               "QFrame#explorerRow { border: none; border-radius: 6px; background: transparent; }"
               "QFrame#explorerRow:hover { background: %2; }"
               "QFrame#explorerRow[highlighted=\"true\"] { background: %3; }"
               "QLineEdit { background: %4; color: %1; border: 1px solid %5; border-radius: 8px;"
               " padding: 6px 10px; font-size: 13px; selection-background-color: %6; }"
               "QLineEdit:focus { border-color: %6; }"
               "QPushButton { border: none; border-radius: 8px; padding: 5px 10px; font-size: 12px; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %6; }"
               "QPushButton[role=\"text\"]:hover { background: %3; }"
               "QPushButton[role=\"outline\"] { background: transparent; color: %6; border: 1px solid %5; }"
               "QPushButton[role=\"tab\"] { background: transparent; color: %7; padding: 5px 10px; }"
               "QPushButton[role=\"tab\"][selected=\"true\"] { background: %3; color: %6; font-weight: 600; }"
               "QToolButton { background: transparent; border: none; border-radius: 6px; padding: 3px; }"
               "QToolButton:hover { background: %2; }"
               "QTreeWidget { background: transparent; border: none; color: %1; font-size: 12px; }"
               "QTreeWidget::item { padding: 2px 0px; }"
               "QTreeWidget::item:hover { background: %2; }")
        .arg(css(kText), rgba(kText, 0.05), rgba(kAccent, 0.12), css(kBackground), css(kStrongBorder),
             css(kAccent), css(kSecondaryText));
}

ExplorerRow::ExplorerRow(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("explorerRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    icon_ = iconLabel(this);
    name_ = new ElidedLabel(QStringLiteral("explorerRowName"), this);
    name_->setToolTipFollowsText(true);
    name_->setFont(uiFont(12.5));
    row->addWidget(icon_);
    row->addWidget(name_, 1);
}

void ExplorerRow::show(const QString& iconName, const QColor& iconColour, const QString& text, int indent,
                       bool highlighted, std::function<void()> onClick) {
    // Icon name and colour together form the key, so a refill with the same pair skips drawing the
    // pixmap again. A node that only changes its name keeps its icon as it is.
    const QString key = iconName + iconColour.name();
    if (key != iconKey_) {
        iconKey_ = key;
        icon_->setPixmap(iconPixmap(iconName, iconColour, 16, devicePixelRatioF()));
    }
    name_->setText(text);
    if (highlighted != highlighted_) {
        highlighted_ = highlighted;
        name_->setFont(uiFont(12.5, highlighted ? QFont::Bold : QFont::Normal));
        // The style sheet selects on this property, and Qt does not re-evaluate such selectors
        // when a property changes, so the row is unpolished and polished to pick up the new
        // background.
        setProperty("highlighted", highlighted);
        style()->unpolish(this);
        style()->polish(this);
    }
    // Only the left margin grows with the indent: 16 gives 24 pixels, while the highlight
    // background still spans the full row.
    layout()->setContentsMargins(8 + indent, 4, 8, 4);
    onClick_ = std::move(onClick);
    // This overload hides the one from QWidget, so the base is named to make the row visible again
    // after a hide.
    QFrame::show();
}

QString ExplorerRow::text() const {
    return name_->text();
}

void ExplorerRow::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the row and released elsewhere does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) {
        // The click may replace the screen that holds this row.
        const auto click = onClick_;
        click();
    }
}

}  // namespace vx::app
