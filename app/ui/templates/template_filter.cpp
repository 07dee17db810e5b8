/*
 * A combo box that shows each value behind a label but keeps the bare value as item data, so
 * listeners never have to parse the shown text. A user's choice goes out through `chosen`, while
 * setup brings items, selection and border in line with the owner's state without any signal.
 * setup can be called on every refresh, because the last texts and style sheet are remembered and
 * compared first.
 */
#include "ui/templates/template_filter.h"

#include <QPainter>
#include <QSignalBlocker>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

TemplateFilter::TemplateFilter(const QString& objectName, QWidget* parent) : QComboBox(parent) {
    setObjectName(objectName);
    setFont(uiFont(13));
    setCursor(Qt::PointingHandCursor);
    // Choosing a filter must not take the focus from the search field.
    setFocusPolicy(Qt::NoFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so setup
    // cannot trigger `chosen`.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant value = itemData(index);
        emit chosen(value.isValid() ? value.toString() : QString());
    });
}

void TemplateFilter::setup(const QString& label, const QString& allText, const QStringList& values,
                           const QString& selected) {
    // clear, addItem and setCurrentIndex would otherwise emit index changes while the list is half
    // built.
    const QSignalBlocker blocker(this);
    // The count check covers the first call, when the arguments could all equal the still empty
    // members.
    if (label != label_ || allText != all_ || values != values_ || count() == 0) {
        label_ = label;
        all_ = allText;
        values_ = values;
        clear();
        addItem(label + QStringLiteral(": ") + allText, QString());
        for (const QString& value : values)
            addItem(label + QStringLiteral(": ") + value, value);
    }
    // A value the list does not hold cannot be chosen here; it shows as "all".
    const int index = selected.isEmpty() ? 0 : int(values_.indexOf(selected)) + 1;
    // Item 0 is the all-values item, so values sit one further on: in {a, b}, b has index 1 and
    // becomes item 2. A missing value gives -1 + 1 = 0.
    setCurrentIndex(qMax(0, index));
    const QString sheet =
        QStringLiteral(
            "QComboBox { color: %1; background: %2; border: 1px solid %3; border-radius: 8px;"
            " padding: 4px 10px; }"
            "QComboBox::drop-down { border: none; width: 26px; }"
            "QComboBox QAbstractItemView { background: %4; color: %1;"
            " selection-background-color: %5; }")
            .arg(theme::css(theme::kText), theme::css(theme::kPanel),
                 theme::css(selected.isEmpty() ? theme::kStrongBorder : theme::kAccent),
                 theme::css(theme::kRaised), theme::css(theme::kTooltip));
    // Setting a style sheet makes Qt restyle the widget, so an unchanged one is skipped.
    if (sheet != styleSheet_) {
        styleSheet_ = sheet;
        setStyleSheet(sheet);
    }
}

void TemplateFilter::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    // The styled drop-down part draws no arrow of its own.
    QPainter painter(this);
    // The icon ends 6 pixels from the right edge, inside the 26 pixel drop-down part: at a width
    // of 200 it spans 176 to 194.
    paintIcon(painter, QRectF(width() - 24, (height() - 18) / 2.0, 18, 18), QStringLiteral("expand_more"),
              theme::kSecondaryText);
}

}  // namespace vx::app
