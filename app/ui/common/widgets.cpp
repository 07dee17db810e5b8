#include "ui/common/widgets.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/common/theme.h"

namespace vx::app {

namespace {

const QString kUiFamily = QStringLiteral("Roboto");

// No character that shows is narrower than this share of its font's height
// (a hair space is about a sixth of it); only characters without any width
// can outrun the bound.
constexpr double kNarrowestShare = 1.0 / 16;
// Characters past the last line's end: enough for the line breaker and the
// shaper to see the same neighbours as on the whole text.
constexpr qsizetype kLookahead = 16;
// A run of white space counts as one character, but no more of the text than
// this many times the length is read, so that spaces cost no more than words.
constexpr qsizetype kSpaceRunFactor = 16;

}  // namespace

QFont uiFont(qreal pixelSize, QFont::Weight weight, qreal letterSpacing) {
    QFont font(kUiFamily);
    // Sizes are logical pixels; Qt counts points at 72 per 96 pixels.
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(weight);
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

qsizetype shownPrefixLength(const QFont& font, double width, int lines) {
    const double narrowest = QFontMetricsF(font).height() * kNarrowestShare;
    const double perLine = narrowest > 0 ? std::ceil(std::max(width, 0.0) / narrowest) : 0;
    // A box wider than any screen is still bounded.
    const double total = std::min(perLine * std::max(lines, 1), double(1 << 20));
    return qsizetype(total) + kLookahead;
}

QString shownPrefix(const QString& text, qsizetype length) {
    const qsizetype size = text.size();
    if (size <= length) return text;
    const qsizetype scanLimit = length * kSpaceRunFactor;
    qsizetype at = 0;
    for (qsizetype count = 0; at < size && count < length && at < scanLimit; ++count) {
        if (text[at].isSpace()) {
            while (at < size && at < scanLimit && text[at].isSpace())
                ++at;
        } else if (text[at].isHighSurrogate() && at + 1 < size && text[at + 1].isLowSurrogate()) {
            at += 2;
        } else {
            ++at;
        }
    }
    if (at >= size) return text;
    QString prefix = text.left(at);
    prefix.append(QChar(0x2026));
    return prefix;
}

QString shownPrefix(const QString& text, const QFont& font, double width, int lines) {
    return shownPrefix(text, shownPrefixLength(font, width, lines));
}

QString shownPrefixOfUtf8(std::string_view utf8, const QFont& font, double width, int lines) {
    const qsizetype length = shownPrefixLength(font, width, lines);
    // The prefix reads at most one code unit past the scan limit; a code unit
    // takes at most three bytes, and a cut character at most three more.
    size_t bytes = 3 * size_t(length * kSpaceRunFactor + 3);
    if (bytes >= utf8.size()) {
        bytes = utf8.size();
    } else {
        for (int back = 0; back < 3 && bytes > 0 && (uchar(utf8[bytes]) & 0xC0) == 0x80; ++back)
            --bytes;
    }
    return shownPrefix(QString::fromUtf8(utf8.data(), qsizetype(bytes)), length);
}

void loadUiFontFamily() {
    // Asking for the family's styles reads the database and then the family.
    (void)QFontDatabase::styles(kUiFamily);
}

const QStringList& monospaceFamilies() {
    static const QStringList families{QStringLiteral("monospace"), QStringLiteral("DejaVu Sans Mono"),
                                      QStringLiteral("Consolas")};
    return families;
}

QFont monospaceFont(qreal pixelSize) {
    QFont font = uiFont(pixelSize);
    font.setFamilies(monospaceFamilies());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QLabel* wrappedLabel(const QString& objectName, qreal pixelSize, QFont::Weight weight, const QColor& colour) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(uiFont(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(colour)));
    return label;
}

QString cappedLabelText(const QLabel& label, const QString& text, int lines, double width) {
    return shownPrefix(text, label.font(), width, lines + 1);
}

// ---- ElidedLabel ----

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent), colour_(theme::kText) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ElidedLabel::ElidedLabel(const QString& objectName, QWidget* parent) : ElidedLabel(parent) {
    setObjectName(objectName);
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    if (toolTipFollowsText_) setToolTip(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void ElidedLabel::setToolTipFollowsText(bool follows) {
    toolTipFollowsText_ = follows;
    setToolTip(follows ? text_ : QString());
}

QSize ElidedLabel::sizeHint() const {
    // Past a width no window has, more of the text would not change the hint.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(shownPrefix(text_, font(), kWidestBox, 1)) + 2, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(colour_);
    painter.setFont(font());
    const QString shown =
        QFontMetrics(font()).elidedText(shownPrefix(text_, font(), width(), 1), Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// ---- ScrimDialog ----

ScrimDialog::ScrimDialog(QWidget* parent, const QString& objectName, const QString& cardName)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(objectName);
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    card_ = new QFrame(this);
    card_->setObjectName(cardName);
}

int ScrimDialog::run() {
    cover();
    return exec();
}

void ScrimDialog::present() {
    cover();
    open();
}

void ScrimDialog::cover() {
    card_->adjustSize();
    if (QWidget* window = parentWidget()) {
        setGeometry(window->geometry());
    } else {
        QRect area(QPoint(0, 0), card_->size() + QSize(96, 96));
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            area.moveCenter(screen->availableGeometry().center());
        }
        setGeometry(area);
    }
    placeCard();
}

QSize ScrimDialog::cardSize() const {
    return card_->sizeHint();
}

void ScrimDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void ScrimDialog::mousePressEvent(QMouseEvent* event) {
    if (!card_->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ScrimDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeCard();
}

void ScrimDialog::placeCard() {
    card_->resize(cardSize());
    QRect area = card_->geometry();
    area.moveCenter(rect().center());
    card_->move(area.topLeft());
}

// ---- Spinner ----

Spinner::Spinner(QWidget* parent, int size, qreal strokeWidth)
    : QWidget(parent), timer_(new QTimer(this)), size_(size), strokeWidth_(strokeWidth) {
    setFixedSize(size, size);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(theme::kAccent, strokeWidth_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = size_ / 9.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    timer_->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once, so lookups by name meet only what is shown.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

QString choiceMarkCss(bool round) {
    const QString kind = round ? QStringLiteral("QRadioButton") : QStringLiteral("QCheckBox");
    // A radio's mark keeps a ring of the background around its accent dot.
    const QString on =
        round ? QStringLiteral(
                    "border-color: %1; background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5,"
                    " fx: 0.5, fy: 0.5, stop: 0 %1, stop: 0.5 %1, stop: 0.56 %2, stop: 1 %2);")
                    .arg(theme::css(theme::kAccent), theme::css(theme::kBackground))
              : QStringLiteral("border-color: %1; background: %1;").arg(theme::css(theme::kAccent));
    return QStringLiteral(
               "%1 { color: %2; } %1::indicator { width: 16px; height: 16px; border: 1px solid %3;"
               " border-radius: %4px; background: %5; } %1::indicator:checked { %6 }")
        .arg(kind, theme::css(theme::kText), theme::css(theme::kSecondaryText),
             round ? QStringLiteral("9") : QStringLiteral("4"), theme::css(theme::kBackground), on);
}

}  // namespace vx::app
