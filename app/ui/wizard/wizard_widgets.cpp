/*
 * Supplies the labels, style sheets, chips and panels that the wizard's phases are assembled from.
 * Recommendations reach the screen by two routes: WizChipRow::sync() matches them by value to its
 * chips and badges those, while WizRecommendPanel::setContent() lists them as rows whose click
 * calls the group's apply function. Both are driven from outside and hold only what they last
 * received, so a caller passes fresh data after each change of state. WizTwoColumn places such a
 * panel beside or above a scrolling list, depending on its own width.
 */
#include "ui/wizard/wizard_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"

namespace vx::app {

namespace {

constexpr Text kSuggests{"Vermilux suggests", "Vermilux sugiere"};
constexpr Text kRecomputed{"Recomputed on every change: type or pick and watch it reorder.",
                           "Se recalcula con cada cambio: escriba o elija y vea cómo se reordena."};

}  // namespace

// The label starts with empty text, which the caller sets afterwards. The parent and the wrapping
// are applied to the finished label, so `wrap` has the last word.
QLabel* wizLabel(QWidget* parent, qreal size, QFont::Weight weight, const QColor& colour, bool wrap) {
    QLabel* label = wrappedLabel(QString(), size, weight, colour);
    label->setParent(parent);
    label->setWordWrap(wrap);
    return label;
}

// Replaces the label's whole style sheet, so a background or padding set on it earlier is lost.
void wizSetColour(QLabel* label, const QColor& colour) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(colour)));
}

// `owner` must not have a layout yet, since a widget takes just one. The scroll area becomes the
// owner of `content`.
QScrollArea* wizScroll(QWidget* owner, QWidget* content) {
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    return scroll;
}

// The language is looked up at the time of the call, so text already placed in a widget keeps its
// old language until it is set again.
QString wizText(const Text& text) {
    return AppLocalizations::of().text(text);
}

QLabel* wizSectionLabel(QWidget* parent) {
    auto* label = wizLabel(parent, 11, QFont::Bold, theme::kSecondaryText, false);
    // Capitals and spacing belong to the font, so text() still returns the caption as it was
    // given.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    font.setCapitalization(QFont::AllUppercase);
    label->setFont(font);
    label->setContentsMargins(0, 10, 0, 2);
    return label;
}

QLabel* wizTitle(QWidget* parent) {
    return wizLabel(parent, 20, QFont::Bold, theme::kText, true);
}

QLabel* wizSubtitle(QWidget* parent) {
    return wizLabel(parent, 13, QFont::Normal, theme::kSecondaryText, true);
}

QLabel* wizNote(QWidget* parent) {
    return wizLabel(parent, 11.5, QFont::Normal, theme::kFaintText, true);
}

// The alpha is written as an integer from 0 to 255, a form Qt style sheets accept: QColor(10, 20,
// 30, 128) becomes "rgba(10, 20, 30, 128)".
QString wizCss(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QString wizFilledStyle() {
    using namespace theme;
    return QStringLiteral(
               "QPushButton { color: %1; background: %2; border: none; border-radius: 10px; padding: 8px "
               "18px;"
               " font-weight: 600; }"
               "QPushButton:disabled { color: %3; background: %4; }")
        .arg(css(kOnAccent), css(kAccent), css(kFaintText), css(kRaised));
}

// The 7px vertical padding and the 1px border add up to the 8px padding of the filled style, so
// both buttons come out equally high for the same font.
QString wizOutlinedStyle() {
    using namespace theme;
    return QStringLiteral(
               "QPushButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 10px;"
               " padding: 7px 16px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:disabled { color: %4; border-color: %5; }")
        .arg(css(kAccent), css(kStrongBorder), css(kRaised), css(kFaintText), css(kDivider));
}

QString wizTextButtonStyle() {
    using namespace theme;
    return QStringLiteral(
               "QPushButton { color: %1; background: transparent; border: none; padding: 6px 10px; }"
               "QPushButton:hover { background: %2; border-radius: 8px; }"
               "QPushButton:disabled { color: %3; }")
        .arg(css(kAccent), css(kRaised), css(kFaintText));
}

QString wizLineEditStyle() {
    using namespace theme;
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 8px; padding: 4px 8px; }")
        .arg(css(kBackground), css(kText), css(kStrongBorder));
}

// The result points into `recs` and is valid only while that list lives unchanged.
const WizRec* wizFindRec(const QList<WizRec>& recs, const QString& value) {
    for (const WizRec& rec : recs)
        if (rec.value == value) return &rec;
    return nullptr;
}

QColor wizHexColour(const QString& hex) {
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    // The length test rejects short values such as "FFF", which would parse as a number; a leading
    // # already fails the parse. "FF8000" passes and gives 255, 128, 0.
    if (!ok || hex.size() != 6) return theme::kFaintText;
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Takes items from the front until none is left, going into nested layouts before they are
// deleted, because deleting a layout doesn't delete the widgets it arranges.
void wizClearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater() waits for the event loop, so the widget is hidden first to vanish at
            // once. The delay matters when the clearing is set off by a click on one of these very
            // widgets, whose handler is still running.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* child = item->layout()) {
            wizClearLayout(child);
        }
        // For a widget this frees only the layout's wrapper; for a nested layout it frees the
        // layout itself; for a stretch, the spacer.
        delete item;
    }
}

// ---- WizClickFrame ----

WizClickFrame::WizClickFrame(QWidget* parent) : QFrame(parent) {
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the frame when the pointer enters or leaves, which `:hover` rules in its
    // style sheet depend on.
    setAttribute(Qt::WA_Hover);
}

void WizClickFrame::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Dragging off the frame before letting go cancels the click. The signal comes last, so
    // nothing here touches the frame after its handlers have run.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

// ---- WizChip ----

WizChip::WizChip(const QString& value, const QString& label, QWidget* parent)
    : QPushButton(parent), value_(value), label_(label) {
    // A click toggles the checked state before clicked() is emitted; WizChipRow::sync() then puts
    // back whatever the state says.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(uiFont(12.5));
    setObjectName(QStringLiteral("wizChip"));
    setAccessibleName(label);
}

void WizChip::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    setAccessibleName(label);
    // The size hint depends on the label, so the layout is told to ask for it again; update()
    // alone would repaint the new text at the old width.
    updateGeometry();
    update();
}

// `rec` is read during the call and not kept. A recommendation without reasons still shows the
// badge, with an empty tooltip. An unchanged badge and tooltip return early, which spares a new
// layout on each sync.
void WizChip::setRecommendation(const WizRec* rec) {
    const bool now = rec != nullptr;
    const QString tip = rec ? rec->reasons.join(QStringLiteral(" · ")) : QString();
    if (now == recommended_ && toolTip() == tip) return;
    recommended_ = now;
    setToolTip(tip);
    updateGeometry();
    update();
}

void WizChip::setSwatch(const QString& hex) {
    swatch_ = hex;
    updateGeometry();
    update();
}

// Has to agree with the offsets in paintEvent(). A label 60 wide needs 84; the badge adds 18 (14
// and a gap of 4) and the swatch another 18 (12 and a gap of 6), so a chip with both is 120 wide.
QSize WizChip::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(label_) + 24;
    if (recommended_) width += 14 + 4;
    if (!swatch_.isEmpty()) width += 12 + 6;
    return QSize(width, 30);
}

// Draws the whole chip without the base class, so the button's native look doesn't show. The
// swatch comes first, then the badge, then the text, each moving `x` along for the next.
void WizChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset centres the 1px outline on the pixels, which keeps it sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isChecked();
    painter.setPen(QPen(on ? theme::kAccent : theme::kStrongBorder, 1));
    painter.setBrush(on ? theme::withAlpha(theme::kAccent, 0.16) : QColor(theme::kPanel));
    // Set before the first drawing call, so outline, fill, swatch, badge and text of a disabled
    // chip all fade alike.
    if (!isEnabled()) painter.setOpacity(0.5);
    painter.drawRoundedRect(box, 15, 15);
    qreal x = 12;
    if (!swatch_.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(wizHexColour(swatch_));
        painter.drawEllipse(QRectF(x, (height() - 12) / 2.0, 12, 12));
        x += 18;
    }
    if (recommended_) {
        paintIcon(painter, QRectF(x, (height() - 14) / 2.0, 14, 14), QStringLiteral("auto_awesome"),
                  theme::kAccent);
        x += 18;
    }
    painter.setPen(on ? theme::kText : theme::kSecondaryText);
    painter.setFont(font());
    // The text begins after whatever was drawn and stops 8 short of the right edge. In the plain
    // 84-wide chip it starts at 12 and has 64 for its 60.
    painter.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

// ---- WizChipRow ----

WizChipRow::WizChipRow(QWidget* parent) : QWidget(parent), flow_(new FlowLayout(this, 6)) {
    flow_->setContentsMargins(0, 2, 0, 2);
}

WizChip* WizChipRow::add(const QString& value, const QString& label,
                         const std::function<void(const QString&)>& onClick) {
    auto* chip = new WizChip(value, label, this);
    flow_->addWidget(chip);
    chips_.append(chip);
    // The lambda holds its own copy of `onClick`, which must not be empty, since it is called
    // without a test.
    connect(chip, &QPushButton::clicked, this, [chip, onClick] { onClick(chip->value()); });
    return chip;
}

void WizChipRow::sync(const std::function<bool(const QString&)>& selected, const QList<WizRec>* recs) {
    for (WizChip* chip : chips_) {
        // setChecked() doesn't emit clicked(), so syncing from the state can't call `onClick` and
        // start a loop.
        chip->setChecked(selected(chip->value()));
        // Passing null for `recs` removes the badge from each chip in the row.
        chip->setRecommendation(recs ? wizFindRec(*recs, chip->value()) : nullptr);
    }
}

// ---- WizRecommendPanel ----

WizRecommendPanel::WizRecommendPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("wizard-recommend-panel"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#wizard-recommend-panel { border: 1px solid %1; border-radius: 12px;"
                                 " background: %2; }")
                      .arg(wizCss(theme::withAlpha(theme::kAccent, 0.55)), theme::css(theme::kPanel)));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the panel's own fill show through the scroll area and its content.
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(12, 12, 12, 12);
    body_->setSpacing(6);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(scroll);
}

// Rebuilds the rows only when something visible changed. The signature is made of the language,
// the first five notes, and each group's title with its first three recommendations and their
// reasons; a different fourth recommendation leaves the rows alone. The control characters 1 to 5
// mark where fields begin, so that "ab" then "c" doesn't read the same as "a" then "bc".
void WizRecommendPanel::setContent(const QStringList& notes, const QList<Group>& groups) {
    QString signature = AppLocalizations::of().localeName() + notes.mid(0, 5).join(QChar(1));
    for (const Group& group : groups) {
        signature += QChar(2) + group.title;
        for (const WizRec& rec : group.recs.mid(0, 3))
            signature += QChar(3) + rec.value + QChar(4) + rec.reasons.join(QChar(5));
    }
    // This has to stand before the early return: the rows that stay on screen call through
    // `groups_`, and would otherwise run functions from an earlier call.
    groups_ = groups;  // the apply functions always follow the newest state
    if (signature == signature_) return;
    signature_ = signature;
    wizClearLayout(body_);

    auto* header = new QHBoxLayout;
    auto* sparkle = new QLabel(this);
    sparkle->setPixmap(iconPixmap(QStringLiteral("auto_awesome"), theme::kAccent, 18));
    auto* title = wizLabel(this, 13.5, QFont::Bold, theme::kAccent, false);
    title->setText(wizText(kSuggests));
    header->addWidget(sparkle);
    header->addWidget(title, 1);
    body_->addLayout(header);
    auto* hint = wizLabel(this, 11, QFont::Normal, theme::kSecondaryText, true);
    hint->setText(wizText(kRecomputed));
    body_->addWidget(hint);

    if (!notes.isEmpty()) {
        auto* tags = new QWidget(this);
        auto* flow = new FlowLayout(tags, 4);
        flow->setContentsMargins(0, 4, 0, 4);
        for (const QString& note : notes.mid(0, 5)) {
            auto* tag = wizLabel(tags, 10.5, QFont::Normal, theme::kSecondaryText, true);
            // The width is the text plus 14, at most 300 - 40 = 260. A note 100 wide gets 114,
            // while one 400 wide gets 260 and wraps.
            tag->setFixedWidth(std::min(tag->fontMetrics().horizontalAdvance(note) + 14, kWidth - 40));
            tag->setObjectName(QStringLiteral("wizard-note"));
            tag->setText(note);
            tag->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 6px;")
                                   .arg(theme::css(theme::kRaised)));
            flow->addWidget(tag);
        }
        body_->addWidget(tags);
    }
    // The index counts empty groups too, although they draw nothing, so the `g` kept by a row
    // matches its place in `groups_`. If group 0 is empty, the first row shown belongs to group 1.
    for (int g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        if (group.recs.isEmpty()) continue;
        QLabel* caption = wizSectionLabel(this);
        caption->setText(group.title);
        body_->addWidget(caption);
        for (const WizRec& rec : group.recs.mid(0, 3)) {
            auto* row = new WizClickFrame(this);
            row->setObjectName(QStringLiteral("wizard-rec-row"));
            row->setProperty("recValue", rec.value);
            row->setStyleSheet(
                QStringLiteral("#wizard-rec-row { border-radius: 8px; background: transparent; }"
                               "#wizard-rec-row:hover { background: %1; }")
                    .arg(theme::css(theme::kRaised)));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(4, 4, 4, 4);
            auto* add = new QLabel(row);
            add->setPixmap(iconPixmap(QStringLiteral("add"), theme::kAccent, 16));
            add->setAlignment(Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            auto* value = wizLabel(row, 12.5, QFont::Bold, theme::kText, false);
            value->setText(rec.value);
            auto* reasons = wizLabel(row, 10.5, QFont::Normal, theme::kSecondaryText, true);
            reasons->setText(rec.reasons.join(QStringLiteral(" · ")));
            texts->addWidget(value);
            texts->addWidget(reasons);
            rowLayout->addWidget(add, 0, Qt::AlignTop);
            rowLayout->addLayout(texts, 1);
            // Without this the labels would receive the mouse instead of the row around them.
            for (QWidget* child :
                 {static_cast<QWidget*>(add), static_cast<QWidget*>(value), static_cast<QWidget*>(reasons)})
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Copied because `rec` belongs to a temporary list that ends with the loop, long
            // before a click.
            const QString chosen = rec.value;
            connect(row, &WizClickFrame::clicked, this, [this, g, chosen] {
                // The group is looked up at the time of the click, and a group without an apply
                // function ignores it.
                if (g < groups_.size() && groups_[g].apply) groups_[g].apply(chosen);
            });
            body_->addWidget(row);
        }
    }
    // Takes up the spare height, so the rows stay together at the top.
    body_->addStretch(1);
}

// ---- WizTwoColumn ----

WizTwoColumn::WizTwoColumn(QWidget* list, WizRecommendPanel* panel, QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), panel_(panel), divider_(new QFrame(this)) {
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(list);
    panel_->setParent(this);
    divider_->setFrameShape(QFrame::HLine);
    divider_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kDivider)));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Gives the widgets a first arrangement before any resize event. `arranged_` is still false
    // here, which lets the call through although `sideBySide_` already starts as true.
    arrange(true);
}

void WizTwoColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width of 860 puts the panel beside the list; 859 stacks them.
    arrange(event->size().width() >= kSideBySideWidth);
}

void WizTwoColumn::arrange(bool sideBySide) {
    if (arranged_ && sideBySide == sideBySide_) return;
    arranged_ = true;
    sideBySide_ = sideBySide;
    // Deletes the layout's items but not the widgets, which remain children of this widget and are
    // added again below in the new order.
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    if (sideBySide) {
        layout_->setDirection(QBoxLayout::LeftToRight);
        layout_->setSpacing(12);
        layout_->addWidget(scroll_, 1);
        layout_->addWidget(panel_, 0);
        // Undoes the fixed height of the stacked arrangement, which had set both limits to 220.
        // Without it the panel would stay that low after the window is widened.
        panel_->setMinimumHeight(0);
        panel_->setMaximumHeight(QWIDGETSIZE_MAX);
        panel_->setFixedWidth(WizRecommendPanel::kWidth);
        // The divider has no place in this layout, so if it were visible it would stay at its last
        // position over the other widgets.
        divider_->hide();
    } else {
        layout_->setDirection(QBoxLayout::TopToBottom);
        layout_->setSpacing(6);
        panel_->setFixedHeight(220);
        // Releases the fixed width in the same manner, so the panel spans the full width.
        panel_->setMinimumWidth(0);
        panel_->setMaximumWidth(QWIDGETSIZE_MAX);
        layout_->addWidget(panel_, 0);
        layout_->addWidget(divider_, 0);
        layout_->addWidget(scroll_, 1);
        divider_->show();
    }
}

// ---- WizPaletteStrip ----

WizPaletteStrip::WizPaletteStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wizard-palette-strip"));
    setFixedHeight(18);
}

void WizPaletteStrip::setPalette3(const WizPalette& palette) {
    palette_ = palette;
    update();
}

// The width is split into six units. For a rectangle 120 wide starting at 0, the bands begin at 0,
// 60 and 100 and are 60, 40 and 20 wide.
QList<QRectF> WizPaletteStrip::bands(const QRectF& rect) {
    const double unit = rect.width() / 6.0;
    return {QRectF(rect.left(), rect.top(), unit * 3, rect.height()),
            QRectF(rect.left() + unit * 3, rect.top(), unit * 2, rect.height()),
            QRectF(rect.left() + unit * 5, rect.top(), unit, rect.height())};
}

void WizPaletteStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    // Clipping rounds the outer corners of the strip while the bands keep straight edges where
    // they meet.
    painter.setClipPath(clip);
    const QList<QRectF> parts = bands(QRectF(rect()));
    // Same order as bands(), so the background gets the widest band. A colour that can't be parsed
    // is painted in the faint text colour.
    const QString colours[] = {palette_.background, palette_.accent, palette_.secondary};
    for (int i = 0; i < 3; ++i)
        painter.fillRect(parts[i], wizHexColour(colours[i]));
}

}  // namespace vx::app
