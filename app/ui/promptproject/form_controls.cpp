/*
 * Shows values in input widgets and turns user input into callbacks. A change is reported first,
 * and the owner then passes back the value it holds through sync(), which closes the loop. For
 * that loop not to feed itself, values set by code must not be reported: the widgets use signals
 * that fire for user input only, block signals, or raise a quiet flag. The chip pieces change what
 * they display only in sync(), so an owner that does not call it after a callback leaves them
 * showing the old state.
 */
#include "ui/promptproject/form_controls.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kAddHint{"type and press Enter", "escribe y pulsa Enter"};
constexpr Text kPanelAddHint{"Add and Enter", "Añadir y Enter"};
constexpr Text kAdd{"Add", "Añadir"};
constexpr Text kApplyPseudocode{"Apply pseudocode", "Aplicar pseudocódigo"};
// The same in both languages.
const char* const kPseudoTitle = "Pseudocódigo (Convención Vermilux)";
const char* const kPseudoHint = "RECIBIR solicitud DESDE usuario\nGUARDAR en ordenes\nDEVOLVER confirmacion";

QLabel* caption(const QString& text, bool compact, QWidget* parent) {
    auto* result = new TextLabel(text, parent);
    result->setFont(uiFont(compact ? 10.5 : 11.5));
    setColour(result, theme::kSecondaryText);
    return result;
}

QVBoxLayout* column(QWidget* owner, int bottom) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, bottom);
    layout->setSpacing(3);
    return layout;
}

// Depends on the font, so the font must be set first. With a line spacing of 16 and a document
// margin of 4, three lines give 48 + 8 + 12 = 68 pixels.
int linesHeight(const QPlainTextEdit* edit, int lines) {
    const int lineHeight = edit->fontMetrics().lineSpacing();
    return lines * lineHeight + int(2 * edit->document()->documentMargin()) + 12;
}

// A style sheet rule that tests a property is not evaluated again when the property changes, so
// the chip is unpolished and polished by hand. The early return spares that cost; a new chip has
// no property, which reads as false, so an unselected one needs no work.
void markSelected(QPushButton* chip, bool selected) {
    if (chip->property("selected").toBool() == selected) return;
    chip->setProperty("selected", selected);
    chip->style()->unpolish(chip);
    chip->style()->polish(chip);
}

}  // namespace

// ---- EditText ----

EditText::EditText(const QString& label, const QString& value, TextCallback onChanged, int lines,
                   bool compact, QWidget* parent)
    : QWidget(parent), label_(label), value_(value), onChanged_(std::move(onChanged)) {
    QVBoxLayout* layout = column(this, compact ? 2 : 8);
    layout->addWidget(caption(label, compact, this));
    const QFont font = uiFont(compact ? 11.5 : 12);
    // Exactly one of line_ and area_ is made, and the other stays null; text(), input() and sync()
    // choose by that.
    if (lines <= 1) {
        line_ = new QLineEdit(value, this);
        line_->setFont(font);
        // Shows a long value from its beginning instead of its end.
        line_->setCursorPosition(0);
        // textEdited fires for user edits but not for setText, so the single-line field needs no
        // quiet flag.
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (onChanged_) onChanged_(text);
        });
        layout->addWidget(line_);
    } else {
        area_ = new QPlainTextEdit(this);
        area_->setFont(font);
        area_->setTabChangesFocus(true);
        // Set before the signal is connected, so the initial value is not reported as a change.
        area_->setPlainText(value);
        area_->setFixedHeight(linesHeight(area_, lines));
        // textChanged also fires for setPlainText, unlike textEdited above, hence the test of
        // quiet_.
        connect(area_, &QPlainTextEdit::textChanged, this, [this] {
            if (!quiet_ && onChanged_) onChanged_(area_->toPlainText());
        });
        layout->addWidget(area_);
    }
}

QString EditText::text() const {
    return line_ ? line_->text() : area_->toPlainText();
}

QWidget* EditText::input() const {
    return line_ ? static_cast<QWidget*>(line_) : area_;
}

// The first test compares with the last value handed in, not with the text shown: if "a" becomes
// "ab" by typing but the document still holds "a", the field keeps "ab". The second covers the
// usual case where the document took "ab": it is remembered, and the cursor is left alone.
void EditText::sync(const QString& value) {
    if (value == value_) return;
    value_ = value;
    if (text() == value) return;
    if (line_) {
        // selectionStart() is -1 without a selection; the cursor then serves as an empty range.
        // This must be read before setText, which moves the cursor to the end.
        const int start = line_->selectionStart() >= 0 ? line_->selectionStart() : line_->cursorPosition();
        const int end = line_->selectionStart() >= 0 ? start + line_->selectionLength() : start;
        line_->setText(value);
        // The range is restored only if it still fits. A selection from 1 to 3 in "hello" does not
        // fit "hi", so it is dropped.
        if (start >= 0 && end >= 0 && end <= value.size()) {
            line_->setSelection(start, end - start);
            if (end == start) line_->setCursorPosition(start);
        } else {
            line_->deselect();
        }
        return;
    }
    QTextCursor cursor = area_->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Keeps the replacement from being reported as typing, which would write the document's own
    // value back to it.
    quiet_ = true;
    area_->setPlainText(value);
    quiet_ = false;
    // setPlainText resets the cursor, so the old range is put back if it fits. The anchor goes to
    // the start and the cursor to the end, so a selection made backwards comes back forwards.
    if (start >= 0 && end >= 0 && end <= value.size()) {
        QTextCursor restored(area_->document());
        restored.setPosition(start);
        restored.setPosition(end, QTextCursor::KeepAnchor);
        area_->setTextCursor(restored);
    }
}

// ---- EditList ----

EditList::EditList(const QString& label, const QStringList& values, ListCallback onChanged, Family family,
                   QWidget* parent)
    : QWidget(parent), label_(label), values_(values), onChanged_(std::move(onChanged)) {
    QVBoxLayout* layout = column(this, 10);
    layout->addWidget(sectionTitle(label, this));
    chips_ = new QWidget(this);
    chipLayout_ = new FlowLayout(chips_, 6);
    layout->addWidget(chips_);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    add_ = new QLineEdit(this);
    add_->setFont(uiFont(12));
    add_->setPlaceholderText(tx(family == Family::editor ? kAddHint : kPanelAddHint));
    row->addWidget(add_, 1);
    QToolButton* plus = iconButton(QStringLiteral("add"), family == Family::editor ? tx(kAdd) : QString(),
                                   theme::kAccent, this);
    plus->setObjectName(QStringLiteral("list-add"));
    row->addWidget(plus);
    layout->addLayout(row);
    connect(add_, &QLineEdit::returnPressed, this, [this] { add(); });
    connect(plus, &QToolButton::clicked, this, [this] { add(); });
    rebuildChips();
}

// Leaves values_ alone and reports a longer copy; the new chip appears when the owner syncs. Blank
// input is ignored, while an entry already in the list is added a second time.
void EditList::add() {
    const QString entry = add_->text().trimmed();
    if (entry.isEmpty()) return;
    QStringList next = values_;
    next.append(entry);
    // Cleared before the callback, so the field is already empty while the owner handles the
    // change.
    add_->clear();
    if (onChanged_) onChanged_(next);
}

void EditList::sync(const QStringList& values) {
    if (values == values_) return;
    values_ = values;
    rebuildChips();
}

void EditList::rebuildChips() {
    while (QLayoutItem* item = chipLayout_->takeAt(0)) {
        // This can run inside the click of a close button when the owner syncs from the callback.
        // Deleting the chip at once would destroy the button while its signal is still being
        // delivered, so it waits for the event loop. The layout item is a separate object that
        // takeAt hands over, and it is freed here.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (int i = 0; i < values_.size(); ++i) {
        auto* chip = new QFrame(chips_);
        chip->setObjectName(QStringLiteral("list-chip"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(2);
        // The namespace is spelled out because the member function label() hides the free one
        // here.
        QLabel* text = pp::label(values_[i], 12, theme::kText, false, chip);
        text->setWordWrap(false);
        row->addWidget(text);
        QToolButton* close = iconButton(QStringLiteral("close"), QString(), theme::kSecondaryText, chip);
        close->setObjectName(QStringLiteral("list-chip-remove"));
        close->setIconSize(QSize(14, 14));
        row->addWidget(close);
        // The index fits because every change of values_ rebuilds the chips. Closing the second of
        // a, b, c reports a, c. A click that arrives with an index past the end reports the list
        // unchanged.
        connect(close, &QToolButton::clicked, this, [this, i] {
            QStringList next = values_;
            if (i < next.size()) next.removeAt(i);
            if (onChanged_) onChanged_(next);
        });
        chipLayout_->addWidget(chip);
    }
    // An empty row would still take up layout spacing, so it is hidden.
    chips_->setVisible(!values_.isEmpty());
}

// ---- EnumChips ----

EnumChips::EnumChips(const QString& label, const QString& value, const QStringList& values,
                     const TextCallback& onChanged, const LabelOf& labelOf, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* layout = column(this, 10);
    layout->addWidget(sectionTitle(label, this));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 6);
    // The values should be distinct: chips_ holds one chip for each value, and sync() reaches only
    // those. An entry for which `labelOf` has no text shows its raw value.
    for (const QString& entry : values) {
        QString shown = entry;
        if (labelOf) {
            if (std::optional<QString> text = labelOf(entry)) shown = *text;
        }
        QPushButton* chip = button(shown, "chip", QString(), chips);
        chip->setObjectName(QStringLiteral("chip-") + entry);
        connect(chip, &QPushButton::clicked, this, [onChanged, entry] {
            if (onChanged) onChanged(entry);
        });
        flow->addWidget(chip);
        chips_.insert(entry, chip);
    }
    layout->addWidget(chips);
    sync(value);
}

// A click does not move the mark by itself; this does. A value outside the set leaves every chip
// unmarked, where the dropdown would fall back to its first item.
void EnumChips::sync(const QString& value) {
    for (auto it = chips_.begin(); it != chips_.end(); ++it)
        markSelected(it.value(), it.key() == value);
}

// Null for a value that has no chip.
QPushButton* EnumChips::chip(const QString& value) const {
    return chips_.value(value);
}

// ---- EnumDropdown ----

EnumDropdown::EnumDropdown(const QString& label, const QString& value, const QStringList& values,
                           TextCallback onChanged, const QMap<QString, QString>& labels, QWidget* parent)
    : QWidget(parent),
      combo_(new QComboBox(this)),
      values_(values),
      labels_(labels),
      onChanged_(std::move(onChanged)) {
    QVBoxLayout* layout = column(this, 2);
    layout->addWidget(caption(label, true, this));
    combo_->setFont(uiFont(12));
    // The width follows the minimum length below, not the longest item, so long labels do not push
    // the form wider.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(4);
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(combo_);
    fillItems();
    showValue(value);
    // activated fires when the user picks an item, also the current one, but not when code sets
    // the index. Items are added one for each value in order, so the index serves for both.
    connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && index < values_.size() && onChanged_) onChanged_(values_[index]);
    });
}

// Refilling moves the current index, so signals are blocked and the caller has to follow with
// showValue(), as the earlier choice is lost.
void EnumDropdown::fillItems() {
    const QSignalBlocker blocker(combo_);
    combo_->clear();
    for (const QString& value : values_)
        combo_->addItem(labels_.value(value, value));
}

// With the values a, b, the value "b" gives index 1 and an unknown "x" gives 0. If the chosen
// entry is itself an empty text, the index becomes -1 and the box shows no choice.
void EnumDropdown::showValue(const QString& value) {
    const QSignalBlocker blocker(combo_);
    int index = values_.indexOf(value);
    if (index < 0 && !values_.isEmpty()) index = 0;
    if (index >= 0 && values_.value(index).isEmpty()) index = -1;
    if (combo_->currentIndex() != index) combo_->setCurrentIndex(index);
}

void EnumDropdown::sync(const QString& value) {
    showValue(value);
}

// Refills only on a real difference, but selects in either case, since the value may have changed
// on its own.
void EnumDropdown::syncItems(const QStringList& values, const QMap<QString, QString>& labels,
                             const QString& value) {
    if (values != values_ || labels != labels_) {
        values_ = values;
        labels_ = labels;
        fillItems();
    }
    showValue(value);
}

// ---- PseudoEditor ----

PseudoEditor::PseudoEditor(const QString& text, TextCallback onChanged, TextCallback onApply,
                           const std::optional<QString>& error, QWidget* parent)
    : QFrame(parent),
      input_(new QPlainTextEdit(this)),
      apply_(nullptr),
      error_(nullptr),
      text_(text),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("pseudo-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* mark = new QLabel(this);
    mark->setPixmap(iconPixmap(QStringLiteral("code"), theme::kAccent, 18));
    header->addWidget(mark);
    header->addWidget(label(QString::fromUtf8(kPseudoTitle), 12.5, theme::kText, true, this), 1);
    apply_ = button(tx(kApplyPseudocode), "text", QString(), this);
    apply_->setObjectName(QStringLiteral("pseudo-apply"));
    header->addWidget(apply_);
    layout->addLayout(header);
    input_->setFont(monospaceFont(12.5));
    input_->setPlaceholderText(QString::fromUtf8(kPseudoHint));
    // Tab types a tab here, for indenting, instead of moving to the next field as in EditText.
    input_->setTabChangesFocus(false);
    input_->setPlainText(text);
    layout->addWidget(input_);
    error_ = label(QString(), 12, theme::kError, false, this);
    layout->addWidget(error_);
    // text_ already equals `text`, so this call only fills or hides the error line.
    sync(text, error);
    fitHeight();
    // The height follows every change, including one made by sync(); only the report is held back
    // by quiet_.
    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        if (!quiet_ && onChanged_) onChanged_(input_->toPlainText());
    });
    // Hands over what is in the input at this moment, not text_, which is the text last synced.
    connect(apply_, &QPushButton::clicked, this, [this, onApply = std::move(onApply)] {
        if (onApply) onApply(input_->toPlainText());
    });
}

// Grows with the line breaks in the text, between 4 and 14 lines: 2 lines get the height of 4, and
// 20 get that of 14 and scroll. Long lines that wrap are not counted.
void PseudoEditor::fitHeight() {
    const int lines = std::clamp(input_->document()->blockCount(), 4, 14);
    const int height = linesHeight(input_, lines);
    if (input_->height() != height) input_->setFixedHeight(height);
}

// Replaces the input only if the document's text is new and differs from what is shown, so an echo
// of the user's typing keeps the cursor in place. After a real replacement the cursor is not
// restored.
void PseudoEditor::sync(const QString& text, const std::optional<QString>& error) {
    if (text != text_ && text != input_->toPlainText()) {
        quiet_ = true;
        input_->setPlainText(text);
        quiet_ = false;
        fitHeight();
    }
    // Stored even when the input was left alone, so the next call compares with the document's
    // latest text.
    text_ = text;
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

}  // namespace vx::app::pp
