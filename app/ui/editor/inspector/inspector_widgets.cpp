/*
 * Supplies the side panels' style sheet, small builders for labels, buttons and scroll columns,
 * and two text fields that edit a long text a page at a time. Each field owns a TextPager with the
 * whole text, while the widget itself holds just the page shown. A user's edit goes from the
 * widget through takePage into the whole text, which `edited` then sends out. The other way,
 * syncLine and syncText compare a stored value with the whole text and call setTextQuietly when it
 * has to change. The pager is always set or moved before showPage, which reads from it.
 */
#include "ui/editor/inspector/inspector_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app {

// The arguments fill the placeholders in order, and one placeholder serves several rules: %4, the
// accent, colours selections, focus borders, the selected tab and outline buttons. A new colour
// belongs at the end of the list, or the later numbers shift.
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
    // Reached only by a value outside the three kinds; the caller then gets a null string.
    return {};
}

// The area takes ownership of `content` through setWidget. As it resizes the content to its own
// width and shows no horizontal bar, what goes into the column has to wrap or shorten; anything
// wider is cut off.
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
    // The panelButton rules of inspectorStyle select on this property; without it the button keeps
    // its default frame and padding.
    button->setProperty("panelButton", true);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it is, so paging does not take it from the text
    // being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icon(iconName, colour, 18));
    button->setIconSize(QSize(18, 18));
    return button;
}

// ---- Pages of a long text ----

namespace {

constexpr Text kTextRange{"Characters %1–%2 of %3", "Caracteres %1–%2 de %3"};
constexpr Text kPreviousPage{"Previous part", "Parte anterior"};
constexpr Text kNextPage{"Next part", "Parte siguiente"};

// A cut at `at`, moved back (not below `floor`) to just after a line break,
// else a white space, within a quarter page; never inside a surrogate pair.
qsizetype cutNear(const QString& text, qsizetype at, qsizetype floor) {
    // Past this line `at` lies inside the text, so text.at(cut) below can be read.
    if (at >= text.size()) return text.size();
    if (at <= floor) return floor;
    // With `at` 4,000 and a low floor, breaks are looked for from 3,999 down to 3,500, so the cut
    // falls in 3,501 to 4,000. A line break wins even over a later space: the second loop runs
    // only if the first found none. With neither, the cut stays at `at`.
    const qsizetype lowest = std::max(floor, at - kTextPageSize / 4);
    qsizetype cut = -1;
    for (qsizetype i = at - 1; i >= lowest && cut < 0; --i)
        if (text.at(i) == QLatin1Char('\n')) cut = i + 1;
    for (qsizetype i = at - 1; i >= lowest && cut < 0; --i)
        if (text.at(i).isSpace()) cut = i + 1;
    if (cut < 0) cut = at;
    // A cut between the halves moves one back, or one forward where going back would reach
    // `floor`. For a pair at 3,999 and 4,000 the cut 4,000 becomes 3,999, and the next page opens
    // with the whole character.
    if (cut > floor && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        cut = cut - 1 > floor ? cut - 1 : cut + 1;
    return cut;
}

// Counts the UTF-16 units that are not low surrogates, so a surrogate pair counts once.
qsizetype codePoints(QStringView text) {
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

// "10,000,000" in English, "10.000.000" in Spanish.
QString groupedNumber(qsizetype value, const AppLocalizations& l10n) {
    const QString digits = QString::number(value);
    const QChar separator = l10n.isSpanish() ? QLatin1Char('.') : QLatin1Char(',');
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before a digit when a multiple of three digits is left from it on: in
        // 10000 that is index 2, with 5 - 2 = 3 left, giving 10,000. Index 0 is excluded so that
        // 100 does not begin with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
        grouped += digits.at(i);
    }
    return grouped;
}

}  // namespace

// The floor of start + 1 keeps a page inside the text from being empty, so paging forward always
// advances. A rest of 2,000 units or fewer is taken whole: from 9,000 in a text of 10,500 the page
// ends at 10,500.
qsizetype textPageEnd(const QString& text, qsizetype start) {
    if (start + kTextPageSize >= text.size()) return text.size();
    return cutNear(text, start + kTextPageSize, start + 1);
}

// From 6,000 this looks for a break near 4,000. The end of the page found is worked out anew by
// textPageEnd, so the boundaries met on the way back can differ from those on the way forward.
qsizetype textPageStartBefore(const QString& text, qsizetype start) {
    if (start <= kTextPageSize) return 0;
    return cutNear(text, start - kTextPageSize, 0);
}

// Different sizes or one shared buffer settle it at once; only texts of equal size in separate
// buffers are compared by content.
bool sameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Exactly 10,000 units pass uncut. A longer text is cut where a page starting at 8,000 would end,
// so near 10,000, and the "…" comes on top of that.
QString boundedText(const QString& text) {
    if (text.size() <= kPagedTextBound) return text;
    return text.first(textPageEnd(text, kPagedTextBound - kTextPageSize)) + QStringLiteral("…");
}

QString previousPageText(const AppLocalizations& l10n) {
    return l10n.text(kPreviousPage);
}

QString nextPageText(const AppLocalizations& l10n) {
    return l10n.text(kNextPage);
}

// ---- TextPager ----

bool TextPager::set(const QString& text) {
    text_ = text;
    spare_.clear();
    // Decided here alone. takePage leaves it as it is, so a short text typed past the bound stays
    // in one piece, and a paged one that shrinks below it stays paged, until the next set.
    paged_ = text.size() > kPagedTextBound;
    showAt(0);
    return paged_;
}

// Setting a text passes here too, so the generation moves even when the same text is set again.
// Counting both sides reads all the text outside the page, but just once per page shown: takePage
// alters neither side, so the counts hold while the user types.
void TextPager::showAt(qsizetype start) {
    ++generation_;
    if (!paged_) {
        start_ = 0;
        length_ = text_.size();
        return;
    }
    // A start beyond the text gives an empty page at its end, not a view out of range.
    start_ = std::clamp<qsizetype>(start, 0, text_.size());
    length_ = textPageEnd(text_, start_) - start_;
    const QStringView whole(text_);
    pointsBefore_ = codePoints(whole.first(start_));
    pointsAfter_ = codePoints(whole.sliced(start_ + length_));
}

bool TextPager::showNext() {
    if (!hasNext()) return false;
    showAt(start_ + length_);
    return true;
}

bool TextPager::showPrevious() {
    if (!hasPrevious()) return false;
    showAt(textPageStartBefore(text_, start_));
    return true;
}

// Puts `page` between the untouched head and tail. With 12,000 units, start_ 2,000 and length_
// 2,000, a page of 2,001 gives 2,000 + 2,001 + 8,000 = 12,001. The reference returned is to text_
// itself, so it reads differently after the next set or takePage.
const QString& TextPager::takePage(const QString& page) {
    if (!paged_) {
        text_ = page;
        length_ = page.size();
        return text_;
    }
    // Only the page is read; the rest of the text stays as it was. A page's
    // worth of room, so that typing does not outgrow the buffer at once.
    QString next = std::exchange(spare_, QString());
    next.resize(0);
    next.reserve(text_.size() - length_ + page.size() + kTextPageSize);
    const QStringView whole(text_);
    next.append(whole.first(start_));
    next.append(page);
    next.append(whole.sliced(start_ + length_));
    // `whole` is a view of text_, so this swap has to wait until the tail is appended. length_
    // likewise keeps the old page's length until the tail has been found with it.
    spare_ = std::exchange(text_, std::move(next));
    length_ = page.size();
    return text_;
}

QString TextPager::rangeText(const AppLocalizations& l10n) const {
    if (!paged_) return {};
    // With 2,000 characters before, 1,990 on the page and 6,510 after, the numbers are 2,001,
    // 3,990 and 10,500. An emptied page leaves out the + 1 and gives 2,000 twice, not a range that
    // runs backwards.
    const qsizetype shown = codePoints(QStringView(text_).sliced(start_, length_));
    return l10n.text(kTextRange)
        .arg(groupedNumber(pointsBefore_ + (shown > 0 ? 1 : 0), l10n),
             groupedNumber(pointsBefore_ + shown, l10n),
             groupedNumber(pointsBefore_ + shown + pointsAfter_, l10n));
}

// ---- LineField ----

LineField::LineField(QWidget* parent) : QLineEdit(parent) {
    setFont(uiFont(13));
    previous_ = addAction(icon(QStringLiteral("chevron_left"), theme::kSecondaryText, 18), LeadingPosition);
    previous_->setObjectName(QStringLiteral("previousTextPage"));
    next_ = addAction(icon(QStringLiteral("chevron_right"), theme::kSecondaryText, 18), TrailingPosition);
    next_->setObjectName(QStringLiteral("nextTextPage"));
    connect(previous_, &QAction::triggered, this, &LineField::showPreviousPage);
    connect(next_, &QAction::triggered, this, &LineField::showNextPage);
    // textEdited fires for typing but not for setText, so showPage can fill the field without the
    // page coming back as an edit.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& shown) { emit edited(pager_.takePage(shown)); });
    updateArrows();
}

void LineField::setTextQuietly(const QString& text) {
    pager_.set(text);
    showPage();
}

void LineField::showPage() {
    setText(pager_.paged() ? pager_.page() : pager_.text());
    updateArrows();
}

void LineField::showNextPage() {
    if (pager_.showNext()) {
        showPage();
        // setText leaves the cursor at the end; moving it to 0 brings the beginning of the page
        // into view.
        setCursorPosition(0);
    }
}

void LineField::showPreviousPage() {
    if (pager_.showPrevious()) {
        showPage();
        setCursorPosition(0);
    }
}

void LineField::updateArrows() {
    const bool paged = pager_.paged();
    previous_->setVisible(paged);
    next_->setVisible(paged);
    if (!paged) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QString range = pager_.rangeText(l10n);
    previous_->setToolTip(previousPageText(l10n) + QLatin1Char('\n') + range);
    next_->setToolTip(nextPageText(l10n) + QLatin1Char('\n') + range);
    previous_->setEnabled(pager_.hasPrevious());
    next_->setEnabled(pager_.hasNext());
}

void LineField::changeEvent(QEvent* event) {
    // The tips hold translated text and grouped numbers, so a new language has to rebuild them.
    if (event->type() == QEvent::LanguageChange) updateArrows();
    QLineEdit::changeEvent(event);
}

LineField* lineField(const char* objectName, QWidget* parent) {
    auto* field = new LineField(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    return field;
}

// ---- TextArea ----

TextArea::TextArea(const char* objectName, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), maxLines_(maxLines) {
    setObjectName(QString::fromLatin1(objectName));
    setFont(uiFont(13));
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // textChanged fires for text set by code too, which is why showPage blocks it. The bar is
    // updated on each edit because typing changes the end of the range and the total.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        const QString& whole = pager_.takePage(toPlainText());
        updateBar();
        emit edited(whole);
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("textPageBar"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(8, 0, 2, 0);
    row->setSpacing(2);
    range_ = captionLabel("textPageRange", bar_);
    previous_ =
        panelIconButton("previousTextPage", QStringLiteral("chevron_left"), theme::kSecondaryText, bar_);
    next_ = panelIconButton("nextTextPage", QStringLiteral("chevron_right"), theme::kSecondaryText, bar_);
    connect(previous_, &QToolButton::clicked, this, &TextArea::showPreviousPage);
    connect(next_, &QToolButton::clicked, this, &TextArea::showNextPage);
    row->addWidget(range_, 1);
    row->addWidget(previous_);
    row->addWidget(next_);
    bar_->hide();
    // Connected only now, as placeBar needs bar_. The range changes when the scroll bar comes or
    // goes, and the bar's width depends on that.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeBar(); });
    fitHeight();
}

// The pager comes first, since the calls below read it. The bottom viewport margin keeps the text
// clear of the bar and returns to 0 for a short text.
void TextArea::setTextQuietly(const QString& text) {
    const bool paged = pager_.set(text);
    bar_->setVisible(paged);
    setViewportMargins(0, 0, 0, paged ? bar_->sizeHint().height() : 0);
    placeBar();
    showPage();
}

void TextArea::showPage() {
    {
        // Without the blocker the page would go through takePage and out as `edited`. The blocked
        // handler cannot update the bar either, so that is done by hand below.
        const QSignalBlocker blocker(this);
        setPlainText(pager_.paged() ? pager_.page() : pager_.text());
    }
    updateBar();
    fitHeight();
    placeBar();
}

void TextArea::showNextPage() {
    if (pager_.showNext()) showPage();
}

void TextArea::showPreviousPage() {
    if (pager_.showPrevious()) showPage();
}

QString TextArea::rangeText() const {
    return pager_.rangeText(AppLocalizations::of(this));
}

void TextArea::updateBar() {
    if (!pager_.paged()) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    range_->setText(rangeText());
    previous_->setToolTip(previousPageText(l10n));
    next_->setToolTip(nextPageText(l10n));
    previous_->setEnabled(pager_.hasPrevious());
    next_->setEnabled(pager_.hasNext());
}

void TextArea::placeBar() {
    // The vertical scroll bar runs down beside the bar, which keeps clear of it.
    const QRect inside = contentsRect();
    const QScrollBar* scroll = verticalScrollBar();
    // isVisibleTo tells whether the scroll bar would show once this field does, so the answer
    // holds while the panel is hidden.
    const int scrollWidth = scroll->isVisibleTo(this) ? scroll->width() : 0;
    const int height = bar_->sizeHint().height();
    // QRect::bottom() is the last row inside, hence the + 1: with rows 0 to 99 and a bar 24 high,
    // the bar starts at 76.
    bar_->setGeometry(inside.left(), inside.bottom() + 1 - height, inside.width() - scrollWidth, height);
}

void TextArea::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeBar();
    // The wrapped line count follows the width.
    fitHeight();
}

void TextArea::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) updateBar();
    QPlainTextEdit::changeEvent(event);
}

// With maxLines_ 6, a line spacing of 17, a document margin of 4, no contents margins and no bar,
// nine lines give 6 * 17 + 8 + 2 = 112. An empty text still gets one line. maxLines_ has to be at
// least 1, as std::clamp needs its bounds in order.
void TextArea::fitHeight() {
    // The plain-text layout counts its height in lines.
    const int lines = std::clamp(document()->lineCount(), 1, maxLines_);
    const int lineHeight = fontMetrics().lineSpacing();
    const QMargins margins = contentsMargins();
    const int bar = pager_.paged() ? bar_->sizeHint().height() : 0;
    const int height = lines * lineHeight + int(2 * document()->documentMargin()) + margins.top() +
                       margins.bottom() + 2 + bar;
    // A new height leads to resizeEvent, which calls back here; the comparison ends that round
    // once the height is right.
    if (this->height() != height) setFixedHeight(height);
}

// ---- Field sync ----

void syncLine(LineField* field, const QString& shown, bool force, bool matches) {
    // `matches` is the caller's verdict on whether the field already stands for the stored value,
    // so a text that differs from `shown` only in form can stay while it is typed. Even a forced
    // sync leaves an identical text alone, which keeps the cursor and the page.
    if ((force || !matches) && !sameText(field->wholeText(), shown)) field->setTextQuietly(shown);
}

void syncLine(LineField* field, const QString& value, bool force) {
    // Here the text is the value itself, so only an identical text matches.
    syncLine(field, value, force, sameText(field->wholeText(), value));
}

void syncText(TextArea* field, const QString& shown, bool force, bool matches) {
    // A needless reset would also throw the reader back to the first page, where setTextQuietly
    // starts.
    if ((force || !matches) && !sameText(field->text(), shown)) field->setTextQuietly(shown);
}

void syncText(TextArea* field, const QString& value, bool force) {
    syncText(field, value, force, sameText(field->text(), value));
}

}  // namespace vx::app
