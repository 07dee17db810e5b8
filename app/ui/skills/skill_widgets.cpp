/*
 * Builds the small widgets and modal dialogs of the skills screen. The factory functions return
 * widgets without a parent, which belong to the caller until a layout adopts them. FilterDropdown
 * holds no selection of its own: it reports a pick through `chosen` and shows it once setup() is
 * called again with the new value. The dialog functions each put a SkillDialog on the stack, fill
 * it, and run it through runSkillDialog(), which also lets a test driver answer; they read the
 * result before the dialog and its children are destroyed.
 */
#include "ui/skills/skill_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"

namespace vx::app {

// Empty unless a test sets it; runSkillDialog() then behaves as a plain run().
std::function<void(QDialog*)> skillDialogDriverForTests;

namespace {

constexpr Text kSkillWidgetsCancel{"Cancel", "Cancelar"};

using theme::rgba;

}  // namespace

QLabel* skillChip(const QString& text, const QColor& colour, double tint) {
    auto* chip = new QLabel(text);
    chip->setObjectName(QStringLiteral("skillChip"));
    // Some chips show stored text, such as a source's kind, so markup in it must appear literally.
    chip->setTextFormat(Qt::PlainText);
    chip->setFont(uiFont(11, QFont::Medium));
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px;"
                                       " padding: 2px 8px; }")
                            .arg(theme::css(colour), rgba(colour, tint)));
    // Keeps the pill at the size of its text; otherwise a row or column layout could stretch the
    // tinted background.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* skillEmptyPanel(const QString& message) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("skillsEmpty"));
    auto* column = new QVBoxLayout(panel);
    // This stretch and the one at the end share the spare height equally, which centres the icon
    // and message.
    column->addStretch(1);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(iconPixmap(QStringLiteral("extension"), theme::kFaintText, 48));
    iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(iconLabel);
    QLabel* text = styledLabel(message, 14, theme::kFaintText);
    text->setObjectName(QStringLiteral("skillsEmptyMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return panel;
}

QPushButton* skillOutlinedButton(const QString& text, const QString& iconName, const QString& objectName) {
    auto* button = new QPushButton(icon(iconName, theme::kAccent, 18), text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(uiFont(13, QFont::Medium));
    // The disabled rule matters to callers that switch the button off while work is running: text
    // and border both fade.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                       " border-radius: 8px; padding: 7px 14px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { color: %4; border-color: %5; }")
            .arg(theme::css(theme::kAccent), theme::css(theme::kStrongBorder), rgba(theme::kAccent, 0.10),
                 theme::css(theme::kFaintText), theme::css(theme::kDivider)));
    return button;
}

QToolButton* skillIconButton(const QString& iconName, const QColor& colour, const QString& toolTip,
                             const QString& objectName) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icon(iconName, colour, 20));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// ---- FilterDropdown ----

FilterDropdown::FilterDropdown(const QString& objectName, QWidget* parent) : QToolButton(parent) {
    setObjectName(objectName);
    // A click anywhere on the button opens the menu, so the button needs no clicked handler.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFont(uiFont(13));
    setCursor(Qt::PointingHandCursor);
    // The menu starts empty, and the button has no text either, until the first setup() call.
    setMenu(new QMenu(this));
}

// Falls back to the raw value when there is no label function or it returns an empty text, so an
// entry is not left blank for lack of a translation.
QString FilterDropdown::labelOf(const QString& value) const {
    if (label_) {
        QString text = label_(value);
        if (!text.isEmpty()) return text;
    }
    return value;
}

// Can be called on each refresh: it replaces text, style and menu together. An empty `current`
// means no filter, shown as `allText` in the faint colour; a set filter shows its label in the
// normal text colour.
void FilterDropdown::setup(const QString& allText, const QStringList& options, const QString& current,
                           Label label) {
    all_ = allText;
    options_ = options;
    label_ = std::move(label);
    const bool none = current.isEmpty();
    setText((none ? all_ : labelOf(current)) + QStringLiteral("  ▾"));
    setStyleSheetIfChanged(
        this, QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                             " border-radius: 8px; padding: 8px 12px; }"
                             "QToolButton::menu-indicator { image: none; }")
                  .arg(theme::css(none ? theme::kFaintText : theme::kText), theme::css(theme::kBackground),
                       theme::css(theme::kDivider)));
    QMenu* list = menu();
    // Clearing deletes the menu's old actions and their connections with them, so repeated setup()
    // calls do not add up to several signals per pick.
    list->clear();
    // The all-values entry is reported as an empty string, the same value that setup() reads as no
    // filter.
    connect(list->addAction(all_), &QAction::triggered, this, [this] { emit chosen(QString()); });
    for (const QString& option : options_) {
        // The menu shows the label, but the signal carries the raw option. The option is captured
        // by copy because the action outlives this loop.
        connect(list->addAction(labelOf(option)), &QAction::triggered, this,
                [this, option] { emit chosen(option); });
    }
}

// ---- SkillDialog ----

namespace {

// `width` is the content's: the card adds its margins, stays inside the
// window and never narrows below 280.
int skillCardWidth(const QWidget* parent, int width) {
    // Leaves 48 units of the window free. For a content width of 420, a window 1000 wide gives 468
    // (420 + 48), one 400 wide gives 352, and one 300 wide gives 280, since the lower limit wins
    // over the window.
    const int available = parent ? parent->window()->width() - 48 : width;
    return qMax(280, qMin(width + 48, available));
}

}  // namespace

// Hands CardDialog the extra style rules for text boxes and outlined buttons, and the width worked
// out by skillCardWidth(). The hover tint is written out as 45, 212, 191, the same colour as
// skill_colors::kTeal, and does not follow a change made there.
SkillDialog::SkillDialog(QWidget* parent, const QString& objectName, const QString& title, int width)
    : CardDialog(
          parent, objectName, title,
          QStringLiteral("QTextEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                         " border-radius: 8px; padding: 6px; }"
                         "QPushButton[buttonRole=\"outlined\"] { background: transparent; color: %4;"
                         " border: 1px solid %3; padding: 8px 15px; }"
                         "QPushButton[buttonRole=\"outlined\"]:hover { background: %5; }")
              .arg(theme::css(theme::kBackground), theme::css(theme::kText), theme::css(theme::kStrongBorder),
                   theme::css(theme::kAccent), QStringLiteral("rgba(45, 212, 191, 0.10)")),
          skillCardWidth(parent, width), 160) {}

// Every dialog function here goes through this call rather than dialog.run(), otherwise a test
// driver could not answer it.
int runSkillDialog(SkillDialog& dialog) {
    if (skillDialogDriverForTests) {
        QPointer<QDialog> shown(&dialog);
        // Queued before run() so that the dialog's own event loop delivers it. The driver is
        // checked again on delivery because it may have been reset in between, and the dialog as
        // context drops the call if it is destroyed first.
        QTimer::singleShot(0, &dialog, [shown] {
            if (shown && skillDialogDriverForTests) skillDialogDriverForTests(shown);
        });
    }
    return dialog.run();
}

// Child names are built from `objectName`: "x" gives "xFirst", "xSecond", "xCancel" and "xAccept",
// which is how a driver can find them.
std::optional<std::pair<QString, QString>> skillFieldsDialog(QWidget* parent, const QString& objectName,
                                                             const QString& title, const QString& first,
                                                             const QString& second, const QString& secondHint,
                                                             const QString& firstValue,
                                                             const QString& secondValue,
                                                             const QString& affirmative) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    SkillDialog dialog(parent, objectName, title, 420);
    QLineEdit* fields[2] = {nullptr, nullptr};
    const QString labels[2] = {first, second};
    const QString values[2] = {firstValue, secondValue};
    for (int i = 0; i < 2; ++i) {
        dialog.content()->addWidget(styledLabel(labels[i], 12, theme::kSecondaryText));
        fields[i] = new QLineEdit(values[i]);
        fields[i]->setObjectName(objectName + (i == 0 ? QStringLiteral("First") : QStringLiteral("Second")));
        fields[i]->setFont(uiFont(14));
        dialog.content()->addWidget(fields[i]);
    }
    fields[1]->setPlaceholderText(secondHint);
    fields[0]->setFocus();
    QPushButton* cancel =
        dialog.addButton(l10n.text(kSkillWidgetsCancel), "text", objectName + QStringLiteral("Cancel"));
    QPushButton* accept = dialog.addButton(affirmative, "filled", objectName + QStringLiteral("Accept"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (runSkillDialog(dialog) != QDialog::Accepted) return std::nullopt;
    // The texts are copied out while the dialog still owns the fields. They are neither trimmed
    // nor checked, so a caller must handle empty strings.
    return std::make_pair(fields[0]->text(), fields[1]->text());
}

// There are no buttons: a click on an option picks it and closes the dialog. An empty list leaves
// nothing to click, so it can only end without a choice.
std::optional<int> skillChoiceDialog(QWidget* parent, const QString& title, const QStringList& options) {
    SkillDialog dialog(parent, QStringLiteral("skillChoiceDialog"), title, 420);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("skillChoiceList"));
    list->setFont(uiFont(14));
    list->addItems(options);
    // Allows about 36 units per option: 3 options give 116, 9 give 332, and from 10 on (368) the
    // minimum stays at 360 and the list scrolls if it gets no more room.
    list->setMinimumHeight(qMin(360, 36 * int(options.size()) + 8));
    list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; color: %1; }"
                                       "QListWidget::item { padding: 8px; border-radius: 6px; }"
                                       "QListWidget::item:hover { background: %2; }")
                            .arg(theme::css(theme::kText), theme::css(theme::kRaised)));
    dialog.content()->addWidget(list);
    std::optional<int> chosen;
    // Captures by reference, which holds because runSkillDialog() returns before `chosen` and
    // `list` go out of scope. The row is stored before accept() ends the dialog.
    QObject::connect(list, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
        chosen = list->row(item);
        dialog.accept();
    });
    if (runSkillDialog(dialog) != QDialog::Accepted) return std::nullopt;
    return chosen;
}

// Any close other than the affirmative button counts as no. `role` is passed on to addButton(), so
// a caller can give that button another look.
bool skillConfirmDialog(QWidget* parent, const QString& objectName, const QString& title,
                        const QString& message, const QString& affirmative, const char* role) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    SkillDialog dialog(parent, objectName, title, 380);
    QLabel* text = styledLabel(message, 13.5, theme::kSecondaryText);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setWordWrap(true);
    dialog.content()->addWidget(text);
    QPushButton* cancel =
        dialog.addButton(l10n.text(kSkillWidgetsCancel), "text", objectName + QStringLiteral("Cancel"));
    QPushButton* accept = dialog.addButton(affirmative, role, objectName + QStringLiteral("Accept"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Focus starts on Cancel, so pressing Space straight away declines instead of confirming.
    cancel->setFocus();
    return runSkillDialog(dialog) == QDialog::Accepted;
}

}  // namespace vx::app
