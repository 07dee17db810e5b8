/*
 * Builds the styled buttons, icons, scrolling column, card frame, clamped text and dialog base
 * that the settings screens are put together from. The factory functions return widgets without a
 * parent, so the caller has to place them in a layout, which then takes them over. Colours come
 * from the theme and are baked into style sheet strings when a widget is built. ClampedText keeps
 * no laid-out lines: measuring and painting both go through layOut, so for the same width they
 * agree on where the text breaks.
 */
#include "ui/settings/settings_widgets.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

namespace {

// A button reads "&" as the mark of a shortcut; a label from a catalogue
// shows it as itself.
QString literal(QString text) {
    // "R&D" becomes "R&&D", which the button paints as "R&D" again. Text that has already been
    // doubled must not come through here, or it would show two signs.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QPushButton* filledButton(const QString& text, const QString& iconName, const QString& objectName) {
    auto* button = new QPushButton(literal(text));
    if (!iconName.isEmpty()) button->setIcon(icon(iconName, theme::kOnAccent, 18));
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(uiFont(13, QFont::Medium));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                         " border-radius: 8px; padding: 8px 14px; }")
                              .arg(theme::css(theme::kOnAccent), theme::css(theme::kAccent)));
    return button;
}

QPushButton* outlinedButton(const QString& text, const QString& iconName, const QString& objectName) {
    auto* button = new QPushButton(literal(text));
    if (!iconName.isEmpty()) button->setIcon(icon(iconName, theme::kAccent, 18));
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(uiFont(13, QFont::Medium));
    // The 7px padding plus the 1px border add up to the 8px padding of the borderless filled
    // button, so both kinds come out equally high side by side.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                       " border-radius: 8px; padding: 7px 14px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(theme::css(theme::kAccent), theme::css(theme::kStrongBorder), theme::css(theme::kRaised)));
    return button;
}

QToolButton* iconOnlyButton(const QString& iconName, const QString& toolTip, const QString& objectName) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icon(iconName, theme::kSecondaryText, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(toolTip);
    // With no text on the button, the accessible name is what a screen reader has to announce.
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 6px; }"
                                         "QToolButton:hover { background: %1; }")
                              .arg(theme::css(theme::kRaised)));
    return button;
}

QLabel* cardIcon(const QString& iconName, const QColor& colour, int size) {
    auto* label = new QLabel;
    label->setPixmap(iconPixmap(iconName, colour, size, 2.0));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// The parent must not have a layout yet, since the outer one is installed on it here. The returned
// layout belongs to the inner widget, so rows added to it scroll.
QVBoxLayout* scrollingColumn(QWidget* parent, const QString& objectName) {
    auto* outer = new QVBoxLayout(parent);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inner = new QWidget;
    inner->setObjectName(objectName + QStringLiteral("Rows"));
    // The selector names this one widget; a bare "background: transparent" would also reach the
    // cards placed inside it.
    inner->setStyleSheet(QStringLiteral("QWidget#%1Rows { background: transparent; }").arg(objectName));
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 6, 8);
    rows->setSpacing(10);
    rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(inner);
    // This has to follow setWidget, because QScrollArea turns the fill on for the widget it is
    // given, and that would cover the transparent background.
    inner->setAutoFillBackground(false);
    outer->addWidget(scroll);
    return rows;
}

SettingsCard::SettingsCard(const QString& objectName, bool accented) : accented_(accented) {
    setObjectName(objectName);
    // A short list stays at the top instead of stretching its cards.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The object name goes into the selector as it stands, so it must be a plain identifier.
    // Naming the card also keeps the border off the labels inside, as QLabel is itself a QFrame.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                      .arg(objectName, theme::css(theme::kPanel),
                           theme::css(accented ? theme::kAccent : theme::kDivider)));
}

// The line count must be at least 1: sizeHint divides by it and layOut compares against the count
// less one.
ClampedText::ClampedText(const QString& text, qreal pixelSize, const QColor& colour, int lines)
    : text_(text), colour_(colour), lines_(lines) {
    setFont(uiFont(pixelSize));
    setToolTip(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Breaks the text at the given width and returns at most lines_ strings. With lines_ = 2, the
// first pass stores a whole line; on the second, one line is already stored, so everything left is
// elided into it and the loop ends. A width of zero or less gives an empty list.
QStringList ClampedText::layOut(int width) const {
    QStringList shown;
    if (width <= 0) return shown;
    const QFontMetrics metrics(font());
    // Line positions below refer to this prefix, so slices must be taken from it and not from
    // text_.
    const QString text = shownPrefix(text_, font(), width, lines_);
    QTextLayout layout(text, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (shown.size() == lines_ - 1) {
            // The last line takes the rest, cut with an ellipsis.
            QString rest = text.mid(line.textStart()).simplified();
            shown.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return shown;
}

int ClampedText::heightForWidth(int width) const {
    // A width of zero lays out no lines but still reserves the height of one.
    const qsizetype lines = qMax<qsizetype>(1, layOut(width).size());
    return static_cast<int>(lines) * QFontMetrics(font()).lineSpacing();
}

QSize ClampedText::sizeHint() const {
    // Past a width no window has, more of the text would not change the hint.
    constexpr qreal kWidest = 4096;
    const QString measured = shownPrefix(text_, font(), kWidest, lines_);
    // Spreads the single-line width over the allowed lines: 600 pixels on two lines gives 600 / 2
    // + 8 = 308. The height is only an estimate for a width of 240; the layout asks heightForWidth
    // once the real width is known.
    return {QFontMetrics(font()).horizontalAdvance(measured) / lines_ + 8, heightForWidth(240)};
}

QSize ClampedText::minimumSizeHint() const {
    return {40, QFontMetrics(font()).lineSpacing()};
}

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colour_);
    painter.setFont(font());
    const int spacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString& line : layOut(width())) {
        painter.drawText(QRect(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += spacing;
    }
}

SettingsDialog::SettingsDialog(QWidget* parent, const QString& objectName, const QString& title, int width)
    : CardDialog(parent, objectName, title,
                 QStringLiteral("QScrollArea { background: transparent; border: none; }"), width, 120) {
    // The dialog deletes itself when closed, so a pointer kept beyond that needs a guard such as
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace vx::app
