/*
 * Builds a fixed-height strip whose constructor lays down the icon and whose add methods each
 * append one widget to the same row, so the order of calls is the order from left to right.
 */
#include "ui/editor/editor_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/common/icons.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app {

EditorBanner::EditorBanner(const QString& objectName, const Look& look, QWidget* parent) : QFrame(parent) {
    setObjectName(objectName);
    setFixedHeight(look.height);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(14, 0, look.rightMargin, 0);
    row_->setSpacing(look.spacing);
    auto* mark = iconLabel(this);
    // The pixmap is drawn once, for the pixel ratio the widget has at construction.
    mark->setPixmap(iconPixmap(look.icon, look.iconColour, look.iconSize, devicePixelRatioF()));
    row_->addWidget(mark);
}

QLabel* EditorBanner::addTitle(const char* objectName, const QFont& font) {
    auto* title = textLabel(objectName, this);
    title->setFont(font);
    row_->addWidget(title);
    return title;
}

ElidedLabel* EditorBanner::addText(const char* objectName, const QFont& font, const QColor& colour) {
    auto* text = new ElidedLabel(QString::fromLatin1(objectName), this);
    text->setToolTipFollowsText(true);
    text->setFont(font);
    text->setColour(colour);
    // Stretch 1 hands this text the spare width, while titles and buttons are added without
    // stretch.
    row_->addWidget(text, 1);
    return text;
}

QPushButton* EditorBanner::addButton(const char* objectName, const char* role) {
    auto* button = textButton(objectName, role, this);
    row_->addWidget(button);
    return button;
}

}  // namespace vx::app
