/*
 * Builds the editor's buttons and labels with their shared settings, and updates widgets only
 * where the new value differs; each builder hands its widget to the given parent, which then
 * deletes it.
 */
#include "ui/editor/editor_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace vx::app {

void setSheet(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

QToolButton* iconButton(const char* objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    // Set before the first polish, because Qt does not re-evaluate property selectors in a style
    // sheet when a property changes later.
    button->setProperty("iconButton", true);
    button->setAutoRaise(true);
    button->setFixedSize(34, 34);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* textButton(const char* objectName, const char* role, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("role", QString::fromLatin1(role));
    button->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog a push button is auto-default, so Enter could press it.
    button->setAutoDefault(false);
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* iconLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* textLabel(const char* objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    // The default, AutoText, would render text such as <b>x</b> as markup; here it appears
    // literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace vx::app
