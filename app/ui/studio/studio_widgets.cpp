/*
 * Builds the studio's shared chips, labels, buttons, framed cards, card grid and scrolling dialog.
 * A grid adopts each card it is given and passes its plain labels to a paint cache, which filters
 * their paint events and answers them from pictures in QPixmapCache, making missing pictures later
 * from a zero timer. After cards are added, shown or hidden from outside, reflow() must follow,
 * since it places them and sets the grid's height. A dialog is filled through its title row,
 * content and action layouts, then started with runStudioDialog().
 */
#include "ui/studio/studio_widgets.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "l10n/app_localizations.h"
#include "ui/common/dialogs.h"
#include "ui/common/theme.h"
#include "ui/skills/skill_widgets.h"

namespace vx::app {

std::function<void(QDialog*)> studioDialogDriverForTests;

namespace {

constexpr Text kStudioWidgetsClose{"Close", "Cerrar"};

// The order decides which text gets which colour, and the length must stay equal to the divisor in
// hashColourIndex(), whose result indexes this array without a bounds check.
const std::array<QColor, 8>& hashPalette() {
    static const std::array<QColor, 8> palette{QColor(0x2D, 0xD4, 0xBF), QColor(0xA7, 0x8B, 0xFA),
                                               QColor(0x60, 0xA5, 0xFA), QColor(0xF5, 0xB8, 0x4C),
                                               QColor(0x4A, 0xDE, 0x80), QColor(0xF4, 0x72, 0xB6),
                                               QColor(0xFB, 0x92, 0x3C), QColor(0x38, 0xBD, 0xF8)};
    return palette;
}

}  // namespace

// Only the low three bits of the hash reach the result, because 8 is a power of two. For "a" the
// start value has low bits 5, the xor with 0x61 turns them into 4 and the multiplication leaves 4,
// so the index is 4.
int hashColourIndex(const QString& text) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        // Where char is signed, a byte from 0x80 up, as in an accented letter, would be
        // sign-extended and flip the upper bits of the hash too; the cast prevents that.
        hash ^= static_cast<unsigned char>(byte);
        // The product is meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
        hash *= 16777619u;
    }
    return int(hash % 8u);
}

QColor hashColour(const QString& text) {
    return hashPalette()[std::size_t(hashColourIndex(text))];
}

QLabel* studioChip(const QString& text, const QColor& colour) {
    return skillChip(text, colour);
}

QLabel* studioEmojiLabel(const QString& text, qreal pixelSize, QSize size) {
    const qreal ratio = qApp->devicePixelRatio();
    // The key holds the text, font size, box and screen ratio, so a label of another size or on
    // another scale gets its own picture. The text colour is fixed and therefore left out; if it
    // became a parameter, it would have to join the key.
    const QString key = QStringLiteral("studioEmoji|%1|%2|%3x%4|%5")
                            .arg(text)
                            .arg(pixelSize)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // The pixmap is sized in device pixels while the painter works in logical ones: a 24 by 24
        // box at ratio 2 gives 48 by 48 pixels, still drawn to as 24 by 24.
        pixmap = QPixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(uiFont(pixelSize));
        painter.setPen(theme::kText);
        painter.drawText(QRect(QPoint(), size), Qt::AlignCenter, text);
        // Painting ends before the pixmap is shared with the cache and the label.
        painter.end();
        QPixmapCache::insert(key, pixmap);
    }
    auto* label = new QLabel;
    label->setFixedSize(size);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    label->setPixmap(pixmap);
    // The label shows only a picture, so assistive tools need the text given separately.
    label->setAccessibleName(text);
    return label;
}

QLabel* studioHeading(const QString& text) {
    QLabel* heading = styledLabel(text.toUpper(), 11, theme::kSecondaryText, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("studioHeading"));
    heading->setContentsMargins(0, 10, 0, 2);
    return heading;
}

QLabel* studioWrappedText(const QString& text, const QColor& colour) {
    QLabel* label = styledLabel(text, 12.5, colour);
    label->setWordWrap(true);
    return label;
}

QPushButton* studioButton(const QString& text, bool filled, const QString& objectName) {
    QPushButton* button = dialogButton(text, filled ? "filled" : "text", objectName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The Ignored width policy keeps a long text from widening the layout: the button takes the width
// it is given and resizeEvent() cuts the text to it. The tooltip carries the whole text, and
// autoDefault is off so that Enter in a dialog does not press the button by accident.
StudioElidedButton::StudioElidedButton(const QString& text, const QString& objectName, QWidget* parent)
    : QPushButton(text, parent), full_(text) {
    setObjectName(objectName);
    setProperty("buttonRole", QStringLiteral("filled"));
    setFont(uiFont(13, QFont::Medium));
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setToolTip(text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// The base hint would follow the text's width and so stop the button from shrinking; only its
// height is kept.
QSize StudioElidedButton::minimumSizeHint() const {
    return QSize(40, QPushButton::minimumSizeHint().height());
}

void StudioElidedButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // The style's padding and a little room either side of the text.
    const int room = std::max(0, event->size().width() - 36);
    // Cuts from full_ and not from the text on show, so a wider button gets its lost words back. A
    // width of 200 leaves 164 pixels for text, and 36 or less leaves none.
    const QString shown = fontMetrics().elidedText(shownPrefix(full_, font(), room, 1), Qt::ElideRight, room);
    if (shown != text()) setText(shown);
}

StudioCard::StudioCard(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground, false);
}

// The half-pixel inset puts the centre of the one-pixel outline in the middle of the edge pixels,
// so the line stays sharp and is not clipped by the widget.
void StudioCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, theme::kPanel);
    painter.setPen(QPen(theme::kDivider, 1));
    painter.drawPath(path);
}

// Looks at the labels once, as they are now, so a card must have its labels before it is handed
// over. Selectable labels are left out because a selection or cursor changes their look without
// changing the key.
void StudioLabelPaintCache::watch(QWidget* card) {
    constexpr Qt::TextInteractionFlags kSelectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    for (QLabel* label : card->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Plain text has no links to hover; a picture label has no text.
        const bool plain = label->textFormat() == Qt::PlainText || label->text().isEmpty();
        if (plain && !(label->textInteractionFlags() & kSelectable)) label->installEventFilter(this);
    }
}

// A change of text, size, style or palette gives a new key, so stale pictures need no explicit
// removal; they are simply no longer found.
QString StudioLabelPaintCache::pictureKey(const QLabel* label) {
    // The address only keeps two labels of equal looks apart; every input
    // of the paint is in the key, so a reused address draws the right thing.
    const QChar bar(u'|');
    return QStringLiteral("studioLabel|") + QString::number(quintptr(label), 16) + bar +
           QString::number(label->width()) + bar + QString::number(label->height()) + bar +
           QString::number(label->devicePixelRatioF()) + bar + QString::number(int(label->isEnabled())) +
           bar + QString::number(int(label->alignment())) + bar + QString::number(int(label->wordWrap())) +
           bar + QString::number(label->palette().cacheKey()) + bar +
           QString::number(label->pixmap().cacheKey()) + bar + label->font().key() + bar +
           label->styleSheet() + bar + label->text();
}

bool StudioLabelPaintCache::eventFilter(QObject* watched, QEvent* event) {
    // While keepPictures() renders a label, its paint event passes through here as well and must
    // reach the label itself; otherwise the miss below would queue it again.
    if (event->type() != QEvent::Paint || rendering_) return false;
    auto* label = static_cast<QLabel*>(watched);
    QPixmap picture;
    if (!QPixmapCache::find(pictureKey(label), &picture)) {
        // One timer serves a whole batch: it is started only by the first label to enter an empty
        // list.
        if (pending_.isEmpty()) QTimer::singleShot(0, this, &StudioLabelPaintCache::keepPictures);
        if (!pending_.contains(label)) pending_.append(label);
        return false;
    }
    QPainter painter(label);
    painter.drawPixmap(0, 0, picture);
    // Returning true stops the event, so the label does not paint its text over the picture.
    return true;
}

void StudioLabelPaintCache::keepPictures() {
    // The list is emptied before the work starts, so a label queued from now on starts a timer of
    // its own. Labels deleted since their paint show up as null pointers and are skipped.
    for (const QPointer<QLabel>& label : std::exchange(pending_, {})) {
        if (!label || label->size().isEmpty()) continue;
        const qreal ratio = label->devicePixelRatioF();
        QPixmap picture(label->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(theme::kPanel);
        rendering_ = true;
        label->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
        rendering_ = false;
        // The key is taken now and not at the paint that queued the label, so it matches the state
        // just rendered even if the text changed in between.
        QPixmapCache::insert(pictureKey(label), picture);
    }
}

StudioGrid::StudioGrid(int maxWidth, int cardHeight, QWidget* parent)
    : QWidget(parent),
      labelCache_(new StudioLabelPaintCache(this)),
      maxWidth_(maxWidth),
      cardHeight_(cardHeight) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The grid becomes the card's owner but does not place it, so a batch of cards can be added before
// a single reflow().
void StudioGrid::addCard(QWidget* card) {
    card->setParent(this);
    labelCache_->watch(card);
    cards_.append(card);
}

void StudioGrid::clearCards() {
    // Deletion waits for the event loop, so the cards are hidden at once and taken off the list
    // first; reflow() then sees none and drops the height to 0.
    for (QWidget* card : std::exchange(cards_, {})) {
        card->hide();
        card->deleteLater();
    }
    reflow();
}

void StudioGrid::setMaxWidth(int maxWidth) {
    if (maxWidth == maxWidth_) return;
    maxWidth_ = maxWidth;
    reflow();
}

// Divides width plus one gap by card plus gap, rounding up. With cards of at most 300, a width of
// 928 gives 3 columns of exactly 300, while 929 gives 4 columns of 221.
int StudioGrid::columnsFor(int width) const {
    // As many columns as fit without a card passing the largest width.
    return std::max(1, (width + kGap + maxWidth_ + kGap - 1) / (maxWidth_ + kGap));
}

int StudioGrid::visibleCount() const {
    // Asks isHidden() and not isVisible(), which would be false for each card while the grid's own
    // tab is not on show.
    return int(std::count_if(cards_.begin(), cards_.end(), [](const QWidget* c) { return !c->isHidden(); }));
}

int StudioGrid::heightForWidth(int width) const {
    const int visible = visibleCount();
    if (visible == 0) return 0;
    // Rounds up, so 7 cards in 3 columns need 3 rows; at a card height of 200 that makes 600 plus
    // two gaps, 628.
    const int rows = (visible + columnsFor(width) - 1) / columnsFor(width);
    return rows * cardHeight_ + (rows - 1) * kGap;
}

QSize StudioGrid::sizeHint() const {
    const int w = width() > 0 ? width() : maxWidth_;
    return QSize(w, heightForWidth(w));
}

// Hidden cards do not advance the index, so the later ones move up into their places. Integer
// division can leave a few spare pixels at the right edge.
void StudioGrid::reflow() {
    const int columns = columnsFor(width());
    const int cardWidth = std::min(maxWidth_, (width() - (columns - 1) * kGap) / columns);
    int index = 0;
    for (QWidget* card : cards_) {
        if (card->isHidden()) continue;
        const int column = index % columns;
        const int row = index / columns;
        card->setGeometry(column * (cardWidth + kGap), row * (cardHeight_ + kGap), cardWidth, cardHeight_);
        ++index;
    }
    const int height = heightForWidth(width());
    // minimumSizeHint() is empty, so this explicit minimum is what keeps a surrounding layout from
    // squashing the rows. It depends on the width and the visible cards alone, so a resize in
    // height that it causes arrives at the same value and settles.
    if (minimumHeight() != height) setMinimumHeight(height);
    updateGeometry();
}

void StudioGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reflow();
}

StudioDialog::StudioDialog(QWidget* parent, const QString& objectName, const QString& title, QSize size)
    : ScrimDialog(parent, objectName, QStringLiteral("dialogCard")), size_(size) {
    setStyleSheet(dialogStyleSheet(theme::kPanel));
    auto* layout = new QVBoxLayout(card());
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(10);
    QLabel* heading = styledLabel(title, 18, theme::kText, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    titleRow_->addWidget(heading, 1);
    layout->addLayout(titleRow_);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("studioDialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(0, 0, 8, 0);
    content_->setSpacing(6);
    scroll->setWidget(body);
    // The scroll area takes all spare height, so the title and the buttons stay in view however
    // long the content is.
    layout->addWidget(scroll, 1);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    // The leading stretch pushes the buttons to the right, where they stand in the order they are
    // added.
    actions_->addStretch(1);
    layout->addLayout(actions_);
}

QPushButton* StudioDialog::addCloseButton() {
    QPushButton* close = addButton(AppLocalizations::of(this).text(kStudioWidgetsClose), false,
                                   QStringLiteral("studioDialogClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return close;
}

// Connects nothing: the caller has to wire the returned button's click.
QPushButton* StudioDialog::addButton(const QString& text, bool filled, const QString& objectName) {
    QPushButton* button = studioButton(text, filled, objectName);
    actions_->addWidget(button);
    return button;
}

int runStudioDialog(StudioDialog& dialog) {
    if (studioDialogDriverForTests) {
        QPointer<QDialog> shown(&dialog);
        // Queued before run(), which returns only when the dialog is done, so the driver is called
        // from the dialog's event loop. The driver is tested again inside, as it may have been
        // cleared by then.
        QTimer::singleShot(0, &dialog, [shown] {
            if (shown && studioDialogDriverForTests) studioDialogDriverForTests(shown);
        });
    }
    return dialog.run();
}

}  // namespace vx::app
