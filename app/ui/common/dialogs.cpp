/*
 * Runs the shared modal questions, the wait for a running import and the transient snack bar. Each
 * prompt builds a FormCardDialog on the stack, fills its content and actions, blocks in run() and
 * reads the fields afterwards, while the dialog still owns them. The buttons and fields only
 * trigger accept() or reject(), so the result of run() alone tells an answer from a cancel. The
 * import wait goes on the heap instead, and its nested event loop means the function can be
 * entered again while it waits. Snack bars belong to the window they cover and delete themselves.
 */
#include "ui/common/dialogs.h"

#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include "core/import_gate.h"
#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {
namespace {

constexpr Text kDialogsCancel{"Cancel", "Cancelar"};
constexpr Text kCreate{"Create", "Crear"};
constexpr Text kDelete{"Delete", "Eliminar"};
constexpr Text kWaitingForImport{"Waiting for the import to be stored…",
                                 "Esperando a que se guarde la importación…"};

constexpr int kFormCardWidth = 400;
constexpr int kSnackBarMaxWidth = 560;
constexpr int kSnackBarMillis = 4000;

// The shared card: a title, the content and a row of actions, as wide as the
// window allows.
class FormCardDialog : public ScrimDialog {
public:
    FormCardDialog(QWidget* parent, const QString& objectName, const QString& title)
        : ScrimDialog(parent, objectName, QStringLiteral("dialogCard")) {
        setStyleSheet(dialogStyleSheet(theme::kPanel));

        auto* column = new QVBoxLayout(card());
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(14);

        auto* heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("dialogTitle"));
        // Plain text keeps a title that contains markup characters from being rendered as rich
        // text.
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        heading->setFont(uiFont(16, QFont::DemiBold));
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kText)));
        column->addWidget(heading);

        content_ = new QVBoxLayout;
        content_->setSpacing(8);
        column->addLayout(content_);

        actions_ = new QHBoxLayout;
        actions_->setSpacing(8);
        // The stretch sits before the buttons and takes the spare width, so they line up at the
        // right in the order they are added.
        actions_->addStretch(1);
        column->addSpacing(4);
        column->addLayout(actions_);

        // Leaves 48 pixels of the parent's width free, but never goes under 240: a parent 360 wide
        // gives 312, one 260 wide gives 212 and so 240, and one 1000 wide gives the full 400.
        const int width =
            parentWidget() ? qMin(kFormCardWidth, parentWidget()->width() - 48) : kFormCardWidth;
        card()->setFixedWidth(qMax(240, width));
    }

    QVBoxLayout* content() const { return content_; }
    void addAction(QPushButton* action) { actions_->addWidget(action); }

protected:
    // Wrapped texts take the height they need at the card's width.
    QSize cardSize() const override {
        // A result of -1 means that no part of the layout depends on the width; the size hint is
        // used then.
        const int height = card()->heightForWidth(card()->width());
        return {card()->width(), height > 0 ? height : card()->sizeHint().height()};
    }

private:
    QVBoxLayout* content_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
};

// Closed by the import's end alone: neither Escape nor the scrim drops the
// write that waits behind it.
class ImportWaitDialog : public FormCardDialog {
public:
    using FormCardDialog::FormCardDialog;
    // accept() keeps its normal behaviour and is the way out: waitForImportStored() connects it to
    // the gate's release.
    void reject() override {}
};

// The snack bar follows its window's size.
class SnackBar : public QLabel {
public:
    // The window becomes the parent and so the owner: a bar still on screen goes away with its
    // window. The constructor also shows the bar and starts its timer, so creating one is all a
    // caller has to do.
    SnackBar(QWidget* window, const QString& message) : QLabel(window) {
        setObjectName(QStringLiteral("snackBar"));
        setTextFormat(Qt::PlainText);
        setText(message);
        setWordWrap(true);
        setFont(uiFont(14));
        setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: %2; border-radius: %3px;"
                                     " padding: 14px 16px; }")
                          .arg(theme::css(theme::kRaised), theme::css(theme::kText),
                               QString::number(theme::kMenuRadius)));
        // A child is not told when its parent is resized, so the bar watches the window's events
        // itself.
        window->installEventFilter(this);
        // The style sheet's spacing counts in the height.
        ensurePolished();
        place();
        show();
        raise();
        // With the bar as the timer's context object, nothing fires if the bar has been deleted
        // before the time is up.
        QTimer::singleShot(kSnackBarMillis, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        // Widgets added later must not cover it.
        if (watched == parentWidget() && event->type() == QEvent::ChildAdded) raise();
        return QLabel::eventFilter(watched, event);
    }

private:
    void place() {
        const QWidget* window = parentWidget();
        // Keeps 16 pixels free on each side up to the maximum width: a window 400 wide gives 368
        // at x = 16, one 1000 wide gives 560 at x = 220. The height is asked for afterwards
        // because the wrapped message depends on this width.
        const int width = qMax(120, qMin(kSnackBarMaxWidth, window->width() - 32));
        const int height = heightForWidth(width);
        setGeometry((window->width() - width) / 2, window->height() - height - 16, width, height);
    }
};

// A labelled one-line field in the dialog's content; Enter in it accepts.
QLineEdit* addField(FormCardDialog& dialog, const QString& labelText, const QString& labelName,
                    const QString& fieldName) {
    auto* label = new QLabel(labelText);
    label->setObjectName(labelName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    auto* field = new QLineEdit;
    field->setObjectName(fieldName);
    field->setFont(uiFont(14));
    // The content layout is installed on the card, so adding the two widgets makes the card their
    // parent. Until here they have no owner.
    dialog.content()->addWidget(label);
    dialog.content()->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    return field;
}

// Cancel and Create under the fields; true when the user created.
bool runCreateDialog(FormCardDialog& dialog, const QString& prefix) {
    // Adds the buttons, then blocks until the dialog closes. Call it after the fields are in
    // place; they outlive the call, so the caller can still read them. `prefix` gives the buttons
    // their object names: "promptText" yields "promptTextCancel" and "promptTextCreate".
    const AppLocalizations& l10n = AppLocalizations::of(dialog.parentWidget());
    QPushButton* cancel = dialogButton(l10n.text(kDialogsCancel), "text", prefix + QStringLiteral("Cancel"));
    QPushButton* create = dialogButton(l10n.text(kCreate), "filled", prefix + QStringLiteral("Create"));
    dialog.addAction(cancel);
    dialog.addAction(create);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(create, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.run() == QDialog::Accepted;
}

}  // namespace

QString dialogStyleSheet(const QColor& card) {
    using namespace theme;
    // The first arg() call fills %1 to %9 and the second fills the two that remain, %10 and %11.
    // The values go by number, so a new colour needs both a new marker and the matching place in
    // these lists. The card rule applies only to a frame named "dialogCard".
    return QStringLiteral(
               "QDialog { background: transparent; }"
               "QFrame#dialogCard { background: %1; border: 1px solid %2; border-radius: %3px; }"
               "QLabel { background: transparent; border: none; }"
               "QLineEdit { background: %4; color: %5; border: 1px solid %2; border-radius: 8px;"
               " padding: 10px; selection-background-color: %6; selection-color: %7; }"
               "QLineEdit:focus { border: 1px solid %6; }"
               "QPushButton { border: none; border-radius: 8px; padding: 9px 16px; }"
               "QPushButton[buttonRole=\"text\"] { background: transparent; color: %6; }"
               "QPushButton[buttonRole=\"text\"]:hover { background: %8; }"
               "QPushButton[buttonRole=\"filled\"] { background: %6; color: %7; }"
               "QPushButton[buttonRole=\"danger\"] { background: %9; color: #FFFFFF; }"
               "QPushButton:disabled { color: %10; }"
               "QPushButton[buttonRole=\"filled\"]:disabled { background: %11; }")
        .arg(css(card), css(kStrongBorder), QString::number(kDialogRadius), css(kBackground), css(kText),
             css(kAccent), css(kOnAccent), QStringLiteral("rgba(45, 212, 191, 0.10)"), css(kError))
        .arg(css(kFaintText), css(kDivider));
}

QPushButton* dialogButton(const QString& text, const char* role, const QString& objectName) {
    auto* result = new QPushButton(text);
    result->setObjectName(objectName);
    // The buttonRole selectors in dialogStyleSheet() choose the button's look by this property. It
    // is set before the button is shown; changing it later would need the style to be polished
    // again.
    result->setProperty("buttonRole", QString::fromLatin1(role));
    result->setFont(uiFont(14, QFont::Medium));
    result->setCursor(Qt::PointingHandCursor);
    // Enter belongs to the field, not to a default button.
    result->setAutoDefault(false);
    result->setDefault(false);
    return result;
}

std::optional<QString> promptText(QWidget* parent, const QString& title, const QString& fieldLabel) {
    FormCardDialog dialog(parent, QStringLiteral("promptTextDialog"), title);
    QLineEdit* field =
        addField(dialog, fieldLabel, QStringLiteral("promptTextLabel"), QStringLiteral("promptTextField"));
    field->setFocus();
    if (!runCreateDialog(dialog, QStringLiteral("promptText"))) return std::nullopt;
    const QString text = field->text().trimmed();
    // Blank input counts as no answer: "  " trims to an empty text and returns the same nullopt as
    // Cancel, so callers cannot tell the two apart.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<std::pair<QString, QString>> promptPair(QWidget* parent, const QString& title,
                                                      const QString& firstLabel, const QString& secondLabel) {
    FormCardDialog dialog(parent, QStringLiteral("promptPairDialog"), title);
    QLineEdit* first = addField(dialog, firstLabel, QStringLiteral("promptPairFirstLabel"),
                                QStringLiteral("promptPairFirst"));
    QLineEdit* second = addField(dialog, secondLabel, QStringLiteral("promptPairSecondLabel"),
                                 QStringLiteral("promptPairSecond"));
    first->setFocus();
    if (!runCreateDialog(dialog, QStringLiteral("promptPair"))) return std::nullopt;
    // Unlike promptText(), this neither trims nor checks: pressing Create with both fields empty
    // returns a pair of empty strings, and the caller has to validate them.
    return std::make_pair(first->text(), second->text());
}

bool confirmDialog(QWidget* parent, const QString& title, const QString& message) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    FormCardDialog dialog(parent, QStringLiteral("confirmDialog"), title);

    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(uiFont(13.5));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    dialog.content()->addWidget(text);

    QPushButton* cancel =
        dialogButton(l10n.text(kDialogsCancel), "text", QStringLiteral("confirmDialogCancel"));
    QPushButton* remove = dialogButton(l10n.text(kDelete), "danger", QStringLiteral("confirmDialogDelete"));
    dialog.addAction(cancel);
    dialog.addAction(remove);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Cancel holds the focus at the start, so a stray press of Space dismisses the question
    // instead of deleting.
    cancel->setFocus();

    return dialog.run() == QDialog::Accepted;
}

void waitForImportStored(QWidget* parent) {
    // Waiting runs a nested event loop, so the window keeps handling events, and one of them may
    // start another write that comes back in here. `shown` tells that inner call from the outer
    // one, which owns the dialog.
    ImportGate& gate = ImportGate::instance();
    // Window thread only, so no lock.
    static int shown = 0;
    if (shown > 0) {
        // A write made from the events of a shown wait waits for the same
        // release.
        QEventLoop loop;
        // A direct quit() arriving before exec() would have no effect. A queued one stays posted
        // until the loop runs, which closes the gap between the held() check and exec().
        QObject::connect(&gate, &ImportGate::released, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        // Connected first: a release between the two is still heard.
        if (gate.held()) loop.exec();
        return;
    }
    ++shown;
    // The guard lowers the count on every way out, exceptions included. A count left raised would
    // make later waits go without a dialog.
    const auto hidden = qScopeGuard([] { --shown; });
    // The dialog is a child of the parent window, which may be destroyed while run() handles
    // events. On the stack it would then be deleted twice; on the heap, the QPointer turns null
    // and the delete below does nothing.
    const QPointer<ImportWaitDialog> dialog = new ImportWaitDialog(
        parent, QStringLiteral("importWaitDialog"), AppLocalizations::of(parent).text(kWaitingForImport));
    auto* spinner = new Spinner(dialog->card(), 24, 3);
    dialog->content()->addWidget(spinner, 0, Qt::AlignHCenter);
    // Queued for the same reason as in the inner wait: a release between the held() check and
    // run() stays posted for the dialog. When the gate is already free, the dialog is deleted
    // without being run.
    QObject::connect(&gate, &ImportGate::released, dialog, &QDialog::accept, Qt::QueuedConnection);
    if (gate.held()) dialog->run();
    // Gone already when its window was.
    delete dialog.data();
}

void showSnackBar(QWidget* anchor, const QString& message) {
    if (!anchor) return;
    QWidget* window = anchor->window();
    // One message at a time: a new one replaces the one on screen.
    for (QLabel* old :
         window->findChildren<QLabel*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly)) {
        // deleteLater() acts only once control is back in the event loop, so the old bar is hidden
        // now to keep it from showing beside the new one.
        old->hide();
        old->deleteLater();
    }
    new SnackBar(window, message);
}

}  // namespace vx::app
