#include "ui/editor/inspector/inspector_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app {

QString inspectorStyle() {
    using namespace theme;
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 5px 8px; selection-background-color: %4;"
               " selection-color: %5; font-size: 13px; }"
               "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid %4; }"
               "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 5px 8px; font-size: 13px; }"
               "QComboBox QAbstractItemView { background: %6; color: %2; border: 1px solid %3;"
               " selection-background-color: %7; }"
               "QTabBar::tab { background: transparent; color: %8; padding: 8px 0px; border: none;"
               " border-bottom: 2px solid transparent; }"
               "QTabBar::tab:selected { color: %4; border-bottom: 2px solid %4; }"
               "QScrollArea { background: transparent; border: none; }"
               "QScrollArea > QWidget > QWidget { background: transparent; }"
               "QToolButton[panelButton=\"true\"] { background: transparent; border: none;"
               " border-radius: 6px; padding: 2px; }"
               "QToolButton[panelButton=\"true\"]:hover { background: %7; }"
               "QPushButton[role=\"outline\"] { background: transparent; color: %4; border: 1px solid %3;"
               " border-radius: 8px; padding: 5px 12px; }"
               "QPushButton[role=\"outline\"]:hover { border-color: %4; }")
        .arg(css(kBackground), css(kText), css(kStrongBorder), css(kAccent), css(kOnAccent), css(kRaised),
             rgba(kText, 0.06), css(kSecondaryText));
}

QString connectionKindLabel(const AppLocalizations& l10n, ConnectionKind kind) {
    static constexpr Text kFlow{"Flow", "Flujo"};
    static constexpr Text kDataFlow{"Data flow", "Flujo de datos"};
    static constexpr Text kDependency{"Dependency", "Dependencia"};
    switch (kind) {
    case ConnectionKind::flow:
        return l10n.text(kFlow);
    case ConnectionKind::dataFlow:
        return l10n.text(kDataFlow);
    case ConnectionKind::dependency:
        return l10n.text(kDependency);
    }
    return {};
}

QVBoxLayout* scrollColumn(QScrollArea* area, QWidget* content) {
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(6);
    return column;
}

QLabel* captionLabel(const char* objectName, QWidget* parent) {
    QLabel* label = textLabel(objectName, parent);
    label->setFont(uiFont(11.5));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    return label;
}

QLabel* sectionLabel(const char* objectName, QWidget* parent) {
    QLabel* label = textLabel(objectName, parent);
    label->setFont(uiFont(11, QFont::Bold, 0.8));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
    return label;
}

void setSectionTitle(QLabel* label, const QString& text) {
    setTextIfChanged(label, text.toUpper());
}

QLabel* wrappedLabel(const char* objectName, const QColor& colour, QWidget* parent) {
    QLabel* label = textLabel(objectName, parent);
    label->setWordWrap(true);
    label->setFont(uiFont(12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(colour)));
    return label;
}

QToolButton* panelIconButton(const char* objectName, const QString& iconName, const QColor& colour,
                             QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("panelButton", true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icon(iconName, colour, 18));
    button->setIconSize(QSize(18, 18));
    return button;
}

QLineEdit* lineField(const char* objectName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setFont(uiFont(13));
    return field;
}

// ---- TextArea ----

TextArea::TextArea(const char* objectName, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), maxLines_(maxLines) {
    setObjectName(QString::fromLatin1(objectName));
    setFont(uiFont(13));
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { emit edited(toPlainText()); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    fitHeight();
}

void TextArea::setTextQuietly(const QString& text) {
    const QSignalBlocker blocker(this);
    setPlainText(text);
    fitHeight();
}

void TextArea::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // The wrapped line count follows the width.
    fitHeight();
}

void TextArea::fitHeight() {
    // The plain-text layout counts its height in lines.
    const int lines = std::clamp(document()->lineCount(), 1, maxLines_);
    const int lineHeight = fontMetrics().lineSpacing();
    const QMargins margins = contentsMargins();
    const int height =
        lines * lineHeight + int(2 * document()->documentMargin()) + margins.top() + margins.bottom() + 2;
    if (this->height() != height) setFixedHeight(height);
}

// ---- Field sync ----

void syncLine(QLineEdit* field, const QString& shown, bool force, bool matches) {
    if ((force || !matches) && field->text() != shown) field->setText(shown);
}

void syncLine(QLineEdit* field, const QString& value, bool force) {
    syncLine(field, value, force, field->text() == value);
}

void syncText(TextArea* field, const QString& shown, bool force, bool matches) {
    if ((force || !matches) && field->toPlainText() != shown) field->setTextQuietly(shown);
}

void syncText(TextArea* field, const QString& value, bool force) {
    syncText(field, value, force, field->toPlainText() == value);
}

}  // namespace vx::app
